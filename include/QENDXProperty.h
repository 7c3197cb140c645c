// QENDXProperty: one user-defined property of an element, five texts handed to the exchange
// framework as they stand (the library gives them no meaning): the i-th text goes to the i-th list
// of QENIExchangeUserProperties::GetUserProperties.
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENDXUnicodeString.h"

class KORVANE_API QENDXProperty
{
public:
  static constexpr int NbTexts = 5;

  QENDXProperty() = default;
  QENDXProperty(const QENDXUnicodeString& text1, const QENDXUnicodeString& text2,
                const QENDXUnicodeString& text3, const QENDXUnicodeString& text4,
                const QENDXUnicodeString& text5);
  QENDXProperty(const QENDXProperty& other) = default;
  // Copies the five texts (the source keeps them).
  QENDXProperty(QENDXProperty&& other) : QENDXProperty(other) {}
  QENDXProperty& operator=(const QENDXProperty& other);
  QENDXProperty& operator=(QENDXProperty&& other) { return *this = other; }
  virtual ~QENDXProperty();

  // The text at position 1 to 5; an empty text outside.
  const QENDXUnicodeString& GetText(int position) const noexcept;

  // True when all five texts are equal.
  bool operator==(const QENDXProperty& o) const noexcept;
  bool operator!=(const QENDXProperty& o) const noexcept { return !(*this == o); }
  // Lexicographic over the five texts in order, each in the natural order of QENDXUnicodeString.
  bool operator<(const QENDXProperty& o) const noexcept;

  // The five texts concatenated, without separator.
  QENDXUnicodeString AsOneStr() const;
  // The QENDXUnicodeString hash of AsOneStr (texts that only move a boundary hash alike).
  std::uint64_t GetHash() const;

private:
  QENDXUnicodeString _texts[NbTexts];
};
