// SPDX-License-Identifier: BSD-3-Clause
#include "Storyboard/StoryboardDocument.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <algorithm>

namespace roamhost {

// Keeps the storyboard and the scheme store in step in both directions. Reload takes the
// storyboard from the store, Set and Forget write it back, and OnStoreChanged carries renamed,
// deleted and restored schemes over to the shots. It finds these by comparing the store with
// m_schemes, so the snapshot has to be renewed after each change handled.
StoryboardDocument::StoryboardDocument(QObject *parent) : QObject(parent)
{
    Reload();
}

StoryboardDocument::~StoryboardDocument() = default;

void StoryboardDocument::Listen()
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    // The same store with a listener held needs nothing, so repeated reloads do not register
    // twice.
    if (pStore == m_pStore && m_pListener)
        return;
    m_pStore = pStore;
    m_pListener = pStore ? pStore->AddChangeListener([this] { OnStoreChanged(); }) : nullptr;
}

void StoryboardDocument::Reload()
{
    Listen();
    m_problems.clear();
    m_removed.clear();
    quilo::CRoamSchemeManager *pStore = m_pStore;
    m_storyboard =
        pStore ? ReadStoryboard(
            pStore->GetDocumentMember(QLatin1String(kStoryboardMember)),
            [pStore](const QString &name) { return pStore->Item(name) != nullptr; }, &m_problems)
               : Storyboard();
    TakeSnapshot();
    emit Changed();
    if (!m_problems.isEmpty())
        emit ShotsSkipped(m_problems);
}

void StoryboardDocument::Forget()
{
    Listen();
    m_storyboard = Storyboard();
    m_problems.clear();
    m_removed.clear();
    Write();
    TakeSnapshot();
    emit Changed();
}

void StoryboardDocument::Set(const Storyboard &storyboard)
{
    // OnStoreChanged ends here after each change it compares, so an unchanged storyboard causes
    // neither a write nor a signal.
    if (storyboard == m_storyboard)
        return;
    m_storyboard = storyboard;
    Write();
    emit Changed();
}

void StoryboardDocument::Write()
{
    if (!m_pStore)
        return;
    // A store notification raised by this write must not be taken for an outside change, so
    // OnStoreChanged returns while the flag is set.
    m_writing = true;
    // Members this program does not read keep the document member in place even without shots.
    const bool none = m_storyboard.IsEmpty() && m_storyboard.foreign.isEmpty();
    m_pStore->SetDocumentMember(QLatin1String(kStoryboardMember),
                                none ? QJsonValue(QJsonValue::Undefined)
                                     : QJsonValue(StoryboardJson(m_storyboard)));
    m_writing = false;
}

void StoryboardDocument::TakeSnapshot()
{
    m_schemes.clear();
    if (!m_pStore)
        return;
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    m_pStore->Items(schemes);
    for (const auto &pScheme : schemes) {
        if (pScheme)
            m_schemes.emplace_back(pScheme, pScheme->GetName());
    }
}

void StoryboardDocument::OnStoreChanged()
{
    if (m_writing || !m_pStore)
        return;
    // Unmodified after a change: the store has just read a file.
    if (!m_pStore->IsModified()) {
        Reload();
        return;
    }
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    m_pStore->Items(schemes);
    // Compares objects, not names, so a renamed scheme still counts as held.
    const auto held = [&schemes](const quilo::CRoamScheme *pScheme) {
        return std::any_of(schemes.begin(), schemes.end(),
                           [pScheme](const auto &pHeld) { return pHeld.get() == pScheme; });
    };
    Storyboard storyboard = m_storyboard;
    for (const auto &[pWeak, name] : m_schemes) {
        const std::shared_ptr<quilo::CRoamScheme> pScheme = pWeak.lock();
        if (pScheme && held(pScheme.get())) {
            if (pScheme->GetName() != name)
                RenameScheme(storyboard, name, pScheme->GetName());
            continue;
        }
        // Deleted: its shots wait with the scheme for an undo.
        Removed removed{pWeak, {}};
        for (size_t i = 0; i < storyboard.shots.size(); ++i) {
            const Shot &shot = storyboard.shots[i];
            if (!shot.IsCard() && shot.scheme == name)
                removed.shots.emplace_back(i, shot);
        }
        // Erased from the back so that the earlier indices stay valid: for shots A B A C without
        // A, index 2 goes first, then 0, leaving B C.
        for (auto it = removed.shots.rbegin(); it != removed.shots.rend(); ++it)
            storyboard.shots.erase(storyboard.shots.begin() + std::ptrdiff_t(it->first));
        // When nothing holds the scheme object any more, it cannot come back, so its shots are not
        // kept.
        if (!removed.shots.empty() && pScheme)
            m_removed.push_back(std::move(removed));
    }
    // A scheme back in the store (an undone deletion) takes its shots back to their places.
    for (const auto &pScheme : schemes) {
        const auto it =
            std::find_if(m_removed.begin(), m_removed.end(),
                         [&pScheme](const Removed &r) { return r.scheme.lock() == pScheme; });
        if (!pScheme || it == m_removed.end())
            continue;
        // Inserted in ascending order, A returns to B C at 0 and then at 2, giving A B A C again.
        // An index past the end of a storyboard shortened meanwhile becomes its end.
        for (auto &[index, shot] : it->shots) {
            shot.scheme = pScheme->GetName();
            const size_t at = std::min(index, storyboard.shots.size());
            storyboard.shots.insert(storyboard.shots.begin() + std::ptrdiff_t(at), shot);
        }
        m_removed.erase(it);
    }
    m_removed.erase(std::remove_if(m_removed.begin(), m_removed.end(),
                                   [](const Removed &r) { return r.scheme.expired(); }),
                    m_removed.end());
    // Renewed before Set, whose Changed signal may lead to further store changes.
    TakeSnapshot();
    Set(storyboard);
}

} // namespace roamhost
