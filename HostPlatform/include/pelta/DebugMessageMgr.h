// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <pelta/pelta_export.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace pelta {

// One posted debug warning.
struct DebugWarning
{
    QString file;
    int line = 0;
    QString function;
    QString message;
};

// Collects the debug warnings of the host and its modules. Every warning goes
// to Qt's message log (category "pelta.debug") and to the registered listeners.
class PELTA_EXPORT DebugMessageMgr
{
public:
    using Listener = std::function<void(const DebugWarning &)>;

    static DebugMessageMgr *GetDebugMessageMgr();

    void ShowDebugWarn(const char *file, int line, const char *function,
                       const std::wstring &message, const std::wstring &author = {},
                       const std::wstring &date = {});

    // Returns an id for RemoveListener.
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    DebugMessageMgr() = default;

    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextListenerId = 1;
};

// Records the warnings posted during its lifetime; meant for tests.
class PELTA_EXPORT DebugWarningCapture
{
public:
    DebugWarningCapture();
    ~DebugWarningCapture();
    DebugWarningCapture(const DebugWarningCapture &) = delete;
    DebugWarningCapture &operator=(const DebugWarningCapture &) = delete;

    QStringList Texts() const;
    QList<DebugWarning> Warnings() const { return m_warnings; }
    bool Contains(const QString &text) const { return Texts().contains(text); }
    void Clear() { m_warnings.clear(); }

private:
    QList<DebugWarning> m_warnings;
    int m_listenerId = 0;
};

} // namespace pelta

// Posts a debug warning with the caller's file, line and qualified function name.
#define PELTA_DEBUG_WARN(message)                                                                  \
    pelta::DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn(__FILE__, __LINE__, Q_FUNC_INFO,   \
                                                                message)
