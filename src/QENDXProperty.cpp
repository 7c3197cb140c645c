/*
 * Holds a fixed row of texts as one value that can be compared, ordered and hashed. Equality and
 * order go text by text, the first difference deciding, while the hash is taken over all texts
 * joined.
 */
#include "QENDXProperty.h"

QENDXProperty::QENDXProperty(const QENDXUnicodeString& text1, const QENDXUnicodeString& text2,
                             const QENDXUnicodeString& text3, const QENDXUnicodeString& text4,
                             const QENDXUnicodeString& text5)
    : _texts{text1, text2, text3, text4, text5}
{}

QENDXProperty& QENDXProperty::operator=(const QENDXProperty& other)
{
  if (this != &other)
    for (int i = 0; i < NbTexts; ++i) _texts[i] = other._texts[i];
  return *this;
}

QENDXProperty::~QENDXProperty() = default;

// Positions count from 1; any other position gives a shared empty text, so the reference is valid
// in both cases.
const QENDXUnicodeString& QENDXProperty::GetText(int position) const noexcept
{
  static const QENDXUnicodeString empty;
  return position >= 1 && position <= NbTexts ? _texts[position - 1] : empty;
}

bool QENDXProperty::operator==(const QENDXProperty& o) const noexcept
{
  for (int i = 0; i < NbTexts; ++i)
    if (!(_texts[i] == o._texts[i])) return false;
  return true;
}

bool QENDXProperty::operator<(const QENDXProperty& o) const noexcept
{
  for (int i = 0; i < NbTexts; ++i) {
    if (_texts[i] < o._texts[i]) return true;
    if (o._texts[i] < _texts[i]) return false;
  }
  return false;
}

QENDXUnicodeString QENDXProperty::AsOneStr() const
{
  QENDXUnicodeString all(_texts[0]);
  for (int i = 1; i < NbTexts; ++i) all.Append(_texts[i]);
  return all;
}

// Equal properties join to equal strings and so hash alike. The reverse does not hold: "ab", "c"
// and "a", "bc" both join to "abc".
std::uint64_t QENDXProperty::GetHash() const { return AsOneStr().GetHash(); }
