// QENDigest: message digests of the platform (MD5, SHA-1, SHA-256, SHA-512) on OpenSSL's EVP
// interface. Each algorithm is fetched once per process; each thread reuses one digest context.
//
// Algorithms: 0 MD5 (16 bytes), 1 SHA-1 (20), 2 SHA-256 (32), 3 SHA-512 (64).
//
// Threads: every function may be called from several threads at once.
#pragma once

#include <cstddef>

#include "KorvaneExport.h"
#include "QENTypes.h"

enum : int
{
  QEN_DIGEST_MD5 = 0,
  QEN_DIGEST_SHA1 = 1,
  QEN_DIGEST_SHA256 = 2,
  QEN_DIGEST_SHA512 = 3
};

// Largest digest length of the algorithms above, in bytes.
inline constexpr unsigned int QEN_DIGEST_MAX_LENGTH = 64;

// The digest length of an algorithm; 0 for an unknown one.
KORVANE_API unsigned int VRMSysHash_Length(int algorithm) noexcept;

// Digest of the size bytes at data. On success (S_OK) *buffer holds a new buffer of *length bytes,
// to be freed with VRMSysHash_Free. data may be null only when size is 0. Any size is digested
// whole (the count is not cut to 32 bits). Failures: E_INVALIDARG (unknown algorithm, null output
// pointers, null data with a non-zero size), E_OUTOFMEMORY, E_FAIL (the digest service failed);
// *buffer is then null and *length 0.
KORVANE_API HRESULT VRMSysHash_Digest(int algorithm, const unsigned char* data, std::size_t size,
                                      unsigned char** buffer, unsigned int* length) noexcept;
KORVANE_API void VRMSysHash_Free(unsigned char* buffer) noexcept;

// One piece of a message digested by VRMSysHash_DigestPieces.
struct QENDigestPiece
{
  const unsigned char* data;
  std::size_t size;
};

// Digest of the concatenation of count pieces, written to out (room bytes, at least the
// algorithm's length); *length receives the digest length. No allocation. Failures as
// VRMSysHash_Digest (E_INVALIDARG also for a room too small or a null piece of non-zero size).
KORVANE_API HRESULT VRMSysHash_DigestPieces(int algorithm, const QENDigestPiece* pieces,
                                            std::size_t count, unsigned char* out,
                                            unsigned int room, unsigned int* length) noexcept;

// Makes every digest fail with E_FAIL while set (tests of the callers' failure paths).
KORVANE_API void VRMSysHash_SimulateFailureForTest(bool fail) noexcept;
