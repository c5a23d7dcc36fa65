// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace quilo {
class CRoamSchemeManager;
}

namespace roamhost {

// Tells whether the installed store changed since it was last marked clean, by its revision,
// and says when it changes: once per turn of the event loop, however many changes came in it.
class StoreChanges : public QObject
{
    Q_OBJECT

public:
    explicit StoreChanges(QObject *parent = nullptr);
    ~StoreChanges() override;

    // Also starts listening to the store installed now.
    void MarkClean();
    bool IsModified() const;

signals:
    // After changes of the store listened to, queued.
    void Changed();

private:
    void OnStoreChanged();

    const quilo::CRoamSchemeManager *m_pStore = nullptr;
    quint64 m_cleanRevision = 0;
    std::shared_ptr<std::function<void()>> m_pListener;
    bool m_changePending = false;
};

} // namespace roamhost
