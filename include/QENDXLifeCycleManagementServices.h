// QENDXLifeCycleManagementServices: whether an element met in an earlier exchange is up to date,
// from its life-cycle data (QENIExchangeProductLifeCycle) and the framework's versioning table
// (QENZUZIVersioningMapping).
//
// Error-log lines (when the log exists; "<level>" is the line's least log level):
//   getElementUpdate
//     "[ZUZI_LIFECYCLE] Element has no UUID."                                   <W>, level 2
//     "[ZUZI_LIFECYCLE] Element <id> has no modification date but only a creation date."
//                                                                                <W>, level 4
//     "[ZUZI_LIFECYCLE] Element not correctly implemented with QENIExchangeProductLifeCycle."
//                                                                                <E>, level 4
//     "[ZUZI_LIFECYCLE] Element <answer> To Update" / "... <answer> is Updated"  <D>, level 4
//   getRepID
//     "[7237] - Generic Naming - ID of part found with interface QENIExchangeProductLifeCycle : <id>"
//     "[7238] - Generic Naming - ID of part not found with interface QENIExchangeProductLifeCycle"
//                                                                                <D>, level 4
// Statistics (when they exist): timer 50 and counter 38 around each versioning lookup of
// getElementUpdate; timer 58 around getRepID.
//
// Threads: use from the translation thread (the error log and statistics are not synchronised).
#pragma once

#include "KorvaneExport.h"
#include "QENIExchangeProduct.h"
#include "QENIExchangeRepresentation.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"
#include "QENZUZIVersioningMapping.h"

class KORVANE_API QENDXLifeCycleManagementServices
{
public:
  QENDXLifeCycleManagementServices() = delete;

  // Looks the product up in the versioning table under its first identifier and its modification
  // date (its creation date when it has none). state: 1 to update, 0 up to date, -1 not decided;
  // element: the table's answer text. Gives the lookup's result, or E_FAIL when the product has no
  // life-cycle data, no identifier or no date (state -1).
  static HRESULT getElementUpdate(const QENIExchangeProduct_var& product, QENUnicodeString& element,
                                  int& state);
  // first and second: the first two identifier values of the representation. first is emptied
  // first; second is set only when there is a second value. S_OK when a first value was found,
  // E_FAIL otherwise.
  static HRESULT getRepID(const QENIExchangeRepresentation_var& representation,
                          QENUnicodeString& first, QENUnicodeString& second);
  // key = "REP:TARGET:" + the hash of source in decimal, padded with "_" to 22 characters; answer
  // starts as "0000000000". Gives the lookup of key with date, or E_FAIL for a null table.
  static HRESULT getUuidTarget(QENZUZIVersioningMapping* versioning, const QENUnicodeString& source,
                               QENUnicodeString& key, const QENUnicodeString& date,
                               QENUnicodeString& answer);
};
