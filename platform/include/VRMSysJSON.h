// VRMSysJSON: the platform's JSON reader, on nlohmann/json. Parses one document and answers
// questions about its members.
//
// Limits: nesting deeper than kMaxDepth (arrays and objects) is refused before any tree is built,
// so a hostile document cannot exhaust the stack or the memory of a deep tree.
//
// Threads: one reader must not be used by two threads at once; distinct readers are independent.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>

#include "KorvaneExport.h"
#include "QENString.h"
#include "QENTypes.h"

class KORVANE_API VRMSysJSON
{
public:
  static constexpr int kMaxDepth = 256;

  VRMSysJSON();
  VRMSysJSON(const VRMSysJSON&) = delete;
  VRMSysJSON& operator=(const VRMSysJSON&) = delete;
  ~VRMSysJSON();

  // Parses the size bytes at text (UTF-8). S_OK; E_FAIL for text that is not one JSON document
  // or nests deeper than kMaxDepth (the reader is then empty); E_INVALIDARG for null text with a
  // non-zero size.
  HRESULT Parse(const char* text, std::size_t size);

  // Follows the object members named by path from the top level. S_OK with the member's text when
  // it is a JSON string; S_FALSE (value emptied) when it exists but is not a string; E_FAIL when a
  // step is missing or not an object, or nothing was parsed.
  HRESULT GetString(std::initializer_list<const char*> path, QENString& value) const;

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};
