// QENDXIniFileWriter: the INI settings writer (file form in QENDXIniFileReader.h).
#include "QENDXIniFileWriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The UTF-8 bytes of a string up to its first NUL.
std::string_view Utf8Bytes(std::string_view bytes)
{
  if (const void* nul = std::memchr(bytes.data(), 0, bytes.size()))
    return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
  return bytes;
}

// Writes one line and its line end, then flushes the stream. The line is handed to the stream in
// one piece so that each line costs one write to the operating system.
void WriteLine(std::fstream& file, std::string& line)
{
  line.push_back(file.widen('\n'));
  file.write(line.data(), static_cast<std::streamsize>(line.size()));
  file.flush();
}

// The sections being written on this thread, outermost first. A section that contains itself
// (records are pointers, so a caller can build one) would otherwise be written without end.
thread_local std::vector<const SETTINGS_MAP*> sectionsBeingWritten;

} // namespace

HRESULT QENDXIniFileWriter::WriteSettingsToFile(const SETTINGS_MAP& settings,
                                                std::fstream& file) const
{
  for (const auto& [name, record] : settings) {
    const std::pair<const QENUnicodeString, SETTING_VALUE*> entry(name.AsQENUnicodeString(),
                                                                  record);
    WriteSettingToFile(entry, file);
  }
  return file.good() ? S_OK : E_FAIL; // a failed write (full disk) leaves the stream bad
}

HRESULT QENDXIniFileWriter::WriteSettingToFile(
    const std::pair<const QENUnicodeString, SETTING_VALUE*>& entry, std::fstream& file) const
{
  const SETTING_VALUE* record = entry.second;
  if (!record) return E_FAIL;
  const std::string_view name = Utf8Bytes(entry.first.View());

  if (const SETTINGS_MAP* section = record->GetSection()) {
    std::vector<const SETTINGS_MAP*>& open = sectionsBeingWritten;
    if (std::find(open.begin(), open.end(), section) != open.end())
      return E_FAIL; // contains itself
    std::string line;
    line.reserve(name.size() + 3);
    line.append(1, '[').append(name).append(1, ']');
    WriteLine(file, line);
    open.push_back(section);
    struct Pop
    {
      std::vector<const SETTINGS_MAP*>& v;
      ~Pop() { v.pop_back(); }
    } pop{open};
    WriteSettingsToFile(*section, file);
    return S_OK;
  }
  if (const SETTING_LIST* values = record->GetList()) {
    if (values->empty()) return S_OK; // the form has no line for a list without values
    std::size_t size = name.size() + 2;
    for (const QENDXUnicodeString& value : *values) size += std::string_view(value).size() + 3;
    std::string line;
    line.reserve(size);
    line.append(name).append(1, '=');
    bool first = true;
    for (const QENDXUnicodeString& value : *values) {
      if (!first) line.push_back(' ');
      first = false;
      line.append(1, '"').append(Utf8Bytes(value)).append(1, '"');
    }
    WriteLine(file, line);
    return S_OK;
  }
  return S_OK; // valueless: nothing to write
}
