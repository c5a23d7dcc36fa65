// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

namespace quilo {

// Process-wide playback status that the editor widgets read to refuse edits
// while an animation plays.
class CPlayStatusManager
{
public:
    static CPlayStatusManager *GetInstance();
    static void DestroyInstance();

    bool IsPlaying() const;
    bool IsStopped() const;
    bool SetPlaying();
    bool SetStopped();

private:
    CPlayStatusManager() = default;

    int m_status = 0; // 0 stopped, 1 playing
};

} // namespace quilo
