// SPDX-License-Identifier: BSD-3-Clause
#include "pelta/UiDocument.h"

namespace pelta {

UiDocument::~UiDocument() = default;

} // namespace pelta
