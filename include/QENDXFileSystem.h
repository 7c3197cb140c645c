// QENDXFileSystem: path arithmetic and file operations on QENDXUnicodeString paths.
//
// Paths follow this host's grammar (std::filesystem::path on POSIX): only "/" separates elements
// (a backslash or a colon is an ordinary character of a name), there are no drive letters or
// stream suffixes, and the one root is "/". Results are built with "/". A path reaches the file
// system as its UTF-8 bytes; results come back as UTF-8 (bytes that are not UTF-8 read as U+FFFD).
//
// Failures: no function throws or reports an error code. A failed query reads as false, a failed
// size as all ones (UINT64_MAX), a failed operation as false, a path computation as its lexical
// result. Operations that touch the disk refuse an empty path and a path holding a NUL character
// (it would name a shorter path).
//
// Links: Exists, IsFile, IsDirectory, GetFileSize and the top-level source of Copy follow symbolic
// links. Inside a directory, Copy copies links as links and Delete removes links, never what they
// point to; neither ever writes or deletes through a link.
//
// Threads: nothing is kept between calls, so every function may be called from any thread;
// SetWorkingDirectory changes the directory of the whole process, which GetWorkingDirectory and
// GetAbsolutePath(path) read.
#pragma once

#include <cstdint>
#include <filesystem>

#include "KorvaneExport.h"
#include "QENDXUnicodeString.h"

namespace QENDXFileSystem
{

namespace FileSize
{
// The size units, decimal and binary side by side (the binary ones are the even values 2 to 8).
enum Unit : int
{
  Bytes = 0,
  Kilobytes = 1,
  Kibibytes = 2,
  Megabytes = 3,
  Mebibytes = 4,
  Gigabytes = 5,
  Gibibytes = 6,
  Terabytes = 7,
  Tebibytes = 8,
};

// "B", "KB", "KiB", "MB", "MiB", "GB", "GiB", "TB", "TiB"; empty for a value outside the unit range.
KORVANE_API QENDXUnicodeString GetUnitSuffix(Unit unit);
} // namespace FileSize

// A regular file is copied only when the destination is missing or older than the source: true
// only when a copy was made. A directory is copied recursively with that rule for each file,
// missing directories created (with the process umask), links recreated as links: true when no
// entry failed. A directory is never copied into itself (false, nothing written); an entry of the
// destination tree that is a link is never written through; special files (FIFOs, devices,
// sockets) in a tree are not copied and make the result false. Any other source: false.
KORVANE_API bool Copy(const QENDXUnicodeString& source, const QENDXUnicodeString& destination);
// Renames source to destination; an existing destination file (or link) is replaced, an existing
// destination directory is not (false, nothing changed). Across file systems the entry is copied
// beside the destination under a temporary name, renamed over it, then the source is removed.
KORVANE_API bool Move(const QENDXUnicodeString& source, const QENDXUnicodeString& destination);
// Removes a regular file, or a directory with everything inside it; a link to either is removed
// itself. True when something was removed without error; false for a missing path, any other kind
// of entry, the root directory, a directory named with "." or ".." as its last element, and a link
// named with a trailing "/" (nothing is removed through it).
KORVANE_API bool Delete(const QENDXUnicodeString& path);
// Creates every missing directory along path. True only when the last one was created by this call.
KORVANE_API bool CreateDirectoryW(const QENDXUnicodeString& path);

// The path resolves (links followed) to an existing entry / a regular file / a directory.
KORVANE_API bool Exists(const QENDXUnicodeString& path);
KORVANE_API bool IsFile(const QENDXUnicodeString& path);
KORVANE_API bool IsDirectory(const QENDXUnicodeString& path);
// The same on a path object (same rules, including the refusal of NUL).
// NOLINTNEXTLINE(bugprone-reserved-identifier)
KORVANE_API bool __Exists(const std::filesystem::path& path);
// NOLINTNEXTLINE(bugprone-reserved-identifier)
KORVANE_API bool __IsFile(const std::filesystem::path& path);
// NOLINTNEXTLINE(bugprone-reserved-identifier)
KORVANE_API bool __IsDirectory(const std::filesystem::path& path);
// True when the path begins with the root "/".
KORVANE_API bool IsAbsolutePath(const QENDXUnicodeString& path);

// Size in bytes of a regular file; 0 for a directory; UINT64_MAX when it cannot be read (missing
// entry, FIFO, device, socket).
KORVANE_API std::uint64_t GetFileSize(const QENDXUnicodeString& path);
// GetFileSize in the largest binary unit (up to TiB) that keeps the value at least 1, with four
// significant digits, trailing zeros dropped, suffix appended: "1023B", "1.5KiB", "120.6KiB".
KORVANE_API QENDXUnicodeString GetHumanReadableFileSize(const QENDXUnicodeString& path);

// The last element ("" when the path ends with "/"), the name without its extension, the extension
// with its dot (from the last dot that is not the name's first character; none for "." and "..").
KORVANE_API QENDXUnicodeString GetFilename(const QENDXUnicodeString& path);
KORVANE_API QENDXUnicodeString GetBasename(const QENDXUnicodeString& path);
KORVANE_API QENDXUnicodeString GetExtension(const QENDXUnicodeString& path);
// NOLINTNEXTLINE(bugprone-reserved-identifier)
KORVANE_API QENDXUnicodeString __GetExtension(const std::filesystem::path& path);
// Drops the extension, then appends extension (a dot first when it is not empty and has none).
KORVANE_API QENDXUnicodeString ReplaceExtension(const QENDXUnicodeString& path,
                                                const QENDXUnicodeString& extension);
// Everything before the file name without the separators before it; "/" stays "/".
KORVANE_API QENDXUnicodeString GetDirectory(const QENDXUnicodeString& path);

// base joined with path (an absolute path replaces base), lexically normalised: "." elements
// dropped, "name/.." pairs folded, ".." right after the root dropped, runs of "/" made one, a
// trailing "/" kept unless the last element is "..", "." for a path that became empty.
KORVANE_API QENDXUnicodeString GetAbsolutePath(const QENDXUnicodeString& path,
                                               const QENDXUnicodeString& base);
// The same with the current directory as base.
KORVANE_API QENDXUnicodeString GetAbsolutePath(const QENDXUnicodeString& path);
// The lexical path from base to path, without touching the disk; "" when one is absolute and the
// other not, or when base climbs above its start with "..".
KORVANE_API QENDXUnicodeString GetRelativePath(const QENDXUnicodeString& path,
                                               const QENDXUnicodeString& base);

// The process's current directory ("" when it cannot be read); changing it (true on success).
KORVANE_API QENDXUnicodeString GetWorkingDirectory();
KORVANE_API bool SetWorkingDirectory(const QENDXUnicodeString& path);
// QENTemp (through the environment cache) when it names an existing directory, else the system's
// temporary directory ($TMPDIR when it names a directory, else "/tmp").
KORVANE_API QENDXUnicodeString GetTemporaryDirectory();

} // namespace QENDXFileSystem
