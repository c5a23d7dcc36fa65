/*
 * Forwards the drive-through's editing requests to the module's static calls, whether or not the
 * module declares them. Each public function passes 0 to a pair of overloads: the int one matches
 * exactly and wins if its return type compiles, otherwise the long one remains and gives a neutral
 * answer. The choice is made at compile time, so nothing is looked up at run time.
 */
#include "ModuleEditing.h"

#include <RoamWidgetUtils.h>

namespace drive {

namespace {

// Each first overload exists only when the module declares the call; the
// second (a template too, so that it is not compiled when unused) stands in.
template <typename Utils = quilo::RoamWidgetUtils>
auto AddScheme(int, const QString &name, const Keyframes &keyframes)
    -> decltype(Utils::AddSchemeWithKeyframes(name, keyframes), std::optional<bool>())
{
    // The comma in the return type tests that the call compiles but takes the type on its right.
    // The module's answer thus arrives as a filled optional, distinct from the nullopt that means
    // no such call.
    return Utils::AddSchemeWithKeyframes(name, keyframes);
}

template <typename Utils = quilo::RoamWidgetUtils>
std::optional<bool> AddScheme(long, const QString &, const Keyframes &)
{
    return std::nullopt;
}

template <typename Utils = quilo::RoamWidgetUtils>
auto CurrentSchemeName(int) -> decltype(Utils::GetCurrentSchemeName())
{
    return Utils::GetCurrentSchemeName();
}

template <typename Utils = quilo::RoamWidgetUtils>
QString CurrentSchemeName(long)
{
    return QString();
}

template <typename Utils = quilo::RoamWidgetUtils>
auto EnableEditing(int, bool enabled) -> decltype(Utils::SetKeyframeEditingEnabled(enabled))
{
    return Utils::SetKeyframeEditingEnabled(enabled);
}

template <typename Utils = quilo::RoamWidgetUtils>
bool EnableEditing(long, bool)
{
    return false;
}

template <typename Utils = quilo::RoamWidgetUtils>
auto UndoStack(int) -> decltype(Utils::GetUndoStack())
{
    return Utils::GetUndoStack();
}

template <typename Utils = quilo::RoamWidgetUtils>
QUndoStack *UndoStack(long)
{
    return nullptr;
}

} // namespace

bool ModuleEnableEditing(bool enabled)
{
    return EnableEditing(0, enabled);
}

std::optional<bool> ModuleAddScheme(const QString &name, const Keyframes &keyframes)
{
    return AddScheme(0, name, keyframes);
}

QString ModuleCurrentSchemeName()
{
    return CurrentSchemeName(0);
}

QUndoStack *ModuleUndoStack()
{
    return UndoStack(0);
}

} // namespace drive
