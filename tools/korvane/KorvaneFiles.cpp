// korvane xslt, zip and unzip: the library's XSL transform and zip archives, with its safe
// defaults (no network or other files for stylesheets, extraction confined to its directory).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "KorvaneCli.h"
#include "QENCollections.h"
#include "QENDXFileServices.h"
#include "QENDXUnicodeString.h"

namespace korvane
{

namespace
{

// Follows symbolic links, so a link to a regular file passes. A missing path and a directory both
// give false.
bool IsRegularFile(const std::string& path)
{
  struct stat st
  {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Tests the two inputs first, so that the message can name the file at fault; the library's result
// code alone would not tell which it was. OUTPUT is not tested, as it need not exist yet.
int Xslt(const Args& args)
{
  if (args.size() != 3) return UsageError("xslt", "expected INPUT STYLESHEET OUTPUT");
  for (int i = 0; i < 2; ++i)
    if (!IsRegularFile(args[i])) return Fail("xslt", args[i] + ": not a readable file");
  const HRESULT hr = QENDXFileServices::XSLTransform(
      QENDXUnicodeString(args[0]), QENDXUnicodeString(args[1]), QENDXUnicodeString(args[2]));
  if (hr == S_OK) return kSuccess;
  // Explains the code in terms of this call. Results other than S_OK count as failure, and the
  // last text covers the codes not singled out.
  const char* why = hr == E_UNEXPECTED   ? "the stylesheet does not compile"
                    : hr == E_INVALIDARG ? "an input is not a readable file, or the output "
                                           "cannot be written there"
                                         : "the input does not parse, or the transformation "
                                           "failed or was refused";
  return Fail("xslt", std::string(why) + ": " + ResultText(hr));
}

// "--level" is recognised only as the first argument; it moves the archive and the files two
// places on, which first keeps track of.
int Zip(const Args& args)
{
  int level = 6;
  std::size_t first = 0;
  if (!args.empty() && args[0] == "--level") {
    // Exactly one character from 0 to 9 is accepted, so "10" and an empty value are usage errors.
    if (args.size() < 2 || args[1].size() != 1 || args[1][0] < '0' || args[1][0] > '9')
      return UsageError("zip", "--level takes a digit 0 to 9");
    level = args[1][0] - '0';
    first = 2;
  }
  // For "--level 9 a.zip x", first is 2 and the four arguments just suffice: args[2] is the
  // archive and args[3] the only file.
  if (args.size() < first + 2) return UsageError("zip", "expected ARCHIVE and at least one FILE");
  QENListValQENUnicodeString files;
  // The whole list is checked before the library is called, so a wrong name stops the command
  // before the archive is touched.
  for (std::size_t i = first + 1; i < args.size(); ++i) {
    if (!IsRegularFile(args[i])) return Fail("zip", args[i] + ": not a readable file");
    files.Append(QENUnicodeString(args[i].c_str()));
  }
  const HRESULT hr =
      QENDXFileServices::ArchiveFiles(QENUnicodeString(args[first].c_str()), files, level);
  if (hr == S_OK) return kSuccess;
  const char* why = hr == E_INVALIDARG ? "two files have the same name, or an argument is empty"
                                       : "a file cannot be read or the archive cannot be written "
                                         "(the archive is unchanged)";
  return Fail("zip", args[first] + ": " + why + ": " + ResultText(hr));
}

// Makes sure the directory exists, extracts, and prints the extracted names on success. On failure
// it takes away a directory that it made itself.
int Unzip(const Args& args)
{
  if (args.size() != 2) return UsageError("unzip", "expected ARCHIVE and DIR");
  const std::string& archive = args[0];
  const std::string& dir = args[1];
  if (!IsRegularFile(archive)) return Fail("unzip", archive + ": not a readable file");
  // Remembers who made the directory, because one that was there before must stay after a failure.
  bool created = false;
  struct stat st
  {};
  if (::stat(dir.c_str(), &st) != 0) {
    // Makes one level only: with a missing parent mkdir fails, and its reason is reported. The
    // mode is narrowed by the process's umask.
    if (::mkdir(dir.c_str(), 0777) != 0) return Fail("unzip", dir + ": " + std::strerror(errno));
    created = true;
  } else if (!S_ISDIR(st.st_mode)) {
    return Fail("unzip", dir + ": not a directory");
  }
  QENListValQENUnicodeString files;
  const HRESULT hr = QENDXFileServices::ExtractFilesFromArchive(
      QENUnicodeString(archive.c_str()), QENUnicodeString(dir.c_str()), files);
  if (hr == S_OK) {
    // This list counts from 1, so the loop runs up to and including Size().
    for (int i = 1; i <= files.Size(); ++i) std::printf("%s\n", files[i].ConvertToChar());
    return kSuccess;
  }
  if (created) ::rmdir(dir.c_str()); // nothing was written into it
  // Chosen after the clean-up; two of the texts promise that nothing was extracted, which fits
  // removing the directory above.
  const char* why = hr == S_FALSE  ? "extraction failed (corrupt entry or write failure); "
                                     "nothing was extracted"
                    : hr == E_FAIL ? "the archive cannot be opened or was refused (an entry "
                                     "outside the directory, a link, or past the size limits); "
                                     "nothing was extracted"
                                   : "invalid argument";
  return Fail("unzip", archive + ": " + why + ": " + ResultText(hr));
}

} // namespace korvane
