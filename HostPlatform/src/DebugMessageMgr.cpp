// SPDX-License-Identifier: BSD-3-Clause
#include "pelta/DebugMessageMgr.h"

#include <QLoggingCategory>

#include <algorithm>

namespace pelta {

namespace {
// Sends each warning first to Qt's log and then to the listeners, in the order they registered. A
// capture is one such listener: it registers on construction, gathers warnings in its own list and
// unregisters on destruction. Listeners are called even when a logging rule silences the category.
Q_LOGGING_CATEGORY(lcDebugWarn, "pelta.debug")
}

DebugMessageMgr *DebugMessageMgr::GetDebugMessageMgr()
{
    static DebugMessageMgr instance;
    return &instance;
}

void DebugMessageMgr::ShowDebugWarn(const char *file, int line, const char *function,
                                    const std::wstring &message, const std::wstring &author,
                                    const std::wstring &date)
{
    Q_UNUSED(author)
    Q_UNUSED(date)
    const DebugWarning warning{QString::fromUtf8(file), line, QString::fromUtf8(function),
                               QString::fromStdWString(message)};
    // Through the category, so that a logging rule can silence it like any other.
    QMessageLogger(file, line, function)
        .warning(lcDebugWarn(), "%s", qUtf8Printable(warning.message));

    // A listener may remove itself while it is called.
    const auto listeners = m_listeners;
    // Iterating the copy means a listener removed during this round by an earlier one is still
    // called once more, and one added now waits for the next warning.
    for (const auto &entry : listeners)
        entry.second(warning);
}

int DebugMessageMgr::AddListener(Listener listener)
{
    // Ids count up from 1 and are not reused after removal, so a stale id cannot remove a later
    // listener.
    const int id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void DebugMessageMgr::RemoveListener(int id)
{
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const auto &entry) { return entry.first == id; }),
                      m_listeners.end());
}

DebugWarningCapture::DebugWarningCapture()
{
    // The lambda keeps this capture's address, so the destructor has to unregister it before the
    // list goes away.
    m_listenerId = DebugMessageMgr::GetDebugMessageMgr()->AddListener(
        [this](const DebugWarning &warning) { m_warnings.append(warning); });
}

DebugWarningCapture::~DebugWarningCapture()
{
    DebugMessageMgr::GetDebugMessageMgr()->RemoveListener(m_listenerId);
}

QStringList DebugWarningCapture::Texts() const
{
    QStringList texts;
    for (const DebugWarning &warning : m_warnings)
        texts.append(warning.message);
    return texts;
}

} // namespace pelta
