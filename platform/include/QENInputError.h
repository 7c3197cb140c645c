// QENInputError: a platform error about bad input (a file, a value, an argument given by the caller).
//
// Constructors: default (identifier 0), from an identifier, from an identifier and two 8-bit (UTF-8)
// texts, which become the parameters {1} and {2} of the message; copy and move. The catalog and key
// are set through the base class (SetCatalogAndKey).
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENError.h"

class KORVANE_API QENInputError : public QENError
{
  QEN_DECLARE_ERROR(QENInputError)

public:
  QENInputError();
  explicit QENInputError(std::uint32_t identifier);
  QENInputError(std::uint32_t identifier, const char* text1, const char* text2);
  QENInputError(const QENInputError& other);
  QENInputError(QENInputError&& other) noexcept;
  QENInputError& operator=(const QENInputError& other);
  QENInputError& operator=(QENInputError&& other) noexcept;
  ~QENInputError() override;
};
