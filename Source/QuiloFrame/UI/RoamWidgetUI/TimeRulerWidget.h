// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QHash>
#include <QStaticText>
#include <QWidget>

namespace quilo {

// The painted time ruler: ticks and time labels for the page's zoom level,
// one tick every tickSpacing pixels from content position 0.
class CTimeRulerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTimeRulerWidget(QWidget *parent);
    ~CTimeRulerWidget() override;

    // Labels past an hour in hours, "2:29:40", instead of minutes, "149:40"; off until a host
    // turns it on, for every ruler of the process.
    static void SetLongTimeLabels(bool enabled);
    static bool AreLongTimeLabelsEnabled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Labels laid out once: a repaint while scrolling or playing shows the same ones again,
    // and laying out text costs as much as drawing it.
    const QStaticText &Label(const QString &text);

    QHash<QString, QStaticText> m_labels;
};

} // namespace quilo
