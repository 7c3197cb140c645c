// The file names of the report and the error log.
#include "QENLogFileNames.h"

#include <cstring>
#include <string_view>

#include "QENDXFileServices.h"
#include "QENDXUnicodeString.h"
#include "QENFile.h"

namespace qen::internal
{

// Cleans only the name part of the base path, then appends the extension as plain text, so the
// extension must bring its own dot. WithoutExtension takes that suffix off again but does not
// restore replaced characters.
QENUnicodeString LogFileBase(const QENUnicodeString& basePath)
{
  QENUnicodeString directory;
  QENUnicodeString name;
  QENSplitPath(basePath, directory, name);
  const QENUnicodeString validName = QENDXFileServices::TransformToValidFileName(name);
  if (directory.IsEmpty()) return validName;
  QENDXUnicodeString joined(directory);
  joined /= QENDXUnicodeString(validName);
  return joined.AsQENUnicodeString();
}

QENUnicodeString LogFilePath(const QENUnicodeString& basePath, const char* extension)
{
  QENUnicodeString path = LogFileBase(basePath);
  path += extension;
  return path;
}

QENUnicodeString WithoutExtension(const QENUnicodeString& path, const char* extension)
{
  const std::string_view p = path.View();
  const std::string_view e(extension);
  // The length test comes first because the unsigned subtraction would wrap for a path shorter
  // than the extension. "run.rpt" with ".rpt" keeps 7 - 4 = 3 characters, "run".
  if (p.size() < e.size() || p.substr(p.size() - e.size()) != e) return path;
  return QENUnicodeString(p.substr(0, p.size() - e.size()));
}

} // namespace qen::internal
