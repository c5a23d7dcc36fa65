// SPDX-License-Identifier: BSD-3-Clause
#include "SchemeCaptions.h"

#include "Limits.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace roamhost {

namespace {
// Keeps caption tracks by scheme name and moves them along as the store's schemes are renamed,
// deleted or brought back. Sync is the base of the rest: it compares the store with what the last
// pass noted in m_known and m_member, then either reads the tracks anew or carries them over by
// scheme object. Add, Remove and Replace sync first, change a copy of the track and hand it to
// Edit, which writes it through WriteTrack and then pushes a Command. Undo and redo go through
// WriteTrack as well.
constexpr char kAddText[] = QT_TRANSLATE_NOOP("roamhost::SchemeCaptions", "Add caption");
constexpr char kRemoveText[] = QT_TRANSLATE_NOOP("roamhost::SchemeCaptions", "Remove caption");
constexpr char kEditText[] = QT_TRANSLATE_NOOP("roamhost::SchemeCaptions", "Edit caption");
constexpr char kOrphanText[] = QT_TRANSLATE_NOOP(
    "roamhost::SchemeCaptions", "Captions of \"%1\" skipped: the file holds no such scheme");

// The held scheme of that name, or null.
std::shared_ptr<quilo::CRoamScheme> Held(const QString &name)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    // An empty name is not looked up; it counts as not held.
    return pStore && !name.isEmpty() ? pStore->Item(name) : nullptr;
}
} // namespace

// A caption edit on the undo stack. It knows its scheme by the object, not the name, so that
// it finds the scheme after a rename the stack did not record.
class SchemeCaptions::Command : public QUndoCommand
{
public:
    Command(SchemeCaptions *pCaptions, const QString &text, SchemeRef scheme, CaptionTrack before,
            CaptionTrack after)
        : QUndoCommand(text),
          m_pCaptions(pCaptions),
          m_scheme(std::move(scheme)),
          m_before(std::move(before)),
          m_after(std::move(after))
    {}

    void redo() override
    {
        // QUndoStack::push calls redo at once, but Edit has written the track by then. The flag
        // swallows that first call; a redo after an undo finds it false and writes m_after.
        if (m_done) {
            m_done = false;
            return;
        }
        Write(m_after);
    }
    void undo() override { Write(m_before); }

private:
    void Write(const CaptionTrack &track)
    {
        // Writes nothing when the captions object is gone, the scheme is freed, or the store holds
        // another object, or none, under the scheme's present name. A deleted scheme that
        // something else keeps alive fails the last test.
        const std::shared_ptr<quilo::CRoamScheme> pScheme = m_scheme.lock();
        if (!m_pCaptions || !pScheme || Held(pScheme->GetName()) != pScheme)
            return;
        m_pCaptions->WriteTrack(pScheme->GetName(), track);
    }

    // The stack comes from the host and may outlive the captions; the pointer is null then.
    QPointer<SchemeCaptions> m_pCaptions;
    SchemeRef m_scheme;
    CaptionTrack m_before;
    CaptionTrack m_after;
    bool m_done = true; // written when pushed
};

SchemeCaptions::SchemeCaptions(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("schemeCaptions"));
}

SchemeCaptions::~SchemeCaptions() = default;

// Returns a copy, so the edit methods can change it before Edit compares it with the stored one.
// An unknown scheme gives an empty track, the same as a scheme without captions.
CaptionTrack SchemeCaptions::Track(const QString &scheme) const
{
    const auto found = m_tracks.find(scheme);
    return found == m_tracks.end() ? CaptionTrack() : found->second;
}

std::vector<ShownCaption> SchemeCaptions::ShownAt(const QString &scheme, double time) const
{
    const auto found = m_tracks.find(scheme);
    return found == m_tracks.end() ? std::vector<ShownCaption>() : CaptionsAt(found->second, time);
}

bool SchemeCaptions::IsValid(const Caption &caption)
{
    const auto inReach = [](double time) {
        return std::isfinite(time) && time >= 0.0 && time <= limits::kLatestKeyframeTime;
    };
    // Equal times fail: a caption from 2.0 to 2.0 is refused.
    return inReach(caption.start) && inReach(caption.end) && caption.start < caption.end
           && inReach(caption.fade);
}

// Folds a run of store changes into one Sync: ten calls before the event loop turns post a single
// one. Being queued, Sync runs from the event loop and not inside the store's notification.
void SchemeCaptions::QueueSync()
{
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QMetaObject::invokeMethod(this, &SchemeCaptions::Sync, Qt::QueuedConnection);
}

void SchemeCaptions::Sync()
{
    // Cleared first, so that a change reported during this pass can queue another.
    m_syncQueued = false;
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    // With another store the listener moves over and what was remembered of the old store's
    // schemes goes. m_read = false forces a read even when both stores hold an equal member.
    if (pStore != m_pStore) {
        m_pStore = pStore;
        m_pListener = pStore ? pStore->AddChangeListener([this] { QueueSync(); }) : nullptr;
        m_read = false;
        m_known.clear();
        m_detached.clear();
    }
    if (!pStore) {
        // Changed goes out when tracks were dropped, so further syncs without a store stay silent.
        const bool had = !m_tracks.empty();
        m_tracks.clear();
        m_member = QJsonValue(QJsonValue::Undefined);
        if (had)
            emit Changed();
        return;
    }
    std::vector<std::shared_ptr<quilo::CRoamScheme>> held;
    pStore->Items(held);
    held.erase(std::remove(held.begin(), held.end(), nullptr), held.end());
    // Names as they are now, for the next pass to compare with. The references are weak, so this
    // list keeps no deleted scheme alive.
    std::vector<std::pair<SchemeRef, QString>> known;
    for (const auto &pScheme : held)
        known.emplace_back(pScheme, pScheme->GetName());

    const QJsonValue member = pStore->GetDocumentMember(QLatin1String(kMember));
    // m_member is what was last read or written here, so a difference means the member came from
    // elsewhere and the tracks in memory give way to it.
    if (!m_read || member != m_member) {
        // A document of its own (a load, a new file): read as it is, written only by an edit.
        m_read = true;
        m_member = member;
        m_problems.clear();
        CaptionTracks tracks = TracksFromJson(member, &m_problems);
        for (auto it = tracks.begin(); it != tracks.end();) {
            // Captions whose scheme is absent are left out of the tracks and reported; the stored
            // member is not changed here.
            if (!Held(it->first)) {
                m_problems.append(tr(kOrphanText).arg(it->first));
                it = tracks.erase(it);
            } else {
                ++it;
            }
        }
        m_known = std::move(known);
        m_detached.clear();
        // Compared before the move, since tracks must not be read after it.
        const bool changed = tracks != m_tracks;
        m_tracks = std::move(tracks);
        if (!m_problems.isEmpty())
            emit ReadProblems(m_problems);
        if (changed)
            emit Changed();
        return;
    }

    // Compares objects, not names, so that a new scheme under a deleted one's name is told apart
    // from it.
    const auto isHeld = [&held](const std::shared_ptr<quilo::CRoamScheme> &pScheme) {
        return pScheme && std::find(held.begin(), held.end(), pScheme) != held.end();
    };
    // Built beside m_tracks, so that swapped names work: with "A" and "B" exchanged, A's track
    // goes to next["B"] and B's to next["A"], neither over the other.
    CaptionTracks next;
    for (const auto &[name, track] : m_tracks) {
        const auto was = std::find_if(m_known.begin(), m_known.end(),
                                      [&name](const auto &entry) { return entry.second == name; });
        const std::shared_ptr<quilo::CRoamScheme> pScheme =
            was == m_known.end() ? nullptr : was->first.lock();
        if (isHeld(pScheme)) {
            next[pScheme->GetName()] = track; // renamed or not
        } else if (Held(name)) {
            next[name] = track; // another scheme of that name took its place
        } else if (pScheme) {
            // Needs the object still alive, as when an undo step holds it. Once it is freed it
            // cannot return, and its track is dropped.
            m_detached.emplace_back(pScheme, track); // deleted, perhaps to come back
        }
    }
    for (const auto &pScheme : held) {
        const auto back = std::find_if(m_detached.begin(), m_detached.end(),
                                       [&](const auto &e) { return e.first.lock() == pScheme; });
        if (back == m_detached.end())
            continue;
        // A returning scheme takes its old track back unless its name has one in next already. The
        // detached entry goes either way.
        if (!next.count(pScheme->GetName()))
            next[pScheme->GetName()] = back->second;
        m_detached.erase(back);
    }
    m_detached.erase(std::remove_if(m_detached.begin(), m_detached.end(),
                                    [](const auto &entry) { return entry.first.expired(); }),
                     m_detached.end());
    // Updated even when no track moved. Take a scheme renamed from A to B, then captioned, then
    // renamed to C: with A still noted, the lookup of B would fail and the track would be lost.
    m_known = std::move(known);
    if (next == m_tracks)
        return;
    m_tracks = std::move(next);
    // Written before Changed goes out, so that a slot finds the tracks and the member in step.
    WriteMember();
    emit Changed();
}

void SchemeCaptions::WriteMember()
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    if (!pStore)
        return;
    pStore->SetDocumentMember(QLatin1String(kMember), TracksToJson(m_tracks));
    // As the store gives it back, so that the next sync sees it as ours.
    m_member = pStore->GetDocumentMember(QLatin1String(kMember));
}

void SchemeCaptions::WriteTrack(const QString &scheme, const CaptionTrack &track)
{
    // Renames and new documents must be followed before the write. A track still filed under the
    // old name would otherwise stay beside the new one, and WriteMember would put old tracks over
    // a member not read yet.
    Sync();
    // An empty track leaves no key, so removing the last caption takes the scheme out of m_tracks.
    if (track.empty())
        m_tracks.erase(scheme);
    else
        m_tracks[scheme] = track;
    WriteMember();
    emit Changed();
}

bool SchemeCaptions::Edit(const QString &scheme, CaptionTrack track, const QString &text)
{
    Sync();
    const std::shared_ptr<quilo::CRoamScheme> pScheme = Held(scheme);
    if (!pScheme)
        return false;
    SortTrack(track);
    const CaptionTrack before = Track(scheme);
    // The track was sorted above, so a mere difference in order makes no undo step. No change
    // still counts as success.
    if (track == before)
        return true;
    WriteTrack(scheme, track);
    // Pushed after the write, as Command skips its first redo. The source is asked at each edit
    // and may give null; the edit then stands without an undo step.
    if (QUndoStack *pStack = m_stackSource ? m_stackSource() : nullptr)
        pStack->push(new Command(this, text, pScheme, before, track));
    return true;
}

int SchemeCaptions::Add(const QString &scheme, const Caption &caption)
{
    if (!IsValid(caption))
        return -1;
    Sync();
    CaptionTrack track = Track(scheme);
    track.push_back(caption);
    SortTrack(track);
    // Taken before track is moved away. If an equal caption was there already, this is the index
    // of the first of them.
    const int index = int(std::find(track.begin(), track.end(), caption) - track.begin());
    return Edit(scheme, std::move(track), tr(kAddText)) ? index : -1;
}

bool SchemeCaptions::Remove(const QString &scheme, int index)
{
    Sync();
    CaptionTrack track = Track(scheme);
    if (index < 0 || index >= int(track.size()))
        return false;
    track.erase(track.begin() + index);
    return Edit(scheme, std::move(track), tr(kRemoveText));
}

bool SchemeCaptions::Replace(const QString &scheme, int index, const Caption &caption, int *pIndex)
{
    Sync();
    CaptionTrack track = Track(scheme);
    if (index < 0 || index >= int(track.size()) || !IsValid(caption))
        return false;
    track[index] = caption;
    SortTrack(track);
    // Passes a copy, because the sorted track is searched below. On failure *pIndex keeps its old
    // value.
    if (!Edit(scheme, track, tr(kEditText)))
        return false;
    if (pIndex)
        *pIndex = int(std::find(track.begin(), track.end(), caption) - track.begin());
    return true;
}

} // namespace roamhost
