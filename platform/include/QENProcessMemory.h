// Process memory figures and low-memory detection of the platform layer (from /proc on this host).
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENTypes.h"

// Virtual size, resident size and peak resident size of the process, in bytes.
// E_FAIL (and *bytes untouched) when the operating system does not answer.
KORVANE_API HRESULT QENGetProcessVirtualSize(std::uint64_t* bytes);
KORVANE_API HRESULT QENGetProcessResidentSize(std::uint64_t* bytes);
KORVANE_API HRESULT QENGetProcessPeakResidentSize(std::uint64_t* bytes);

// Default low-memory threshold: 64 MiB of available memory.
constexpr std::uint64_t QEN_LOW_MEMORY_DEFAULT_THRESHOLD = 64ull * 1024 * 1024;
// Nonzero when the memory available to new allocations is below the threshold; 0 otherwise, also
// when the figure cannot be read. The figure is the host's (QENHostAvailableMemory) unless a
// source was installed with QENSetAvailableMemorySource.
KORVANE_API int QENLowMemoryDetection();
// The memory available to new allocations, in bytes: MemAvailable of /proc/meminfo, or what the
// process's cgroup (v2) limit leaves (memory.max minus memory.current) when a limit is set and
// that is less. False (and *bytes untouched) when neither can be read.
KORVANE_API bool QENHostAvailableMemory(std::uint64_t* bytes);
// A source of the available-memory figure (true and *bytes when known); null restores the host's.
// For tests that drive the low-memory detection. Threads: set it before use.
using QENAvailableMemorySource = bool (*)(std::uint64_t* bytes);
KORVANE_API void QENSetAvailableMemorySource(QENAvailableMemorySource source) noexcept;
// The figure the detection uses: the installed source's, else the host's.
KORVANE_API bool QENGetAvailableMemory(std::uint64_t* bytes);
// Sets the threshold in bytes (0 restores the default). Threads: set it before use.
KORVANE_API void QENSetLowMemoryThreshold(std::uint64_t bytes);
KORVANE_API std::uint64_t QENGetLowMemoryThreshold();
