// QENIDXConfigFileReader: reads a settings file into a settings map.
//
// The caller opens and closes the stream; a reader only reads it. Readers are stateless and may be
// shared. Records a reader allocates and stores in the map are adopted by
// QENDXKeyValueConfigFile when it calls the reader; a direct caller owns them.
#pragma once

#include <fstream>

#include "KorvaneExport.h"
#include "QENDXKeyValueConfigFile.h"
#include "QENTypes.h"

class KORVANE_API QENIDXConfigFileReader
{
public:
  virtual ~QENIDXConfigFileReader() = default;
  // Reads the stream from its position and adds the settings found to settings.
  virtual HRESULT ReadSettingsFromFile(std::fstream& file, SETTINGS_MAP& settings) const = 0;
};
