// QENMsg: parameters {1}..{9} put into a catalog text by position.
#include "QENMsg.h"

#include <string>

QENUnicodeString QENMsg::BuildMessage(const QENUnicodeString& text, const QENUnicodeString* parameters, int count)
{
  const std::string& in = text.Bytes();
  if (!parameters || count <= 0 || in.find('{') == std::string::npos) return text;

  // Placeholders with a parameter, by character position, found in one pass over the bytes.
  struct Slot
  {
    std::size_t charIndex;
    int parameter;
  };
  Slot slots[64];
  int nslots = 0;
  const bool ascii = text.IsASCII();
  std::size_t chars = 0;  // characters before byte position `at`
  std::size_t at = 0;
  bool more = false;
  for (std::size_t i = in.find('{'); i != std::string::npos; i = in.find('{', i + 1)) {
    if (i + 2 >= in.size()) break;
    if (in[i + 2] != '}' || in[i + 1] < '1' || in[i + 1] > '9' || in[i + 1] - '0' > count) continue;
    if (nslots == 64) {
      more = true;
      break;
    }
    if (ascii) {
      chars = i;
    } else {
      for (; at < i; ++at) chars += (static_cast<unsigned char>(in[at]) & 0xC0) != 0x80;
    }
    at = i;
    slots[nslots++] = {chars, in[i + 1] - '1'};
    i += 2;
  }
  if (nslots == 0) return text;

  if (more) {
    // More placeholders than one pass holds: one linear pass over the bytes instead (the texts are
    // valid UTF-8, so the joined bytes are too).
    std::string joined;
    joined.reserve(in.size());
    std::size_t copied = 0;
    for (std::size_t i = in.find('{'); i != std::string::npos; i = in.find('{', i + 1)) {
      if (i + 2 >= in.size()) break;
      if (in[i + 2] != '}' || in[i + 1] < '1' || in[i + 1] > '9' || in[i + 1] - '0' > count) continue;
      joined.append(in, copied, i - copied);
      joined += parameters[in[i + 1] - '1'].Bytes();
      copied = i + 3;
      i += 2;
    }
    joined.append(in, copied, std::string::npos);
    return QENUnicodeString(std::string_view(joined));
  }

  // Replaced from the last to the first, so that earlier character positions stay valid; the
  // parameter texts are never scanned.
  QENUnicodeString out(text);
  for (int k = nslots - 1; k >= 0; --k) out.ReplaceSubString(slots[k].charIndex, 3, parameters[slots[k].parameter]);
  return out;
}
