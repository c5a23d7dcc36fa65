#pragma once

#include "Drive/DriveTimeline.h"

#include <QString>

class QUndoStack;

#include <optional>

// The module's editing calls the drive-through needs. They come with the
// module's keyframe editing; a module without them is detected at compile
// time, and then adding refuses (nullopt) and there is no current scheme.
namespace drive {

// RoamWidgetUtils::AddSchemeWithKeyframes: one undo step, shown at once.
// nullopt: this module cannot add schemes.
std::optional<bool> ModuleAddScheme(const QString &name, const Keyframes &keyframes);
// RoamWidgetUtils::SetKeyframeEditingEnabled; false when the module has none.
bool ModuleEnableEditing(bool enabled);
// RoamWidgetUtils::GetCurrentSchemeName, or empty.
QString ModuleCurrentSchemeName();
// RoamWidgetUtils::GetUndoStack, or null.
QUndoStack *ModuleUndoStack();

} // namespace drive
