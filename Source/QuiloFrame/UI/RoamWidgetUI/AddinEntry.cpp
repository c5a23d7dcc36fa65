// SPDX-License-Identifier: BSD-3-Clause
#include "AddinEntry.h"

#include "PlayStatusManager.h"

void InitializeAddin() {}

void UnInitializeAddin()
{
    // The dock and the panel belong to the host's dock manager.
    quilo::CPlayStatusManager::DestroyInstance();
}
