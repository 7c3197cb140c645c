// QENResourceError: a platform error about a resource (memory, file, catalog, component) the code
// could not obtain. The library's own errors (QENMotorError) derive from it.
//
// Constructors: default (identifier 0), from an identifier, from an identifier and two 8-bit (UTF-8)
// texts, which become the parameters {1} and {2} of the message; copy and move. The catalog and key
// are set through the base class (SetCatalogAndKey).
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENError.h"

class KORVANE_API QENResourceError : public QENError
{
  QEN_DECLARE_ERROR(QENResourceError)

public:
  QENResourceError();
  explicit QENResourceError(std::uint32_t identifier);
  QENResourceError(std::uint32_t identifier, const char* text1, const char* text2);
  QENResourceError(const QENResourceError& other);
  QENResourceError(QENResourceError&& other) noexcept;
  QENResourceError& operator=(const QENResourceError& other);
  QENResourceError& operator=(QENResourceError&& other) noexcept;
  ~QENResourceError() override;
};
