// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include <QAccessibleWidget>

namespace quilo {

class CKeyframeWidget;

// What assistive tools read of a keyframe marker: "关键帧 12.4 s", kept up to
// date with the marker's time without storing a name on every marker, and a press
// that moves the current time to it.
class CKeyframeAccessible : public QAccessibleWidget
{
public:
    explicit CKeyframeAccessible(CKeyframeWidget *pMarker);

    QString text(QAccessible::Text t) const override;
    // Scrolled out of its row's view, a marker is not showing.
    QAccessible::State state() const override;
    // Pressed, a marker sets the current time to its keyframe's.
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // Makes Qt's accessibility use this class for every marker; done once.
    static void Install();
    // The text a marker of this time is read and shown as.
    static QString Describe(double time);
};

} // namespace quilo
