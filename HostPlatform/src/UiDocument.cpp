#include "pelta/UiDocument.h"

namespace pelta {

UiDocument::~UiDocument() = default;

} // namespace pelta
