// SPDX-License-Identifier: BSD-3-Clause
#include "pelta/FileDocument.h"

namespace pelta {

FileDocument::~FileDocument() = default;

} // namespace pelta
