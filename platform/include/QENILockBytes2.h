// QENILockBytes2: a byte container reached through the standard lock-bytes operations, and the
// in-memory container of the platform layer.
//
// Use: Open(forWrite, forRead, 0, 0) before a series of reads or writes, Close(0) after it,
// Terminate() when the user of the container is done with it. The in-memory container accepts
// reads and writes in any state and its Open always succeeds.
// Offsets and sizes are 64-bit; one transfer moves at most 2^32 - 1 bytes.
//
// Threads: a container is not synchronised; use it from one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

// Stat flag: leave the status's name empty.
constexpr QENULONG32 QEN_STATFLAG_NONAME = 1;

struct QENLockBytesStatus
{
  std::string name;      // empty with QEN_STATFLAG_NONAME
  std::uint64_t size{0}; // bytes held
};

class KORVANE_API QENILockBytes2 : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENILockBytes2)

  // Copies up to count bytes from offset into buffer; *read (may be null) receives the count
  // copied, fewer at the end of the content (0 from or past the end).
  virtual HRESULT ReadAt(std::uint64_t offset, void* buffer, QENULONG32 count,
                         QENULONG32* read) = 0;
  // Writes count bytes at offset, growing the container (a gap past the end reads as zeros);
  // *written (may be null) receives the count written.
  virtual HRESULT WriteAt(std::uint64_t offset, const void* bytes, QENULONG32 count,
                          QENULONG32* written) = 0;
  virtual HRESULT Flush() = 0;
  // Cuts or extends (with zeros) the content to size bytes.
  virtual HRESULT SetSize(std::uint64_t size) = 0;
  virtual HRESULT Stat(QENLockBytesStatus* status, QENULONG32 flags) = 0;
  // Opening call: (1, 0, 0, 0) before writing, (0, 1, 0, 0) before reading. Negative: unusable.
  virtual HRESULT Open(QENULONG32 forWrite, QENULONG32 forRead, QENULONG32 share,
                       QENULONG32 reserved) = 0;
  // Closing call, after a series opened by Open.
  virtual HRESULT Close(QENULONG32 flags) = 0;
  // Final call: the user is done with the container.
  virtual HRESULT Terminate() = 0;
};

using QENILockBytes2_var = QENVar<QENILockBytes2>;

// A new, empty in-memory container named name (one reference for the caller). S_OK, or
// E_POINTER for a null out.
KORVANE_API HRESULT QENCreateLockBytesOnMemory(const char* name, QENILockBytes2** out);
