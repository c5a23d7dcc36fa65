// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <pelta/pelta_export.h>

namespace pelta {

// A document as far as the platform knows it.
class PELTA_EXPORT IDocument
{
public:
    virtual ~IDocument();
};

} // namespace pelta
