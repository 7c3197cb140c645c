// korvane sort: the lines of standard input in the library's natural order, made total
// (QENDXUnicodeString::CompareNaturalTotal). Large inputs are sorted in parallel: chunks sorted on
// their own threads, then merged pairwise.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "KorvaneCli.h"
#include "QENDXUnicodeString.h"

namespace korvane
{

namespace
{

// Reads all of standard input into one string, describes each line by a view into it, sorts the
// views and writes the lines out, each ended by a line feed. Sorting moves only these small
// records, never the text. Large inputs are cut into chunks that threads sort separately, then
// pairs of neighbouring chunks are merged back and forth between two arrays until one run remains.
struct Line
{
  // Points into the input string held by Sort, which must stay unchanged until the output is
  // built.
  std::string_view text;
  std::size_t chars; // length in characters, counted once
};

bool Less(const Line& a, const Line& b)
{
  return QENDXUnicodeString::CompareNaturalTotal(a.text, a.chars, b.text, b.chars) < 0;
}

// Sorts lines with up to threads threads (a total order, so the result is the same for any count).
void ParallelSort(std::vector<Line>& lines, unsigned threads)
{
  constexpr std::size_t kMinChunk = 1 << 16;
  // 200000 lines with 8 threads give 200000 / 65536 = 3 chunks; below 131072 lines a single
  // std::sort does the work.
  std::size_t chunks = std::min<std::size_t>(threads, lines.size() / kMinChunk);
  if (chunks < 2) {
    std::sort(lines.begin(), lines.end(), Less);
    return;
  }
  std::vector<std::size_t> bounds;
  // Chunk c spans bounds[c] to bounds[c + 1]; 200000 lines in 3 chunks give 0, 66666, 133333,
  // 200000.
  for (std::size_t c = 0; c <= chunks; ++c) bounds.push_back(lines.size() * c / chunks);
  {
    std::vector<std::thread> workers;
    for (std::size_t c = 0; c < chunks; ++c)
      workers.emplace_back([&, c] {
        std::sort(lines.begin() + static_cast<std::ptrdiff_t>(bounds[c]),
                  lines.begin() + static_cast<std::ptrdiff_t>(bounds[c + 1]), Less);
      });
    for (std::thread& w : workers) w.join();
  }
  std::vector<Line> scratch(lines.size());
  std::vector<Line>* from = &lines;
  std::vector<Line>* to = &scratch;
  // Each pass roughly halves the runs: 3 chunks have 4 bounds, then 3, then 2, which is one sorted
  // run.
  while (bounds.size() > 2) {
    std::vector<std::size_t> merged;
    std::vector<std::thread> workers;
    for (std::size_t c = 0; c + 1 < bounds.size(); c += 2) {
      merged.push_back(bounds[c]);
      const std::size_t lo = bounds[c];
      const std::size_t mid = bounds[c + 1];
      // An odd last run has no partner and merges with an empty range, which copies it so that the
      // target array is complete.
      const std::size_t hi = c + 2 < bounds.size() ? bounds[c + 2] : bounds[c + 1];
      workers.emplace_back([from, to, lo, mid, hi] {
        std::merge(from->begin() + static_cast<std::ptrdiff_t>(lo),
                   from->begin() + static_cast<std::ptrdiff_t>(mid),
                   from->begin() + static_cast<std::ptrdiff_t>(mid),
                   from->begin() + static_cast<std::ptrdiff_t>(hi),
                   to->begin() + static_cast<std::ptrdiff_t>(lo), Less);
      });
      if (c + 2 >= bounds.size()) break;
    }
    for (std::thread& w : workers) w.join();
    merged.push_back(bounds.back());
    bounds = std::move(merged);
    std::swap(from, to);
  }
  // After an odd number of passes the result lies in scratch, as with 2 chunks and one merge.
  if (from != &lines) lines.swap(*from);
}

} // namespace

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
    // fread returns 0 both at end of input and on error, so only ferror tells them apart.
    if (std::ferror(stdin))
      return Fail("sort", std::string("cannot read standard input: ") + std::strerror(errno));
  }
  std::vector<Line> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    lines.push_back({line, QENDXUnicodeString::CountCharacters(line)});
    // A final line feed adds no empty line, but "a\n\nb" gives "a", "" and "b".
    start = end + 1;
  }
  // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
  ParallelSort(lines, std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  std::string out;
  out.reserve(text.size() + 1);
  for (const Line& line : lines) {
    out.append(line.text);
    out += '\n';
  }
  return WriteOutput("sort", "-", out);
}

} // namespace korvane
