#pragma once

#include "RoamScheme.h"
#include <QuiloRoam/quiloroam_export.h>

#include <QString>

#include <memory>
#include <vector>

namespace quilo {

// The process-wide store of roam schemes, persisted as one JSON document.
// Every operation is virtual so that tests can install a store of their own.
class QUILOROAM_EXPORT CRoamSchemeManager
{
public:
    CRoamSchemeManager();
    virtual ~CRoamSchemeManager();
    CRoamSchemeManager(const CRoamSchemeManager &) = delete;
    CRoamSchemeManager &operator=(const CRoamSchemeManager &) = delete;

    // The installed store, or null when the host installed none.
    static CRoamSchemeManager *GetInstance();
    // Installs the process-wide store (null uninstalls); not owned.
    static void SetInstance(CRoamSchemeManager *pManager);

    // Where Load and Save read and write.
    void SetFilePath(const QString &path);
    QString GetFilePath() const;

    // Replaces the schemes with those of the file. A missing file is an empty
    // store; a file that cannot be read as a whole leaves the store empty, posts
    // a warning and returns false. Without a file path the store is in memory
    // only and Load keeps what it holds.
    virtual bool Load();
    // Writes every scheme atomically; the previous file stays intact on error.
    // A file that failed to load is first copied to a backup name.
    virtual bool Save() const;

    // Appends every scheme, in display order; returns how many it appended.
    virtual int Items(std::vector<std::shared_ptr<CRoamScheme>> &schemes) const;
    // A new scheme at the end. An empty name gets the first free default name;
    // a name already taken gives null.
    virtual std::shared_ptr<CRoamScheme> Create(const QString &name);
    // True when no scheme bears name.
    virtual bool CheckName(const QString &name) const;
    virtual std::shared_ptr<CRoamScheme> Item(const QString &name);
    virtual void Remove(const QString &name);

    // Drops every scheme (in memory only).
    void Clear();

private:
    QString m_filePath;
    std::vector<std::shared_ptr<CRoamScheme>> m_schemes;
    // The file that last failed to load, if any: Save keeps a copy of it
    // before writing over it. Cleared by Save once the copy exists.
    mutable QString m_unreadableFilePath;
};

} // namespace quilo
