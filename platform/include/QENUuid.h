// QENUuid: a 16-byte universally unique identifier; new values are random RFC 4122 version 4
// from a cryptographic generator.
#pragma once

#include <array>
#include <cstddef>

#include "KorvaneExport.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENUuid
{
public:
  // A nil (all-zero) identifier; call Generate (or use Create) for a random one.
  QENUuid() noexcept = default;
  explicit QENUuid(const std::array<unsigned char, 16>& bytes) noexcept : _bytes(bytes) {}

  // Replaces the value by a new random version-4 identifier. E_FAIL when the random generator
  // fails; the value is then left unchanged (never a silent zero identifier).
  HRESULT Generate() noexcept;
  // A new random identifier in out; E_FAIL as Generate.
  static HRESULT Create(QENUuid& out) noexcept;

  // The 16 bytes, in text order.
  void get(unsigned char (&bytes)[16]) const noexcept;
  const std::array<unsigned char, 16>& get() const noexcept { return _bytes; }
  bool IsNull() const noexcept;

  // Lower-case text "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (36 characters).
  QENUnicodeString ToString() const;
  // The same text under its platform name.
  void UUID_to_chaine(QENUnicodeString& text) const { text = ToString(); }

  bool operator==(const QENUuid& o) const noexcept { return _bytes == o._bytes; }
  bool operator!=(const QENUuid& o) const noexcept { return _bytes != o._bytes; }

private:
  std::array<unsigned char, 16> _bytes{};
};
