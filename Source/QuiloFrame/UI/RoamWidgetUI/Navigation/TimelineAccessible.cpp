// SPDX-License-Identifier: BSD-3-Clause
#include "TimelineAccessible.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "Navigation/TimeScale.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TimeIndicatorWidget.h"

#include <QAccessibleWidget>
#include <QCoreApplication>

namespace quilo {

namespace {

// A Gantt row, read by the name its scheme shows in the list.
class CGanttRowAccessible : public QAccessibleWidget
{
public:
    // The Row role has the element announced as a row; its name comes from text below.
    explicit CGanttRowAccessible(CGanttChartRowWidget *pRow)
        : QAccessibleWidget(pRow, QAccessible::Row)
    {}

    QString text(QAccessible::Text t) const override
    {
        // Only the name is replaced. It is read from the tree item at each query, so no copy here
        // can go stale; a row without an item falls through to the widget's own text.
        if (t == QAccessible::Name) {
            const auto *pRow = static_cast<const CGanttChartRowWidget *>(widget());
            if (const CRoamTreeItem *pItem = pRow->GetRoamTreeItem())
                return pItem->text();
        }
        return QAccessibleWidget::text(t);
    }
};

// The chart or the playhead: the current time of their page, in seconds, as a read-only value.
class CCurrentTimeAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    // An empty name means the widget's own: the chart passes one and so keeps what the base class
    // reports, while the playhead brings a translated name.
    CCurrentTimeAccessible(QWidget *pWidget, QAccessible::Role role, const QString &name)
        : QAccessibleWidget(pWidget, role), m_name(name)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !m_name.isEmpty())
            return m_name;
        // The value is spoken with two decimals, so 12.5 reads "12.50".
        if (t == QAccessible::Value)
            return QString::number(currentValue().toDouble(), 'f', 2);
        return QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the value only through this answer. The cast matters: the value interface is
        // the second base, so its address differs from that of this object, and a void pointer
        // cannot correct that later.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override
    {
        // Looked up at each query, so no page pointer is kept here. A widget without a page reads
        // as 0.0, which is also the minimum.
        const CKeyframeManagerPage *pPage = RoamWidgetUtils::GetKeyframeManagerPage(widget());
        return pPage ? pPage->GetCurrentTime() : 0.0;
    }
    // The time is set through the timeline, not by assistive tools.
    void setCurrentValue(const QVariant &value) override { Q_UNUSED(value) }
    QVariant maximumValue() const override { return TimeScale::kLatestTime; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    QString m_name;
};

// Tells the types apart by the object, not by the class name in key, so subclasses of the three
// widgets match too.
QAccessibleInterface *CreateInterface(const QString &key, QObject *object)
{
    Q_UNUSED(key)
    if (auto *pRow = qobject_cast<CGanttChartRowWidget *>(object))
        return new CGanttRowAccessible(pRow);
    if (auto *pChart = qobject_cast<CGanttChartWidget *>(object))
        return new CCurrentTimeAccessible(pChart, QAccessible::Client, QString());
    if (auto *pIndicator = qobject_cast<CTimeIndicatorWidget *>(object)) {
        return new CCurrentTimeAccessible(
            pIndicator, QAccessible::Indicator,
            QCoreApplication::translate("quilo::CTimeIndicatorWidget", "当前时间"));
    }
    // Null leaves every other object to the remaining factories and to Qt's own.
    return nullptr;
}

struct FactoryRegistration
{
    FactoryRegistration() { QAccessible::installFactory(CreateInterface); }
    ~FactoryRegistration() { QAccessible::removeFactory(CreateInterface); }
};
} // namespace

void InstallTimelineAccessibility()
{
    // The first call constructs this and installs the factory; later calls find it constructed and
    // do nothing. Its destructor removes the factory when the statics are destroyed.
    static const FactoryRegistration registration;
}

void AnnounceCurrentTime(QWidget *pChart, QWidget *pIndicator, double time)
{
    // Either widget may be null and is then skipped, the other still being announced.
    for (QWidget *pWidget : {pChart, pIndicator}) {
        if (!pWidget)
            continue;
        QAccessibleValueChangeEvent event(pWidget, time);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace quilo
