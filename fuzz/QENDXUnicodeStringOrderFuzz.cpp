// Fuzzes the natural order of QENDXUnicodeString: two strings cut from the input are compared
// both ways and against a plain character-by-character reading of the same rules. The order is
// irreflexive and asymmetric for every input; it is not a strict weak ordering for every input
// (equal numbers written with different widths, and runs beyond the 64-bit range, make
// equivalence intransitive), so transitivity is not checked. The total order made from it
// (CompareNaturalTotal) is checked to keep every verdict of operator<.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "QENDXUnicodeString.h"

namespace
{

std::int64_t RunValue(const QENDXUnicodeString& s, std::uint64_t from, std::uint64_t to)
{
  constexpr std::uint64_t kMax = 9223372036854775807ull;
  std::uint64_t v = 0;
  for (std::uint64_t k = from; k < to; ++k) {
    const std::uint64_t d = s[k].GetChar().GetCode() - U'0';
    if (v > (kMax - d) / 10) return 0;
    v = v * 10 + d;
  }
  return static_cast<std::int64_t>(v);
}

bool ReferenceLess(const QENDXUnicodeString& a, const QENDXUnicodeString& b)
{
  const std::uint64_t la = a.Size(), lb = b.Size();
  if (la == 0) return la < lb;
  std::uint64_t i = 0, j = 0;
  while (i < la && j < lb) {
    const QENUnicodeChar ca = a[i].GetChar(), cb = b[j].GetChar();
    if (ca.IsDigit() && cb.IsDigit()) {
      std::uint64_t i2 = i + 1, j2 = j + 1;
      while (i2 < la && a[i2].GetChar().IsDigit()) ++i2;
      while (j2 < lb && b[j2].GetChar().IsDigit()) ++j2;
      const std::int64_t va = RunValue(a, i, i2), vb = RunValue(b, j, j2);
      if (va != vb) return va < vb;
      if (la != lb) return la < lb;
      i = i2;
      j = j2;
    } else if (ca == cb) {
      ++i;
      ++j;
    } else {
      return ca < cb;
    }
  }
  return la < lb;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0) return 0;
  const std::size_t cut = data[0] % size;
  const char* text = reinterpret_cast<const char*>(data) + 1;
  const std::size_t n = size - 1;
  const std::size_t m = cut < n ? cut : n;
  // Exact-size heap copies, so that any read past either string is caught.
  const std::string left(text, m), right(text + m, n - m);
  const QENDXUnicodeString a(std::string_view(left.data(), left.size()));
  const QENDXUnicodeString b(std::string_view(right.data(), right.size()));
  const bool ab = a < b;
  const bool ba = b < a;
  if (a < a || b < b) std::abort();
  if (ab && ba) std::abort();
  if (ab != ReferenceLess(a, b) || ba != ReferenceLess(b, a)) std::abort();
  // The total order keeps every verdict of operator<, is antisymmetric and 0 only for equal bytes.
  const int total = QENDXUnicodeString::CompareNaturalTotal(a.View(), b.View());
  if ((ab && total >= 0) || (ba && total <= 0)) std::abort();
  if (QENDXUnicodeString::CompareNaturalTotal(b.View(), a.View()) != -total) std::abort();
  if ((total == 0) != (a.View() == b.View())) std::abort();
  return 0;
}
