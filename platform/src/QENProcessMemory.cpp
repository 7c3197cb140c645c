// Process memory figures from /proc/self/status and available memory from /proc/meminfo.
#include "QENProcessMemory.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Reads the "Key:   <n> kB" line of a /proc file; false when absent or unreadable.
bool ReadKiBField(const char* file, const char* key, std::uint64_t& bytes)
{
  std::FILE* f = std::fopen(file, "re");
  if (!f) return false;
  const std::size_t keyLen = std::strlen(key);
  char line[256];
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    // Testing for the colon refuses a longer field name that merely starts with key. The index
    // stays inside the line, because a match of keyLen characters means the terminator comes no
    // earlier than that position.
    if (std::strncmp(line, key, keyLen) != 0 || line[keyLen] != ':') continue;
    unsigned long long kib = 0;
    if (std::sscanf(line + keyLen + 1, "%llu", &kib) == 1) {
      // A line holding 2048 kB gives 2097152 bytes.
      bytes = static_cast<std::uint64_t>(kib) * 1024u;
      found = true;
    }
    break;
  }
  std::fclose(f);
  return found;
}

HRESULT StatusField(const char* key, std::uint64_t* bytes)
{
  if (!bytes) return E_POINTER;
  // The local value keeps the caller's variable unchanged when the field cannot be read.
  std::uint64_t v = 0;
  if (!ReadKiBField("/proc/self/status", key, v)) return E_FAIL;
  *bytes = v;
  return S_OK;
}

std::atomic<std::uint64_t> g_threshold{QEN_LOW_MEMORY_DEFAULT_THRESHOLD};
std::atomic<QENAvailableMemorySource> g_source{nullptr};

// One number (or "max") from a cgroup file; false when absent, unreadable or "max".
bool ReadCgroupNumber(const std::string& file, std::uint64_t& value)
{
  std::FILE* f = std::fopen(file.c_str(), "re");
  if (!f) return false;
  unsigned long long n = 0;
  // The word "max" converts to no number, so an unlimited cgroup gives false and the caller
  // applies no limit.
  const bool ok = std::fscanf(f, "%llu", &n) == 1;
  std::fclose(f);
  if (ok) value = n;
  return ok;
}

// The directory of this process's cgroup (v2: the "0::/path" line of /proc/self/cgroup).
std::string CgroupDirectory()
{
  std::FILE* f = std::fopen("/proc/self/cgroup", "re");
  if (!f) return {};
  char line[4096];
  std::string dir;
  while (std::fgets(line, sizeof line, f)) {
    // Lines of v1 hierarchies start with other numbers and are passed over; without a v2 line the
    // result stays empty.
    if (std::strncmp(line, "0::", 3) != 0) continue;
    std::string path(line + 3);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // The line "0::/app" gives /sys/fs/cgroup/app.
    dir = "/sys/fs/cgroup" + path;
    break;
  }
  std::fclose(f);
  return dir;
}

} // namespace

bool QENHostAvailableMemory(std::uint64_t* bytes)
{
  if (!bytes) return false;
  std::uint64_t available = 0;
  bool known = ReadKiBField("/proc/meminfo", "MemAvailable", available);
  // Under a cgroup memory limit, what the limit leaves may be less than the machine's figure.
  const std::string dir = CgroupDirectory();
  std::uint64_t limit = 0, used = 0;
  // The limit counts only when both files give a number, since the remainder needs the two of
  // them.
  if (!dir.empty() && ReadCgroupNumber(dir + "/memory.max", limit) &&
      ReadCgroupNumber(dir + "/memory.current", used))
  {
    // Usage can stand above the limit, and the unsigned difference would then wrap to a huge
    // figure; 512 allowed and 600 used gives 0.
    const std::uint64_t left = limit > used ? limit - used : 0;
    // The smaller figure wins, and the cgroup's figure stands alone when /proc/meminfo gave none.
    if (!known || left < available) available = left;
    known = true;
  }
  if (known) *bytes = available;
  return known;
}

void QENSetAvailableMemorySource(QENAvailableMemorySource source) noexcept
{
  // A null source brings back the host figure. The release store pairs with the acquire load in
  // QENGetAvailableMemory, so data prepared before this call is visible to the source when it
  // runs.
  g_source.store(source, std::memory_order_release);
}

HRESULT QENGetProcessVirtualSize(std::uint64_t* bytes) { return StatusField("VmSize", bytes); }
HRESULT QENGetProcessResidentSize(std::uint64_t* bytes) { return StatusField("VmRSS", bytes); }
HRESULT QENGetProcessPeakResidentSize(std::uint64_t* bytes) { return StatusField("VmHWM", bytes); }

bool QENGetAvailableMemory(std::uint64_t* bytes)
{
  const QENAvailableMemorySource source = g_source.load(std::memory_order_acquire);
  return source ? source(bytes) : QENHostAvailableMemory(bytes);
}

int QENLowMemoryDetection()
{
  std::uint64_t available = 0;
  // An unknown figure counts as not low, and so does one exactly equal to the threshold.
  if (!QENGetAvailableMemory(&available)) return 0;
  return available < g_threshold.load(std::memory_order_relaxed) ? 1 : 0;
}

void QENSetLowMemoryThreshold(std::uint64_t bytes)
{
  // Zero restores the default threshold. Relaxed order is enough because no other data depends on
  // this number.
  g_threshold.store(bytes ? bytes : QEN_LOW_MEMORY_DEFAULT_THRESHOLD, std::memory_order_relaxed);
}

std::uint64_t QENGetLowMemoryThreshold() { return g_threshold.load(std::memory_order_relaxed); }
