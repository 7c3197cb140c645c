// QENIDXConfigFileWriter: writes a settings map to a settings file.
//
// The caller opens and closes the stream; a writer only writes to it. Writers are stateless and may
// be shared. Stream errors are left in the stream's state.
#pragma once

#include <fstream>
#include <utility>

#include "KorvaneExport.h"
#include "QENDXKeyValueConfigFile.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENIDXConfigFileWriter
{
public:
  virtual ~QENIDXConfigFileWriter() = default;
  // Writes every entry of settings, in the map's iteration order.
  virtual HRESULT WriteSettingsToFile(const SETTINGS_MAP& settings, std::fstream& file) const = 0;
  // Writes one entry (name, record).
  virtual HRESULT WriteSettingToFile(const std::pair<const QENUnicodeString, SETTING_VALUE*>& entry,
                                     std::fstream& file) const = 0;
};
