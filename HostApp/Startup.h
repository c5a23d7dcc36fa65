// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QStringList>

// What the host sets up before its QApplication exists.
namespace roamhost {

// Qt 5: scale the layout on high-DPI screens and use the @2x icons there, as Qt 6 always does.
void EnableHighDpi();
// Without a display (no DISPLAY, no WAYLAND_DISPLAY) and no platform asked for: offscreen.
void ChoosePlatform(int argc, char *argv[]);

// Qt's own command-line options, which QApplication takes out of the arguments it is given
// (with one dash or two): "reverse", "style", "platform", …
QStringList QtOptionNames();
// Takes the options of ours named in names ("-name", "--name", "--name=value") out of argv
// before QApplication sees them, and returns them for our own parser, so that ours win.
QStringList ShieldOptions(int &argc, char *argv[], const QStringList &names);

} // namespace roamhost
