// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <pelta/pelta_export.h>

namespace pelta {

class IDocument;

// The host's view of an open document.
class PELTA_EXPORT IUiDocument
{
public:
    virtual ~IUiDocument();
    // The open document, or null when the UI document stands for none.
    virtual IDocument *GetDocument() const = 0;
};

} // namespace pelta
