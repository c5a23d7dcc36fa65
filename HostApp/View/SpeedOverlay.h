// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QWidget>

namespace roamhost {

// The fly-through's speed in the bottom right corner of the 3D view it is a child of:
// "94.3 km/h". Mouse events pass through it.
class SpeedOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit SpeedOverlay(QWidget *parent);

    // The speed in metres per second; nothing hides the overlay.
    void SetSpeed(double metresPerSecond);
    void Clear();
    QString Text() const { return m_text; }

    QSize sizeHint() const override;

    // "94.3 km/h" for metres per second.
    static QString SpeedText(double metresPerSecond);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void SetText(const QString &text);
    void PlaceInCorner();

    QString m_text;
};

} // namespace roamhost
