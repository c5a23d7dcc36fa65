#pragma once

#include <QWidget>

// Stands for the host's 3D view: a road in perspective under a sky, with the
// camera path of a fly-through drawn over it.
class ViewportWidget : public QWidget
{
public:
    explicit ViewportWidget(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
