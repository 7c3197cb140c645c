// Archives, compression, XML component sniffing, XSL transforms and byte containers of
// QENDXFileServices.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "QENDXFileServices.h"
#include "QENDXUnicodeString.h"
#include "QENFile.h"
#include "QENILockBytes2.h"
#include "QENILockBytes2OutputWriter.h"
#include "QENSysCompress.h"
#include "QENSysZipFile.h"
#include "QENUuid.h"
#include "QENXMLInputSource.h"
#include "QENXMLOutputFactory.h"
#include "QENXMLXSLTransformer.h"

namespace
{

// Flags given to the archive for every open and extraction: replace existing entries and files,
// check the archive's consistency.
constexpr unsigned kArchiveFlags = QEN_ZIP_OVERWRITE | QEN_ZIP_CHECK; // 17

// The path of an extracted entry: directory "/" name, without doubling a trailing "/" of
// directory. A backslash in the entry name separates as "/" does (the extraction writes the entry
// below those directories).
QENUnicodeString EntryPath(const QENUnicodeString& directory, const QENUnicodeString& name)
{
  std::string s(directory.View());
  if (s.empty() || s.back() != '/') s.push_back('/');
  const std::size_t start = s.size();
  s.append(name.View());
  std::replace(s.begin() + static_cast<std::ptrdiff_t>(start), s.end(), '\\', '/');
  return QENUnicodeString(std::string_view(s));
}

struct ComponentKind
{
  std::string_view text;
  const char* kind;
};
constexpr std::array<ComponentKind, 4> kComponentKinds{{
    {"<PlantModel", "XMPLANTPSComponent"},
    {"<XmObject3D>", "XMPLANTComponent"},
    {"<KwantXML", "KwantXMLPSDocument"},
    {"CompSchema=\"P3D\"", "TOLV_GENERIC_INPUTDOCUMENT"},
}};
constexpr std::size_t kSniffBlock = 500;
constexpr std::size_t kSniffOverlap = [] {
  std::size_t longest = 0;
  for (const auto& k : kComponentKinds) longest = std::max(longest, k.text.size());
  return longest - 1;
}();
// Blocks read per file read; the search result is the same as block by block.
constexpr std::size_t kSniffBlocksPerRead = 256;

// The first kind found in window (the overlap carried from before, then the new bytes): the
// earliest 500-byte block in which a text ends decides, then the table order. -1 when none.
int FindComponentKind(std::string_view window, std::size_t carried)
{
  std::size_t bestBlock = static_cast<std::size_t>(-1);
  int best = -1;
  for (std::size_t i = 0; i < kComponentKinds.size(); ++i) {
    const std::string_view text = kComponentKinds[i].text;
    // Only a text ending in the new bytes counts (one ending in the carried bytes was seen).
    const std::size_t from = carried >= text.size() ? carried - text.size() + 1 : 0;
    const std::size_t at = window.find(text, from);
    if (at == std::string_view::npos) continue;
    const std::size_t block = (at + text.size() - carried - 1) / kSniffBlock;
    if (block < bestBlock) {
      bestBlock = block;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Temporary name beside path for a whole-file replacement. The file name is cut so that the
// temporary name stays within the system's limit on one name (255 bytes) whenever path's does.
QENUnicodeString TemporaryBeside(const QENUnicodeString& path)
{
  constexpr std::size_t kNameKept = 200;
  QENUnicodeString unique;
  if (FAILED(QENDXFileServices::GetUniqueName(unique))) unique = QENUnicodeString("tmp");
  std::string s(path.View());
  const std::size_t slash = s.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (s.size() - nameStart > kNameKept) s.resize(nameStart + kNameKept);
  return QENUnicodeString(s + "." + std::string(unique.View()) + ".tmp");
}

} // namespace

HRESULT QENDXFileServices::ArchiveFiles(const QENUnicodeString& archive,
                                        const QENListValQENUnicodeString& files, int level)
{
  if (archive.IsEmpty() || files.Size() == 0) return E_INVALIDARG;
  if (level > 9) level = 0;
  QENSysZipFile zip;
  HRESULT hr = zip.Open(archive, QEN_ZIP_MODE_ADD, kArchiveFlags);
  if (FAILED(hr)) hr = zip.Open(archive, QEN_ZIP_MODE_CREATE, kArchiveFlags);
  if (FAILED(hr)) return hr;
  hr = zip.AddFiles(files, level);
  if (FAILED(hr)) return hr; // the archive is discarded unwritten
  // A write that fails when the archive is closed is a failure, not the adding call's success.
  if (FAILED(zip.Close())) return E_FAIL;
  return hr;
}

HRESULT QENDXFileServices::ExtractFilesFromArchive(const QENUnicodeString& archive,
                                                   const QENUnicodeString& directory,
                                                   QENListValQENUnicodeString& files)
{
  files.RemoveAll();
  if (archive.IsEmpty() || directory.IsEmpty()) return E_INVALIDARG;
  QENSysZipFile zip;
  if (FAILED(zip.Open(archive, QEN_ZIP_MODE_READ, kArchiveFlags))) return E_FAIL;
  QENListValQENUnicodeString names;
  if (FAILED(zip.ListEntries(names))) return E_FAIL;
  if (names.Size() > 0) {
    const HRESULT hr = zip.ExtractAll(directory, kArchiveFlags);
    if (hr == QEN_ZIP_E_REFUSED) return E_FAIL;
    if (SUCCEEDED(hr))
      for (int i = 1; i <= names.Size(); ++i) files.Append(EntryPath(directory, names[i]));
  }
  return files.Size() == names.Size() ? S_OK : S_FALSE;
}

HRESULT QENDXFileServices::ExtractFilesFromArchive(const QENUnicodeString& archive,
                                                   QENListValQENUnicodeString& files)
{
  QENUnicodeString directory, name;
  QENSplitPath(archive, directory, name);
  // A bare archive name lies in the current directory.
  if (directory.IsEmpty() && !archive.IsEmpty()) directory = QENUnicodeString(".");
  return ExtractFilesFromArchive(archive, directory, files);
}

HRESULT QENDXFileServices::ExtractOrUncompressFile(const QENUnicodeString& source,
                                                   const QENUnicodeString& destination)
{
  QENListValQENUnicodeString files;
  ExtractFilesFromArchive(source, files);
  if (files.Size() >= 1) {
    const HRESULT renamed = _QENRenameFile(files[1].ConvertToChar(), destination.ConvertToChar());
    for (int i = 2; i <= files.Size(); ++i) _QENDeleteFile(files[i].ConvertToChar());
    return SUCCEEDED(renamed) ? S_OK : E_FAIL;
  }
  return UncompressFile(source, destination);
}

HRESULT QENDXFileServices::CompressFile(const QENUnicodeString& path, int level)
{
  if (path.IsEmpty()) return E_INVALIDARG;
  return QENSysCompressFileEx(path.ConvertToChar(), level, 0) == 0 ? S_OK : E_FAIL;
}

HRESULT QENDXFileServices::UncompressFile(const QENUnicodeString& source,
                                          const QENUnicodeString& destination)
{
  QENUnicodeString extension;
  if (FAILED(GetFileExtension(source, extension))) return E_INVALIDARG;
  if (QENSysUncompressFile(source.ConvertToChar(), extension.ConvertToChar()) != 0) return E_FAIL;
  const std::string_view s = source.View();
  const QENUnicodeString result(s.substr(0, s.size() - extension.GetLengthInByte()));
  if (!destination.IsEmpty() && destination.View() != result.View() &&
      FAILED(_QENRenameFile(result.ConvertToChar(), destination.ConvertToChar())))
  {
    // The uncompressed file did not reach its destination: do not leave it behind.
    _QENDeleteFile(result.ConvertToChar());
    return E_FAIL;
  }
  return S_OK;
}

HRESULT QENDXFileServices::GetXMLComponent(const QENUnicodeString& path, QENUnicodeString& kind)
{
  kind = QENUnicodeString();
  unsigned int fd = 0;
  if (FAILED(QENFOpen(path.ConvertToChar(), "rb", &fd))) return E_FAIL;
  std::uint64_t size = 0;
  if (FAILED(VRMSysFSize(fd, &size))) {
    QENFClose(fd);
    return E_FAIL;
  }
  HRESULT hr = E_FAIL;
  std::vector<char> buffer(kSniffOverlap + kSniffBlock * kSniffBlocksPerRead);
  std::size_t carried = 0;
  for (;;) {
    std::size_t read = 0;
    const HRESULT r = QENFRead(fd, buffer.data() + carried, buffer.size() - carried, &read);
    if (FAILED(r) || read == 0) break;
    const std::string_view window(buffer.data(), carried + read);
    const int found = FindComponentKind(window, carried);
    if (found >= 0) {
      kind = QENUnicodeString(kComponentKinds[static_cast<std::size_t>(found)].kind);
      hr = S_OK;
      break;
    }
    const std::size_t keep = std::min(kSniffOverlap, window.size());
    std::memmove(buffer.data(), window.data() + window.size() - keep, keep);
    carried = keep;
  }
  QENFClose(fd);
  return hr;
}

namespace
{

// Makes the transformer of stylesheet for input and output, indented, as HTML when asked, and
// runs it.
HRESULT RunTransform(QENXMLInputSource* input, QENXMLInputSource* stylesheet,
                     QENIXMLPPOutputSource* output, bool html)
{
  QENXMLXSLTransformer_var transformer;
  if (FAILED(QENXMLXSLTFactory::CreateTransformer(stylesheet, transformer)) || !transformer)
    return E_UNEXPECTED;
  transformer->SetInput(input);
  transformer->SetOutput(output);
  transformer->SetOption(QENXMLXSLTransformerOptions::Indent, QENUnicodeString("yes"));
  if (html)
    transformer->SetOption(QENXMLXSLTransformerOptions::OutputFormat, QENUnicodeString("html"));
  return transformer->Transform();
}

HRESULT SourceOnFile(const QENDXUnicodeString& path, QENXMLInputSource_var& out)
{
  const QENUnicodeString p(path.View());
  return QENXMLSAXInputFactory::CreateInputSourceOnFile(p, p, p, out);
}

} // namespace

HRESULT QENDXFileServices::XSLTransform(const QENDXUnicodeString& input,
                                        const QENDXUnicodeString& stylesheet,
                                        const QENDXUnicodeString& output)
{
  QENXMLInputSource_var in, style;
  if (FAILED(SourceOnFile(input, in)) || FAILED(SourceOnFile(stylesheet, style)))
    return E_INVALIDARG;
  QENIXMLPPOutputSource_var out;
  const QENUnicodeString outputPath(output.View());
  if (FAILED(QENXMLOutputFactory::CreateFileOutputSource(outputPath, out)) || !out)
    return E_INVALIDARG;
  QENUnicodeString extension;
  const bool html =
      SUCCEEDED(GetFileExtension(outputPath, extension)) && extension.View() == ".html";
  return RunTransform(in.Get(), style.Get(), out.Get(), html);
}

HRESULT QENDXFileServices::XSLTransform(const QENDXUnicodeString& input,
                                        const QENDXUnicodeString& stylesheet,
                                        QENILockBytes2* container, XSLTOutputFormat format)
{
  if (!container) return E_INVALIDARG;
  QENXMLInputSource_var in, style;
  HRESULT hr = S_OK;
  if (!input.IsEmpty()) {
    hr = SourceOnFile(input, in);
  } else {
    // The container's bytes as they are: a document in another encoding than UTF-8 (declared in
    // its XML declaration) would be damaged by decoding it as UTF-8 first.
    std::vector<char> bytes;
    const std::string_view text = SUCCEEDED(ExtractILB2Buffer(container, bytes))
                                      ? std::string_view(bytes.data(), bytes.size() - 1)
                                      : std::string_view();
    hr = QENXMLSAXInputFactory::CreateInputSourceOnText(text, QENUnicodeString("XSLT-input-buffer"),
                                                        in);
  }
  if (FAILED(hr) || FAILED(SourceOnFile(stylesheet, style))) return E_INVALIDARG;
  QENVar<QENILockBytes2OutputWriter> writer;
  writer.Attach(new QENILockBytes2OutputWriter(container));
  hr = RunTransform(in.Get(), style.Get(), writer.Get(), format == XSLTOutputHTML);
  // The container holds the result only: cut what is left of its former, longer content.
  if (SUCCEEDED(hr) && FAILED(container->SetSize(writer->GetPosition()))) hr = E_FAIL;
  return hr;
}

HRESULT QENDXFileServices::ExtractILB2Buffer(QENILockBytes2* container, std::vector<char>& bytes)
{
  bytes.clear();
  if (!container) return E_INVALIDARG;
  if (FAILED(container->Open(0, 1, 0, 0))) return E_FAIL;
  HRESULT hr = E_FAIL;
  QENLockBytesStatus status;
  // Content is read as one block of at most 2^32 - 1 bytes; a larger one fails whole instead of
  // being read cut to the low 32 bits of its size.
  if (SUCCEEDED(container->Stat(&status, QEN_STATFLAG_NONAME)) && status.size != 0 &&
      status.size <= 0xFFFFFFFFull)
  {
    const auto size = static_cast<QENULONG32>(status.size);
    try {
      bytes.assign(static_cast<std::size_t>(size) + 1, '\0');
      QENULONG32 read = 0;
      if (SUCCEEDED(container->ReadAt(0, bytes.data(), size, &read)) && read == size) hr = S_OK;
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  if (FAILED(hr)) std::vector<char>().swap(bytes);
  container->Close(0);
  return hr;
}

HRESULT QENDXFileServices::ExtractILB2Buffer(QENILockBytes2* container, QENDXUnicodeString& text)
{
  text = QENDXUnicodeString();
  std::vector<char> bytes;
  const HRESULT hr = ExtractILB2Buffer(container, bytes);
  if (SUCCEEDED(hr)) text = QENDXUnicodeString(bytes.data(), bytes.size() - 1);
  return hr;
}

HRESULT QENDXFileServices::DumpILB2OnDisk(QENILockBytes2* container, const QENUnicodeString& path)
{
  if (!container) return E_INVALIDARG;
  std::vector<char> bytes;
  if (FAILED(ExtractILB2Buffer(container, bytes)) || path.IsEmpty()) return E_FAIL;
  // Written beside the target and renamed over it, so a failure leaves the former file.
  const QENUnicodeString tmp = TemporaryBeside(path);
  unsigned int fd = 0;
  if (FAILED(QENFOpen(tmp.ConvertToChar(), "wb", &fd))) return E_FAIL;
  std::size_t written = 0;
  const bool wrote = SUCCEEDED(QENFWrite(fd, bytes.data(), bytes.size() - 1, &written)) &&
                     written == bytes.size() - 1;
  const bool closed = SUCCEEDED(QENFClose(fd));
  if (!wrote || !closed || FAILED(_QENRenameFile(tmp.ConvertToChar(), path.ConvertToChar()))) {
    _QENDeleteFile(tmp.ConvertToChar());
    return E_FAIL;
  }
  return S_OK;
}
