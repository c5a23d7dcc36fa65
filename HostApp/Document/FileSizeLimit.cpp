// SPDX-License-Identifier: BSD-3-Clause
#include "FileSizeLimit.h"

#include <csignal>

namespace roamhost {

void IgnoreFileSizeSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace roamhost
