// Fuzz target of the INI settings reader: any bytes are read through QENDXKeyValueConfigFile (so
// the records read are owned and freed), written back with the INI writer and read again.
// Checks the shape the reader guarantees (top-level sections only, each named and holding entries,
// each entry a list of at least one value) and that what the writer wrote reads back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "QENDXIniFileReader.h"
#include "QENDXIniFileWriter.h"
#include "QENDXKeyValueConfigFile.h"

namespace
{

std::string TempPath(const char* suffix)
{
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/korvane-ini-fuzz-" +
         std::to_string(::getpid()) + suffix;
}

void CheckShape(const SETTINGS_MAP& settings)
{
  for (const auto& [name, record] : settings) {
    if (name.IsEmpty() || !record || !record->IsSection() || record->GetSection()->empty())
      std::abort();
    for (const auto& entry : *record->GetSection())
      if (!entry.second || !entry.second->IsList() || entry.second->GetList()->empty())
        std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const std::string input = TempPath(".ini");
  static const std::string output = TempPath("-out.ini");
  if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }

  QENDXKeyValueConfigFile config;
  if (config.SetSettingsFile(QENDXUnicodeString(input.c_str()), QENDXKeyValueConfigFile::READ) !=
      S_OK)
    std::abort();
  if (config.ReadSettingsFromFile(QENDXIniFileReader()) != S_OK) std::abort();
  CheckShape(config.GetRootSettings());

  if (config.SetSettingsFile(QENDXUnicodeString(output.c_str()), QENDXKeyValueConfigFile::WRITE) !=
      S_OK)
    return 0;
  if (config.WriteSettingsToFile(QENDXIniFileWriter()) != S_OK) std::abort();
  QENDXKeyValueConfigFile again;
  if (again.SetSettingsFile(QENDXUnicodeString(output.c_str()), QENDXKeyValueConfigFile::READ) !=
      S_OK)
    std::abort();
  if (again.ReadSettingsFromFile(QENDXIniFileReader()) != S_OK) std::abort();
  CheckShape(again.GetRootSettings());
  // What was written comes back: section names hold no bracket; an entry line reads back when its
  // name is not empty and it holds two values or one that is not empty.
  for (const auto& [name, record] : config.GetRootSettings()) {
    const auto back = again.GetRootSettings().find(name);
    for (const auto& [entry, list] : *record->GetSection()) {
      const SETTING_LIST& values = *list->GetList();
      if (entry.IsEmpty() || (values.size() == 1 && values[0].IsEmpty())) continue;
      if (back == again.GetRootSettings().end() || !back->second->GetSection()->count(entry))
        std::abort();
    }
  }
  return 0;
}
