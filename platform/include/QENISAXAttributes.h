// QENISAXAttributes: the attributes of one start-element event of the SAX2 reader.
//
// Indexes count from 0 (the SAX order of the attributes in the start tag). Names are qualified
// names ("prefix:local" or "local"); values are the attribute values with character and predefined
// entity references decoded (other entity references are kept as written: the reader substitutes
// no entity). Views stay valid until the handler returns from the event.
#pragma once

#include <string_view>

#include "KorvaneExport.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENISAXAttributes
{
public:
  virtual ~QENISAXAttributes() = default;

  virtual int GetLength() const noexcept = 0;
  // Empty views for an index out of range.
  virtual std::string_view GetQName(int index) const noexcept = 0;
  virtual std::string_view GetValue(int index) const noexcept = 0;

  // The value of the attribute named qName: true and value set, or false (value untouched).
  bool GetValue(std::string_view qName, std::string_view& value) const noexcept
  {
    const int n = GetLength();
    for (int i = 0; i < n; ++i)
      if (GetQName(i) == qName) {
        value = GetValue(i);
        return true;
      }
    return false;
  }
  // The same into a platform string: S_OK, or S_FALSE with value emptied when absent.
  HRESULT GetValue(std::string_view qName, QENUnicodeString& value) const
  {
    std::string_view v;
    if (!GetValue(qName, v)) {
      value.Clear();
      return S_FALSE;
    }
    value = QENUnicodeString(v);
    return S_OK;
  }
};
