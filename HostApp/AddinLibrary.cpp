// SPDX-License-Identifier: BSD-3-Clause
#include "AddinLibrary.h"

// Loads a shared library and finds its two entry functions by name; Load comes first, as
// Initialize and UnInitialize do nothing while their pointers are null.
AddinLibrary::AddinLibrary(const QString &fileName) : m_library(fileName) {}

bool AddinLibrary::Load()
{
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    m_pInitialize = reinterpret_cast<EntryFunction>(m_library.resolve("InitializeAddin"));
    m_pUnInitialize = reinterpret_cast<EntryFunction>(m_library.resolve("UnInitializeAddin"));
    // Both entries are required; if either is missing, Load fails with an error that names the
    // file.
    if (!m_pInitialize || !m_pUnInitialize) {
        m_error = QStringLiteral("%1 lacks InitializeAddin or UnInitializeAddin")
                      .arg(m_library.fileName());
        return false;
    }
    return true;
}

QString AddinLibrary::ErrorString() const
{
    return m_error;
}

void AddinLibrary::Initialize()
{
    if (m_pInitialize)
        m_pInitialize();
}

void AddinLibrary::UnInitialize()
{
    if (m_pUnInitialize)
        m_pUnInitialize();
}
