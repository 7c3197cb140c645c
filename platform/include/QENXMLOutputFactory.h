// QENXMLOutputFactory: output sources of the XML services on files.
//
// A file output writes into a temporary file beside its target and renames it over the target
// on Commit; an output released without Commit removes its temporary file, so a failed
// transformation leaves neither a partial file nor a changed target.
#pragma once

#include "KorvaneExport.h"
#include "QENIXMLPPOutputSource.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENXMLOutputFactory
{
public:
  // An output on the file at path. E_INVALIDARG (out null) for an empty path or a directory that
  // does not exist or cannot take a new file.
  static HRESULT CreateFileOutputSource(const QENUnicodeString& path,
                                        QENIXMLPPOutputSource_var& out);
};
