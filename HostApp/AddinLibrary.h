// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QLibrary>
#include <QString>

// The module as the host loads it: a library file whose two entry functions
// are found by their undecorated names.
class AddinLibrary
{
public:
    // fileName without prefix or suffix; QLibrary adds the platform's.
    explicit AddinLibrary(const QString &fileName);

    // Loads the file and resolves both entries; false with ErrorString() otherwise.
    bool Load();
    QString ErrorString() const;

    void Initialize();
    void UnInitialize();

private:
    using EntryFunction = void (*)();

    QLibrary m_library;
    QString m_error;
    EntryFunction m_pInitialize = nullptr;
    EntryFunction m_pUnInitialize = nullptr;
};
