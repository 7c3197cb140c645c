// Joining path parts.
#include "QENPathJoin.h"

#include <string>
#include <string_view>

namespace qen::internal
{

// Joins two path parts by looking only at the characters that meet, so "a//" and "/b" give "a//b".
QENUnicodeString JoinPath(const QENUnicodeString& a, const QENUnicodeString& b)
{
  constexpr char kSeparator = '/';
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  std::string s(a.View());
  // back() and front() need non-empty text, which the two returns above ensure.
  const bool endsWith = s.back() == kSeparator;
  const bool startsWith = b.View().front() == kSeparator;
  if (!endsWith && !startsWith) s.push_back(kSeparator);
  s.append(endsWith && startsWith ? b.View().substr(1) : b.View());
  return QENUnicodeString(std::string_view(s));
}

} // namespace qen::internal
