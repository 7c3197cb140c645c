// QENSysZipFile on libzip, with confined, all-or-nothing extraction.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "QENEnvironment.h"
#include "QENSysZipFile.h"
#include "internal/QENTempFile.h"

namespace
{

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::uint64_t kRatioFloor = 1ull << 20; // the ratio applies to entries past 1 MiB
constexpr std::size_t kTempNameOverhead = 32;     // a temporary name's length beyond its file's

// A positive decimal value of the variable, or fallback.
std::uint64_t LimitFromEnv(const char* name, std::uint64_t fallback)
{
  const char* v = QENGetEnv(name);
  if (!v || !*v) return fallback;
  errno = 0;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(v, &end, 10);
  if (errno != 0 || *end != '\0' || n == 0 || *v == '-' || *v == '+') return fallback;
  return n;
}

// Splits an entry name into its elements ("/" and "\" both separate; "." elements dropped). False
// for a name that must not be extracted: empty, absolute ("/x", "\x", "C:..."), with a ".."
// element, or a file naming the target itself.
bool SplitEntryName(std::string_view name, std::vector<std::string>& elements, bool& isDirectory)
{
  elements.clear();
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false; // drive letter
  isDirectory = name.back() == '/' || name.back() == '\\';
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view e = name.substr(start, end - start);
    if (e == "..") return false;
    if (!e.empty() && e != ".") elements.emplace_back(e);
    start = end + 1;
  }
  // "./" names the target directory itself (some tools store it); a file cannot be it.
  return !elements.empty() || isDirectory;
}

struct Fd
{
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  Fd& operator=(Fd&& o) noexcept
  {
    if (this != &o) {
      if (fd >= 0) close(fd);
      fd = o.fd;
      o.fd = -1;
    }
    return *this;
  }
  ~Fd()
  {
    if (fd >= 0) close(fd);
  }
};

struct ZipFileCloser
{
  zip_file_t* f;
  ~ZipFileCloser()
  {
    if (f) zip_fclose(f);
  }
};

// elements[0..count) joined with "/".
std::string JoinElements(const std::vector<std::string>& elements, std::size_t count)
{
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) path += '/';
    path += elements[i];
  }
  return path;
}

struct Extraction
{
  int root = -1;
  // Directories made, in creation order, each as the first count elements of an entry's name
  // (the entries outlive the extraction): a deep name does not cost a copy of every prefix.
  std::vector<std::pair<const std::vector<std::string>*, std::size_t>> createdDirs;
  std::vector<std::pair<std::string, std::string>> pending; // temporary, final (relative)
  std::uint64_t inflated = 0;

  // Removes everything this extraction made.
  void Undo()
  {
    for (const auto& p : pending) unlinkat(root, p.first.c_str(), 0);
    pending.clear();
    for (auto it = createdDirs.rbegin(); it != createdDirs.rend(); ++it)
      unlinkat(root, JoinElements(*it->first, it->second).c_str(), AT_REMOVEDIR);
    createdDirs.clear();
  }
};

} // namespace

struct QENSysZipFile::Impl
{
  zip_t* archive = nullptr;
  int mode = 0;
  unsigned flags = 0;

  ~Impl()
  {
    if (archive) zip_discard(archive);
  }

  // Opens (creating when asked) the directory elements[0..count) below ex.root, refusing any
  // element that is a symbolic link. Gives the descriptor, or -1 with rc set.
  int OpenParent(Extraction& ex, const std::vector<std::string>& elements, std::size_t count,
                 HRESULT& rc)
  {
    Fd dir(dup(ex.root));
    for (std::size_t i = 0; i < count && dir.fd >= 0; ++i) {
      struct stat st
      {};
      if (fstatat(dir.fd, elements[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || mkdirat(dir.fd, elements[i].c_str(), 0777) != 0) {
          rc = E_FAIL;
          return -1;
        }
        ex.createdDirs.emplace_back(&elements, i + 1);
      } else if (S_ISLNK(st.st_mode)) {
        rc = QEN_ZIP_E_REFUSED;
        return -1;
      }
      Fd next(openat(dir.fd, elements[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (next.fd < 0) {
        rc = errno == ELOOP ? QEN_ZIP_E_REFUSED : E_FAIL;
        return -1;
      }
      dir = std::move(next);
    }
    if (dir.fd < 0) rc = E_FAIL;
    const int fd = dir.fd;
    dir.fd = -1;
    return fd;
  }

  HRESULT ExtractEntry(Extraction& ex, zip_uint64_t index, const std::vector<std::string>& elements,
                       std::uint64_t compressed, bool executable, std::uint64_t maxTotal,
                       std::uint64_t maxRatio)
  {
    HRESULT rc = S_OK;
    Fd parent(OpenParent(ex, elements, elements.size() - 1, rc));
    if (parent.fd < 0) return rc;
    std::string tmpName;
    Fd out(qen::internal::CreateTempAt(parent.fd, elements.back(), &tmpName));
    if (out.fd < 0) return E_FAIL;
    std::string relDir;
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) relDir += elements[i] + "/";
    ex.pending.emplace_back(relDir + tmpName, relDir + elements.back());

    ZipFileCloser in{zip_fopen_index(archive, index, 0)};
    if (!in.f) return E_FAIL;
    std::vector<char> buffer(kBufferSize);
    std::uint64_t entryBytes = 0;
    const std::uint64_t ratioLimit = maxRatio * (compressed ? compressed : 1);
    for (;;) {
      const zip_int64_t n = zip_fread(in.f, buffer.data(), buffer.size());
      if (n < 0) return E_FAIL; // corrupt data or CRC mismatch
      if (n == 0) break;
      entryBytes += static_cast<std::uint64_t>(n);
      ex.inflated += static_cast<std::uint64_t>(n);
      if (ex.inflated > maxTotal) return QEN_ZIP_E_REFUSED;
      if (entryBytes > kRatioFloor && entryBytes > ratioLimit) return QEN_ZIP_E_REFUSED;
      if (!qen::internal::WriteAll(out.fd, buffer.data(), static_cast<std::size_t>(n)))
        return E_FAIL;
    }
    // The file has the umask's permissions; an executable entry gets execute where it has read.
    struct stat st
    {};
    if (executable && fstat(out.fd, &st) == 0)
      fchmod(out.fd, (st.st_mode & 0777) | ((st.st_mode & 0444) >> 2));
    const int fd = out.fd;
    out.fd = -1;
    return close(fd) == 0 ? S_OK : E_FAIL;
  }
};

QENSysZipFile::QENSysZipFile() : _impl(std::make_unique<Impl>()) {}
QENSysZipFile::~QENSysZipFile() = default;

HRESULT QENSysZipFile::Open(const QENUnicodeString& path, int mode, unsigned flags)
{
  if (_impl->archive) return E_UNEXPECTED;
  if (path.IsEmpty()) return E_FAIL;
  int zflags = (flags & QEN_ZIP_CHECK) ? ZIP_CHECKCONS : 0;
  switch (mode) {
  case QEN_ZIP_MODE_CREATE: zflags |= ZIP_CREATE | ZIP_TRUNCATE; break;
  case QEN_ZIP_MODE_ADD: break;
  case QEN_ZIP_MODE_READ: {
    // An empty file is not an archive (libzip would take it for an empty one).
    struct stat st
    {};
    if (stat(path.ConvertToChar(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
      return E_FAIL;
    zflags |= ZIP_RDONLY;
    break;
  }
  default: return E_INVALIDARG;
  }
  int error = 0;
  _impl->archive = zip_open(path.ConvertToChar(), zflags, &error);
  if (!_impl->archive) return E_FAIL;
  _impl->mode = mode;
  _impl->flags = flags;
  return S_OK;
}

HRESULT QENSysZipFile::AddFiles(const QENListValQENUnicodeString& files, int level)
{
  zip_t* za = _impl->archive;
  if (!za || _impl->mode == QEN_ZIP_MODE_READ) return E_UNEXPECTED;
  if (files.Size() == 0 || level > 9) return E_INVALIDARG;
  // Check every file and name first, so a refused call adds nothing.
  std::set<std::string> names;
  for (int i = 1; i <= files.Size(); ++i) {
    const QENUnicodeString& path = files[i];
    std::string_view p = path.View();
    const std::size_t slash = p.rfind('/');
    const std::string name(slash == std::string_view::npos ? p : p.substr(slash + 1));
    if (name.empty() || !names.insert(name).second) return E_INVALIDARG;
    struct stat st
    {};
    if (stat(path.ConvertToChar(), &st) != 0 || !S_ISREG(st.st_mode) ||
        access(path.ConvertToChar(), R_OK) != 0)
      return E_FAIL;
  }
  const zip_flags_t addFlags =
      ZIP_FL_ENC_UTF_8 | ((_impl->flags & QEN_ZIP_OVERWRITE) ? ZIP_FL_OVERWRITE : 0);
  const zip_int32_t method = level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  const zip_uint32_t zlevel = level > 0 ? static_cast<zip_uint32_t>(level) : 0;
  for (int i = 1; i <= files.Size(); ++i) {
    const QENUnicodeString& path = files[i];
    std::string_view p = path.View();
    const std::size_t slash = p.rfind('/');
    const std::string name(slash == std::string_view::npos ? p : p.substr(slash + 1));
    zip_source_t* src = zip_source_file(za, path.ConvertToChar(), 0, -1);
    if (!src) return E_FAIL;
    const zip_int64_t index = zip_file_add(za, name.c_str(), src, addFlags);
    if (index < 0) {
      zip_source_free(src);
      return E_FAIL;
    }
    struct stat st
    {};
    const zip_uint32_t mode = stat(path.ConvertToChar(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), method, zlevel) != 0 ||
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         (S_IFREG | mode) << 16) != 0)
      return E_FAIL;
  }
  return S_OK;
}

HRESULT QENSysZipFile::ListEntries(QENListValQENUnicodeString& names)
{
  names.RemoveAll();
  zip_t* za = _impl->archive;
  if (!za) return E_UNEXPECTED;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
    if (!name) return E_FAIL;
    names.Append(QENUnicodeString(name));
  }
  return S_OK;
}

HRESULT QENSysZipFile::ExtractAll(const QENUnicodeString& directory, unsigned flags)
{
  zip_t* za = _impl->archive;
  if (!za) return E_UNEXPECTED;
  const std::uint64_t maxTotal =
      LimitFromEnv("QENZipMaxInflatedBytes", QEN_ZIP_DEFAULT_MAX_INFLATED);
  const std::uint64_t maxRatio = LimitFromEnv("QENZipMaxRatio", QEN_ZIP_DEFAULT_MAX_RATIO);
  const zip_int64_t count = zip_get_num_entries(za, 0);
  if (count < 0) return E_FAIL;
  if (static_cast<std::uint64_t>(count) > QEN_ZIP_MAX_ENTRIES) return QEN_ZIP_E_REFUSED;

  // Check every entry before writing anything.
  struct Entry
  {
    std::vector<std::string> elements;
    bool isDirectory = false;
    std::uint64_t compressed = 0;
    bool executable = false; // a Unix entry with an execute bit
  };
  std::vector<Entry> entries(static_cast<std::size_t>(count));
  std::uint64_t declared = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    Entry& e = entries[static_cast<std::size_t>(i)];
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) return E_FAIL;
    if (!SplitEntryName(st.name, e.elements, e.isDirectory)) return QEN_ZIP_E_REFUSED;
    // The path below the target, and its temporary name, must stay within what the system can
    // name: a longer one could neither be put in place nor removed again.
    std::size_t length = 0;
    for (const std::string& element : e.elements) length += element.size() + 1;
    if (length + kTempNameOverhead >= PATH_MAX) return QEN_ZIP_E_REFUSED;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX)
    {
      if (S_ISLNK(attributes >> 16)) return QEN_ZIP_E_REFUSED;
      e.executable = ((attributes >> 16) & 0111) != 0;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      return E_FAIL;
    e.compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    const std::uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    declared += size;
    if (declared > maxTotal) return QEN_ZIP_E_REFUSED;
    if (size > kRatioFloor && size / maxRatio > (e.compressed ? e.compressed : 1))
      return QEN_ZIP_E_REFUSED;
  }

  Fd root(open(directory.ConvertToChar(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.fd < 0) return E_FAIL;
  Extraction ex;
  ex.root = root.fd;
  HRESULT rc = S_OK;
  for (std::size_t i = 0; i < entries.size() && rc == S_OK; ++i) {
    const Entry& e = entries[i];
    if (e.elements.empty()) continue; // the target directory itself
    if (e.isDirectory) {
      const int fd = _impl->OpenParent(ex, e.elements, e.elements.size(), rc);
      if (fd >= 0) close(fd);
    } else {
      rc = _impl->ExtractEntry(ex, i, e.elements, e.compressed, e.executable, maxTotal, maxRatio);
    }
  }
  // Put the files in place only when every entry was extracted.
  if (rc == S_OK && !(flags & QEN_ZIP_OVERWRITE)) {
    for (const auto& p : ex.pending) {
      struct stat st
      {};
      if (fstatat(root.fd, p.second.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) rc = E_FAIL;
    }
  }
  if (rc == S_OK) {
    for (const auto& p : ex.pending) {
      struct stat st
      {};
      if (fstatat(root.fd, p.second.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        rc = E_FAIL;
    }
  }
  if (rc != S_OK) {
    ex.Undo();
    return rc;
  }
  std::size_t done = 0;
  for (; done < ex.pending.size(); ++done) {
    const auto& p = ex.pending[done];
    if (renameat(root.fd, p.first.c_str(), root.fd, p.second.c_str()) != 0) break;
  }
  if (done < ex.pending.size()) {
    ex.pending.erase(ex.pending.begin(), ex.pending.begin() + static_cast<std::ptrdiff_t>(done));
    ex.createdDirs.clear(); // they hold files already in place
    ex.Undo();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT QENSysZipFile::Close()
{
  zip_t* za = _impl->archive;
  if (!za) return E_UNEXPECTED;
  _impl->archive = nullptr;
  if (zip_close(za) != 0) {
    zip_discard(za);
    return E_FAIL;
  }
  return S_OK;
}
