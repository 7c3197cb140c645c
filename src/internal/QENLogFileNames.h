// The file names of a run's report (".rpt") and error log (".err"), from one function so that the
// two files always sit side by side. Internal to the library; not installed.
#pragma once

#include "QENUnicodeString.h"

namespace qen::internal
{

// The base path of the log files for basePath: its directory part joined as a path (a backslash
// there becomes "/") with the valid file name of its name part (characters a file name cannot hold
// replaced); the name alone when basePath has no directory part.
QENUnicodeString LogFileBase(const QENUnicodeString& basePath);

// LogFileBase(basePath) + extension (".rpt", ".err").
QENUnicodeString LogFilePath(const QENUnicodeString& basePath, const char* extension);

// path without its extension when it ends with it (the base path of a log file), else path.
QENUnicodeString WithoutExtension(const QENUnicodeString& path, const char* extension);

} // namespace qen::internal
