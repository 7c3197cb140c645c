// korvane ini get / set: one entry of an INI settings file. get reads through the library's INI
// reader; set edits the text in place, finding the entry by the same rules as the reader (see
// QENDXIniFileReader.h), so that every other byte of the file stays as it was.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "KorvaneCli.h"
#include "QENDXIniFileReader.h"
#include "QENDXKeyValueConfigFile.h"
#include "QENDXUnicodeString.h"

namespace korvane
{

namespace
{

struct Line
{
  std::size_t begin;
  std::size_t end; // without the line feed
  bool lineFeed;
};

std::vector<Line> SplitLines(const std::string& text)
{
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back({start, text.size(), false});
      break;
    }
    lines.push_back({start, lf, true});
    start = lf + 1;
  }
  return lines;
}

// The maximal runs of bytes that are neither d1 nor d2, as offsets into line.
std::vector<std::pair<std::size_t, std::size_t>> Runs(std::string_view line, char d1, char d2)
{
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == d1 || line[i] == d2)) ++i;
    const std::size_t s = i;
    while (i < line.size() && line[i] != d1 && line[i] != d2) ++i;
    if (i > s) runs.emplace_back(s, i);
  }
  return runs;
}

// A run as the reader names it: up to its first NUL byte.
std::string Name(std::string_view line, std::pair<std::size_t, std::size_t> run)
{
  std::string_view v = line.substr(run.first, run.second - run.first);
  return std::string(v.substr(0, v.find('\0')));
}

// Where the reader finds each section and entry: the line of every stored entry, and the lines
// that each section's block spans (its header up to the next header).
struct IniLayout
{
  struct Section
  {
    std::map<std::string, std::size_t> entries; // key -> line
    std::size_t header = 0;
    std::size_t end = 0; // the line that ended the block (a header), or the number of lines
  };
  std::map<std::string, Section> stored;
  std::map<std::string, std::pair<std::size_t, std::size_t>>
      firstBlock; // any header: [header, end)
};

IniLayout Layout(const std::string& text, const std::vector<Line>& lines)
{
  IniLayout layout;
  std::string name;
  std::size_t header = 0;
  std::map<std::string, std::size_t> entries;
  std::string openBlock; // the name of the last header seen, for firstBlock
  bool blockOpen = false;
  const auto endSection = [&](std::size_t at) {
    if (entries.empty() || name.empty()) return; // an empty section keeps its name current
    if (!layout.stored.count(name)) layout.stored[name] = {entries, header, at};
    entries.clear();
    name.clear();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line(text.data() + lines[i].begin, lines[i].end - lines[i].begin);
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      endSection(i);
      if (blockOpen && layout.firstBlock[openBlock].second == 0)
        layout.firstBlock[openBlock].second = i;
      const auto runs = Runs(line, '[', ']');
      if (!runs.empty()) {
        name = Name(line, runs.front());
        header = i;
        openBlock = name;
        blockOpen = true;
        layout.firstBlock.try_emplace(name, i, 0);
      }
      continue;
    }
    const auto runs = Runs(line, '=', '"');
    if (runs.size() >= 2) entries.try_emplace(Name(line, runs.front()), i);
  }
  endSection(lines.size());
  if (blockOpen && layout.firstBlock[openBlock].second == 0)
    layout.firstBlock[openBlock].second = lines.size();
  return layout;
}

// The text with key="value" placed by the reader's rules (see the usage of ini set).
std::string SetEntry(const std::string& text, const std::string& section, const std::string& key,
                     const std::string& value)
{
  const std::vector<Line> lines = SplitLines(text);
  const IniLayout layout = Layout(text, lines);
  const std::string entry = key + "=\"" + value + "\"";

  const auto stored = layout.stored.find(section);
  if (stored != layout.stored.end()) {
    const auto found = stored->second.entries.find(key);
    if (found != stored->second.entries.end()) {
      // Keep the line up to the end of its name, replace what follows by the one value.
      const Line& l = lines[found->second];
      const std::string_view line(text.data() + l.begin, l.end - l.begin);
      const std::size_t nameEnd = Runs(line, '=', '"').front().second;
      std::string out = text.substr(0, l.begin + nameEnd);
      out += "=\"" + value + "\"";
      out.append(text, l.end, std::string::npos);
      return out;
    }
  }
  std::size_t header = 0, end = 0;
  if (stored != layout.stored.end()) {
    header = stored->second.header;
    end = stored->second.end;
  } else if (const auto block = layout.firstBlock.find(section); block != layout.firstBlock.end()) {
    header = block->second.first;
    end = block->second.second;
  } else {
    std::string out = text;
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out + "[" + section + "]\n" + entry + "\n";
  }
  // At the end of the section: after its last line that is not empty.
  std::size_t last = header;
  for (std::size_t i = header + 1; i < end; ++i)
    if (lines[i].end > lines[i].begin) last = i;
  const Line& l = lines[last];
  std::string out = text.substr(0, l.end);
  out += '\n';
  out += entry;
  if (l.lineFeed) {
    out += '\n';
    out.append(text, l.end + 1, std::string::npos);
  }
  return out;
}

void FreeSettings(SETTINGS_MAP& settings)
{
  for (auto& [name, record] : settings) {
    if (SETTINGS_MAP* section = record ? record->GetSection() : nullptr)
      for (auto& [key, child] : *section) delete child;
    delete record;
  }
  settings.clear();
}

const char* Forbidden(const std::string& text, const char* bytes)
{
  if (text.empty()) return "is empty";
  if (text.find('\0') != std::string::npos) return "holds a NUL byte";
  for (const char* b = bytes; *b; ++b)
    if (text.find(*b) != std::string::npos) {
      switch (*b) {
      case '"': return "holds a double quote";
      case '=': return "holds \"=\"";
      case '\n': return "holds a line feed";
      case '[': return "holds \"[\"";
      case ']': return "holds \"]\"";
      default: return "holds a byte the file form cannot keep";
      }
    }
  return nullptr;
}

int Get(const Args& args)
{
  if (args.size() != 4) return UsageError("ini", "ini get takes FILE SECTION KEY");
  const std::string& path = args[1];
  struct stat st
  {};
  if (::stat(path.c_str(), &st) != 0) return Fail("ini", path + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Fail("ini", path + ": not a regular file");
  std::fstream file(path, std::ios::in | std::ios::binary);
  if (!file) return Fail("ini", path + ": " + std::strerror(errno));
  SETTINGS_MAP settings;
  QENDXIniFileReader().ReadSettingsFromFile(file, settings);
  bool found = false;
  const auto section = settings.find(QENDXUnicodeString(args[2]));
  if (section != settings.end() && section->second && section->second->GetSection()) {
    const SETTINGS_MAP& entries = *section->second->GetSection();
    const auto entry = entries.find(QENDXUnicodeString(args[3]));
    if (entry != entries.end() && entry->second && entry->second->GetList()) {
      for (const QENDXUnicodeString& v : *entry->second->GetList())
        std::printf("%s\n", v.ConvertToChar());
      found = true;
    }
  }
  FreeSettings(settings);
  if (!found)
    return Fail("ini", "no entry \"" + args[3] + "\" in section \"" + args[2] + "\" of " + path);
  return kSuccess;
}

int Set(const Args& args)
{
  if (args.size() != 5) return UsageError("ini", "ini set takes FILE SECTION KEY VALUE");
  const std::string& section = args[2];
  const std::string& key = args[3];
  const std::string& value = args[4];
  if (const char* why = Forbidden(section, "[]\n"))
    return UsageError("ini", "the section name " + std::string(why));
  if (const char* why = Forbidden(key, "=\"\n"))
    return UsageError("ini", "the key " + std::string(why));
  if (const char* why = Forbidden(value, "=\"\n"))
    return UsageError("ini", "the value " + std::string(why) + "; the INI form has no escapes");

  std::string path = args[1];
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) { // edit the file the link names, keep the link
    const auto target = std::filesystem::weakly_canonical(path, ec);
    if (ec) return Fail("ini", path + ": " + ec.message());
    path = target.string();
  }
  std::string text;
  struct stat st
  {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return Fail("ini", path + ": not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("ini", path + ": " + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return Fail("ini", path + ": read error");
    text = content.str();
  } else if (errno != ENOENT) {
    return Fail("ini", path + ": " + std::strerror(errno));
  }
  return WriteOutput("ini", path, SetEntry(text, section, key, value));
}

} // namespace

int Ini(const Args& args)
{
  if (args.empty()) return UsageError("ini", "expected get or set");
  if (args[0] == "get") return Get(args);
  if (args[0] == "set") return Set(args);
  return UsageError("ini", "unknown action \"" + args[0] + "\" (get or set)");
}

} // namespace korvane
