// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeAccessible.h"

#include "Editing/RoamPanelHooks.h"
#include "KeyframeWidget.h"

#include <QCoreApplication>

namespace quilo {

namespace {
// Presents keyframe markers to Qt's accessibility layer. Install registers a factory that Qt calls
// with a class name and an object, and the factory wraps each marker in an interface. That
// interface reads the marker's time at every name query, and hands a press to the panel hooks
// found from the marker.
constexpr int kShownDecimals = 2; // as the seconds field shows a time

QAccessibleInterface *CreateInterface(const QString &key, QObject *object)
{
    // Null leaves the object to other factories or to Qt's handling of its base classes.
    if (key != QLatin1String(CKeyframeWidget::staticMetaObject.className()))
        return nullptr;
    auto *pMarker = qobject_cast<CKeyframeWidget *>(object);
    return pMarker ? new CKeyframeAccessible(pMarker) : nullptr;
}

// Removes the factory when the module is unloaded, so Qt never calls into it afterwards.
struct FactoryRegistration
{
    FactoryRegistration() { QAccessible::installFactory(CreateInterface); }
    ~FactoryRegistration() { QAccessible::removeFactory(CreateInterface); }
};
} // namespace

CKeyframeAccessible::CKeyframeAccessible(CKeyframeWidget *pMarker)
    : QAccessibleWidget(pMarker, QAccessible::Button)
{}

QString CKeyframeAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        if (const auto *pMarker = qobject_cast<const CKeyframeWidget *>(object()))
            return Describe(pMarker->GetTime());
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State CKeyframeAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The visible region is also empty when ancestors clip the marker entirely, which isVisible()
    // does not tell.
    if (widget()->visibleRegion().isEmpty())
        state.invisible = true;
    return state;
}

QStringList CKeyframeAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    names.prepend(pressAction());
    return names;
}

void CKeyframeAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // object() is null once the widget is gone; then, or without hooks, the press does nothing.
    auto *pMarker = qobject_cast<CKeyframeWidget *>(object());
    if (IRoamPanelHooks *pHooks = pMarker ? IRoamPanelHooks::Find(pMarker) : nullptr)
        pHooks->OnKeyframeActivated(pMarker);
}

void CKeyframeAccessible::Install()
{
    // Constructed on the first call only, so repeated calls install one factory.
    static const FactoryRegistration registration;
}

QString CKeyframeAccessible::Describe(double time)
{
    // At most two decimals, without trailing zeros: 12.4, not 12.40.
    QString seconds = QString::number(time, 'f', kShownDecimals);
    // The decimal point stops this loop, so 10.00 becomes "10." and then "10". With kShownDecimals
    // at 0 there would be no point, and 10 would shrink to 1.
    while (seconds.endsWith(QLatin1Char('0')))
        seconds.chop(1);
    if (seconds.endsWith(QLatin1Char('.')))
        seconds.chop(1);
    return QCoreApplication::translate("quilo::CKeyframeWidget", "关键帧 %1 s").arg(seconds);
}

} // namespace quilo
