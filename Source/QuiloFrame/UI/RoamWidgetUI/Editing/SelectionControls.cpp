// SPDX-License-Identifier: BSD-3-Clause
#include "SelectionControls.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeSelection.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"
#include "SchemeRows.h"

#include <QuiloRoam/RoamScheme.h>
#include <pelta/MathUtils.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include <map>

namespace quilo {

namespace {
// A drop this close to the keyframe's time is no move, as for a single marker.
constexpr double kSnapBackTolerance = 0.01;
// A marker's centre stops at time 0 while it is dragged along.
constexpr int kLeftmostMarkerX = -9;

bool IsOnMarker(const QWidget *pWidget, const QPoint &globalPos)
{
    for (const QWidget *pChild = pWidget->childAt(pWidget->mapFromGlobal(globalPos));
         pChild && pChild != pWidget; pChild = pChild->parentWidget()) {
        if (qobject_cast<const CKeyframeWidget *>(pChild))
            return true;
    }
    return false;
}

bool IsSelectAll(const QKeyEvent *event)
{
    return event->key() == Qt::Key_A
           && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool IsDelete(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Delete
           && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The chart's rows by the name of the scheme each shows.
std::map<QString, CGanttChartRowWidget *> RowsByName(const CGanttChartWidget *pChart)
{
    std::map<QString, CGanttChartRowWidget *> rows;
    if (!pChart)
        return rows;
    const QList<CGanttChartRowWidget *> all =
        pChart->findChildren<CGanttChartRowWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (CGanttChartRowWidget *pRow : all)
        rows.emplace(SchemeRows::NameOf(pRow), pRow);
    return rows;
}
} // namespace

SelectionControls::SelectionControls(CRoamPanel *pPanel, CKeyframeManagerPage *pPage,
                                     RoamSchemeEditor *pEditor, KeyframeSelection *pSelection)
    : QObject(pPanel),
      m_pPanel(pPanel),
      m_pPage(pPage),
      m_pChart(pPage ? pPage->GetGanttChartWidget() : nullptr),
      m_pEditor(pEditor),
      m_pSelection(pSelection)
{
    if (!m_pChart)
        return;
    // The rows as well: a press on a row reaches them before the chart.
    Watch(m_pChart);
    const QList<QWidget *> children =
        m_pChart->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *pChild : children)
        Watch(pChild);
}

SelectionControls::~SelectionControls()
{
    delete m_pBand;
}

void SelectionControls::Watch(QObject *pObject)
{
    pObject->installEventFilter(this);
}

void SelectionControls::OnKeyframePressed(CKeyframeWidget *pKeyframe, const QMouseEvent *event)
{
    m_pPressed = pKeyframe;
    m_pressedX = pKeyframe->x();
    m_pickAloneOnClick = false;
    m_dragged.clear();
    if (!m_pEditor->CanEdit())
        return;
    const QString name = SchemeRows::NameOf(pKeyframe);
    const double time = pKeyframe->GetTime();
    if (event->button() != Qt::LeftButton) {
        if (!IsSelected(pKeyframe))
            m_pSelection->Set({{name, {time}}});
        return;
    }
    QString anchorScheme;
    double anchorTime = 0.0;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::ControlModifier) {
        m_pSelection->Toggle(name, time);
        m_pSelection->SetAnchor(name, time);
    } else if ((modifiers & Qt::ShiftModifier) && m_pSelection->GetAnchor(anchorScheme, anchorTime)
               && anchorScheme == name) {
        const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(name);
        const std::map<double, CameraPositionParam> &keyframes = pRoamScheme->GetSchemeData();
        std::vector<double> range;
        for (auto it = keyframes.lower_bound(qMin(time, anchorTime));
             it != keyframes.end() && it->first <= qMax(time, anchorTime); ++it)
            range.push_back(it->first);
        m_pSelection->Add({{name, range}});
    } else if (IsSelected(pKeyframe)) {
        // Kept for a drag of the whole selection; a click picks it alone.
        m_pickAloneOnClick = true;
        m_pSelection->SetAnchor(name, time);
    } else {
        m_pSelection->Set({{name, {time}}});
        m_pSelection->SetAnchor(name, time);
    }
}

void SelectionControls::OnKeyframeDragged(CKeyframeWidget *pKeyframe)
{
    // Alt stretches the selection in time instead (on the drop): the others stay.
    if (pKeyframe != m_pPressed || !IsSelected(pKeyframe) || IsStretching())
        return;
    if (m_dragged.empty()) {
        for (CKeyframeWidget *pOther : OtherSelectedMarkers(pKeyframe))
            m_dragged.emplace_back(pOther, pOther->x());
        // Marks the drag as started even when the marker is the only one selected.
        m_dragged.emplace_back(nullptr, 0);
    }
    const int dx = pKeyframe->x() - m_pressedX;
    for (const auto &[pOther, startX] : m_dragged) {
        if (pOther)
            pOther->move(qMax(startX + dx, kLeftmostMarkerX), 0);
    }
}

bool SelectionControls::IsStretching()
{
    return QGuiApplication::keyboardModifiers() & Qt::AltModifier;
}

bool SelectionControls::OnKeyframeReleased(CKeyframeWidget *pKeyframe, double tickTime)
{
    const bool clicked = pKeyframe == m_pPressed && pKeyframe->x() == m_pressedX;
    const bool pickAlone = m_pickAloneOnClick;
    const std::vector<std::pair<QPointer<CKeyframeWidget>, int>> dragged = std::move(m_dragged);
    m_dragged.clear();
    m_pPressed = nullptr;
    m_pickAloneOnClick = false;
    if (!clicked && IsStretching()) {
        for (const auto &[pOther, startX] : dragged) {
            if (pOther)
                pOther->UpdatePosition();
        }
        return false;
    }
    const QString name = SchemeRows::NameOf(pKeyframe);
    const double time = pKeyframe->GetTime();
    if (clicked) {
        if (pickAlone)
            m_pSelection->Set({{name, {time}}});
        // The keyframe itself, not the tick nearest to it; its scheme first, so that the host
        // shows that scheme's camera at that time.
        m_pPanel->SetCurrentSchemeName(name);
        m_pPanel->SetTimeAndUpdate(time, false);
        return true;
    }
    KeyframeMoves moves;
    if (!pelta::MathUtils::IsEqual(tickTime, time, kSnapBackTolerance)) {
        if (IsSelected(pKeyframe)) {
            // Every selected keyframe by the same time; the dragged one exactly onto the tick.
            const double delta = tickTime - time;
            for (const auto &[scheme, times] : m_pSelection->Keys()) {
                std::vector<std::pair<double, double>> &schemeMoves = moves[scheme];
                schemeMoves.reserve(times.size());
                const bool dragged = scheme == name;
                for (double from : times)
                    schemeMoves.emplace_back(from,
                                             dragged && from == time ? tickTime : from + delta);
            }
        } else {
            moves[name].emplace_back(time, tickTime);
        }
    }
    // Refused as a whole, or no move: every marker back onto its keyframe.
    if (moves.empty() || !m_pEditor->MoveKeyframes(moves)) {
        pKeyframe->UpdatePosition();
        for (const auto &[pOther, startX] : dragged) {
            if (pOther)
                pOther->UpdatePosition();
        }
    }
    if (m_pPage)
        m_pPage->SetCurrentTime(tickTime);
    return true;
}

void SelectionControls::DeletePressedOn(CKeyframeWidget *pKeyframe)
{
    if (IsSelected(pKeyframe))
        DeleteSelection();
    else
        m_pEditor->DeleteKeyframe(SchemeRows::NameOf(pKeyframe), pKeyframe->GetTime());
}

void SelectionControls::DeleteSelection()
{
    m_pEditor->DeleteKeyframes(m_pSelection->Get());
}

void SelectionControls::SelectCurrentScheme()
{
    const QString name = m_pPanel->GetCurrentSchemeName();
    const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(name);
    if (!m_pEditor->CanEdit() || !pRoamScheme)
        return;
    // Those the timeline reaches: the others have no marker in view.
    std::vector<double> times;
    for (const auto &keyframe : pRoamScheme->GetSchemeData()) {
        if (keyframe.first > RoamWidgetUtils::GetLatestTime())
            break;
        times.push_back(keyframe.first);
    }
    m_pSelection->Set({{name, times}});
}

bool SelectionControls::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_pChart) {
            // Not yet a row while it is being made; any widget will do.
            QObject *pChild = static_cast<QChildEvent *>(event)->child();
            if (pChild->isWidgetType())
                Watch(pChild);
        }
        break;
    case QEvent::ShortcutOverride: {
        // Keys of the chart and its markers, before a shortcut of the same keys elsewhere.
        const auto *pKeyEvent = static_cast<QKeyEvent *>(event);
        if (m_pEditor->CanEdit() && (IsSelectAll(pKeyEvent) || IsDelete(pKeyEvent))) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const auto *pKeyEvent = static_cast<QKeyEvent *>(event);
        if (watched != m_pChart || !m_pEditor->CanEdit())
            break;
        if (IsSelectAll(pKeyEvent)) {
            SelectCurrentScheme();
            return true;
        }
        if (IsDelete(pKeyEvent)) {
            DeleteSelection();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched->isWidgetType())
            return FilterMouse(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool SelectionControls::FilterMouse(QWidget *pWatched, QMouseEvent *event)
{
    if (pWatched != m_pChart && !qobject_cast<CGanttChartRowWidget *>(pWatched))
        return false;
    // Points are global throughout: the time indicator passes its own events on to markers
    // unchanged, and they reach the rows and the chart with positions of another widget.
    const QPoint globalPos = event->globalPos();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A marker lets its press go on to its row and the chart: no press of theirs.
        if (m_pPressed || event->button() != Qt::LeftButton || !m_pEditor->CanEdit()
            || IsOnMarker(pWatched, globalPos))
            return false;
        // The same press passed on from a row to the chart: the row has it.
        if (m_pBandSource && m_pBandSource != pWatched && m_bandOrigin == globalPos)
            return false;
        m_pBandSource = pWatched;
        m_bandOrigin = globalPos;
        // Ctrl+A and Delete then reach the chart.
        m_pChart->setFocus(Qt::MouseFocusReason);
        return false;
    case QEvent::MouseMove: {
        if (pWatched != m_pBandSource || !(event->buttons() & Qt::LeftButton))
            return false;
        // A press and release in one place is a click on the row, not a box.
        if (!m_pBand || !m_pBand->isVisible()) {
            if ((globalPos - m_bandOrigin).manhattanLength() < QApplication::startDragDistance())
                return false;
            if (!m_pBand)
                m_pBand = new QRubberBand(QRubberBand::Rectangle, m_pChart);
        }
        m_pBand->setGeometry(
            QRect(m_pChart->mapFromGlobal(m_bandOrigin), m_pChart->mapFromGlobal(globalPos))
                .normalized());
        m_pBand->show();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The marker's release, passed on, ends its press too.
        m_pPressed = nullptr;
        if (pWatched != m_pBandSource || event->button() != Qt::LeftButton)
            return false;
        m_pBandSource = nullptr;
        if (!m_pBand || !m_pBand->isVisible())
            return false;
        const QRect band = m_pBand->geometry();
        m_pBand->hide();
        SelectInBand(band, event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
        return true;
    }
    default:
        return false;
    }
}

void SelectionControls::SelectInBand(const QRect &band, bool add)
{
    KeyframeTimes picked;
    const QList<CGanttChartRowWidget *> rows =
        m_pChart->findChildren<CGanttChartRowWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const CGanttChartRowWidget *pRow : rows) {
        // Only the rows it spans: the markers need not lie within their row's width.
        if (band.bottom() < pRow->y() || band.top() > pRow->geometry().bottom())
            continue;
        const QRect inRow = band.translated(-pRow->pos());
        std::vector<double> &times = picked[SchemeRows::NameOf(pRow)];
        for (const QObject *pChild : pRow->children()) {
            const auto *pMarker = qobject_cast<const CKeyframeWidget *>(pChild);
            if (pMarker && pMarker->geometry().intersects(inRow))
                times.push_back(pMarker->GetTime());
        }
    }
    if (add)
        m_pSelection->Add(picked);
    else
        m_pSelection->Set(picked);
}

bool SelectionControls::IsSelected(const CKeyframeWidget *pKeyframe) const
{
    return m_pSelection->Contains(SchemeRows::NameOf(pKeyframe), pKeyframe->GetTime());
}

std::vector<CKeyframeWidget *> SelectionControls::OtherSelectedMarkers(
    const CKeyframeWidget *pKeyframe) const
{
    std::vector<CKeyframeWidget *> markers;
    const std::map<QString, CGanttChartRowWidget *> rows = RowsByName(m_pChart);
    for (const auto &[scheme, times] : m_pSelection->Keys()) {
        const auto row = rows.find(scheme);
        if (row == rows.end())
            continue;
        for (CKeyframeWidget *pMarker : row->second->FindKeyframeWidgets(times)) {
            if (pMarker && pMarker != pKeyframe)
                markers.push_back(pMarker);
        }
    }
    return markers;
}

} // namespace quilo
