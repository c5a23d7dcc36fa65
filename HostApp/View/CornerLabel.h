// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QString>
#include <QWidget>

namespace roamhost {

// A line of bold white text on a dark rounded box, kept in one corner of the view it is a
// child of; mouse events pass through it. An empty text hides it.
class CornerLabel : public QWidget
{
public:
    CornerLabel(QWidget *parent, Qt::Corner corner, const QString &objectName);

    void SetText(const QString &text);
    QString Text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void PlaceInCorner();

    Qt::Corner m_corner;
    QString m_text;
};

} // namespace roamhost
