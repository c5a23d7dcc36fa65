// SPDX-License-Identifier: BSD-3-Clause
#include "pelta/IDock.h"
#include "pelta/IDockManager.h"
#include "pelta/IDocument.h"
#include "pelta/IUiDocument.h"
#include "pelta/IWidget.h"

namespace pelta {

// Out-of-line destructors give each interface one type identity across the
// libraries that use it, which the host's run-time casts rely on.
IWidget::~IWidget() = default;
IUiDocument::~IUiDocument() = default;
IDocument::~IDocument() = default;
IDock::~IDock() = default;
IDockManager::~IDockManager() = default;

} // namespace pelta
