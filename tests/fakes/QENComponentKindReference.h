// The rule of QENDXFileServices::GetXMLComponent written plainly, for the tests and the fuzz target
// to compare with: 500-byte blocks, each searched together with the 15 bytes before it; the first
// block holding one of the texts decides, then the table order.
#pragma once

#include <cstddef>
#include <string>

namespace qentest
{

inline std::string ReferenceComponentKind(const std::string& bytes)
{
  static const char* const texts[] = {"<PlantModel", "<XmObject3D>", "<KwantXML",
                                      "CompSchema=\"P3D\""};
  static const char* const kinds[] = {"XMPLANTPSComponent", "XMPLANTComponent",
                                      "KwantXMLPSDocument", "TOLV_GENERIC_INPUTDOCUMENT"};
  for (std::size_t start = 0; start < bytes.size(); start += 500) {
    const std::size_t from = start >= 15 ? start - 15 : 0;
    const std::string block = bytes.substr(from, start + 500 - from);
    for (int i = 0; i < 4; ++i)
      if (block.find(texts[i]) != std::string::npos) return kinds[i];
  }
  return "";
}

} // namespace qentest
