// QENMsg: building a message from a catalog text and its parameters.
//
// BuildMessage replaces each {n} (n from 1 to 9) of text by parameters[n-1]. A {n} without a
// parameter (n > count) is left as it is, so that a missing argument shows in the output; every
// other character is copied unchanged. Parameter texts are not scanned again.
//
// Threads: stateless, callable from any thread.
#pragma once

#include "KorvaneExport.h"
#include "QENUnicodeString.h"

class KORVANE_API QENMsg
{
public:
  static QENUnicodeString BuildMessage(const QENUnicodeString& text,
                                       const QENUnicodeString* parameters, int count);
  static QENUnicodeString BuildMessage(const QENUnicodeString& text)
  {
    return BuildMessage(text, nullptr, 0);
  }
};
