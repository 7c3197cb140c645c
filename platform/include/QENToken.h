// QENToken: a tokenizer over a QENUnicodeString.
//
// GetNextToken skips any run of separator characters, then gives the characters up to the next
// separator. When the string is used up it gives the empty string, so consecutive separators never
// produce empty tokens in the middle.
#pragma once

#include <cstddef>

#include "KorvaneExport.h"
#include "QENUnicodeString.h"

class KORVANE_API QENToken
{
public:
  // option is kept for callers; 0 is the only mode. The tokenizer's own separators are blanks,
  // tabs and line ends.
  explicit QENToken(const QENUnicodeString& text, int option = 0);

  // Next token separated by any character of separators.
  QENUnicodeString GetNextToken(const QENUnicodeString& separators);
  // Next token separated by the tokenizer's own separators.
  QENUnicodeString GetNextToken();

private:
  QENUnicodeString _text;
  std::size_t _pos = 0; // byte offset
  QENUnicodeString _separators;
};
