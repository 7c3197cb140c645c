// QENDXIniFileWriter: writes settings to an INI text file (form: see QENDXIniFileReader.h).
//
// A section is written as its header line "[name]" followed by its entries; a section nested in a
// section becomes one more header line followed by its own entries, at the same level. A list is
// written as name="v1" "v2" ... on one line. Names and values are written as their UTF-8 bytes up
// to the first NUL, unchanged: a double quote, "=" or bracket inside them is not escaped.
// A valueless record, and a list that holds no value (the form has none for it), writes nothing.
// Every line end is a line feed followed by a flush of the stream.
// Stateless; may be shared between threads.
#pragma once

#include <fstream>
#include <utility>

#include "KorvaneExport.h"
#include "QENIDXConfigFileWriter.h"

class KORVANE_API QENDXIniFileWriter : public QENIDXConfigFileWriter
{
public:
  QENDXIniFileWriter() = default;
  ~QENDXIniFileWriter() override = default;

  // WriteSettingToFile (through the virtual slot) for every entry, in iteration order; the
  // results are ignored. Always S_OK.
  HRESULT WriteSettingsToFile(const SETTINGS_MAP& settings, std::fstream& file) const override;
  // E_FAIL, writing nothing, for a null record; otherwise S_OK.
  HRESULT WriteSettingToFile(const std::pair<const QENUnicodeString, SETTING_VALUE*>& entry,
                             std::fstream& file) const override;
};
