// Files and directories on POSIX: a synchronised table of buffered stdio streams behind 32-bit
// descriptors, and the path services on std::filesystem.
#include "QENFile.h"

#include "QENEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace
{

// An open stream and the direction of its last transfer: stdio needs a positioning call between
// a read and a write on an update stream ("r+", "w+", "a+"), which the calls below insert.
struct OpenFile
{
  enum class Last
  {
    None,
    Read,
    Write
  };
  std::FILE* file;
  Last last = Last::None;

  std::FILE* ForRead()
  {
    if (last == Last::Write) std::fflush(file);
    last = Last::Read;
    return file;
  }
  std::FILE* ForWrite()
  {
    if (last == Last::Read) std::fseek(file, 0, SEEK_CUR);
    last = Last::Write;
    return file;
  }
};

// Open streams by descriptor. Descriptors are handed out in increasing order (skipping 0 and
// numbers still in use), so a stale descriptor of a closed file does not reach a newer file.
// An entry found stays valid until its own descriptor is closed (map nodes do not move).
class FileTable
{
public:
  unsigned int Add(std::FILE* f)
  {
    std::lock_guard<std::mutex> lock(_mutex);
    do {
      ++_next;
    } while (_next == 0 || _files.count(_next));
    _files.emplace(_next, OpenFile{f});
    return _next;
  }
  OpenFile* Find(unsigned int d)
  {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _files.find(d);
    return it == _files.end() ? nullptr : &it->second;
  }
  std::FILE* Remove(unsigned int d)
  {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto it = _files.find(d);
    if (it == _files.end()) return nullptr;
    std::FILE* f = it->second.file;
    _files.erase(it);
    return f;
  }

private:
  std::mutex _mutex;
  std::unordered_map<unsigned int, OpenFile> _files;
  unsigned int _next = 0;
};

FileTable& Table()
{
  static FileTable* table = new FileTable; // never destroyed: usable from other static destructors
  return *table;
}

// The stdio mode for an accepted mode text, or empty for an unknown one.
std::string StdioMode(const char* mode)
{
  static const char* const kModes[] = {"r",  "w",   "a",   "rb",  "wb",  "ab",  "r+", "w+",
                                       "a+", "rb+", "wb+", "ab+", "r+b", "w+b", "a+b"};
  for (const char* m : kModes)
    if (std::strcmp(m, mode) == 0) return std::string(m) + "e"; // close on exec
  return std::string();
}

HRESULT FromErrno(int e)
{
  switch (e) {
  case EACCES:
  case EPERM:
  case EROFS: return E_ACCESSDENIED;
  case ENOMEM: return E_OUTOFMEMORY;
  case EINVAL: return E_INVALIDARG;
  default: return E_FAIL;
  }
}

std::string Utf8(const QENUnicodeString& s) { return std::string(s.View()); }

} // namespace

HRESULT QENFOpen(const char* path, const char* mode, unsigned int* descriptor)
{
  if (descriptor) *descriptor = 0;
  if (!path || !*path || !mode || !descriptor) return E_INVALIDARG;
  const std::string m = StdioMode(mode);
  if (m.empty()) return E_INVALIDARG;
  errno = 0;
  std::FILE* f = std::fopen(path, m.c_str());
  if (!f) return FromErrno(errno);
  *descriptor = Table().Add(f);
  return S_OK;
}

HRESULT VRMSysFOpen(const char* path, const char* mode, unsigned int* descriptor)
{
  return QENFOpen(path, mode, descriptor);
}

HRESULT QENFPuts(unsigned int descriptor, const char* text, int* written)
{
  if (written) *written = 0;
  OpenFile* e = Table().Find(descriptor);
  if (!e) return E_INVALIDARG;
  std::FILE* f = e->ForWrite();
  if (!text) return E_POINTER;
  const std::size_t n = std::strlen(text);
  const std::size_t w = std::fwrite(text, 1, n, f);
  if (written) *written = static_cast<int>(w);
  return w == n ? S_OK : E_FAIL;
}

HRESULT QENFFlush(unsigned int descriptor)
{
  OpenFile* e = Table().Find(descriptor);
  if (!e) return E_INVALIDARG;
  std::FILE* f = e->file;
  return std::fflush(f) == 0 ? S_OK : E_FAIL;
}

HRESULT QENFGets(unsigned int descriptor, char* buffer, int size)
{
  OpenFile* e = Table().Find(descriptor);
  if (!e) return E_INVALIDARG;
  std::FILE* f = e->ForRead();
  if (!buffer || size <= 0) return E_INVALIDARG;
  buffer[0] = '\0';
  if (size == 1) return S_OK;
  if (!std::fgets(buffer, size, f)) {
    buffer[0] = '\0';
    return E_FAIL; // end of file or read error: nothing read
  }
  return S_OK;
}

int QENFEof(unsigned int descriptor)
{
  OpenFile* e = Table().Find(descriptor);
  if (!e) return E_INVALIDARG;
  std::FILE* f = e->ForRead();
  // Looks one byte ahead, so that the end is seen before a read fails (a file whose last line
  // ends with a line feed is at its end once that line has been read).
  const int c = std::fgetc(f);
  if (c == EOF) {
    std::clearerr(f); // a later read (or a writer appending) still works
    return 0;
  }
  std::ungetc(c, f);
  return 1;
}

HRESULT QENFRead(unsigned int descriptor, void* buffer, std::size_t size, std::size_t* read)
{
  if (read) *read = 0;
  OpenFile* e = Table().Find(descriptor);
  if (!e) return E_INVALIDARG;
  std::FILE* f = e->ForRead();
  if (!buffer && size) return E_POINTER;
  const std::size_t n = size ? std::fread(buffer, 1, size, f) : 0;
  if (read) *read = n;
  if (n < size && std::ferror(f)) {
    std::clearerr(f);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT QENFWrite(unsigned int descriptor, const void* buffer, std::size_t size,
                  std::size_t* written)
{
  if (written) *written = 0;
  OpenFile* e = Table().Find(descriptor);
  if (!e) return E_INVALIDARG;
  std::FILE* f = e->ForWrite();
  if (!buffer && size) return E_POINTER;
  const std::size_t n = size ? std::fwrite(buffer, 1, size, f) : 0;
  if (written) *written = n;
  return n == size ? S_OK : E_FAIL;
}

HRESULT QENFClose(unsigned int descriptor)
{
  std::FILE* f = Table().Remove(descriptor);
  if (!f) return E_INVALIDARG;
  return std::fclose(f) == 0 ? S_OK : E_FAIL; // fclose flushes; a failed flush is a failure
}

HRESULT VRMSysFSize(unsigned int descriptor, std::uint64_t* size)
{
  if (size) *size = 0;
  OpenFile* e = Table().Find(descriptor);
  if (!e) return E_INVALIDARG;
  std::FILE* f = e->file;
  if (!size) return E_POINTER;
  if (e->last == OpenFile::Last::Write && std::fflush(f) != 0)
    return E_FAIL; // count what was written so far
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0) return FromErrno(errno);
  *size = static_cast<std::uint64_t>(st.st_size);
  return S_OK;
}

int _QENFileAccess(const char* path, int mode)
{
  if (!path || !*path) return -1;
  int m = F_OK;
  if (mode & QEN_W_OK) m |= W_OK;
  if (mode & QEN_R_OK) m |= R_OK;
  return ::access(path, m) == 0 ? 0 : -1;
}

HRESULT QENCreateDirectoryR(const char* path)
{
  if (!path || !*path) return E_INVALIDARG;
  std::error_code ec;
  fs::create_directories(fs::path(path), ec); // mode 0777 less the umask
  std::error_code ec2;
  if (fs::is_directory(fs::path(path), ec2)) return S_OK;
  return ec ? FromErrno(ec.value()) : E_FAIL;
}

HRESULT _QENDeleteFile(const char* path)
{
  if (!path || !*path) return E_INVALIDARG;
  return ::unlink(path) == 0 ? S_OK : FromErrno(errno);
}

HRESULT _QENRenameFile(const char* from, const char* to)
{
  if (!from || !*from || !to || !*to) return E_INVALIDARG;
  return std::rename(from, to) == 0 ? S_OK : FromErrno(errno);
}

HRESULT QENGetTempDirectory(QENUnicodeString& directory)
{
  std::string dir = "/tmp";
  std::string t;
  if (QENReadEnv("TMPDIR", t) && !t.empty()) {
    std::error_code ec;
    if (fs::is_directory(fs::path(t), ec)) dir = t;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  directory = QENUnicodeString(std::string_view(dir));
  return S_OK;
}

void QENSplitPath(const QENUnicodeString& path, QENUnicodeString& directory, QENUnicodeString& name)
{
  const std::string p = Utf8(path);
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) {
    directory = QENUnicodeString();
    name = path;
    return;
  }
  std::string dir = p.substr(0, slash);
  if (dir.empty()) dir.push_back('/'); // the root (push_back: GCC 12 warns falsely on = "/")
  const std::string file = p.substr(slash + 1);
  directory = QENUnicodeString(std::string_view(dir));
  name = QENUnicodeString(std::string_view(file));
}

HRESULT QENGetRealPath(const QENUnicodeString& path, QENUnicodeString& real)
{
  if (path.IsEmpty()) return E_INVALIDARG;
  std::error_code ec;
  const fs::path abs = fs::absolute(fs::path(Utf8(path)), ec);
  if (ec) return FromErrno(ec.value());
  // Resolves the longest existing prefix (with its links) and normalises the rest lexically.
  fs::path r = fs::weakly_canonical(abs, ec);
  if (ec) return FromErrno(ec.value());
  std::string s = r.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  real = QENUnicodeString(std::string_view(s));
  return S_OK;
}
