// QENMsg: parameters {1}..{9} put into a catalog text by position.
#include "QENMsg.h"

#include <string>

QENUnicodeString QENMsg::BuildMessage(const QENUnicodeString& text, const QENUnicodeString* parameters, int count)
{
  const std::string& in = text.Bytes();
  if (!parameters) count = 0;
  std::size_t brace = in.find('{');
  if (brace == std::string::npos) return text;

  std::string out;
  std::size_t extra = 0;
  for (int i = 0; i < count; ++i) extra += parameters[i].GetLengthInByte();
  out.reserve(in.size() + extra);
  std::size_t from = 0;
  while (brace != std::string::npos) {
    if (brace + 2 < in.size() && in[brace + 2] == '}' && in[brace + 1] >= '1' && in[brace + 1] <= '9') {
      const int n = in[brace + 1] - '0';
      if (n <= count) {
        out.append(in, from, brace - from);
        out += parameters[n - 1].Bytes();
        from = brace + 3;
        brace = in.find('{', from);
        continue;
      }
    }
    brace = in.find('{', brace + 1);
  }
  out.append(in, from, std::string::npos);
  return QENUnicodeString(std::string_view(out));
}
