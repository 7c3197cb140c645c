// Parser of the message catalog files; the format is described in QENMsgCatalogParser.h.
#include "QENMsgCatalogParser.h"

#include <unordered_set>

#include "internal/QENUtf8.h"

namespace
{

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// Plain ASCII ranges keep the key alphabet independent of the locale.
bool IsKeyChar(char c) noexcept
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

// Parses one line (without its line feed); gives an empty reason on success.
const char* ParseLine(std::string_view line, std::string& key, std::string& text)
{
  if (line.size() > QENMsgCatalogMaxLineBytes) return "line too long";
  // Checking the whole line first allows the byte-by-byte scan below: in valid UTF-8 a quote or
  // backslash byte is never part of a longer character.
  if (!qen::utf8::IsValid(line.data(), line.size())) return "invalid UTF-8";
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  const std::size_t keyStart = i;
  while (i < n && IsKeyChar(line[i])) ++i;
  if (i == keyStart) return "missing or invalid key";
  key.assign(line.substr(keyStart, i - keyStart));
  while (i < n && IsBlank(line[i])) ++i;
  if (i >= n || line[i] != '=') return "missing '=' after the key";
  ++i;
  while (i < n && IsBlank(line[i])) ++i;
  if (i >= n || line[i] != '"') return "missing opening quote";
  ++i;
  text.clear();
  bool closed = false;
  while (i < n) {
    const char c = line[i++];
    if (c == '"') {
      closed = true;
      break;
    }
    if (c == '\\') {
      if (i >= n) return "missing closing quote";
      switch (line[i++]) {
      case 'n': text.push_back('\n'); break;
      case 't': text.push_back('\t'); break;
      case '"': text.push_back('"'); break;
      case '\\': text.push_back('\\'); break;
      default: return "unknown escape";
      }
      continue;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    // This sees only raw bytes, as escapes were handled above; a line feed can therefore enter the
    // text only as \n, while a tab may also stand as itself.
    if ((u < 0x20 && c != '\t') || u == 0x7F) return "control character in the text";
    text.push_back(c);
  }
  if (!closed) return "missing closing quote";
  while (i < n && IsBlank(line[i])) ++i;
  // Only blanks may follow the closing quote, so a line such as k = "v" # note is refused, comment
  // included.
  if (i != n) return "text after the closing quote";
  return nullptr;
}

} // namespace

QENMsgCatalogParseResult QENParseMsgCatalog(std::string_view bytes)
{
  QENMsgCatalogParseResult result;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::unordered_set<std::string_view> seen;
  std::string key;
  std::string text;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Blank and comment lines count too, so reported numbers match the lines of the file.
    ++lineNo;
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    // Steps over the line feed. For "a\nb" pos goes 0, 2, 4, and the last line needs no line feed
    // of its own.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;

    if (const char* reason = ParseLine(line, key, text)) {
      result.skipped.push_back({lineNo, reason});
      continue;
    }
    result.entries.emplace_back(key, text);
    // Views into the entries would move with the vector: keep the key's view into the input.
    const std::string_view keyView = line.substr(first, key.size());
    // The first entry for a key wins; a later one is taken out again and reported as skipped.
    if (!seen.insert(keyView).second) {
      result.entries.pop_back();
      result.skipped.push_back({lineNo, "duplicate key"});
    }
  }
  return result;
}
