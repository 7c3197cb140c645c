// The report's private state beside its documented data (QENReport::Impl), shared by the
// report's sources. Internal to the library; not installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QENMsgCatalog.h"
#include "QENReport.h"
#include "QENUnicodeString.h"
#include "QENReportStatusCodes.h"

struct QENReport::Impl
{
  // The catalog "Report" as loaded by this report.
  QENMsgCatalog catalog;
  // The detail-line texts, taken from the catalog at the first detail line.
  bool detailTextsLoaded = false;
  QENUnicodeString detailType;
  QENUnicodeString detailStatus[qen::internal::kReportStatusCount]; // by status slot
  // Position of the first record of each type, for PutReport; rebuilt when the list changed
  // behind it. An open-addressing table (a power of two in size, at most half full): each slot is
  // 0 (empty) or the high half of the type's hash above its 1-based position in the list.
  std::vector<std::uint64_t> index;
  int indexedSize = 0;        // list size the index was built for
  bool listHandedOut = false; // GetListOfReportByType was called: misses are checked too
  std::string detailHead;     // the id and element part of a detail line, then the whole line
  std::string detailTail;     // the type and outcome part of a detail line
};
