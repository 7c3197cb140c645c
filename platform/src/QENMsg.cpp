// QENMsg: parameters {1}..{9} put into a catalog text by position.
#include "QENMsg.h"

#include <string>

QENUnicodeString QENMsg::BuildMessage(const QENUnicodeString& text,
                                      const QENUnicodeString* parameters, int count)
{
  const std::string& in = text.Bytes();
  if (!parameters || count <= 0 || in.find('{') == std::string::npos) return text;

  // One pass over the bytes: each placeholder with a parameter is replaced, everything else is
  // copied, and the parameter texts are never scanned. The texts are valid UTF-8, so the joined
  // bytes are too.
  std::string joined;
  std::size_t copied = 0;
  for (std::size_t i = in.find('{'); i != std::string::npos; i = in.find('{', i + 1)) {
    if (i + 2 >= in.size()) break;
    if (in[i + 2] != '}' || in[i + 1] < '1' || in[i + 1] > '9' || in[i + 1] - '0' > count) continue;
    if (copied == 0) joined.reserve(in.size());
    joined.append(in, copied, i - copied);
    joined += parameters[in[i + 1] - '1'].Bytes();
    copied = i + 3;
    i += 2;
  }
  if (copied == 0) return text; // no placeholder with a parameter
  joined.append(in, copied, std::string::npos);
  return QENUnicodeString(std::string_view(joined));
}
