// The in-memory byte container of the platform layer, on std::vector<std::byte>.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "QENILockBytes2.h"

namespace
{

// Keeps the whole content in one vector, whose size is the container's size. ReadAt stops at that
// size, WriteAt raises it when a write ends beyond it, and only SetSize can lower it. No lock
// guards the vector, so one object must not be written or resized while another thread uses it.
class MemoryLockBytes final : public QENILockBytes2
{
public:
  explicit MemoryLockBytes(const char* name) : _name(name ? name : "") {}

  HRESULT ReadAt(std::uint64_t offset, void* buffer, QENULONG32 count, QENULONG32* read) override
  {
    if (read) *read = 0;
    if (!buffer && count) return E_POINTER;
    if (offset >= _bytes.size()) return S_OK;
    // The offset is below the size here, so the subtraction cannot wrap. With 10 bytes held, a
    // read of 8 at offset 6 copies 4 and still gives S_OK; the short count is reported only
    // through read.
    const std::uint64_t available = _bytes.size() - offset;
    const auto n = static_cast<std::size_t>(available < count ? available : count);
    std::memcpy(buffer, _bytes.data() + offset, n);
    if (read) *read = static_cast<QENULONG32>(n);
    return S_OK;
  }

  HRESULT WriteAt(std::uint64_t offset, const void* bytes, QENULONG32 count,
                  QENULONG32* written) override
  {
    if (written) *written = 0;
    if (!bytes && count) return E_POINTER;
    const std::uint64_t end = offset + count;
    // The first test catches wrap-around of the 64-bit sum. The second keeps resize from throwing
    // std::length_error, which the handler below does not catch.
    if (end < offset || end > _bytes.max_size()) return E_OUTOFMEMORY;
    try {
      // Added bytes are zero, so a gap between the old end and offset reads back as zeros.
      if (end > _bytes.size()) _bytes.resize(static_cast<std::size_t>(end));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (count) std::memcpy(_bytes.data() + offset, bytes, count);
    if (written) *written = count;
    return S_OK;
  }

  HRESULT Flush() override { return S_OK; }

  HRESULT SetSize(std::uint64_t size) override
  {
    if (size > _bytes.max_size()) return E_OUTOFMEMORY;
    try {
      _bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT Stat(QENLockBytesStatus* status, QENULONG32 flags) override
  {
    if (!status) return E_POINTER;
    status->size = _bytes.size();
    status->name = (flags & QEN_STATFLAG_NONAME) ? std::string() : _name;
    return S_OK;
  }

  HRESULT Open(QENULONG32, QENULONG32, QENULONG32, QENULONG32) override { return S_OK; }
  HRESULT Close(QENULONG32) override { return S_OK; }
  HRESULT Terminate() override { return S_OK; }

private:
  std::string _name;
  std::vector<std::byte> _bytes;
};

} // namespace

HRESULT QENCreateLockBytesOnMemory(const char* name, QENILockBytes2** out)
{
  if (!out) return E_POINTER;
  *out = new MemoryLockBytes(name);
  return S_OK;
}
