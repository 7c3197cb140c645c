// korvane digest: file digests through the library, each file mapped into memory, printed in the
// form that sha256sum -c (md5sum -c, ...) reads back.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KorvaneCli.h"
#include "QENDXHashAlgorithms.h"

namespace korvane
{

namespace
{

namespace Crypto = QENDXHashAlgorithms::Cryptographic;

// None means that no algorithm option has been seen yet. Digest refuses to go on with it, because
// DigestOf would take it for SHA-512.
enum class Algorithm
{
  None,
  MD5,
  SHA1,
  SHA256,
  SHA512
};

// Two digits a byte, high half first, with leading zeros kept: the byte 0x0A gives "0a".
std::string Hex(const unsigned char* d, std::size_t n)
{
  static const char kDigits[] = "0123456789abcdef";
  std::string out(2 * n, '0');
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = kDigits[d[i] >> 4];
    out[2 * i + 1] = kDigits[d[i] & 15];
  }
  return out;
}

// One branch for each algorithm, since the digests differ in length and each result has to be
// turned into text where its type is known.
std::string DigestOf(Algorithm a, const unsigned char* data, std::size_t size)
{
  switch (a) {
  case Algorithm::MD5: {
    const auto d = Crypto::MD5(data, size);
    return Hex(d.data(), d.size());
  }
  case Algorithm::SHA1: {
    const auto d = Crypto::SHA1(data, size);
    return Hex(d.data(), d.size());
  }
  case Algorithm::SHA256: {
    const auto d = Crypto::SHA256(data, size);
    return Hex(d.data(), d.size());
  }
  // Holds SHA-512 as the default, so that each path returns a value. A new algorithm needs its own
  // case above, or it would get SHA-512 digests.
  default: {
    const auto d = Crypto::SHA512(data, size);
    return Hex(d.data(), d.size());
  }
  }
}

// The digest of the file at path, or false with the reason in error.
bool DigestFile(Algorithm a, const std::string& path, std::string& digest, std::string& error)
{
  // O_CLOEXEC keeps the descriptor from being inherited by a program started while the file is
  // open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st
  {};
  if (::fstat(fd, &st) != 0) {
    // The text is taken before close, which may change errno.
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  // A directory can be opened for reading, so it has to be turned away here. The check uses the
  // open descriptor, not the path, and so concerns the very file that is mapped.
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file";
    ::close(fd);
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  // mmap refuses a length of zero, so an empty file gets the digest of no bytes without a mapping.
  if (size == 0) {
    ::close(fd);
    digest = DigestOf(a, nullptr, 0);
    return true;
  }
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // Saved at once, because close may overwrite errno. The mapping itself outlives the descriptor.
  const int mapError = errno;
  ::close(fd);
  if (map == MAP_FAILED) {
    error = std::string("cannot map into memory: ") + std::strerror(mapError);
    return false;
  }
  ::madvise(map, size, MADV_SEQUENTIAL);
  // The digest has to be finished before the pages are unmapped; the string keeps its own copy of
  // the digits.
  digest = DigestOf(a, static_cast<const unsigned char*>(map), size);
  ::munmap(map, size);
  return true;
}

// A file name as the coreutils checkers write it: a name holding a backslash, a line feed or a
// carriage return has them escaped and the line starts with a backslash.
std::string CheckName(const std::string& name, bool& escaped)
{
  // The flag lets Digest put the backslash in front of the whole line, before the digits. The name
  // a\b becomes a\\b.
  escaped = name.find_first_of("\\\n\r") != std::string::npos;
  if (!escaped) return name;
  std::string out;
  for (const char c : name) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

} // namespace

// Checks all arguments before opening a file, so a usage error prints no digests. Options may also
// follow file names, up to a "--"; a single "-" is taken as a file name.
int Digest(const Args& args)
{
  Algorithm algorithm = Algorithm::None;
  std::vector<std::string> files;
  bool optionsDone = false;
  for (const std::string& a : args) {
    Algorithm chosen = Algorithm::None;
    if (!optionsDone && a == "--") {
      optionsDone = true;
      continue;
    }
    if (!optionsDone && a == "--md5") chosen = Algorithm::MD5;
    if (!optionsDone && a == "--sha1") chosen = Algorithm::SHA1;
    if (!optionsDone && a == "--sha256") chosen = Algorithm::SHA256;
    if (!optionsDone && a == "--sha512") chosen = Algorithm::SHA512;
    if (chosen != Algorithm::None) {
      // Naming the same algorithm twice is accepted; two different ones are not.
      if (algorithm != Algorithm::None && algorithm != chosen)
        return UsageError("digest", "give one of --md5, --sha1, --sha256, --sha512");
      algorithm = chosen;
    } else if (!optionsDone && a.size() > 1 && a[0] == '-') {
      return UsageError("digest", "unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (algorithm == Algorithm::None)
    return UsageError("digest", "give one of --md5, --sha1, --sha256, --sha512");
  if (files.empty()) return UsageError("digest", "no file given");

  int status = kSuccess;
  for (const std::string& file : files) {
    std::string digest, error;
    if (!DigestFile(algorithm, file, digest, error)) {
      // Keeps the failure status while the loop goes on, so one unreadable file does not hide the
      // digests of the others.
      status = Fail("digest", file + ": " + error);
      continue;
    }
    bool escaped = false;
    const std::string name = CheckName(file, escaped);
    std::printf("%s%s  %s\n", escaped ? "\\" : "", digest.c_str(), name.c_str());
  }
  // Lines may still be in the buffer, and a write error can show only here; it makes the status 1
  // even when all files were digested.
  if (std::fflush(stdout) != 0) return Fail("digest", "cannot write standard output");
  return status;
}

} // namespace korvane
