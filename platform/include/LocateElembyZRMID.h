// LocateElembyZRMID: what the framework's applicative-data mapping knows of one geometry element: its
// identifier text (a decimal integer), two integer lists and one 64-bit value, whose meanings are the
// framework's. A plain record, copied freely.
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENCollections.h"
#include "QENUnicodeString.h"

class KORVANE_API LocateElembyZRMID
{
public:
  QENUnicodeString Identifier;
  QENRawCollint FirstList;
  QENRawCollint SecondList;
  std::uint64_t Value = 0;
};
