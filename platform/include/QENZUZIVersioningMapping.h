// QENZUZIVersioningMapping: the framework's versioning table, telling whether an element seen in an
// earlier exchange is up to date.
//
// The library contains no table: the host installs one (SetInstance, not owned); GetInstance gives
// it or null.
//
// Threads: install before use; the accessor is not synchronised against a concurrent install.
#pragma once

#include "KorvaneExport.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENZUZIVersioningMapping
{
public:
  virtual ~QENZUZIVersioningMapping();

  static QENZUZIVersioningMapping* GetInstance() noexcept;
  static void SetInstance(QENZUZIVersioningMapping* mapping) noexcept;

  // Looks identifier (with its date) up: 0 when the element is up to date, 1 when it is to be
  // updated, negative on failure; answer receives the table's text for the element.
  virtual HRESULT LocateInputElementInVersioningTable(const QENUnicodeString& identifier,
                                                      const QENUnicodeString& date,
                                                      QENUnicodeString& answer) = 0;
};
