// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"

#include "Editing/RoamPanelHooks.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "Navigation/TimeScale.h"
#include "RoamWidgetUtils.h"

#include <pelta/ChildCreation.h>
#include <pelta/DebugMessageMgr.h>

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quilo {

namespace {
constexpr char kObjectName[] = "GanttChartRowWidget";
constexpr int kRowHeight = 18;
constexpr QColor kHighlightColor(204, 232, 255, 179);
constexpr Qt::GlobalColor kInvalidColor = Qt::lightGray;
// Spans shorter than this cover no time and are not painted.
constexpr double kMinimumSpanDuration = 0.000001;

// Each span a box from its start's pixel to its end's, rows top to bottom. A long drive has
// thousands of spans, and only those reaching into the exposed columns can show.
void PaintSpans(QPainter &painter, const std::vector<std::tuple<double, double, QColor>> &spans,
                float zoom, int top, int bottom, const QRect &exposed)
{
    for (const auto &[start, end, color] : spans) {
        if (std::fabs(start - end) < kMinimumSpanDuration)
            continue;
        const int x1 = TimeScale::Position(start, zoom);
        const int x2 = TimeScale::Position(end, zoom);
        // A pixel to spare either side, for spans given end first.
        if (std::max(x1, x2) + 1 < exposed.left() || std::min(x1, x2) - 1 > exposed.right())
            continue;
        painter.setBrush(color);
        painter.drawRect(QRect(QPoint(x1, top), QPoint(x2, bottom)));
    }
}

// The index among a row's children (list) of the marker at time, looked for from index from on
// in steps that double, as the next of a group of times usually lies close; -1 when there is
// none there, or a child on the way is no marker (then the children may not be in time order).
int FindMarkerIndex(const QObjectList &list, double time, int from)
{
    const auto earlier = [&list, time](int n, bool &isMarker) {
        const auto *pMarker = qobject_cast<const CKeyframeWidget *>(list[n]);
        isMarker = pMarker != nullptr;
        return pMarker && pMarker->GetTime() < time;
    };
    const int count = list.size();
    bool isMarker = true;
    int low = from;
    int high = from;
    for (int step = 1; high < count && earlier(high, isMarker); step *= 2) {
        low = high + 1;
        high += step;
    }
    if (!isMarker)
        return -1;
    high = qMin(high, count);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (earlier(middle, isMarker))
            low = middle + 1;
        else if (!isMarker)
            return -1;
        else
            high = middle;
    }
    const auto *pMarker = low < count ? qobject_cast<const CKeyframeWidget *>(list[low]) : nullptr;
    return pMarker && pMarker->GetTime() == time ? low : -1;
}
} // namespace

CGanttChartRowWidget::CGanttChartRowWidget(QWidget *parent, quint32 flags)
    : QWidget(parent), m_flags(flags)
{
    setObjectName(QLatin1String(kObjectName));
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CGanttChartRowWidget::~CGanttChartRowWidget() = default;

bool CGanttChartRowWidget::Initialize()
{
    return true;
}

void CGanttChartRowWidget::SetRoamTreeItem(CRoamTreeItem *pItem)
{
    if (!pItem) {
        PELTA_DEBUG_WARN(L"Invalid parameter");
        return;
    }
    m_pRoamTreeItem = pItem;
}

CRoamTreeItem *CGanttChartRowWidget::GetRoamTreeItem() const
{
    return m_pRoamTreeItem;
}

CKeyframeWidget *CGanttChartRowWidget::AddKeyframeWidget(double time, QUuid id, quint32 kind,
                                                         bool flag)
{
    auto *pKeyframe = PELTA_NEW_CHILD(CKeyframeWidget, this, id, kind, flag);
    if (!pKeyframe) {
        PELTA_DEBUG_WARN(L"pKeyframe为空");
        return nullptr;
    }
    pKeyframe->SetTime(time);
    pKeyframe->UpdatePosition();
    return pKeyframe;
}

bool CGanttChartRowWidget::RemoveKeyFrame(CKeyframeWidget *pKeyframe)
{
    if (!pKeyframe)
        return false;
    QList<CKeyframeWidget *> keyframes;
    GetKeyframeWidgets(keyframes);
    for (CKeyframeWidget *pWidget : qAsConst(keyframes)) {
        if (!pWidget) {
            PELTA_DEBUG_WARN(L"pwidget为空。");
            continue;
        }
        if (pWidget == pKeyframe) {
            pWidget->deleteLater();
            break;
        }
    }
    return true;
}

void CGanttChartRowWidget::GetKeyframeWidgets(QList<CKeyframeWidget *> &widgets) const
{
    widgets = findChildren<CKeyframeWidget *>();
}

CKeyframeWidget *CGanttChartRowWidget::FindKeyframeWidget(double time) const
{
    // The markers are kept in ascending time, so a binary search finds the marker
    // of a row built from the store at once; children in another order (markers
    // added by hand) are looked through one by one.
    const QObjectList &list = children();
    int low = 0;
    int high = list.size();
    while (low < high) {
        const int middle = (low + high) / 2;
        const auto *pMarker = qobject_cast<const CKeyframeWidget *>(list[middle]);
        if (!pMarker)
            break;
        if (pMarker->GetTime() < time)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < list.size()) {
        auto *pMarker = qobject_cast<CKeyframeWidget *>(list[low]);
        if (pMarker && pMarker->GetTime() == time)
            return pMarker;
    }
    // A new keyframe's time is looked up before its marker is added: in a row known to be in
    // time order the search has said all there is.
    if (IsTimeOrderKnown())
        return nullptr;
    for (QObject *pChild : list) {
        auto *pMarker = qobject_cast<CKeyframeWidget *>(pChild);
        if (pMarker && pMarker->GetTime() == time)
            return pMarker;
    }
    CheckTimeOrder();
    return nullptr;
}

void CGanttChartRowWidget::Unplace(const QObject *pChild) const
{
    if (m_timeOrderUnknown || m_pUnplaced == pChild)
        return;
    if (m_pUnplaced)
        m_timeOrderUnknown = true;
    else
        m_pUnplaced = pChild;
}

void CGanttChartRowWidget::CheckTimeOrder() const
{
    const CKeyframeWidget *pPrevious = nullptr;
    for (const QObject *pChild : children()) {
        const auto *pMarker = qobject_cast<const CKeyframeWidget *>(pChild);
        if (!pMarker || (pPrevious && pMarker->GetTime() < pPrevious->GetTime()))
            return;
        pPrevious = pMarker;
    }
    m_timeOrderUnknown = false;
    m_pUnplaced = nullptr;
}

void CGanttChartRowWidget::KeepInTimeOrder(CKeyframeWidget *pKeyframe)
{
    if (!pKeyframe || pKeyframe->parentWidget() != this)
        return;
    // A binary search among the other children, which are in time order: the
    // first one later than the marker is the one to stack it under.
    const QObjectList &list = children();
    const int self = list.indexOf(pKeyframe);
    const auto other = [&list, self](int n) { return list[n < self ? n : n + 1]; };
    const double time = pKeyframe->GetTime();
    int low = 0;
    int high = list.size() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const auto *pMarker = qobject_cast<const CKeyframeWidget *>(other(middle));
        if (pMarker && pMarker->GetTime() <= time)
            low = middle + 1;
        else
            high = middle;
    }
    // Stacking order is child order.
    if (auto *pNext = low < list.size() - 1 ? qobject_cast<QWidget *>(other(low)) : nullptr)
        pKeyframe->stackUnder(pNext);
    else
        pKeyframe->raise();
    // Placed among others in order, it leaves them all in order.
    if (m_pUnplaced == pKeyframe)
        m_pUnplaced = nullptr;
}

void CGanttChartRowWidget::RestoreTimeOrder()
{
    const QList<CKeyframeWidget *> markers =
        findChildren<CKeyframeWidget *>(QString(), Qt::FindDirectChildrenOnly);
    const auto earlier = [](const CKeyframeWidget *a, const CKeyframeWidget *b) {
        return a->GetTime() < b->GetTime();
    };
    // A group moved without passing others keeps the order: nothing to restack.
    if (std::is_sorted(markers.begin(), markers.end(), earlier))
        return;
    QList<CKeyframeWidget *> sorted = markers;
    std::stable_sort(sorted.begin(), sorted.end(), earlier);
    // Stacking order is child order: raised one after the other from the first out of place,
    // they end in time order.
    int first = 0;
    while (markers[first] == sorted[first])
        ++first;
    for (int i = first; i < sorted.size(); ++i)
        sorted[i]->raise();
    CheckTimeOrder();
}

bool CGanttChartRowWidget::FindMarkerAt(const QPoint &local, CKeyframeWidget *&pHit)
{
    return m_markerIndex.Find(this, local, pHit);
}

void CGanttChartRowWidget::childEvent(QChildEvent *event)
{
    if (event->added() || event->removed())
        m_markerIndex.Invalidate();
    // Taking a child away keeps the others' order.
    if (event->added())
        Unplace(event->child());
    else if (event->removed() && event->child() == m_pUnplaced)
        m_pUnplaced = nullptr;
    QWidget::childEvent(event);
}

void CGanttChartRowWidget::OnZoomLevelChanged()
{
    UpdateKeyframePositions();
    // Repainted once the markers stand in their new places: painting first would
    // show them where they were and leave every moved marker to be painted again.
    repaint();
}

void CGanttChartRowWidget::UpdateKeyframePositions()
{
    // A marker's nearest page is the row's when the row is its parent, so the
    // row looks the zoom level up once instead of every marker walking up alone.
    const CKeyframeManagerPage *pPage = RoamWidgetUtils::GetKeyframeManagerPage(this);
    const QList<CKeyframeWidget *> keyframes = findChildren<CKeyframeWidget *>();
    for (CKeyframeWidget *pKeyframeWidget : keyframes) {
        if (!pKeyframeWidget) {
            PELTA_DEBUG_WARN(L"pKeyframeWidget为空");
            continue;
        }
        if (pPage && pKeyframeWidget->parentWidget() == this)
            pKeyframeWidget->UpdatePosition(pPage->GetZoomLevel());
        else
            pKeyframeWidget->UpdatePosition();
    }
}

void CGanttChartRowWidget::SetFlags(quint32 flags)
{
    m_flags = flags;
}

bool CGanttChartRowWidget::HasFlags(quint32 flags) const
{
    return (m_flags & flags) == flags;
}

void CGanttChartRowWidget::AddFlags(quint32 flags)
{
    m_flags |= flags;
}

void CGanttChartRowWidget::RemoveFlags(quint32 flags)
{
    m_flags &= ~flags;
}

bool CGanttChartRowWidget::RemoveFromChart()
{
    if (auto *pChart = dynamic_cast<CGanttChartWidget *>(parent()))
        pChart->Clear(this); // deletes this row
    return true;
}

void CGanttChartRowWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const QRect wholeRow(QPoint(0, 0), QPoint(width(), height()));

    if (HasFlags(GanttRowFlag::Invalid)) {
        painter.setBrush(kInvalidColor);
        painter.drawRect(wholeRow);
        return;
    }
    if (HasFlags(GanttRowFlag::Highlighted)) {
        painter.setBrush(kHighlightColor);
        painter.drawRect(wholeRow);
    }

    std::vector<std::tuple<double, double, QColor>> spans;
    const bool speedShown = RoamWidgetUtils::GetKeyFrameTransactionTimeSpans(this, spans);
    float zoom = 1.0f;
    if (!RoamWidgetUtils::GetZoomLevel(this, zoom)) {
        PELTA_DEBUG_WARN(L"GetZoomLevel失败");
        return;
    }
    // The sight strip's spans in the part to paint; with the speed strip each takes half.
    std::vector<std::tuple<double, double, QColor>> sight;
    IRoamPanelHooks *pHooks = IRoamPanelHooks::Find(this);
    const bool sightShown = pHooks
                            && pHooks->GetSightStripSpans(this, event->rect().left(),
                                                          event->rect().right() + 1, zoom, sight);
    const int half = height() / 2;
    PaintSpans(painter, spans, zoom, 0, sightShown ? half - 1 : height(), event->rect());
    if (sightShown)
        PaintSpans(painter, sight, zoom, speedShown ? half : 0, height(), event->rect());
}

std::vector<CKeyframeWidget *> CGanttChartRowWidget::FindKeyframeWidgets(
    const std::vector<double> &times) const
{
    std::vector<CKeyframeWidget *> markers;
    markers.reserve(times.size());
    const QObjectList &list = children();
    int next = 0;
    for (double time : times) {
        const int n = FindMarkerIndex(list, time, next);
        if (n >= 0) {
            markers.push_back(static_cast<CKeyframeWidget *>(list[n]));
            next = n + 1;
        } else {
            markers.push_back(FindKeyframeWidget(time));
        }
    }
    return markers;
}

void CGanttChartRowWidget::MoveKeyframeWidgets(const std::vector<std::pair<double, double>> &moves)
{
    std::vector<std::pair<double, double>> byFrom = moves;
    const auto earlier = [](const auto &a, const auto &b) { return a.first < b.first; };
    if (!std::is_sorted(byFrom.begin(), byFrom.end(), earlier))
        std::stable_sort(byFrom.begin(), byFrom.end(), earlier);
    // Found before any moves: the search relies on the markers' time order.
    const bool wasInOrder = IsTimeOrderKnown();
    const QObjectList &list = children();
    std::vector<std::pair<CKeyframeWidget *, double>> markers;
    std::vector<int> places; // of the markers among the children
    markers.reserve(byFrom.size());
    places.reserve(byFrom.size());
    int next = 0;
    for (const auto &[from, to] : byFrom) {
        const int n = wasInOrder ? FindMarkerIndex(list, from, next) : -1;
        if (n >= 0) {
            markers.emplace_back(static_cast<CKeyframeWidget *>(list[n]), to);
            places.push_back(n);
            next = n + 1;
        } else if (CKeyframeWidget *pKeyframe = wasInOrder ? nullptr : FindKeyframeWidget(from)) {
            markers.emplace_back(pKeyframe, to);
        }
    }
    // The zoom level looked up once, as for a zoom step.
    const CKeyframeManagerPage *pPage = RoamWidgetUtils::GetKeyframeManagerPage(this);
    for (const auto &[pKeyframe, to] : markers) {
        pKeyframe->SetTime(to);
        if (pPage)
            pKeyframe->UpdatePosition(pPage->GetZoomLevel());
        else
            pKeyframe->UpdatePosition();
    }
    // Markers in time order before stay so when each moved one keeps between its neighbours.
    const auto timeAt = [&list](int n) {
        return static_cast<const CKeyframeWidget *>(list[n])->GetTime();
    };
    bool kept = wasInOrder;
    for (size_t i = 0; kept && i < places.size(); ++i) {
        const int n = places[i];
        const double time = markers[i].second;
        kept = (n == 0 || !(time < timeAt(n - 1)))
               && (n + 1 == list.size() || !(timeAt(n + 1) < time));
    }
    if (!kept) {
        RestoreTimeOrder();
        return;
    }
    // The new times made the row unsure of its order; it is in order still.
    m_timeOrderUnknown = false;
    m_pUnplaced = nullptr;
}

} // namespace quilo
