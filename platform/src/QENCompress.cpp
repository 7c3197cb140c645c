// Single-file gzip compression on zlib, streaming through fixed buffers.
#include "QENSysCompress.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "internal/QENTempFile.h"

namespace
{

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr int kGzipWindowBits = 15 + 16; // gzip wrapper

// Owns a descriptor.
struct Fd
{
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd()
  {
    if (fd >= 0) close(fd);
  }
  // Closes now; false when the close reports a (deferred write) failure.
  bool CloseNow()
  {
    const int f = fd;
    fd = -1;
    return close(f) == 0;
  }
};

// A temporary file that is unlinked unless committed.
struct TempOutput
{
  std::string path;
  bool committed = false;
  TempOutput() = default;
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;
  ~TempOutput()
  {
    if (!committed && !path.empty()) unlink(path.c_str());
  }
};

int OpenRegularForRead(const char* path)
{
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st
  {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool Deflate(int in, int out, int level)
{
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  std::vector<unsigned char> inBuf(kBufferSize), outBuf(kBufferSize);
  bool ok = true;
  int flush = Z_NO_FLUSH;
  while (ok && flush != Z_FINISH) {
    const ssize_t n = qen::internal::ReadSome(in, inBuf.data(), inBuf.size());
    if (n < 0) {
      ok = false;
      break;
    }
    flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    zs.next_in = inBuf.data();
    zs.avail_in = static_cast<uInt>(n);
    do {
      zs.next_out = outBuf.data();
      zs.avail_out = static_cast<uInt>(outBuf.size());
      if (deflate(&zs, flush) == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      const std::size_t have = outBuf.size() - zs.avail_out;
      if (have && !qen::internal::WriteAll(out, outBuf.data(), have)) ok = false;
    } while (ok && zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return ok;
}

// Inflates every gzip member of in (a file made by concatenating gzip files holds several).
bool Inflate(int in, int out)
{
  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) return false;
  std::vector<unsigned char> inBuf(kBufferSize), outBuf(kBufferSize);
  bool ok = true;
  bool inStream = false; // inside a member whose end was not seen yet
  bool any = false;
  for (;;) {
    if (zs.avail_in == 0) {
      const ssize_t n = qen::internal::ReadSome(in, inBuf.data(), inBuf.size());
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      zs.next_in = inBuf.data();
      zs.avail_in = static_cast<uInt>(n);
    }
    inStream = true;
    // Inflate the input at hand, emptying the output each time it fills; inflate stops short of
    // a full output only when it needs more input, or at the end of a member.
    int rc = Z_OK;
    do {
      zs.next_out = outBuf.data();
      zs.avail_out = static_cast<uInt>(outBuf.size());
      rc = inflate(&zs, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        ok = false;
        break;
      }
      const std::size_t have = outBuf.size() - zs.avail_out;
      if (have && !qen::internal::WriteAll(out, outBuf.data(), have)) {
        ok = false;
        break;
      }
    } while (rc != Z_STREAM_END && zs.avail_out == 0);
    if (!ok) break;
    if (rc == Z_STREAM_END) {
      any = true;
      inStream = false;
      if (inflateReset(&zs) != Z_OK) {
        ok = false;
        break;
      }
    } else if (zs.avail_in != 0) {
      ok = false; // no progress with input left: corrupt
      break;
    }
  }
  inflateEnd(&zs);
  // A member cut in the middle, or no member at all, is a failure.
  return ok && any && !inStream;
}

// Writes the temporary file through fill, then renames it to target.
template <class Fill>
bool WriteReplacing(const std::string& target, Fill fill)
{
  TempOutput tmp;
  Fd out(qen::internal::CreateTempBeside(target, &tmp.path));
  if (out.fd < 0) {
    tmp.path.clear();
    return false;
  }
  if (!fill(out.fd) || !out.CloseNow()) return false;
  if (rename(tmp.path.c_str(), target.c_str()) != 0) return false;
  tmp.committed = true;
  return true;
}

} // namespace

int QENSysCompressFileEx(const char* path, int level, int /*options*/)
{
  if (!path || !*path) return -1;
  Fd in(OpenRegularForRead(path));
  if (in.fd < 0) return -1;
  const int zlevel = level >= 0 && level <= 9 ? level : 6;
  const std::string target = std::string(path) + ".gz";
  if (!WriteReplacing(target, [&](int out) { return Deflate(in.fd, out, zlevel); })) return -1;
  in.CloseNow();
  unlink(path);
  return 0;
}

int QENSysUncompressFile(const char* path, const char* extension)
{
  if (!path || !extension || strcasecmp(extension, ".gz") != 0) return -1;
  const std::string source(path);
  const std::string ext(extension);
  if (source.size() <= ext.size() ||
      strcasecmp(source.c_str() + source.size() - ext.size(), ext.c_str()) != 0)
    return -1;
  const std::string target = source.substr(0, source.size() - ext.size());
  if (target.empty() || target.back() == '/') return -1;
  Fd in(OpenRegularForRead(path));
  if (in.fd < 0) return -1;
  return WriteReplacing(target, [&](int out) { return Inflate(in.fd, out); }) ? 0 : -1;
}
