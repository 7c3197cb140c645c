// GetRelativePath on two arbitrary absolute paths (the input split at its first line feed): never
// crashes, and for paths of plain elements ("a", "b", ".", "..", separators) the relative path
// leads from the directory of the first to the second: joined to that directory and normalised,
// it gives the second path normalised (and "." names the first path itself).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "QENDXFileServices.h"
#include "QENUnicodeString.h"

namespace
{

// The elements of an absolute path with "." and ".." resolved lexically.
std::vector<std::string> Normalised(std::string_view path)
{
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t slash = path.find('/', from);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view e = path.substr(from, slash - from);
    if (e == "..") {
      if (!out.empty()) out.pop_back();
    } else if (!e.empty() && e != ".") {
      out.emplace_back(e);
    }
    from = slash + 1;
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t lf = bytes.find('\n');
  if (lf == std::string_view::npos) return 0;
  const std::string from = "/" + std::string(bytes.substr(0, lf));
  const std::string to = "/" + std::string(bytes.substr(lf + 1));
  QENUnicodeString out;
  const HRESULT hr = QENDXFileServices::GetRelativePath(
      QENUnicodeString(std::string_view(from)), QENUnicodeString(std::string_view(to)), out);
  if (hr != S_OK) return 0;
  if (from.find_first_not_of("ab./") != std::string::npos ||
      to.find_first_not_of("ab./") != std::string::npos)
    return 0;
  // A path to from itself is ".".
  if (Normalised(from) == Normalised(to)) {
    if (out.View() != ".") std::abort();
    return 0;
  }
  std::vector<std::string> dir = Normalised(from);
  if (!dir.empty()) dir.pop_back(); // the file's directory
  std::string joined;
  for (const std::string& e : dir) joined += "/" + e;
  joined += "/" + std::string(out.View());
  if (Normalised(joined) != Normalised(to)) std::abort();
  return 0;
}
