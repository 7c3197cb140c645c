// QENILockBytes2OutputWriter: an XML output source that writes into a byte container, so that an
// XSL transformation can produce its result in memory. Each block written is put at the writer's
// position, from offset 0 on; the container keeps any older bytes past the last one written (the
// caller cuts them with the container's SetSize at GetPosition()).
//
// The writer opens the container for writing (Open(1, 0, 0, 0)) when made and, when it ends, closes
// it (Close(0)), makes its final call (Terminate()) and releases it. A container that cannot be
// opened is not kept: every Write then fails with E_FAIL.
//
// Threads: one writer is used from one thread at a time.
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENILockBytes2.h"
#include "QENIXMLPPOutputSource.h"
#include "QENTypes.h"

class KORVANE_API QENILockBytes2OutputWriter : public QENIXMLPPOutputSource
{
  QEN_DECLARE_CLASS(QENILockBytes2OutputWriter)

  // Keeps container (with a reference of its own) when it is not null and opens for writing.
  explicit QENILockBytes2OutputWriter(QENILockBytes2* const& container);
  ~QENILockBytes2OutputWriter() override;
  QENILockBytes2OutputWriter(const QENILockBytes2OutputWriter&) = delete;
  QENILockBytes2OutputWriter& operator=(const QENILockBytes2OutputWriter&) = delete;

  // Writes count bytes at the position. E_FAIL without a container; a failed write's result as it
  // is; otherwise the write's result, the position having moved by the bytes actually written.
  HRESULT Write(const void* bytes, QENULONG32 count) override;

  // Bytes written so far (the offset of the next write).
  std::uint64_t GetPosition() const noexcept { return _position; }

private:
  QENILockBytes2* _container = nullptr;
  std::uint64_t _position = 0;
};
