// QENDXIniFileReader: the INI settings reader (file form and rules in the header).
#include "QENDXIniFileReader.h"

#include <cstring>
#include <string_view>

namespace
{

constexpr std::size_t kChunkSize = std::size_t(1) << 16;

const char* Find(const char* from, const char* end, char c)
{
  const void* at = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return at ? static_cast<const char*>(at) : end;
}

// The maximal runs of bytes of text that are neither d1 nor d2, appended to pieces. The next
// occurrence of each delimiter is found with memchr and kept until it is passed.
void SplitAt(std::string_view text, char d1, char d2, std::vector<std::string_view>& pieces)
{
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* next1 = Find(p, end, d1);
  const char* next2 = Find(p, end, d2);
  for (;;) {
    const char* const stop = next1 < next2 ? next1 : next2;
    if (stop > p) pieces.emplace_back(p, static_cast<std::size_t>(stop - p));
    if (stop == end) break;
    p = stop + 1;
    if (stop == next1)
      next1 = Find(p, end, d1);
    else
      next2 = Find(p, end, d2);
  }
}

// A piece as the platform's 8-bit string constructor reads it: up to its first NUL byte.
QENDXUnicodeString ToName(std::string_view piece)
{
  if (const void* nul = std::memchr(piece.data(), 0, piece.size()))
    piece = piece.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data()));
  return QENDXUnicodeString(piece);
}

// Frees the records of a map that was never stored.
void DeleteRecords(SETTINGS_MAP& entries)
{
  for (auto& entry : entries) delete entry.second;
  entries.clear();
}

// The reading state: the current section name and its entries, moved into a section record when
// the section ends. Entries still held when reading stops (or throws) are freed.
class IniReadState
{
public:
  explicit IniReadState(SETTINGS_MAP& settings) : _settings(settings) {}
  IniReadState(const IniReadState&) = delete;
  IniReadState& operator=(const IniReadState&) = delete;
  ~IniReadState() { DeleteRecords(_entries); }

  void Line(std::string_view line)
  {
    if (!line.empty() && line.front() == '[' && line.back() == ']')
      Header(line);
    else
      Entry(line);
  }

  // Stores the current section when it has a name and entries.
  void EndSection()
  {
    if (_entries.empty() || _name.Size() == 0) return;
    const std::size_t previousSize = _entries.size();
    const auto [it, inserted] = _settings.try_emplace(_name, nullptr);
    if (inserted) {
      try {
        it->second =
            new SETTING_VALUE(std::in_place_index<SETTING_VALUE::SECTION>, std::move(_entries));
      } catch (...) {
        _settings.erase(it);
        throw;
      }
      _entries.clear();
      _entries.reserve(previousSize);
    } else {
      DeleteRecords(_entries); // the first section of that name stays
    }
    _name = QENDXUnicodeString();
  }

private:
  void Header(std::string_view line)
  {
    EndSection();
    _pieces.clear();
    SplitAt(line, '[', ']', _pieces);
    if (!_pieces.empty()) _name = ToName(_pieces.front());
  }

  void Entry(std::string_view line)
  {
    _pieces.clear();
    SplitAt(line, '=', '"', _pieces);
    if (_pieces.size() < 2) return;
    const auto [it, inserted] = _entries.try_emplace(ToName(_pieces.front()), nullptr);
    if (!inserted) return; // the first occurrence in a section wins
    try {
      SETTING_LIST values;
      values.reserve(_pieces.size() - 1);
      for (std::size_t i = 1; i < _pieces.size(); ++i) values.push_back(ToName(_pieces[i]));
      it->second = new SETTING_VALUE(std::in_place_index<SETTING_VALUE::LIST>, std::move(values));
    } catch (...) {
      _entries.erase(it);
      throw;
    }
  }

  SETTINGS_MAP& _settings;
  QENDXUnicodeString _name;
  SETTINGS_MAP _entries;
  std::vector<std::string_view> _pieces;
};

} // namespace

HRESULT QENDXIniFileReader::ReadSettingsFromFile(std::fstream& file, SETTINGS_MAP& settings) const
{
  IniReadState state(settings);
  bool readFailed = false;
  if (file.good()) try
    {
      // Lines are cut from large blocks read straight from the stream's buffer; the unfinished
      // last line of a block moves to the front of the buffer and grows until its line feed.
      std::streambuf* const buffer = file.rdbuf();
      std::string block;
      std::size_t scanFrom = 0; // bytes of block[0, scanFrom) hold no line feed
      for (;;) {
        const std::size_t kept = block.size();
        block.resize(kept + kChunkSize);
        const std::streamsize got =
            buffer->sgetn(block.data() + kept, static_cast<std::streamsize>(kChunkSize));
        block.resize(kept + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got <= 0) break;

        std::size_t lineStart = 0;
        for (std::size_t lineEnd = block.find('\n', scanFrom); lineEnd != std::string::npos;
             lineEnd = block.find('\n', scanFrom))
        {
          state.Line(std::string_view(block.data() + lineStart, lineEnd - lineStart));
          lineStart = lineEnd + 1;
          scanFrom = lineStart;
        }
        block.erase(0, lineStart);
        scanFrom = block.size();
      }
      if (!block.empty()) state.Line(block); // a last line without a line feed
    } catch (const std::ios_base::failure&) {
      readFailed = true; // the file's stream buffer reports a read error (EIO) by throwing
    }
  state.EndSection();
  // Left as a line-by-line read leaves a stream read to its end.
  file.setstate(std::ios_base::eofbit | std::ios_base::failbit);
  if (readFailed) file.setstate(std::ios_base::badbit);
  return readFailed ? E_FAIL : S_OK;
}

std::vector<std::string> QENDXIniFileReader::Split(const std::string& text,
                                                   const std::string& delimiters)
{
  std::vector<std::string> pieces;
  std::size_t pos = text.find_first_not_of(delimiters);
  while (pos != std::string::npos) {
    const std::size_t end = text.find_first_of(delimiters, pos);
    pieces.emplace_back(text, pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
  }
  return pieces;
}
