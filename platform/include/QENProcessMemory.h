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
// Nonzero when the memory available to new allocations (MemAvailable) is below the threshold;
// 0 otherwise, also when the figure cannot be read.
KORVANE_API int QENLowMemoryDetection();
// Sets the threshold in bytes (0 restores the default). Threads: set it before use.
KORVANE_API void QENSetLowMemoryThreshold(std::uint64_t bytes);
KORVANE_API std::uint64_t QENGetLowMemoryThreshold();
