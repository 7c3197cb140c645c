// Outside text through the name and path services and the two string encodings: no crash, no
// out-of-range read, and the encodings give their text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "QENDXFileServices.h"

namespace
{

void Check(bool condition)
{
  if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const QENUnicodeString text(std::string_view(reinterpret_cast<const char*>(data), size));

  QENUnicodeString encoded, decoded;
  Check(QENDXFileServices::EncodeString(text, encoded, "DYNAMIC_REARRANGE") == S_OK);
  Check(QENDXFileServices::DecodeString(encoded, decoded, "DYNAMIC_REARRANGE") == S_OK);
  // The decoded text is the original followed by blanks only.
  Check(decoded.View().substr(0, text.GetLengthInByte()) == text.View());
  Check(decoded.View().find_first_not_of(' ', text.GetLengthInByte()) == std::string_view::npos);
  // Any text, encoded or not, decodes without harm.
  Check(QENDXFileServices::DecodeString(text, decoded, "DYNAMIC_REARRANGE") == S_OK);

  Check(QENDXFileServices::EncodeString(text, encoded, "UTF-8") == S_OK);
  Check(QENDXFileServices::DecodeString(encoded, decoded, "UTF-8") == S_OK);
  Check(decoded.View() == text.View());
  Check(QENDXFileServices::DecodeString(text, decoded, "UTF-8") == S_OK);

  const QENUnicodeString valid = QENDXFileServices::TransformToValidFileName(text);
  Check(valid.GetLengthInChar() == text.GetLengthInChar());

  QENUnicodeString ext, dir, name, rel;
  (void)QENDXFileServices::GetFileExtension(text, ext);
  (void)QENDXFileServices::GetFileName(text, name);
  (void)QENDXFileServices::SplitPath(text, dir, name, ext);
  QENListValQENUnicodeString tokens;
  Check(QENDXFileServices::TokenizePath(text, tokens) == S_OK);
  const QENUnicodeString absolute = QENUnicodeString("/") + text;
  (void)QENDXFileServices::GetRelativePath(absolute, QENUnicodeString("/a/b/c"), rel);
  (void)QENDXFileServices::GetRelativePath(QENUnicodeString("/a/x"), absolute, rel);

  // The registry, kept small.
  static int calls = 0;
  if (++calls % 1000 == 0) QENDXFileServices::ReleaseResolvedValidFileNamesData();
  QENUnicodeString out;
  Check(QENDXFileServices::GetResolvedValidSaveFileName(text, "stp", size % 2 == 0, out) == S_OK);
  return 0;
}
