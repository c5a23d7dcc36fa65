// SPDX-License-Identifier: BSD-3-Clause
#include "RoamSchemeEditor.h"

#include "KeyframeTiming.h"
#include "RoamEditCommand.h"
#include "RoamWidgetUtils.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/DebugMessageMgr.h>

#include <QCoreApplication>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace quilo {

namespace {
// Edits the keyframes and schemes held by CRoamSchemeManager and records the edits as steps on one
// undo stack. A public edit checks its input, keeps what an undo will need and pushes a command
// with two closures, redo and undo; these run the Apply methods, which change the store and then
// emit the signal the rows follow. A command built with a final false makes its change through the
// push itself, one with true follows a change already made. Steps look schemes up by name, so they
// must run in stack order: a rename is undone before the steps recorded under the older name.
constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;
// The marker's drop tolerance.
constexpr double kSameTimeTolerance = 0.01;

// "2.4", "3.0", "12.55": a time as an undo text shows it.
QString TimeText(double time)
{
    // Two decimals, less one trailing zero: 2.4 gives "2.40" and then "2.4", 3 gives "3.00" and
    // then "3.0", while 12.55 keeps both digits.
    QString text = QString::number(time, 'f', 2);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

// Counts times, not schemes: a scheme with an empty list adds nothing, so a non-empty map can
// still count zero.
int CountOf(const KeyframeTimes &keyframes)
{
    int count = 0;
    for (const auto &scheme : keyframes)
        count += int(scheme.second.size());
    return count;
}

// Moves in an order in which no keyframe lands on one that has yet to move: the latest first
// when they go later, the earliest first when they go earlier.
std::vector<std::pair<double, double>> InMovingOrder(std::vector<std::pair<double, double>> moves)
{
    // The first pair stands for the direction of the whole group, so the pairs must all go the
    // same way. With 1 to 2 and 2 to 3, the move from 2 runs first and leaves 2 free for the
    // keyframe from 1.
    const bool later = !moves.empty() && moves.front().second > moves.front().first;
    std::sort(moves.begin(), moves.end(), [later](const auto &a, const auto &b) {
        return later ? a.first > b.first : a.first < b.first;
    });
    return moves;
}

using KeyframeIterator = std::map<double, CameraPositionParam>::const_iterator;

// Where a search along a scheme's keyframes got to: the time it looked for and the first
// keyframe at or after that time.
struct KeyframeSearch
{
    explicit KeyframeSearch(const std::map<double, CameraPositionParam> &keyframes)
        : it(keyframes.begin())
    {}
    // Lies before every time, so the first lookup steps forward from the map's beginning.
    double time = -std::numeric_limits<double>::infinity();
    KeyframeIterator it;
};

// The first keyframe at or after time. A group's times mostly ascend and lie close together:
// after an earlier time, a few steps on from its answer are enough.
KeyframeIterator LowerBound(const std::map<double, CameraPositionParam> &keyframes, double time,
                            KeyframeSearch &search)
{
    // Past this many steps the tree search takes over. With keyframes at 0, 1, 2 and so on to 9
    // and the last answer at 2, a lookup of 4 takes two steps; a lookup of 9 gets to 6, still too
    // early, and falls back on lower_bound.
    constexpr int kSteps = 4;
    KeyframeIterator it = search.it;
    if (search.time <= time) {
        for (int step = 0; step < kSteps && it != keyframes.end() && it->first < time; ++step)
            ++it;
    }
    // Written as a negated comparison so that a NaN on either side also goes to lower_bound rather
    // than trusting the remembered position.
    if (!(search.time <= time) || (it != keyframes.end() && it->first < time))
        it = keyframes.lower_bound(time);
    search.time = time;
    search.it = it;
    return it;
}

// Whether a keyframe that stays lies as close to time as a drop snaps back onto its own: two
// keyframes that close would be one marker on the screen.
bool IsTaken(const std::map<double, CameraPositionParam> &keyframes,
             const std::vector<double> &leaving, double time, KeyframeSearch &search)
{
    // Scans the closed range around time. With a keyframe staying at 5.0, a drop at 5.005 looks
    // from 4.995 to 5.015 and finds it. The search is always asked for time less the tolerance, so
    // ascending drops still give ascending lookups.
    for (auto it = LowerBound(keyframes, time - kSameTimeTolerance, search);
         it != keyframes.end() && it->first <= time + kSameTimeTolerance; ++it) {
        // A keyframe that is itself leaving blocks nothing, which lets a group shift onto its own
        // old times. The binary search needs leaving sorted.
        if (!std::binary_search(leaving.begin(), leaving.end(), it->first))
            return true;
    }
    return false;
}

QString TakenText(const QString &name, double time)
{
    // Both values go in through one arg call, so a scheme name that happens to contain "%2" is not
    // filled in by the time.
    return QStringLiteral("\"%1\" has a keyframe at %2 s already").arg(name, TimeText(time));
}

// Swaps the ends of each pair and keeps the pairs in their order; the result is what the undo of a
// group move applies.
KeyframeMoves Reversed(const KeyframeMoves &moves)
{
    KeyframeMoves reversed;
    for (const auto &[name, pairs] : moves) {
        std::vector<std::pair<double, double>> &back = reversed[name];
        for (const auto &[from, to] : pairs)
            back.emplace_back(to, from);
    }
    return reversed;
}

bool AreValidTimes(const std::map<double, CameraPositionParam> &keyframes)
{
    // An empty map passes, so a scheme without keyframes counts as valid.
    for (const auto &keyframe : keyframes) {
        if (!std::isfinite(keyframe.first) || keyframe.first < 0.0)
            return false;
    }
    return true;
}
} // namespace

// The step texts are the panel's: they are translated in its context.

RoamSchemeEditor::RoamSchemeEditor(QObject *parent) : QObject(parent)
{
    // A sibling, not a child: hosts know the stack as a child of the panel.
    m_pUndoStack = new QUndoStack(parent ? parent : this);
}

// The stack belongs to its QObject parent, which deletes it. The steps hold this editor as a bare
// pointer, so none may run once the editor is gone.
RoamSchemeEditor::~RoamSchemeEditor() = default;

QUndoStack *RoamSchemeEditor::GetUndoStack() const
{
    return m_pUndoStack;
}

void RoamSchemeEditor::SetEditingEnabled(bool enabled)
{
    // Setting the present state again leaves the recorded steps alone.
    if (enabled == m_editingEnabled)
        return;
    m_editingEnabled = enabled;
    if (!enabled)
        m_pUndoStack->clear();
}

bool RoamSchemeEditor::IsEditingEnabled() const
{
    return m_editingEnabled;
}

bool RoamSchemeEditor::CanEdit() const
{
    // The test for a store comes along with the others, so an edit that has passed CanEdit may use
    // the manager without a null check, as AddSchemeWithKeyframes does.
    return m_editingEnabled && !RoamWidgetUtils::IsPlaying() && CRoamSchemeManager::GetInstance();
}

// Does nothing while an animation plays or editing is off. The Apply methods do not ask CanEdit
// themselves, so undoing straight on the stack from GetUndoStack skips that rule.
void RoamSchemeEditor::Undo()
{
    if (CanEdit())
        m_pUndoStack->undo();
}

void RoamSchemeEditor::Redo()
{
    if (CanEdit())
        m_pUndoStack->redo();
}

// Steps call this, or the manager by name, at the time they run, so they work on whatever scheme
// bears the name then.
std::shared_ptr<CRoamScheme> RoamSchemeEditor::FindScheme(const QString &name) const
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager || name.isEmpty())
        return nullptr;
    return pRoamSchemeManager->Item(name);
}

bool RoamSchemeEditor::Load()
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    // A failed load returns before the stack is cleared, so the steps stay.
    if (!pRoamSchemeManager || !pRoamSchemeManager->Load())
        return false;
    // Steps recorded against the schemes held before make no sense after a load.
    m_pUndoStack->clear();
    return true;
}

bool RoamSchemeEditor::Save() const
{
    const CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    return pRoamSchemeManager && pRoamSchemeManager->Save();
}

std::shared_ptr<CRoamScheme> RoamSchemeEditor::CreateScheme()
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    // The empty name asks the store to choose one. No signal goes out here; InsertScheme can
    // record the new scheme as a step afterwards.
    return pRoamSchemeManager ? pRoamSchemeManager->Create(QString()) : nullptr;
}

// Emits no SchemeRemoved, unlike ApplyRemoveScheme, so the caller has to bring the rows into line.
void RoamSchemeEditor::RemoveSchemeNow(const QString &name)
{
    if (CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance())
        pRoamSchemeManager->Remove(name);
}

// Takes the record at time before and after the host's callback and builds the step from the two.
// A redo writes the stored record back and does not call writeCamera again, so it does not depend
// on where the camera is by then.
bool RoamSchemeEditor::CaptureKeyframe(const std::shared_ptr<CRoamScheme> &pRoamScheme, double time,
                                       const std::function<void(CRoamScheme *)> &writeCamera)
{
    if (!pRoamScheme)
        return false;
    const QString name = pRoamScheme->GetName();
    // Whole records: the host may write attributes beside the camera (a new key's field of
    // view), and an undo of a replacement gives back what the key held, not only its camera.
    const std::optional<KeyframeRecord> before = pRoamScheme->GetKeyframeRecord(time);

    writeCamera(pRoamScheme.get());

    const std::optional<KeyframeRecord> after = pRoamScheme->GetKeyframeRecord(time);
    // Without a record at exactly this time there is nothing to announce or to undo.
    if (!after)
        return false;
    // Emitted by hand because the callback wrote to the scheme without going through an Apply
    // method, and ahead of the comparison, so that it also goes out when the same values were
    // written again.
    Q_EMIT KeyframeSet(name, time);
    // An identical record would make a step whose undo changes nothing.
    if (before == after)
        return true;
    const QString text =
        before ? QCoreApplication::translate("quilo::CRoamPanel", "Replace keyframe at %1 s")
                     .arg(TimeText(time))
               : QCoreApplication::translate("quilo::CRoamPanel", "Capture keyframe at %1 s")
                     .arg(TimeText(time));
    m_pUndoStack->push(new CRoamEditCommand(
        text, [this, name, time, after] { ApplySetKeyframeRecord(name, time, *after); },
        [this, name, time, before] {
            // An empty before means that the capture made a new keyframe, so its undo removes it
            // instead of restoring an older one.
            if (before)
                ApplySetKeyframeRecord(name, time, *before);
            else
                ApplyRemoveKeyframe(name, time);
        },
        true));
    return true;
}

bool RoamSchemeEditor::MoveKeyframe(const QString &name, double fromTime, double toTime)
{
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(name);
    if (!CanEdit() || !pRoamScheme)
        return false;
    const std::map<double, CameraPositionParam> &keyframes = pRoamScheme->GetSchemeData();
    // Times are compared exactly here, without the drop tolerance or the timeline's limits that
    // MoveKeyframes applies. A move onto its own time is refused as well, since that time is taken
    // by the keyframe itself.
    if (!keyframes.count(fromTime) || keyframes.count(toTime))
        return false;
    // QUndoStack::push runs the command's redo at once, and that is what moves the keyframe.
    m_pUndoStack->push(new CRoamEditCommand(
        QCoreApplication::translate("quilo::CRoamPanel", "Move keyframe %1 s \u2192 %2 s")
            .arg(TimeText(fromTime), TimeText(toTime)),
        [this, name, fromTime, toTime] { ApplyMoveKeyframe(name, fromTime, toTime); },
        [this, name, fromTime, toTime] { ApplyMoveKeyframe(name, toTime, fromTime); }, false));
    return true;
}

bool RoamSchemeEditor::DeleteKeyframe(const QString &name, double time)
{
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(name);
    if (!CanEdit() || !pRoamScheme)
        return false;
    // Whole, so that the undo gives back its attributes and the members of its file entry too.
    const std::optional<KeyframeRecord> record = pRoamScheme->GetKeyframeRecord(time);
    if (!record)
        return false;
    m_pUndoStack->push(new CRoamEditCommand(
        QCoreApplication::translate("quilo::CRoamPanel", "Delete keyframe at %1 s")
            .arg(TimeText(time)),
        [this, name, time] { ApplyRemoveKeyframe(name, time); },
        [this, name, time, record] { ApplySetKeyframeRecord(name, time, *record); }, false));
    return true;
}

// Checks every scheme of the group before the push, so a refusal at the last one leaves the first
// untouched. For each scheme, one pass gathers the times being left and a second tests the new
// times against the keyframes that stay.
bool RoamSchemeEditor::MoveKeyframes(const KeyframeMoves &moves)
{
    if (!CanEdit())
        return false;
    int count = 0;
    for (const auto &[name, pairs] : moves) {
        const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(name);
        if (!pRoamScheme)
            return false;
        const std::map<double, CameraPositionParam> &keyframes = pRoamScheme->GetSchemeData();
        std::vector<double> leaving;
        leaving.reserve(pairs.size());
        KeyframeSearch search(keyframes);
        for (const auto &move : pairs) {
            const auto it = LowerBound(keyframes, move.first, search);
            // lower_bound may answer with a later neighbour, so the time itself has to match.
            if (it == keyframes.end() || it->first != move.first)
                return false;
            leaving.push_back(move.first);
        }
        // Both adjacent_find here and the binary search in IsTaken need ascending order; testing
        // first spares the sort when the pairs come in order already.
        if (!std::is_sorted(leaving.begin(), leaving.end()))
            std::sort(leaving.begin(), leaving.end());
        // One keyframe cannot go to two places, so a start time listed twice refuses the group.
        if (std::adjacent_find(leaving.begin(), leaving.end()) != leaving.end())
            return false;
        std::vector<double> arriving;
        arriving.reserve(pairs.size());
        const double latest = RoamWidgetUtils::GetLatestTime();
        // The new times begin again at the low end. The old position would still give right
        // answers, but its first lookup would usually need the tree search.
        search = KeyframeSearch(keyframes);
        for (const auto &move : pairs) {
            const double to = move.second;
            QString problem;
            // Both ends count as inside: 0 and the latest time are allowed. Infinite and NaN times
            // stop here and do not reach the search.
            if (!std::isfinite(to) || to < 0.0 || to > latest)
                problem = QStringLiteral("%1 s lies outside the timeline").arg(TimeText(to));
            else if (IsTaken(keyframes, leaving, to, search))
                problem = TakenText(name, to);
            if (!problem.isEmpty()) {
                PELTA_DEBUG_WARN(
                    (QStringLiteral("Cannot move the keyframes: ") + problem).toStdWString());
                return false;
            }
            arriving.push_back(to);
        }
        // Two onto one time: the keyframes they left were that close already.
        if (!std::is_sorted(arriving.begin(), arriving.end()))
            std::sort(arriving.begin(), arriving.end());
        // Looks for equal times alone, not for close ones: keyframes at 1.000 and 1.005 may move
        // to 2.000 and 2.005.
        const auto twice = std::adjacent_find(arriving.begin(), arriving.end());
        if (twice != arriving.end()) {
            PELTA_DEBUG_WARN(
                (QStringLiteral("Cannot move the keyframes: ") + TakenText(name, *twice))
                    .toStdWString());
            return false;
        }
        count += int(pairs.size());
    }
    if (count == 0)
        return false;
    // Skips schemes with an empty list. The count above zero guarantees that one with a pair
    // exists, so the iterator can be used unchecked.
    const auto firstScheme = std::find_if(
        moves.begin(), moves.end(), [](const auto &scheme) { return !scheme.second.empty(); });
    const std::pair<double, double> first = firstScheme->second.front();
    // A single keyframe that stays where it is counts as done without a step; MoveKeyframe would
    // refuse it, finding its time taken.
    if (count == 1)
        return first.first == first.second
               || MoveKeyframe(firstScheme->first, first.first, first.second);
    const KeyframeMoves back = Reversed(moves);
    // The text gives the first pair's shift for the whole group: 1 to 3 together with 4 to 6 reads
    // as a move by 2.0 s. The closures own copies of both move lists, so the caller's may go.
    m_pUndoStack->push(new CRoamEditCommand(
        QCoreApplication::translate("quilo::CRoamPanel", "Move %n keyframe(s) by %1 s", nullptr,
                                    count)
            .arg(TimeText(first.second - first.first)),
        [this, moves] { ApplyMoveKeyframes(moves); }, [this, back] { ApplyMoveKeyframes(back); },
        false));
    return true;
}

bool RoamSchemeEditor::DeleteKeyframes(const KeyframeTimes &keyframes)
{
    if (!CanEdit())
        return false;
    // Whole, as DeleteKeyframe keeps them, so that the undo gives back everything.
    std::map<QString, std::map<double, KeyframeRecord>> records;
    // Reads all records before anything is removed, so one missing scheme or keyframe refuses the
    // whole deletion.
    for (const auto &[name, times] : keyframes) {
        const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(name);
        if (!pRoamScheme)
            return false;
        for (double time : times) {
            const std::optional<KeyframeRecord> record = pRoamScheme->GetKeyframeRecord(time);
            if (!record)
                return false;
            records[name].emplace(time, *record);
        }
    }
    const int count = CountOf(keyframes);
    if (count == 0)
        return false;
    if (count == 1) {
        // An entry in records arises only with a record, so its first scheme holds the single
        // keyframe even when keyframes begins with a scheme that has none.
        const auto &[name, times] = *records.begin();
        return DeleteKeyframe(name, times.begin()->first);
    }
    m_pUndoStack->push(new CRoamEditCommand(
        QCoreApplication::translate("quilo::CRoamPanel", "Delete %n keyframe(s)", nullptr, count),
        [this, keyframes] { ApplyRemoveKeyframes(keyframes); },
        [this, records] {
            // The undo emits one KeyframeSet per keyframe, while the deletion is told by a single
            // KeyframesRemoved.
            for (const auto &[name, schemeRecords] : records) {
                for (const auto &[time, record] : schemeRecords)
                    ApplySetKeyframeRecord(name, time, record);
            }
        },
        false));
    return true;
}

bool RoamSchemeEditor::RetimeScheme(const QString &name, double metresPerSecond)
{
    // The finite test also turns away NaN, which would pass the comparison with zero.
    if (!CanEdit() || !std::isfinite(metresPerSecond) || metresPerSecond <= 0.0)
        return false;
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(name);
    // With fewer than two keyframes there is no stretch to travel, so no speed can be set.
    if (!pRoamScheme || pRoamScheme->GetSchemeData().size() < 2)
        return false;
    const std::map<double, CameraPositionParam> before = pRoamScheme->GetSchemeData();
    const std::map<double, CameraPositionParam> after = RetimedKeyframes(before, metresPerSecond);
    // Checked before anything is recorded, since these computed times become the store's keys.
    if (!AreValidTimes(after))
        return false;
    if (after == before)
        return true;
    const QString text =
        QCoreApplication::translate("quilo::CRoamPanel", "Retime \"%1\" to %2 km/h")
            .arg(name)
            .arg(metresPerSecond * kKilometresPerHourPerMetrePerSecond, 0, 'f', 1);
    // Each keyframe keeps its place in the order: its record goes whole to its new time, so
    // that attributes and foreign members stay with it rather than with the old time.
    const std::map<double, KeyframeRecord> recordsBefore = pRoamScheme->GetKeyframeRecords();
    std::map<double, KeyframeRecord> recordsAfter;
    auto itRecord = recordsBefore.begin();
    // Pairs old records and new times by position: with records at 0, 4 and 10 and new times 0, 2
    // and 5, the record from 4 goes to 2. RetimedKeyframes must therefore return as many keyframes
    // as it was given, or the iterator runs past the last record.
    for (const auto &keyframe : after) {
        KeyframeRecord record = (itRecord++)->second;
        record.SetCamera(keyframe.second);
        // The times ascend, so the end is the right hint and spares a search per insertion.
        recordsAfter.emplace_hint(recordsAfter.end(), keyframe.first, std::move(record));
    }
    m_pUndoStack->push(new CRoamEditCommand(
        text, [this, name, recordsAfter] { ApplyKeyframeRecords(name, recordsAfter); },
        [this, name, recordsBefore] { ApplyKeyframeRecords(name, recordsBefore); }, false));
    // The push returns nothing, so reading the scheme back shows whether the store took the new
    // times.
    return FindScheme(name) && FindScheme(name)->GetSchemeData() == after;
}

bool RoamSchemeEditor::AddSchemeWithKeyframes(
    const QString &name, const std::map<double, CameraPositionParam> &keyframes, int nRow)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!CanEdit())
        return false;
    // The name is asked about before Create, so a refused one leaves no scheme behind.
    if (name.isEmpty() || !pRoamSchemeManager->CheckName(name) || !AreValidTimes(keyframes))
        return false;
    const std::shared_ptr<CRoamScheme> pRoamScheme = pRoamSchemeManager->Create(name);
    if (!pRoamScheme)
        return false;
    // A scheme that cannot be filled is taken out again. SchemeInserted has not been emitted yet,
    // so the rows need no correction.
    if (!pRoamSchemeManager->SetKeyframes(name, keyframes)) {
        pRoamSchemeManager->Remove(name);
        return false;
    }
    // Has to be emitted here: the step pushed next is marked as already done, and
    // ApplyInsertScheme emits the signal only on a later redo.
    Q_EMIT SchemeInserted(name, nRow);
    PushInsertScheme(pRoamScheme, {pRoamSchemeManager->IndexOf(name), nRow},
                     QCoreApplication::translate("quilo::CRoamPanel",
                                                 "Add scheme \"%1\" with %n keyframe(s)", nullptr,
                                                 int(keyframes.size()))
                         .arg(name));
    return true;
}

bool RoamSchemeEditor::InsertScheme(const std::shared_ptr<CRoamScheme> &pRoamScheme, int nRow)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    // Asks for the switch rather than CanEdit, so a scheme added during playback is recorded too.
    if (!m_editingEnabled || !pRoamSchemeManager || !pRoamScheme)
        return false;
    const QString name = pRoamScheme->GetName();
    // Emits nothing, as the scheme is in the store already and its row is the caller's affair. The
    // index is read now, so that a redo puts it back at the same place.
    PushInsertScheme(
        pRoamScheme, {pRoamSchemeManager->IndexOf(name), nRow},
        QCoreApplication::translate("quilo::CRoamPanel", "Add scheme \"%1\"").arg(name));
    return true;
}

bool RoamSchemeEditor::RemoveScheme(const QString &name, int nRow)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(name);
    if (!m_editingEnabled || !pRoamSchemeManager || !pRoamScheme)
        return false;
    // Taken before the push, which removes the scheme and with it its index.
    const SchemePlace place{pRoamSchemeManager->IndexOf(name), nRow};
    m_pUndoStack->push(new CRoamEditCommand(
        QCoreApplication::translate("quilo::CRoamPanel", "Delete scheme \"%1\"").arg(name),
        [this, name] { ApplyRemoveScheme(name); },
        [this, place, pRoamScheme] { ApplyInsertScheme(place, pRoamScheme); }, false));
    return true;
}

RoamSchemeEditor::RenameResult RoamSchemeEditor::RenameScheme(const QString &fromName,
                                                              const QString &toName)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    // The name is tested first, so a refused name is reported as such even when the scheme is
    // missing too.
    if (!pRoamSchemeManager || !pRoamSchemeManager->CheckName(toName))
        return RenameResult::NameRefused;
    const std::shared_ptr<CRoamScheme> pRoamScheme = pRoamSchemeManager->Item(fromName);
    if (!pRoamScheme)
        return RenameResult::NoScheme;
    pRoamScheme->SetName(toName);
    Q_EMIT SchemeRenamed(fromName, toName);
    // The rename itself goes through with editing off; it just leaves no step.
    if (m_editingEnabled) {
        m_pUndoStack->push(new CRoamEditCommand(
            QCoreApplication::translate("quilo::CRoamPanel", "Rename scheme \"%1\" to \"%2\"")
                .arg(fromName, toName),
            [this, fromName, toName] { ApplyRenameScheme(fromName, toName); },
            [this, fromName, toName] { ApplyRenameScheme(toName, fromName); }, true));
    }
    return RenameResult::Renamed;
}

bool RoamSchemeEditor::ReplaceKeyframes(
    const std::map<QString, std::map<double, KeyframeRecord>> &records, const QString &text)
{
    if (!CanEdit() || records.empty())
        return false;
    // Collects the present records of all schemes before the first write, both for the step's undo
    // and for going back after a refusal.
    std::map<QString, std::map<double, KeyframeRecord>> before;
    for (const auto &scheme : records) {
        const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(scheme.first);
        if (!pRoamScheme)
            return false;
        before.emplace(scheme.first, pRoamScheme->GetKeyframeRecords());
    }
    // Nothing would change, which counts as success without a step.
    if (before == records)
        return true;
    // Tried first, so that a refusal of one scheme leaves the others as they were.
    const auto apply = [this](const std::map<QString, std::map<double, KeyframeRecord>> &all) {
        bool applied = true;
        // The call stands left of && so that a refusal does not cut the loop short: the remaining
        // schemes are still written, which the undo and the way back rely on.
        for (const auto &scheme : all)
            applied = ApplyKeyframeRecords(scheme.first, scheme.second) && applied;
        return applied;
    };
    if (!apply(records)) {
        // Writes the old records to all schemes, those that refused included; KeyframesReplaced
        // goes out again for those the store accepts, so their rows follow back.
        apply(before);
        return false;
    }
    m_pUndoStack->push(new CRoamEditCommand(
        text, [apply, records] { apply(records); }, [apply, before] { apply(before); }, true));
    return true;
}

void RoamSchemeEditor::PushInsertScheme(const std::shared_ptr<CRoamScheme> &pRoamScheme,
                                        SchemePlace place, const QString &text)
{
    const QString name = pRoamScheme->GetName();
    // Redo puts back the same scheme object, with the keyframes it holds, and not a copy. Undo
    // goes by the name the scheme has now, which any later rename step has restored by the time
    // this one is undone.
    m_pUndoStack->push(new CRoamEditCommand(
        text, [this, place, pRoamScheme] { ApplyInsertScheme(place, pRoamScheme); },
        [this, name] { ApplyRemoveScheme(name); }, true));
}

bool RoamSchemeEditor::ApplyRemoveKeyframe(const QString &name, double time)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager || !pRoamSchemeManager->RemoveKeyframe(name, time))
        return false;
    // Emitted after the store agreed, so a receiver that reads the store finds the keyframe gone;
    // a refusal stays silent. The other Apply methods for a single change keep the same order.
    Q_EMIT KeyframeRemoved(name, time);
    return true;
}

bool RoamSchemeEditor::ApplyMoveKeyframe(const QString &name, double fromTime, double toTime)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager || !pRoamSchemeManager->MoveKeyframe(name, fromTime, toTime))
        return false;
    Q_EMIT KeyframeMoved(name, fromTime, toTime);
    return true;
}

void RoamSchemeEditor::ApplyMoveKeyframes(const KeyframeMoves &moves)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager)
        return;
    // Holds the moves that really took place, so the rows do not move markers whose keyframes
    // stayed.
    KeyframeMoves done;
    for (const auto &[name, pairs] : moves) {
        if (pairs.empty())
            continue;
        // A scheme changed behind the editor's back may refuse the group: then what still can.
        if (pRoamSchemeManager->MoveKeyframes(name, pairs)) {
            done.emplace(name, pairs);
            continue;
        }
        std::vector<std::pair<double, double>> &schemeDone = done[name];
        // Moved singly, the order matters: a keyframe landing on one yet to move would be refused.
        for (const auto &[from, to] : InMovingOrder(pairs)) {
            if (pRoamSchemeManager->MoveKeyframe(name, from, to))
                schemeDone.emplace_back(from, to);
        }
        // Looking up done[name] above made the entry, so it is dropped again when no move
        // succeeded.
        if (schemeDone.empty())
            done.erase(name);
    }
    // One signal for the whole group, sent even when nothing moved; its map is then empty.
    Q_EMIT KeyframesMoved({done});
}

void RoamSchemeEditor::ApplyRemoveKeyframes(const KeyframeTimes &keyframes)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager)
        return;
    KeyframeTimes done;
    for (const auto &[name, times] : keyframes) {
        for (double time : times) {
            // The entry for a scheme comes into being with its first removed keyframe, so done has
            // no empty lists.
            if (pRoamSchemeManager->RemoveKeyframe(name, time))
                done[name].push_back(time);
        }
    }
    Q_EMIT KeyframesRemoved({done});
}

bool RoamSchemeEditor::ApplySetKeyframeRecord(const QString &name, double time,
                                              const KeyframeRecord &record)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager || !pRoamSchemeManager->SetKeyframeRecord(name, time, record))
        return false;
    Q_EMIT KeyframeSet(name, time);
    return true;
}

// Replaces the scheme's keyframes as a whole and tells it by one signal, which serves both
// retiming and ReplaceKeyframes in either direction.
bool RoamSchemeEditor::ApplyKeyframeRecords(const QString &name,
                                            const std::map<double, KeyframeRecord> &records)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    if (!pRoamSchemeManager || !pRoamSchemeManager->SetKeyframeRecords(name, records))
        return false;
    Q_EMIT KeyframesReplaced(name);
    return true;
}

bool RoamSchemeEditor::ApplyInsertScheme(SchemePlace place,
                                         const std::shared_ptr<CRoamScheme> &pRoamScheme)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    // The two halves of the place part here: the index goes to the store, the row travels with the
    // signal.
    if (!pRoamSchemeManager || !pRoamSchemeManager->Insert(place.storeIndex, pRoamScheme))
        return false;
    Q_EMIT SchemeInserted(pRoamScheme->GetName(), place.row);
    return true;
}

bool RoamSchemeEditor::ApplyRemoveScheme(const QString &name)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    // This local pointer keeps the scheme alive after the store has let go of it, so the raw
    // pointer in the signal stays valid during delivery. A receiver must not keep it.
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(name);
    if (!pRoamSchemeManager || !pRoamScheme)
        return false;
    pRoamSchemeManager->Remove(name);
    Q_EMIT SchemeRemoved(name, pRoamScheme.get());
    return true;
}

bool RoamSchemeEditor::ApplyRenameScheme(const QString &fromName, const QString &toName)
{
    CRoamSchemeManager *pRoamSchemeManager = CRoamSchemeManager::GetInstance();
    const std::shared_ptr<CRoamScheme> pRoamScheme = FindScheme(fromName);
    // The name is tested anew on each run, because the store's schemes may differ from those at
    // the time of recording.
    if (!pRoamSchemeManager || !pRoamScheme || !pRoamSchemeManager->CheckName(toName))
        return false;
    pRoamScheme->SetName(toName);
    Q_EMIT SchemeRenamed(fromName, toName);
    return true;
}

} // namespace quilo
