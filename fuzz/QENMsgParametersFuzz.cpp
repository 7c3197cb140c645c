// Catalog texts with parameters: the first byte gives how many parameters the caller holds (0-9),
// the rest is a catalog file. Building every parsed text with exactly that many parameters (in an
// array of that size on the heap, so that a read past it is caught) never reads past the array,
// leaves every {n} past the count as written, and gives valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "QENMsg.h"
#include "QENMsgCatalogParser.h"
#include "QENUnicodeString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0) return 0;
  const int count = data[0] % 10;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const QENMsgCatalogParseResult r = QENParseMsgCatalog(bytes);
  const auto params = std::make_unique<QENUnicodeString[]>(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    params[i] = QENUnicodeString(("<p" + std::to_string(i + 1) + ">").c_str());
  for (const auto& [key, text] : r.entries) {
    const QENUnicodeString built =
        QENMsg::BuildMessage(QENUnicodeString(std::string_view(text)), params.get(), count);
    const std::string_view out = built.View();
    if (VRMSysUCAlgorithm::IsUTF8(out.data(), out.size()) != 0) std::abort();
    // A placeholder past the count stays as written.
    for (int n = count + 1; n <= 9; ++n) {
      const std::string placeholder = "{" + std::to_string(n) + "}";
      if (text.find(placeholder) != std::string::npos && out.find(placeholder) == std::string::npos)
        std::abort();
    }
  }
  return 0;
}
