// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "IDocument.h"
#include <pelta/pelta_export.h>

#include <QString>

namespace pelta {

// A document the host has open, known by its file path.
class PELTA_EXPORT FileDocument : public IDocument
{
public:
    explicit FileDocument(const QString &path) : m_path(path) {}
    ~FileDocument() override;

    QString GetPath() const { return m_path; }

private:
    QString m_path;
};

} // namespace pelta
