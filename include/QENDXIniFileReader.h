// QENDXIniFileReader: reads settings from an INI text file.
//
// File form (lines end with a line feed; a last line without one is read too):
//   [name]               starts the section called name (the first run of bytes between
//                        brackets); a header is a line whose first byte is "[" and last is "]"
//   name="v1" "v2" ...   a list setting of the current section
// There is no comment syntax, no escape and no trimming: blanks and a carriage return stay in the
// line, so " [S]" or "[S]\r" is an ordinary line. An ordinary line is cut at every "=" and double
// quote into its maximal runs of other bytes; the first run is the name and every further run one
// value ("list=\"x\" \"y\"" gives x, a single blank, y); a line with fewer than two runs is
// ignored. Each run is taken up to its first NUL byte as UTF-8 (invalid bytes become U+FFFD).
//
// Rules: the first occurrence of a section name (also one already in the map) and of an entry
// name within a section wins; a section without entries is not stored; entries found while no
// name is current (before the first header, or after a "[]" that ended a section) join the next
// named section, and are dropped when none follows.
//
// Records the reader stores (one section record per section, one list record per entry) are
// allocated with new; records it drops are freed at once. See QENIDXConfigFileReader for who owns
// the stored ones. Stateless; may be shared between threads.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "KorvaneExport.h"
#include "QENIDXConfigFileReader.h"

struct QENDXIniFileReaderTestAccess;

class KORVANE_API QENDXIniFileReader : public QENIDXConfigFileReader
{
public:
  QENDXIniFileReader() = default;
  ~QENDXIniFileReader() override = default;

  // Reads the stream to its end and adds the sections found. S_OK, or E_FAIL when reading the file
  // fails (an I/O error; the sections read before it are kept, the stream is left bad); a stream
  // that is not good at the start reads nothing. Never throws.
  HRESULT ReadSettingsFromFile(std::fstream& file, SETTINGS_MAP& settings) const override;

private:
  friend struct QENDXIniFileReaderTestAccess;

  // The maximal runs of bytes of text that are not in delimiters, in order.
  static std::vector<std::string> Split(const std::string& text, const std::string& delimiters);
};
