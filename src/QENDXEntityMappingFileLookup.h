// QENDXEntityMappingFileLookup: where the index and mapping files of a name are.
//
//   1. The data-setup files of the host (component "DX_DataSetupServices", asked once per process):
//      the last file whose name (last path element) is exactly <name>.xml.
//   2. Otherwise the directories of $QENStartupPath (read once per process, ":"-separated, empty
//      entries skipped): the first <dir>/ZUZI/EntityMapping/<name>.xml that is a readable regular
//      file.
//   3. Otherwise the error "NeutralIDERR_1004" (parameter: the name) is returned.
// A name is a file name, never a path: an empty name or one holding "/" is never found.
//
// Threads: the process-wide lists are filled once under a mutex; lookups may run on any thread.
#pragma once

#include "QENTypes.h"
#include "QENUnicodeString.h"

class QENDXEntityMappingFileLookup
{
public:
  // S_OK with path set, or the code of the NeutralIDERR_1004 return (path emptied).
  static HRESULT FindMappingFile(const QENUnicodeString& name, QENUnicodeString& path);
  // Forgets the data-setup list and the startup directories (tests).
  static void Forget();
};
