// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "Storyboard/Storyboard.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace quilo {
class CRoamScheme;
class CRoamSchemeManager;
} // namespace quilo

namespace roamhost {

// The storyboard of the scheme file the store holds, kept as the store's document member
// "storyboard". It is read whenever the store loads a file; a change is written back to the
// member at once (the file changes when the store is saved), and a storyboard that becomes
// empty takes its member out, so that a file without one stays as it was. Its shots follow
// their schemes: renamed, they name the new name; deleted, they leave the storyboard, and come
// back to their places when the deletion is undone.
class StoryboardDocument : public QObject
{
    Q_OBJECT

public:
    explicit StoryboardDocument(QObject *parent = nullptr);
    ~StoryboardDocument() override;

    const Storyboard &Current() const { return m_storyboard; }
    // Replaces the storyboard and writes it to the member.
    void Set(const Storyboard &storyboard);
    // Reads the member of the installed store again (another file, or another store).
    void Reload();
    // The store was emptied for a new file: no storyboard either.
    void Forget();
    // Why shots of the last read were left out, one line each.
    QStringList Problems() const { return m_problems; }

signals:
    void Changed();
    // Shots of the file read were left out; problems says why.
    void ShotsSkipped(const QStringList &problems);

private:
    void Listen();
    void OnStoreChanged();
    void Write();
    void TakeSnapshot();

    quilo::CRoamSchemeManager *m_pStore = nullptr;
    std::shared_ptr<std::function<void()>> m_pListener;
    Storyboard m_storyboard;
    QStringList m_problems;
    // The schemes the store held after the last change, and the names they had.
    std::vector<std::pair<std::weak_ptr<quilo::CRoamScheme>, QString>> m_schemes;
    // Shots of deleted schemes by the scheme they followed, with the places they had.
    struct Removed
    {
        std::weak_ptr<quilo::CRoamScheme> scheme;
        std::vector<std::pair<size_t, Shot>> shots;
    };
    std::vector<Removed> m_removed;
    bool m_writing = false;
};

} // namespace roamhost
