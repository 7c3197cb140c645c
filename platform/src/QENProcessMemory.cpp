// Process memory figures from /proc/self/status and available memory from /proc/meminfo.
#include "QENProcessMemory.h"

#include <atomic>
#include <cstdio>
#include <cstring>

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
    if (std::strncmp(line, key, keyLen) != 0 || line[keyLen] != ':') continue;
    unsigned long long kib = 0;
    if (std::sscanf(line + keyLen + 1, "%llu", &kib) == 1) {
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
  std::uint64_t v = 0;
  if (!ReadKiBField("/proc/self/status", key, v)) return E_FAIL;
  *bytes = v;
  return S_OK;
}

std::atomic<std::uint64_t> g_threshold{QEN_LOW_MEMORY_DEFAULT_THRESHOLD};

} // namespace

HRESULT QENGetProcessVirtualSize(std::uint64_t* bytes) { return StatusField("VmSize", bytes); }
HRESULT QENGetProcessResidentSize(std::uint64_t* bytes) { return StatusField("VmRSS", bytes); }
HRESULT QENGetProcessPeakResidentSize(std::uint64_t* bytes) { return StatusField("VmHWM", bytes); }

int QENLowMemoryDetection()
{
  std::uint64_t available = 0;
  if (!ReadKiBField("/proc/meminfo", "MemAvailable", available)) return 0;
  return available < g_threshold.load(std::memory_order_relaxed) ? 1 : 0;
}

void QENSetLowMemoryThreshold(std::uint64_t bytes)
{
  g_threshold.store(bytes ? bytes : QEN_LOW_MEMORY_DEFAULT_THRESHOLD, std::memory_order_relaxed);
}

std::uint64_t QENGetLowMemoryThreshold() { return g_threshold.load(std::memory_order_relaxed); }
