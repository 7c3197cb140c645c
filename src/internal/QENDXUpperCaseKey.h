// Keys of the entity-mapping tables: hashed and compared by their upper-case forms (the platform's
// simple case mapping), so "Hole", "HOLE" and "hole" are one key. ASCII keys, the usual case, are
// folded byte by byte without a copy.
#pragma once

#include <cstdint>
#include <string_view>

#include "QENUnicodeString.h"

namespace qendx
{

inline bool IsAsciiKey(std::string_view key) noexcept
{
  for (const char c : key)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

inline char AsciiUpper(char c) noexcept
{
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// 32-bit FNV-1a of the upper-case form of key.
inline std::uint32_t UpperCaseHash(std::string_view key)
{
  std::uint32_t h = 2166136261u;
  const auto mix = [&h](char c) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  };
  if (IsAsciiKey(key)) {
    for (const char c : key) mix(AsciiUpper(c));
  } else {
    QENUnicodeString upper(key);
    upper.ToUpper();
    for (const char c : upper.View()) mix(c);
  }
  return h;
}

inline bool UpperCaseEqual(std::string_view a, std::string_view b)
{
  if (IsAsciiKey(a) && IsAsciiKey(b)) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
  }
  QENUnicodeString ua(a), ub(b);
  ua.ToUpper();
  ub.ToUpper();
  return ua == ub;
}

// A lookup probe: a key that a table object is made from to be looked for (not copied: the key
// must outlive the probe).
struct ProbeKey
{
  std::string_view key;
};

// Functors for QENSysSimpleHashTable over objects with a Key() view.
template <class T>
struct UpperCaseKeyHash
{
  std::uint32_t operator()(const T& t) const { return UpperCaseHash(t.Key()); }
};
template <class T>
struct UpperCaseKeyEqual
{
  bool operator()(const T& a, const T& b) const { return UpperCaseEqual(a.Key(), b.Key()); }
};

} // namespace qendx
