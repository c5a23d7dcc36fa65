// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "roamwidgetui_export.h"

// The host finds these two by their undecorated names.
extern "C" {
ROAMWIDGETUI_EXPORT void InitializeAddin();
ROAMWIDGETUI_EXPORT void UnInitializeAddin();
}
