// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "IUiDocument.h"
#include <pelta/pelta_export.h>

namespace pelta {

// The UI side of a document; stands for no document when given null.
class PELTA_EXPORT UiDocument : public IUiDocument
{
public:
    explicit UiDocument(IDocument *pDocument = nullptr) : m_pDocument(pDocument) {}
    ~UiDocument() override;

    IDocument *GetDocument() const override { return m_pDocument; }
    void SetDocument(IDocument *pDocument) { m_pDocument = pDocument; }

private:
    IDocument *m_pDocument = nullptr;
};

} // namespace pelta
