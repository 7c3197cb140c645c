// Input sources of the XML services and the file output source.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "QENIXMLPPOutputSource.h"
#include "QENXMLInputSource.h"
#include "QENXMLOutputFactory.h"
#include "internal/QENTempFile.h"

// Provides the XML services with their inputs, a checked file path or a copy of a text, and with a
// file output that appears only when complete. Output bytes pass through a 64 KiB buffer into a
// temporary file, and Commit renames that file over the target. Any write error closes the
// descriptor for good, so later calls fail and the target keeps its old content.
QEN_IMPLEMENT_CLASS(QENIXMLPPOutputSource, QENBaseUnknown)
QEN_IMPLEMENT_CLASS(QENXMLInputSource, QENBaseUnknown)

HRESULT QENXMLSAXInputFactory::CreateInputSourceOnFile(const QENUnicodeString& path,
                                                       const QENUnicodeString& systemId,
                                                       const QENUnicodeString& publicId,
                                                       QENXMLInputSource_var& out)
{
  // Cleared first, so a refused path leaves the caller with null and not an earlier source.
  out = nullptr;
  if (path.IsEmpty()) return E_INVALIDARG;
  struct stat st
  {};
  // stat follows symbolic links, so a link to a regular file passes, while directories, pipes and
  // devices are refused. The file is not opened here.
  if (stat(path.ConvertToChar(), &st) != 0 || !S_ISREG(st.st_mode) ||
      access(path.ConvertToChar(), R_OK) != 0)
    return E_INVALIDARG;
  auto* source = new QENXMLInputSource;
  source->_onFile = true;
  source->_path = path;
  source->_systemId = systemId;
  source->_publicId = publicId;
  out.Attach(source);
  return S_OK;
}

HRESULT QENXMLSAXInputFactory::CreateInputSourceOnText(std::string_view text,
                                                       const QENUnicodeString& systemId,
                                                       QENXMLInputSource_var& out)
{
  auto* source = new QENXMLInputSource;
  // The source keeps its own copy, so the caller's buffer may go away after the call.
  source->_text.assign(text);
  source->_systemId = systemId;
  out.Attach(source);
  return S_OK;
}

namespace
{

// Writes into a temporary file beside the target, renamed over it by Commit.
class FileOutputSource final : public QENIXMLPPOutputSource
{
public:
  // Takes over the open descriptor and the temporary file; the destructor closes the one and
  // removes the other unless Commit has dealt with them.
  FileOutputSource(std::string target, std::string tmp, int fd)
      : _target(std::move(target)), _tmp(std::move(tmp)), _fd(fd)
  {
    _buffer.reserve(kBufferSize);
  }
  ~FileOutputSource() override
  {
    if (_fd >= 0) close(_fd);
    if (!_committed) unlink(_tmp.c_str());
  }
  FileOutputSource(const FileOutputSource&) = delete;
  FileOutputSource& operator=(const FileOutputSource&) = delete;

  HRESULT Write(const void* bytes, QENULONG32 count) override
  {
    if (_fd < 0 || _committed) return E_FAIL;
    if (!bytes && count) return E_POINTER;
    // Earlier bytes must reach the file before a large block is written directly, or the order
    // would change. With 60,000 bytes buffered, a write of 10,000 would exceed 65,536, so the
    // buffer is drained and then holds 10,000.
    if (_buffer.size() + count > kBufferSize && !Drain()) return E_FAIL;
    if (count >= kBufferSize) {
      if (!qen::internal::WriteAll(_fd, bytes, count)) return Fail();
    } else {
      const auto* p = static_cast<const char*>(bytes);
      _buffer.insert(_buffer.end(), p, p + count);
    }
    return S_OK;
  }

  HRESULT Commit() override
  {
    if (_fd < 0 || _committed) return E_FAIL;
    if (!Drain()) return E_FAIL;
    const int fd = _fd;
    // Given up before close, so the destructor cannot close the same number again, whatever close
    // returns.
    _fd = -1;
    // Closing first lets a late write error stop the rename. A failed Commit cannot be repeated,
    // as the descriptor is gone.
    if (close(fd) != 0 || std::rename(_tmp.c_str(), _target.c_str()) != 0) return E_FAIL;
    _committed = true;
    return S_OK;
  }

private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  bool Drain()
  {
    if (_buffer.empty()) return true;
    const bool ok = qen::internal::WriteAll(_fd, _buffer.data(), _buffer.size());
    _buffer.clear();
    if (!ok) Fail();
    return ok;
  }
  // Needs an open descriptor. Setting it to -1 is what makes later Write and Commit calls fail.
  HRESULT Fail()
  {
    close(_fd);
    _fd = -1;
    return E_FAIL;
  }

  std::string _target;
  std::string _tmp;
  int _fd;
  bool _committed = false;
  std::vector<char> _buffer;
};

} // namespace

HRESULT QENXMLOutputFactory::CreateFileOutputSource(const QENUnicodeString& path,
                                                    QENIXMLPPOutputSource_var& out)
{
  out = nullptr;
  if (path.IsEmpty()) return E_INVALIDARG;
  std::string tmp;
  // The temporary file sits beside the target because rename cannot cross file systems.
  const int fd = qen::internal::CreateTempBeside(path.ConvertToChar(), &tmp);
  if (fd < 0) return E_INVALIDARG;
  out.Attach(new FileOutputSource(path.ConvertToChar(), std::move(tmp), fd));
  return S_OK;
}
