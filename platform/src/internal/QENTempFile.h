// Temporary files beside a target, for writes that must appear whole or not at all: write into
// the temporary file, then rename it over the target (or unlink it on failure).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace qen::internal
{

// Bytes of the target's name kept in a temporary name, so that the temporary name stays within
// the system's limit on one name (255 bytes) whenever the target's does.
constexpr std::size_t kTempBaseMax = 200;

// A name for a temporary file: ".<base>.<random>.tmp" (base cut to kTempBaseMax bytes).
inline std::string TempNameFor(const std::string& base)
{
  static std::atomic<std::uint64_t> counter{std::random_device{}()};
  const std::uint64_t n =
      counter.fetch_add(0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(getpid());
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(n));
  std::string name(".");
  name.append(base, 0, kTempBaseMax).append(suffix);
  return name;
}

// Creates a new temporary file in the directory dirfd (AT_FDCWD for the current one), named after
// base; the file gets mode 0666 less the process umask. Gives the descriptor (name in *name), or -1.
inline int CreateTempAt(int dirfd, const std::string& base, std::string* name)
{
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = TempNameFor(base);
    const int fd = openat(dirfd, candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      *name = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Creates a temporary file in the directory of target (a path); *path receives its path.
inline int CreateTempBeside(const std::string& target, std::string* path)
{
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return -1;
  std::string name;
  const int fd = CreateTempAt(dfd, base.empty() ? "out" : base, &name);
  close(dfd);
  if (fd < 0) return -1;
  *path = dir + name;
  return fd;
}

// Writes all bytes, retrying short writes and interruptions.
inline bool WriteAll(int fd, const void* data, std::size_t size)
{
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads up to size bytes, retrying interruptions; -1 on error.
inline ssize_t ReadSome(int fd, void* data, std::size_t size)
{
  for (;;) {
    const ssize_t n = read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

} // namespace qen::internal
