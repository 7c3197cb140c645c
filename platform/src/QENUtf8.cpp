// The vectorised parts of the platform's UTF-8 helpers: validation and character counting.
#include "internal/QENUtf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(__x86_64__)
#include <immintrin.h>
#endif

#include <simdjson.h>

namespace qen::utf8
{

bool IsValid(const char* data, std::size_t n) noexcept
{
  if (n == 0) return true;
  // simdjson picks the widest implementation the processor has (AVX-512, AVX2, SSE4.2) at the
  // first call; its definition of well-formed UTF-8 is the one Decode applies.
  return simdjson::validate_utf8(data, n);
}

namespace
{

// A continuation byte (0x80-0xBF) is -128..-65 as a signed byte; every other byte starts a
// character. Each lane of acc counts the starts it saw (subtracting the all-ones masks), for at
// most 255 blocks between two horizontal sums; any holds the OR of all bytes, for the ASCII test.
// Both kernels count the whole blocks from i on and leave the rest to the byte loop.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QEN_UTF8_HAVE_AVX2 1
__attribute__((target("avx2"))) std::size_t CountBlocksAVX2(const char* data, std::size_t n,
                                                            std::size_t& i, unsigned& high) noexcept
{
  const __m256i limit = _mm256_set1_epi8(-65);
  const __m256i zero = _mm256_setzero_si256();
  __m256i any = zero;
  std::size_t count = 0;
  while (n - i >= 32) {
    std::size_t blocks = (n - i) / 32;
    if (blocks > 255) blocks = 255;
    __m256i acc = zero;
    for (std::size_t b = 0; b < blocks; ++b, i += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
      acc = _mm256_sub_epi8(acc, _mm256_cmpgt_epi8(v, limit));
      any = _mm256_or_si256(any, v);
    }
    const __m256i sums = _mm256_sad_epu8(acc, zero);
    count += static_cast<std::size_t>(_mm256_extract_epi64(sums, 0)) +
             static_cast<std::size_t>(_mm256_extract_epi64(sums, 1)) +
             static_cast<std::size_t>(_mm256_extract_epi64(sums, 2)) +
             static_cast<std::size_t>(_mm256_extract_epi64(sums, 3));
  }
  high |= static_cast<unsigned>(_mm256_movemask_epi8(any));
  return count;
}
#endif

#if defined(__SSE2__)
std::size_t CountBlocksSSE2(const char* data, std::size_t n, std::size_t& i,
                            unsigned& high) noexcept
{
  const __m128i limit = _mm_set1_epi8(-65);
  const __m128i zero = _mm_setzero_si128();
  __m128i any = zero;
  std::size_t count = 0;
  while (n - i >= 16) {
    std::size_t blocks = (n - i) / 16;
    if (blocks > 255) blocks = 255;
    __m128i acc = zero;
    for (std::size_t b = 0; b < blocks; ++b, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      acc = _mm_sub_epi8(acc, _mm_cmpgt_epi8(v, limit));
      any = _mm_or_si128(any, v);
    }
    const __m128i sums = _mm_sad_epu8(acc, zero);
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
  high |= static_cast<unsigned>(_mm_movemask_epi8(any));
  return count;
}
#endif

#if defined(QEN_UTF8_HAVE_AVX2)
const bool g_hasAVX2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
#endif

} // namespace

std::size_t CountChars(const char* data, std::size_t n, bool* ascii) noexcept
{
  std::size_t count = 0;
  std::size_t i = 0;
  unsigned high = 0; // non-zero when a byte at or above 0x80 was seen
#if defined(QEN_UTF8_HAVE_AVX2)
  if (g_hasAVX2) count += CountBlocksAVX2(data, n, i, high);
#endif
#if defined(__SSE2__)
  count += CountBlocksSSE2(data, n, i, high);
#endif
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    count += (c & 0xC0) != 0x80;
    high |= c & 0x80;
  }
  if (ascii) *ascii = high == 0;
  return count;
}

} // namespace qen::utf8
