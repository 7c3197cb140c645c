// QENDXFileSystem: the file-system wrapper on std::filesystem's error_code forms.
#include "QENDXFileSystem.h"

#include <atomic>
#include <charconv>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "QENDXEnvironmentVariable.h"
#include "QENFile.h"

namespace fs = std::filesystem;

namespace
{

constexpr std::uint64_t kNoSize = ~std::uint64_t(0);

// Runs body, turning any exception (allocation failure, a throwing library call) into fallback.
template <class R, class Body>
R Guarded(R fallback, Body body) noexcept
{
  try {
    return body();
  } catch (const std::exception&) {
    return fallback;
  }
}

fs::path ToPath(const QENDXUnicodeString& s) { return fs::path(s.View()); }

QENDXUnicodeString FromPath(const fs::path& p)
{
  return QENDXUnicodeString(std::string_view(p.native()));
}

// A path that may reach the operating system: not empty, and no NUL that would cut it short.
bool Usable(const fs::path& p) noexcept
{
  return !p.empty() && p.native().find('\0') == std::string::npos;
}

// p without its trailing separators (a root of separators only stays): the entry itself, where
// the system, through "link/", reaches what a link points to.
fs::path WithoutTrailingSeparators(const fs::path& p)
{
  const std::string& s = p.native();
  const std::size_t end = s.find_last_not_of('/');
  if (end == std::string::npos || end + 1 == s.size()) return p;
  return fs::path(s.substr(0, end + 1));
}

// query(path, ec) on a usable path; false when it says no or the status could not be read.
template <class Query>
bool StatusQuery(const fs::path& path, Query query)
{
  if (!Usable(path)) return false;
  std::error_code ec;
  const bool yes = query(path, ec);
  return yes && !ec;
}

// True when inner is outer or lies inside it, both resolved through the existing links.
bool IsWithin(const fs::path& inner, const fs::path& outer)
{
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(inner, ec);
  if (ec) return true; // unknown: treated as inside, so nothing is written
  const fs::path b = fs::canonical(outer, ec);
  if (ec) return true;
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) break; // trailing "/" of outer
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// Recreates the link from as to, unless to already is a link with the same target. An existing
// entry at to that is not a link is left alone (false).
bool CopyLink(const fs::path& from, const fs::path& to, bool destinationFresh)
{
  std::error_code ec;
  const fs::path target = fs::read_symlink(from, ec);
  if (ec) return false;
  if (!destinationFresh) {
    const fs::file_status st = fs::symlink_status(to, ec);
    if (fs::is_symlink(st)) {
      const fs::path existing = fs::read_symlink(to, ec);
      if (!ec && existing == target) return true;
      if (!fs::remove(to, ec) || ec) return false;
    } else if (fs::exists(st)) {
      return false;
    }
  }
  fs::create_symlink(target, to, ec);
  return !ec;
}

// Copies one file of a tree by the newer-than rule; never writes through a link at to.
bool CopyTreeFile(const fs::path& from, const fs::path& to, bool destinationFresh)
{
  std::error_code ec;
  if (!destinationFresh) {
    const fs::file_status st = fs::symlink_status(to, ec);
    if (fs::is_symlink(st) || (fs::exists(st) && !fs::is_regular_file(st))) return false;
  }
  fs::copy_file(from, to, fs::copy_options::update_existing, ec);
  return !ec;
}

// Copies the content of directory from into the existing directory to, depth first without
// recursion. Links are copied as links, so no walk can loop. Every entry is tried; false when any
// failed.
bool CopyTree(const fs::path& from, const fs::path& to, bool toFresh)
{
  struct Pending
  {
    fs::path from;
    fs::path to;
    bool fresh; // to was made by this copy, so it holds nothing yet
  };
  std::vector<Pending> pending{{from, to, toFresh}};
  bool ok = true;
  while (!pending.empty()) {
    Pending dir = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir.from, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
      const fs::directory_entry& entry = *it;
      fs::path target = dir.to / entry.path().filename();
      std::error_code typeEc;
      if (entry.is_symlink(typeEc)) {
        ok = CopyLink(entry.path(), target, dir.fresh) && ok;
      } else if (entry.is_directory(typeEc)) {
        std::error_code mkEc;
        const bool made = fs::create_directory(target, mkEc);
        // An existing directory is merged into; a link or anything else in its place is an error.
        if (mkEc || (!made && !fs::is_directory(fs::symlink_status(target, mkEc)))) {
          ok = false;
          continue;
        }
        pending.push_back({entry.path(), std::move(target), made});
      } else if (!typeEc && entry.is_regular_file(typeEc)) {
        ok = CopyTreeFile(entry.path(), target, dir.fresh) && ok;
      } else {
        ok = false; // FIFO, device, socket, or an entry whose type cannot be read
      }
    }
    if (ec) ok = false;
  }
  return ok;
}

bool CopyDirectory(const fs::path& from, const fs::path& to)
{
  if (IsWithin(to, from)) return false;
  std::error_code ec;
  const fs::file_status st = fs::status(to, ec);
  bool fresh = false;
  if (st.type() == fs::file_type::not_found) {
    fresh = fs::create_directories(to, ec);
    if (ec) return false;
  } else if (!fs::is_directory(st)) {
    return false;
  }
  return CopyTree(from, to, fresh);
}

// A name beside to that nothing else uses: ".<name>.<pid>.<n>.tmp".
fs::path TemporaryBeside(const fs::path& to)
{
  static std::atomic<unsigned> counter{0};
  std::string text(".");
  text.append(to.filename().native())
      .append(".")
      .append(std::to_string(::getpid()))
      .append(".")
      .append(std::to_string(counter.fetch_add(1)))
      .append(".tmp");
  return to.parent_path() / text;
}

// Move between file systems: the entry is copied beside to under a temporary name, renamed over
// to, then from is removed. A failed step removes the temporary copy and leaves from and to alone.
bool MoveAcrossFileSystems(const fs::path& from, const fs::path& to, const fs::file_status& st)
{
  const fs::path temp = TemporaryBeside(to);
  std::error_code ec;
  bool copied = false;
  if (fs::is_symlink(st)) {
    copied = CopyLink(from, temp, true);
  } else if (fs::is_regular_file(st)) {
    copied = fs::copy_file(from, temp, fs::copy_options::none, ec) && !ec;
    if (copied) {
      const fs::file_time_type when = fs::last_write_time(from, ec);
      if (!ec) fs::last_write_time(temp, when, ec);
    }
  } else if (fs::is_directory(st)) {
    copied = fs::create_directory(temp, ec) && !ec && CopyTree(from, temp, true);
  }
  if (copied) {
    fs::rename(temp, to, ec);
    copied = !ec;
  }
  if (!copied) {
    fs::remove_all(temp, ec);
    return false;
  }
  fs::remove_all(from, ec);
  return !ec;
}

// The root directory, however spelled ("/", "//", "/..", a link to it).
bool IsRoot(const fs::path& p)
{
  std::error_code ec;
  const fs::path c = fs::weakly_canonical(p, ec);
  return ec || c == c.root_path();
}

// base joined with path as std::filesystem::path::operator/ joins them on POSIX (an absolute path
// replaces base; a "/" goes between unless base is empty or ends with one), then lexically
// normalised. lexically_normal keeps a path of separators only ("//") as it is: that is the root.
fs::path JoinNormal(std::string_view base, std::string_view path)
{
  std::string joined;
  if (!path.empty() && path.front() == '/') {
    joined = path;
  } else {
    joined.reserve(base.size() + 1 + path.size());
    joined = base;
    if (!base.empty() && base.back() != '/') joined.push_back('/');
    joined.append(path);
  }
  fs::path n = fs::path(std::move(joined)).lexically_normal();
  const std::string& s = n.native();
  if (s.size() > 1 && s.find_first_not_of('/') == std::string::npos) return fs::path("/");
  return n;
}

} // namespace

namespace QENDXFileSystem
{

QENDXUnicodeString FileSize::GetUnitSuffix(Unit unit)
{
  static const char* const kSuffixes[] = {"B", "KB", "KiB", "MB", "MiB", "GB", "GiB", "TB", "TiB"};
  if (unit < Bytes || unit > Tebibytes) return QENDXUnicodeString();
  return QENDXUnicodeString(kSuffixes[unit]);
}

bool Copy(const QENDXUnicodeString& source, const QENDXUnicodeString& destination)
{
  return Guarded(false, [&] {
    const fs::path from = ToPath(source);
    const fs::path to = ToPath(destination);
    if (!Usable(from) || !Usable(to)) return false;
    std::error_code ec;
    const fs::file_status st = fs::status(from, ec);
    if (ec) return false;
    if (fs::is_regular_file(st)) {
      const bool copied = fs::copy_file(from, to, fs::copy_options::update_existing, ec);
      return copied && !ec;
    }
    if (fs::is_directory(st)) return CopyDirectory(from, to);
    return false;
  });
}

bool Move(const QENDXUnicodeString& source, const QENDXUnicodeString& destination)
{
  return Guarded(false, [&] {
    const fs::path from = ToPath(source);
    const fs::path to = ToPath(destination);
    if (!Usable(from) || !Usable(to)) return false;
    std::error_code ec;
    // The entry itself: "link/" is a link, which rename refuses to move as a directory, and which
    // a move across file systems must not empty either.
    const fs::file_status st = fs::symlink_status(WithoutTrailingSeparators(from), ec);
    if (ec) return false;
    // rename would replace an empty directory; a directory is never replaced.
    if (fs::is_directory(fs::symlink_status(to, ec))) return false;
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) return false;
    return MoveAcrossFileSystems(from, to, st);
  });
}

bool Delete(const QENDXUnicodeString& path)
{
  return Guarded(false, [&] {
    const fs::path p = ToPath(path);
    if (!Usable(p)) return false;
    std::error_code ec;
    // Through "link/", remove_all would empty the directory the link points to and then fail on
    // the link: refused, nothing removed.
    const fs::path entry = WithoutTrailingSeparators(p);
    if (entry.native().size() != p.native().size() && fs::is_symlink(fs::symlink_status(entry, ec)))
      return false;
    const fs::file_status own = fs::symlink_status(p, ec);
    if (ec) return false;
    if (fs::is_symlink(own)) {
      // A link to a file or a directory goes itself; what it points to stays.
      const fs::file_status target = fs::status(p, ec);
      if (ec || !(fs::is_regular_file(target) || fs::is_directory(target))) return false;
      return fs::remove(p, ec) && !ec;
    }
    if (fs::is_regular_file(own)) return fs::remove(p, ec) && !ec;
    if (fs::is_directory(own)) {
      // "d/.." and "d/." cannot be removed themselves (rmdir refuses them) but remove_all would
      // first empty what they name and then fail; the root is never removed.
      const fs::path name = p.filename();
      if (name == "." || name == ".." || IsRoot(p)) return false;
      const std::uintmax_t removed = fs::remove_all(p, ec);
      return !ec && removed != static_cast<std::uintmax_t>(-1) && removed > 0;
    }
    return false;
  });
}

bool CreateDirectoryW(const QENDXUnicodeString& path)
{
  return Guarded(false, [&] {
    const fs::path p = ToPath(path);
    if (!Usable(p)) return false;
    std::error_code ec;
    const bool made = fs::create_directories(p, ec);
    return made && !ec;
  });
}

bool __Exists(const fs::path& path) // NOLINT(bugprone-reserved-identifier)
{
  return StatusQuery(path,
                     [](const fs::path& p, std::error_code& ec) { return fs::exists(p, ec); });
}

bool __IsFile(const fs::path& path) // NOLINT(bugprone-reserved-identifier)
{
  return StatusQuery(
      path, [](const fs::path& p, std::error_code& ec) { return fs::is_regular_file(p, ec); });
}

bool __IsDirectory(const fs::path& path) // NOLINT(bugprone-reserved-identifier)
{
  return StatusQuery(
      path, [](const fs::path& p, std::error_code& ec) { return fs::is_directory(p, ec); });
}

bool Exists(const QENDXUnicodeString& path)
{
  return Guarded(false, [&] { return __Exists(ToPath(path)); });
}

bool IsFile(const QENDXUnicodeString& path)
{
  return Guarded(false, [&] { return __IsFile(ToPath(path)); });
}

bool IsDirectory(const QENDXUnicodeString& path)
{
  return Guarded(false, [&] { return __IsDirectory(ToPath(path)); });
}

bool IsAbsolutePath(const QENDXUnicodeString& path)
{
  return !path.View().empty() && path.View().front() == '/';
}

std::uint64_t GetFileSize(const QENDXUnicodeString& path)
{
  return Guarded(kNoSize, [&] {
    const fs::path p = ToPath(path);
    if (!Usable(p)) return kNoSize;
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    if (ec) return kNoSize;
    if (fs::is_directory(st)) return std::uint64_t(0);
    if (!fs::is_regular_file(st)) return kNoSize;
    const std::uintmax_t size = fs::file_size(p, ec);
    return ec ? kNoSize : static_cast<std::uint64_t>(size);
  });
}

QENDXUnicodeString GetHumanReadableFileSize(const QENDXUnicodeString& path)
{
  double value = static_cast<double>(GetFileSize(path));
  int unit = FileSize::Bytes;
  while (value >= 1024.0 && unit < FileSize::Tebibytes) {
    value /= 1024.0;
    unit += 2;
  }
  // General notation with four significant digits, as printf's "%.4g" in the C locale.
  char text[32];
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
  std::string out(text, r.ptr);
  out += FileSize::GetUnitSuffix(static_cast<FileSize::Unit>(unit)).View();
  return QENDXUnicodeString(std::string_view(out));
}

QENDXUnicodeString GetFilename(const QENDXUnicodeString& path)
{
  return Guarded(QENDXUnicodeString(), [&] { return FromPath(ToPath(path).filename()); });
}

QENDXUnicodeString GetBasename(const QENDXUnicodeString& path)
{
  return Guarded(QENDXUnicodeString(), [&] { return FromPath(ToPath(path).stem()); });
}

QENDXUnicodeString __GetExtension(const fs::path& path) // NOLINT(bugprone-reserved-identifier)
{
  return Guarded(QENDXUnicodeString(), [&] { return FromPath(path.extension()); });
}

QENDXUnicodeString GetExtension(const QENDXUnicodeString& path)
{
  return Guarded(QENDXUnicodeString(), [&] { return __GetExtension(ToPath(path)); });
}

QENDXUnicodeString ReplaceExtension(const QENDXUnicodeString& path,
                                    const QENDXUnicodeString& extension)
{
  return Guarded(path, [&] {
    fs::path p = ToPath(path);
    p.replace_extension(ToPath(extension));
    return FromPath(p);
  });
}

QENDXUnicodeString GetDirectory(const QENDXUnicodeString& path)
{
  return Guarded(QENDXUnicodeString(), [&] { return FromPath(ToPath(path).parent_path()); });
}

QENDXUnicodeString GetAbsolutePath(const QENDXUnicodeString& path, const QENDXUnicodeString& base)
{
  return Guarded(QENDXUnicodeString(),
                 [&] { return FromPath(JoinNormal(base.View(), path.View())); });
}

QENDXUnicodeString GetAbsolutePath(const QENDXUnicodeString& path)
{
  return Guarded(QENDXUnicodeString(), [&] {
    std::error_code ec;
    fs::path base = fs::current_path(ec);
    if (ec) base.clear();
    return FromPath(JoinNormal(base.native(), path.View()));
  });
}

QENDXUnicodeString GetRelativePath(const QENDXUnicodeString& path, const QENDXUnicodeString& base)
{
  return Guarded(QENDXUnicodeString(),
                 [&] { return FromPath(ToPath(path).lexically_relative(ToPath(base))); });
}

QENDXUnicodeString GetWorkingDirectory()
{
  return Guarded(QENDXUnicodeString(), [] {
    std::error_code ec;
    const fs::path p = fs::current_path(ec);
    return ec ? QENDXUnicodeString() : FromPath(p);
  });
}

bool SetWorkingDirectory(const QENDXUnicodeString& path)
{
  return Guarded(false, [&] {
    const fs::path p = ToPath(path);
    if (!Usable(p)) return false;
    std::error_code ec;
    fs::current_path(p, ec);
    return !ec;
  });
}

QENDXUnicodeString GetTemporaryDirectory()
{
  return Guarded(QENDXUnicodeString("/tmp"), [] {
    QENDXUnicodeString chosen;
    if (QENDXEnvironmentVariable::GetValue(QENDXUnicodeString("QENTemp"), chosen) &&
        IsDirectory(chosen))
      return chosen;
    QENUnicodeString system;
    QENGetTempDirectory(system);
    return QENDXUnicodeString(system);
  });
}

} // namespace QENDXFileSystem
