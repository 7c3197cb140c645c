// Joining path parts with the native separator, for the file services. Internal to the library;
// not installed.
#pragma once

#include "QENUnicodeString.h"

namespace qen::internal
{

// a and b with one "/" between them: none added when a ends or b starts with one, and one of the
// two dropped when both do. An empty part gives the other unchanged.
[[nodiscard]] QENUnicodeString JoinPath(const QENUnicodeString& a, const QENUnicodeString& b);

} // namespace qen::internal
