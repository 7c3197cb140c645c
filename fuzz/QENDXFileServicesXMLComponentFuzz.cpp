// Outside bytes as an XML product file for the component sniffer: no crash, and the kind found is
// the one the 500-byte block rule gives (each block searched with the 15 bytes before it; the
// earliest block, then the table order, decides).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QENDXFileServices.h"
#include "../tests/fakes/QENComponentKindReference.h"

namespace
{

void Check(bool condition)
{
  if (!condition) std::abort();
}

const std::string& FilePath()
{
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/korvane-xmlkind-fuzz-" +
           std::to_string(getpid()) + ".xml";
  }();
  return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  QENUnicodeString kind("x");
  const HRESULT hr = QENDXFileServices::GetXMLComponent(QENUnicodeString(FilePath().c_str()), kind);
  const std::string expected = qentest::ReferenceComponentKind(bytes);
  Check(std::string(kind.View()) == expected);
  Check(hr == (expected.empty() ? E_FAIL : S_OK));
  std::remove(FilePath().c_str());
  return 0;
}
