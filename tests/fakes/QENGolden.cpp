/*
 * Compares produced text with a stored file and explains a mismatch in readable form.
 * MatchesGolden either rewrites the stored file or compares it byte for byte, and hands differing
 * texts to FirstDifference, which finds the line and prints it from both sides with control bytes
 * escaped. MaskedReport is to be applied beforehand, so that directories and timings do not cause
 * differences.
 */
#include "QENGolden.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string_view>

#include "QENTestScopes.h"

namespace qentest
{

namespace
{

std::string Escaped(std::string_view bytes)
{
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass the test below 0x20;
    // the cast lets UTF-8 text through unescaped.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (u < 0x20 || u == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else
      out += c;
  }
  return out;
}

// The line of text that starts at start, quoted and escaped.
std::string LineAt(const std::string& text, std::size_t start)
{
  // Reached when one text stops exactly where the differing line begins, as "a\n" does against
  // "a\nb".
  if (start >= text.size()) return "<end of file>";
  const std::size_t end = text.find('\n', start);
  const std::size_t length = (end == std::string::npos ? text.size() : end) - start;
  std::string quoted(1, '"');
  quoted += Escaped(std::string_view(text).substr(start, length));
  quoted += '"';
  if (end == std::string::npos) quoted += " (no line feed)";
  return quoted;
}

} // namespace

std::string FirstDifference(const std::string& expected, const std::string& actual)
{
  const auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto at = static_cast<std::size_t>(e - expected.begin());
  if (e == expected.end() && a == actual.end()) return "no difference\n";
  // The common prefix fixes the line and where it starts, in both texts.
  const std::size_t lineStart = at == 0 ? 0 : expected.rfind('\n', at - 1) + 1; // npos + 1 == 0
  const auto line = 1 + std::count(expected.begin(), e, '\n');
  return "first difference at line " + std::to_string(line) + ", column " +
         std::to_string(at - lineStart + 1) + ":\n  expected: " + LineAt(expected, lineStart) +
         "\n  actual:   " + LineAt(actual, lineStart) + "\n";
}

::testing::AssertionResult MatchesGolden(const std::string& relative, const std::string& actual)
{
  const std::filesystem::path golden = std::filesystem::path(KORVANE_GOLDEN_DIR) / relative;
  // The variable's presence is enough, even with an empty value. This path returns without
  // comparing anything.
  if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
    std::ofstream out(golden, std::ios::binary | std::ios::trunc);
    out << actual;
    if (!out) return ::testing::AssertionFailure() << "cannot rewrite " << golden;
    return ::testing::AssertionSuccess();
  }
  // ReadFile gives an empty string for a file it cannot open, so a missing file and an empty one
  // share the failure below.
  const std::string expected = ReadFile(golden.string());
  if (expected.empty())
    return ::testing::AssertionFailure() << golden << " is missing or empty; actual file:\n"
                                         << actual;
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "differs from " << golden << ", "
                                       << FirstDifference(expected, actual) << "actual file:\n"
                                       << actual;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
  // An empty search text is found at every position, so the loop would never end.
  if (from.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again: "a" to "aa" turns "a" into "aa" and stops.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string MaskedReport(std::string text, const std::string& dir)
{
  ReplaceAll(text, dir, "<dir>");
  // Digits are needed on both sides of the point: "time in seconds : 1.25" becomes "time in
  // seconds : <seconds>", while "time in seconds : 1" stays as it is.
  static const std::regex seconds("((?:time in seconds|en secondes) : )[0-9]+\\.[0-9]+");
  return std::regex_replace(text, seconds, "$1<seconds>");
}

} // namespace qentest
