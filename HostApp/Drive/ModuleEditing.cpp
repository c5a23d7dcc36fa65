#include "ModuleEditing.h"

#include <RoamWidgetUtils.h>

namespace drive {

namespace {

// The first overload exists only when the module declares the call.
template <typename Utils = quilo::RoamWidgetUtils>
auto AddScheme(int, const QString &name, const Keyframes &keyframes)
    -> decltype(Utils::AddSchemeWithKeyframes(name, keyframes), std::optional<bool>())
{
    return Utils::AddSchemeWithKeyframes(name, keyframes);
}

std::optional<bool> AddScheme(long, const QString &, const Keyframes &)
{
    return std::nullopt;
}

template <typename Utils = quilo::RoamWidgetUtils>
auto CurrentSchemeName(int) -> decltype(Utils::GetCurrentSchemeName())
{
    return Utils::GetCurrentSchemeName();
}

QString CurrentSchemeName(long)
{
    return QString();
}

template <typename Utils = quilo::RoamWidgetUtils>
auto EnableEditing(int, bool enabled) -> decltype(Utils::SetKeyframeEditingEnabled(enabled))
{
    return Utils::SetKeyframeEditingEnabled(enabled);
}

bool EnableEditing(long, bool)
{
    return false;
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

} // namespace drive
