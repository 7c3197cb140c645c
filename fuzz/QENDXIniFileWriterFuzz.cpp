// Settings round trip on a failing disk: the input is read as an INI file, written back through
// QENDXKeyValueConfigFile with the INI writer, with the stream made to fail (as a full disk makes
// it fail) when the first byte says so. A failed write gives E_FAIL and leaves the old file byte
// for byte; a successful one leaves exactly what the writer wrote.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "QENDXIniFileReader.h"
#include "QENDXIniFileWriter.h"
#include "QENDXKeyValueConfigFile.h"
#include "QENDXUnicodeString.h"

namespace
{

std::string Slurp(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The INI writer, then a stream gone bad when fail is set.
class FailingIniWriter : public QENDXIniFileWriter
{
public:
  explicit FailingIniWriter(bool fail) : _fail(fail) {}
  HRESULT WriteSettingsToFile(const SETTINGS_MAP& settings, std::fstream& file) const override
  {
    const HRESULT hr = QENDXIniFileWriter::WriteSettingsToFile(settings, file);
    if (_fail) file.setstate(std::ios_base::badbit);
    return hr;
  }

private:
  bool _fail;
};

const std::string& Dir()
{
  static const std::string dir = [] {
    char name[] = "/tmp/korvane-inifuzz-XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    return std::string(name);
  }();
  return dir;
}

// Reads path as settings and writes them to target; the result of the write. reference receives
// what the INI writer gives for the same settings on a plain stream.
HRESULT RoundTrip(const std::string& path, const std::string& target, bool fail,
                  std::string& reference)
{
  QENDXKeyValueConfigFile config;
  if (config.SetSettingsFile(QENDXUnicodeString(path.c_str()), QENDXKeyValueConfigFile::READ) !=
      S_OK)
    std::abort();
  const QENDXIniFileReader reader;
  config.ReadSettingsFromFile(reader);
  {
    const std::string plain = Dir() + "/reference.ini";
    std::fstream out(plain, std::ios::out | std::ios::trunc | std::ios::binary);
    QENDXIniFileWriter().WriteSettingsToFile(config.GetRootSettings(), out);
    out.close();
    reference = Slurp(plain);
  }
  if (config.SetSettingsFile(QENDXUnicodeString(target.c_str()), QENDXKeyValueConfigFile::WRITE) !=
      S_OK)
    std::abort();
  return config.WriteSettingsToFile(FailingIniWriter(fail));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0) return 0;
  const bool fail = (data[0] & 1) != 0;
  const std::string input = Dir() + "/input.ini";
  const std::string target = Dir() + "/target.ini";
  Put(input, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const std::string old = "[kept]\nold=\"value\"\n";
  Put(target, old);
  std::string reference;
  const HRESULT hr = RoundTrip(input, target, fail, reference);
  if (fail) {
    // A failed write: E_FAIL, the old file byte for byte.
    if (hr != E_FAIL || Slurp(target) != old) std::abort();
    return 0;
  }
  // A successful one: the whole new content in place of the old.
  if (hr != S_OK || Slurp(target) != reference) std::abort();
  return 0;
}
