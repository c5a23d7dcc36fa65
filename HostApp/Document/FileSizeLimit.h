// SPDX-License-Identifier: BSD-3-Clause
#pragma once

namespace roamhost {

// Makes the process ignore SIGXFSZ, so that a write past the file-size limit (ulimit -f)
// fails with EFBIG ("File too large") instead of ending the program. Idempotent.
void IgnoreFileSizeSignal();

} // namespace roamhost
