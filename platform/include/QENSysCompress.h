// Single-file compression in gzip format (zlib).
//
// The compressed form of "name" is "name.gz". Both calls write a temporary file beside their
// result and rename it into place only when everything was written, so a failure leaves no
// partial file.
#pragma once

#include "KorvaneExport.h"

// Compresses the file at path (UTF-8) into path + ".gz" and removes path (the file is replaced by
// its compressed form). level 0 to 9 as zlib's; any other value gives the default level (6).
// options: reserved, 0. Gives 0 on success, -1 on failure (path is then left as it was).
KORVANE_API int QENSysCompressFileEx(const char* path, int level, int options);
// Uncompresses path, whose extension (with its dot) is extension, into path without that
// extension, replacing a file of that name; path stays. Only ".gz" (any case) is recognised.
// Gives 0 on success, -1 on failure (unknown extension, not gzip, truncated or corrupt data,
// write failure; no output is left).
KORVANE_API int QENSysUncompressFile(const char* path, const char* extension);
