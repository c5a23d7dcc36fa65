// SPDX-License-Identifier: BSD-3-Clause
#include "SelectionEdits.h"

#include "KeyframeTiming.h"
#include "Navigation/TimeScale.h"
#include "PanelMessageBox.h"
#include "RoamPanel.h"
#include "RoamSchemeEditor.h"

#include <QuiloRoam/RoamScheme.h>

#include <QCoreApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace quilo {

namespace {
// Works on the panel's selected keyframes as a group, reading the selection as a map from scheme
// name to ascending times. The paste, scale and constant speed edits each work out complete record
// sets in local maps and hand them to the editor in a single ReplaceKeyframes call, so an early
// return leaves every scheme as it was. The new times are selected only after the editor has
// accepted the records. Commands come in from the row menu or, for copy and paste, from a key
// event filter on the panel. SelectedSpeed decides which schemes a constant speed can apply to.
constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;
constexpr double kDefaultSpeed = 60.0; // km/h, when the selection stands still
constexpr double kMinimumSpeed = 0.1;  // km/h, the dialog's ends
constexpr double kMaximumSpeed = 1000.0;

constexpr char kCopyText[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Copy Keyframes");
constexpr char kPasteText[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Paste Keyframes");
constexpr char kConstantSpeedText[] = QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Constant speed…");
constexpr char kNoSchemeForPasteText[] =
    QT_TRANSLATE_NOOP("quilo::CRoamPanel", "Select a scheme to paste the keyframes into.");
constexpr char kPasteRefusedText[] =
    QT_TRANSLATE_NOOP("quilo::CRoamPanel", "The keyframes cannot be pasted at %1 s: one of them "
                                           "would land on a keyframe of \"%2\" or past the end "
                                           "of the timeline.");

// The editing texts are the panel's: they are translated in its context.
QString PanelText(const char *text)
{
    return QCoreApplication::translate("quilo::CRoamPanel", text);
}

// "2.4", "3.0", "12.55": a time as the undo texts show it.
QString TimeText(double time)
{
    // Two decimals are always written, so chopping one zero turns "3.00" into "3.0" and can never
    // reach the decimal point.
    QString text = QString::number(time, 'f', 2);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

// Adds up the keyframes of all schemes in the selection, as the %n of the undo texts.
int CountOf(const std::map<QString, std::vector<double>> &selection)
{
    int count = 0;
    for (const auto &scheme : selection)
        count += int(scheme.second.size());
    return count;
}
} // namespace

SelectionEdits::SelectionEdits(CRoamPanel *pPanel, RoamSchemeEditor *pEditor)
    : QObject(pPanel), m_pPanel(pPanel), m_pEditor(pEditor)
{
    // A key event that the focused child ignores travels up to its parents, so a filter on the
    // panel also sees keys pressed on widgets inside it.
    pPanel->installEventFilter(this);
}

SelectionEdits::~SelectionEdits() = default;

bool SelectionEdits::Copy()
{
    // Works on the selection as it is now: a scheme that is not found, or a time without a record,
    // is skipped and the rest is still copied.
    const Selection selection = m_pPanel->GetSelectedKeyframes();
    CopiedKeyframes copied;
    for (const auto &[name, times] : selection) {
        const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(name);
        if (!pRoamScheme)
            continue;
        for (double time : times) {
            if (std::optional<KeyframeRecord> record = pRoamScheme->GetKeyframeRecord(time))
                copied.emplace_back(time, std::move(*record));
        }
    }
    // Returns before m_copied is touched, so a copy that finds nothing keeps the previous one
    // available for pasting.
    if (copied.empty())
        return false;
    // Keyframes of several schemes go in as one run, in time order.
    std::stable_sort(copied.begin(), copied.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    m_copied = std::move(copied);
    return true;
}

bool SelectionEdits::Paste()
{
    // Nothing to paste, or editing off, ends quietly; the two refusals below tell the user why.
    if (m_copied.empty() || !m_pEditor->CanEdit())
        return false;
    const QString name = m_pPanel->GetCurrentSchemeName();
    const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(name);
    if (!pRoamScheme) {
        ShowPanelMessageBox(m_pPanel, QMessageBox::Information, PanelText(kNoSchemeForPasteText),
                            QMessageBox::Ok);
        return false;
    }
    const double at = m_pPanel->GetTickCount();
    // The new records are worked out from the scheme's present ones without changing it, so a
    // refusal needs no undoing.
    const std::optional<KeyframeRecords> pasted =
        PastedKeyframes(pRoamScheme->GetKeyframeRecords(), m_copied, at, TimeScale::kLatestTime);
    if (!pasted) {
        ShowPanelMessageBox(m_pPanel, QMessageBox::Information,
                            PanelText(kPasteRefusedText).arg(TimeText(at), name), QMessageBox::Ok);
        return false;
    }
    const int count = int(m_copied.size());
    const QString text = QCoreApplication::translate("quilo::CRoamPanel",
                                                     "Paste %n keyframe(s) at %1 s", nullptr, count)
                             .arg(TimeText(at));
    if (!m_pEditor->ReplaceKeyframes({{name, *pasted}}, text))
        return false;
    std::vector<double> times;
    // Copy sorted m_copied, so front() is the earliest time and lands on the current one. Copies
    // from 2, 3.5 and 6 pasted at 10 are selected at 10, 11.5 and 14.
    for (const auto &copy : m_copied)
        times.push_back(at + (copy.first - m_copied.front().first));
    Select({{name, times}});
    return true;
}

// Every scheme in the selection is scaled with the same pivot and factor, so keyframes of
// different schemes keep their relative timing. The records are collected first and replaced
// together.
bool SelectionEdits::ScaleByDrag(const QString &scheme, double fromTime, double toTime)
{
    const Selection selection = m_pPanel->GetSelectedKeyframes();
    const auto dragged = selection.find(scheme);
    // The search compares doubles exactly and needs ascending times: fromTime must be the stored
    // time of the keyframe, not one worked back from a pixel.
    if (!m_pEditor->CanEdit() || dragged == selection.end()
        || !std::binary_search(dragged->second.begin(), dragged->second.end(), fromTime))
        return false;
    // The pivot is the earliest selected time over all schemes, which may lie in another scheme
    // than the dragged keyframe. Each list is ascending, so its front is enough.
    double pivot = fromTime;
    for (const auto &entry : selection) {
        if (!entry.second.empty())
            pivot = std::min(pivot, entry.second.front());
    }
    // The pivot stays put, so dragging it defines no scale; the next division would also be by
    // zero.
    if (fromTime == pivot)
        return false;
    // With the pivot at 2, a drag from 6 to 10 gives (10 - 2) / (6 - 2) = 2, and a selected
    // keyframe at 4 goes to 2 + 2 * 2 = 6.
    const double factor = (toTime - pivot) / (fromTime - pivot);
    std::map<QString, KeyframeRecords> records;
    Selection scaledSelection;
    for (const auto &[name, times] : selection) {
        const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(name);
        if (!pRoamScheme)
            return false;
        // Only the dragged keyframe's scheme gets the pair of old and new time. Multiplying back
        // from the factor could miss toTime by a rounding error.
        std::optional<std::pair<double, double>> anchor;
        if (name == scheme)
            anchor.emplace(fromTime, toTime);
        std::map<double, double> moves;
        std::optional<KeyframeRecords> scaled =
            ScaledKeyframes(pRoamScheme->GetKeyframeRecords(), times, pivot, factor,
                            TimeScale::kLatestTime, anchor, &moves);
        if (!scaled)
            return false;
        records.emplace(name, std::move(*scaled));
        std::vector<double> &newTimes = scaledSelection[name];
        for (const auto &move : moves)
            newTimes.push_back(move.second);
        // The moves come in the order of their old times; the selection has to be ascending by the
        // new ones, as the binary search and front() above rely on.
        std::sort(newTimes.begin(), newTimes.end());
    }
    const QString text =
        QCoreApplication::translate("quilo::CRoamPanel", "Scale %n keyframe(s) in time by %1",
                                    nullptr, CountOf(selection))
            .arg(factor, 0, 'f', 2);
    if (!m_pEditor->ReplaceKeyframes(records, text))
        return false;
    Select(scaledSelection);
    return true;
}

bool SelectionEdits::SetConstantSpeed(double metresPerSecond)
{
    // Zero, negative, infinite and NaN speeds are all turned away here.
    if (!m_pEditor->CanEdit() || !std::isfinite(metresPerSecond) || !(metresPerSecond > 0.0))
        return false;
    Selection segments;
    // Called for the segments alone; the present speed it returns is of no use here.
    SelectedSpeed(&segments);
    if (segments.empty())
        return false;
    std::map<QString, KeyframeRecords> records;
    Selection retimedSelection;
    for (const auto &[name, times] : segments) {
        // The scheme is used without a null check because SelectedSpeed lists only schemes it has
        // just found.
        const KeyframeRecords before = m_pEditor->FindScheme(name)->GetKeyframeRecords();
        std::optional<KeyframeRecords> retimed =
            ConstantSpeedKeyframes(before, times, metresPerSecond, TimeScale::kLatestTime);
        if (!retimed)
            return false;
        // The keyframes keep their order: the selected ones are where they were in it.
        const std::set<double> chosen(times.begin(), times.end());
        std::vector<double> &newTimes = retimedSelection[name];
        auto to = retimed->cbegin();
        // Both record sets are walked in step, which needs them to have equally many entries. With
        // 0, 4, 10 before, 4 and 10 chosen, and 0, 4, 7 after, the new selection is 4 and 7.
        for (auto from = before.cbegin(); from != before.cend(); ++from, ++to) {
            if (chosen.count(from->first))
                newTimes.push_back(to->first);
        }
        records.emplace(name, std::move(*retimed));
    }
    // The count takes in every selected keyframe of a scheme that has a segment, also one with no
    // selected neighbour; schemes without a segment are left out.
    const QString text = QCoreApplication::translate("quilo::CRoamPanel",
                                                     "Constant speed %1 km/h for %n keyframe(s)",
                                                     nullptr, CountOf(segments))
                             .arg(metresPerSecond * kKilometresPerHourPerMetrePerSecond, 0, 'f', 1);
    if (!m_pEditor->ReplaceKeyframes(records, text))
        return false;
    Select(retimedSelection);
    return true;
}

void SelectionEdits::AskConstantSpeed()
{
    const double speed = SelectedSpeed(nullptr);
    // A negative speed means there is no segment to fly, so no dialog opens. Zero passes: the
    // segments exist but the eye stands still.
    if (!m_pEditor->CanEdit() || speed < 0.0)
        return;
    // Rounded to the dialog's one decimal, then kept in its range: 10.04 m/s is 36.144 km/h and
    // shows as 36.1, while 0.01 m/s rounds to 0.0 and is raised to 0.1.
    const double kilometresPerHour =
        speed > 0.0
            ? std::clamp(std::round(speed * kKilometresPerHourPerMetrePerSecond * 10.0) / 10.0,
                         kMinimumSpeed, kMaximumSpeed)
            : kDefaultSpeed;
    bool accepted = false;
    const double typed = QInputDialog::getDouble(
        m_pPanel, QCoreApplication::translate("quilo::CRoamPanel", "Constant Speed"),
        QCoreApplication::translate("quilo::CRoamPanel", "Driving speed (km/h):"),
        kilometresPerHour, kMinimumSpeed, kMaximumSpeed, 1, &accepted);
    if (accepted)
        SetConstantSpeed(typed / kKilometresPerHourPerMetrePerSecond);
}

void SelectionEdits::ShowMenu(const QPoint &globalPos)
{
    if (!m_pEditor->CanEdit())
        return;
    QMenu menu(m_pPanel);
    QAction *pCopy = menu.addAction(PanelText(kCopyText));
    // These actions live only as long as the menu, so the shortcuts mainly show the keys; while
    // the menu is closed, eventFilter handles them.
    pCopy->setShortcut(QKeySequence::Copy);
    pCopy->setEnabled(!m_pPanel->GetSelectedKeyframes().empty());
    QAction *pPaste = menu.addAction(PanelText(kPasteText));
    pPaste->setShortcut(QKeySequence::Paste);
    pPaste->setEnabled(HasCopy());
    menu.addSeparator();
    QAction *pConstantSpeed = menu.addAction(PanelText(kConstantSpeedText));
    // Zero enables the entry too, since only -1 says that no two neighbouring keyframes are
    // selected.
    pConstantSpeed->setEnabled(SelectedSpeed(nullptr) >= 0.0);
    // Blocks until the menu closes and gives null when it is dismissed, which matches none of the
    // actions below.
    QAction *pChosen = menu.exec(globalPos);
    if (pChosen == pCopy)
        Copy();
    else if (pChosen == pPaste)
        Paste();
    else if (pChosen == pConstantSpeed)
        AskConstantSpeed();
}

bool SelectionEdits::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride before it looks for a matching shortcut; accepting it claims the
    // key, so a shortcut elsewhere on the same keys does not fire.
    if (event->type() != QEvent::ShortcutOverride || !m_pEditor->CanEdit())
        return QObject::eventFilter(watched, event);
    auto *pKeyEvent = static_cast<QKeyEvent *>(event);
    // The key is claimed only when there is something to do; with nothing selected, or nothing
    // copied, it goes on its usual way.
    const bool copy =
        pKeyEvent->matches(QKeySequence::Copy) && !m_pPanel->GetSelectedKeyframes().empty();
    const bool paste = pKeyEvent->matches(QKeySequence::Paste) && HasCopy();
    if (!copy && !paste)
        return QObject::eventFilter(watched, event);
    // The queued call below has this object as its context, so it is dropped if the object is
    // destroyed first.
    pKeyEvent->accept();
    // Once the key's delivery is over: a paste rebuilds the markers, the focused one among them.
    QMetaObject::invokeMethod(
        this, [this, copy] { copy ? Copy() : Paste(); }, Qt::QueuedConnection);
    return true;
}

double SelectionEdits::SelectedSpeed(Selection *pSegments) const
{
    double metres = 0.0;
    double seconds = 0.0;
    bool any = false;
    for (const auto &[name, times] : m_pPanel->GetSelectedKeyframes()) {
        const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(name);
        if (!pRoamScheme)
            continue;
        const std::map<double, CameraPositionParam> &keyframes = pRoamScheme->GetSchemeData();
        const std::set<double> chosen(times.begin(), times.end());
        bool segment = false;
        // Neighbours are taken from the scheme's own keyframes, not from the selection: with
        // keyframes at 0, 5 and 10, selecting 0 and 10 makes no segment.
        for (auto it = keyframes.begin(); it != keyframes.end() && std::next(it) != keyframes.end();
             ++it) {
            const auto next = std::next(it);
            if (!chosen.count(it->first) || !chosen.count(next->first))
                continue;
            segment = true;
            metres += EyeDistance(it->second, next->second);
            seconds += next->first - it->first;
        }
        if (segment) {
            any = true;
            // Hands over all the selected times of the scheme, not just those that bound a
            // segment.
            if (pSegments)
                (*pSegments)[name] = times;
        }
    }
    if (!any)
        return -1.0;
    // Total distance over total time, so long segments weigh more: 100 m in 10 s and 100 m in 40 s
    // give 200 / 50 = 4 m/s, not the 6.25 of averaging the two speeds.
    return seconds > 0.0 ? metres / seconds : 0.0;
}

void SelectionEdits::Select(const Selection &selection)
{
    m_pPanel->SetSelectedKeyframes(selection);
}

} // namespace quilo
