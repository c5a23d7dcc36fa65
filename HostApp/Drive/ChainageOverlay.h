// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QString>
#include <QWidget>

namespace drive {

// The chainage of the camera, in the bottom left corner of the 3D view it is
// a child of: "主线  K0+552.3  552.3 m". Mouse events pass through it.
class ChainageOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ChainageOverlay(QWidget *parent);

    // An empty text hides the overlay.
    void SetText(const QString &text);
    QString Text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void PlaceInCorner();

    QString m_text;
};

} // namespace drive
