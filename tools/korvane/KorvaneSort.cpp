// korvane sort: the lines of standard input in the library's natural order, made total.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "KorvaneCli.h"
#include "QENDXUnicodeString.h"

namespace korvane
{

int Sort(const Args& args)
{
  if (!args.empty())
    return UsageError("sort", "takes no arguments; the lines come on standard input");
  std::string text;
  {
    std::vector<char> buffer(1 << 20);
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0)
      text.append(buffer.data(), n);
    if (std::ferror(stdin))
      return Fail("sort", std::string("cannot read standard input: ") + std::strerror(errno));
  }
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end(), [](std::string_view a, std::string_view b) {
    return QENDXUnicodeString::CompareNaturalTotal(a, b) < 0;
  });
  std::string out;
  out.reserve(text.size() + 1);
  for (const std::string_view line : lines) {
    out.append(line);
    out += '\n';
  }
  return WriteOutput("sort", "-", out);
}

} // namespace korvane
