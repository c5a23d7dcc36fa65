#include "PanelEditing.h"

#include <QString>

namespace roamhost::panelediting {

// The module on main has no editing surface yet: the host follows the panel's Qt signals.

quilo::RoamPanelEvent *Events()
{
    return nullptr;
}

bool EnableEditing()
{
    return false;
}

QUndoStack *UndoStack()
{
    return nullptr;
}

QString CurrentSchemeName()
{
    return QString();
}

} // namespace roamhost::panelediting
