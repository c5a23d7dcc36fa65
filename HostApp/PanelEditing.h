#pragma once

class QString;
class QUndoStack;

namespace quilo {
class RoamPanelEvent;
}

// The module's keyframe-editing surface, in one place: its broadcaster, its editing switch,
// its undo stack and its current scheme. Null, false or empty while the panel offers none.
namespace roamhost::panelediting {

quilo::RoamPanelEvent *Events();
bool EnableEditing();
QUndoStack *UndoStack();
QString CurrentSchemeName();

} // namespace roamhost::panelediting
