#include "pelta/FileDocument.h"

namespace pelta {

FileDocument::~FileDocument() = default;

} // namespace pelta
