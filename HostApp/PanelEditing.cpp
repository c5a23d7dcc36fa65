/*
 * Each function forwards to a static call of the panel module and caches nothing, so the answer is
 * the module's at that moment.
 */
#include "PanelEditing.h"

#include <RoamWidgetUtils.h>

#include <QString>

namespace roamhost::panelediting {

quilo::RoamPanelEvent *Events()
{
    return quilo::RoamWidgetUtils::GetRoamPanelEvent();
}

bool EnableEditing()
{
    return quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(true);
}

QUndoStack *UndoStack()
{
    return quilo::RoamWidgetUtils::GetUndoStack();
}

QString CurrentSchemeName()
{
    return quilo::RoamWidgetUtils::GetCurrentSchemeName();
}

} // namespace roamhost::panelediting
