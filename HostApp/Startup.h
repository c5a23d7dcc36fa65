#pragma once

// What the host sets up before its QApplication exists.
namespace roamhost {

// Qt 5: scale the layout on high-DPI screens and use the @2x icons there, as Qt 6 always does.
void EnableHighDpi();
// Without a display (no DISPLAY, no WAYLAND_DISPLAY) and no platform asked for: offscreen.
void ChoosePlatform(int argc, char *argv[]);

} // namespace roamhost
