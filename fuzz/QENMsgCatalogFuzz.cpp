// Catalog parser on arbitrary bytes: never crashes, keeps only well-formed entries (non-empty key,
// valid UTF-8 text without NUL), and message building on every kept text stays valid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "QENMsg.h"
#include "QENMsgCatalogParser.h"
#include "QENUnicodeString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const QENMsgCatalogParseResult r = QENParseMsgCatalog(bytes);
  const QENUnicodeString params[2] = {QENUnicodeString("p1"), QENUnicodeString("\xC3\xA9")};
  for (const auto& [key, text] : r.entries) {
    if (key.empty() || text.find('\0') != std::string::npos) std::abort();
    if (VRMSysUCAlgorithm::IsUTF8(text.data(), text.size()) != 0) std::abort();
    const QENUnicodeString source{std::string_view(text)};
    const QENUnicodeString built = QENMsg::BuildMessage(source, params, 2);
    if (VRMSysUCAlgorithm::IsUTF8(built.ConvertToChar(), built.GetLengthInByte()) != 0)
      std::abort();
    if (QENUnicodeString(built.ConvertToChar()).GetLengthInChar() != built.GetLengthInChar())
      std::abort();
  }
  for (const QENMsgCatalogSkippedLine& s : r.skipped)
    if (s.line < 1 || s.reason.empty()) std::abort();
  return 0;
}
