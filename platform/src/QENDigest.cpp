// Message digests on OpenSSL 3's EVP interface: one fetched EVP_MD per algorithm for the whole
// process, one EVP_MD_CTX per thread, reused from call to call.
#include "QENDigest.h"

#include <openssl/evp.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

constexpr int kAlgorithms = 4;
constexpr unsigned int kLengths[kAlgorithms] = {16, 20, 32, 64};
constexpr const char* kNames[kAlgorithms] = {"MD5", "SHA1", "SHA256", "SHA512"};

std::atomic<bool> g_simulateFailure{false};

// The fetched algorithms, built once (thread-safe static initialisation) and never freed: they
// live as long as the process, since digests may still be taken by other libraries' destructors.
struct Algorithms
{
  EVP_MD* md[kAlgorithms] = {};
  Algorithms()
  {
    for (int i = 0; i < kAlgorithms; ++i) md[i] = EVP_MD_fetch(nullptr, kNames[i], nullptr);
  }
};

const EVP_MD* Fetch(int algorithm)
{
  static const Algorithms* const all = new Algorithms();
  return all->md[algorithm];
}

struct ContextFree
{
  void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};

EVP_MD_CTX* ThreadContext()
{
  thread_local std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
  return ctx.get();
}

bool Known(int algorithm) { return algorithm >= 0 && algorithm < kAlgorithms; }

} // namespace

unsigned int VRMSysHash_Length(int algorithm) noexcept
{
  return Known(algorithm) ? kLengths[algorithm] : 0;
}

HRESULT VRMSysHash_DigestPieces(int algorithm, const QENDigestPiece* pieces, std::size_t count,
                                unsigned char* out, unsigned int room,
                                unsigned int* length) noexcept
{
  if (length) *length = 0;
  if (!Known(algorithm) || !out || !length || (count && !pieces) || room < kLengths[algorithm])
    return E_INVALIDARG;
  for (std::size_t i = 0; i < count; ++i)
    if (!pieces[i].data && pieces[i].size) return E_INVALIDARG;
  if (g_simulateFailure.load(std::memory_order_relaxed)) return E_FAIL;

  const EVP_MD* md = Fetch(algorithm);
  EVP_MD_CTX* ctx = ThreadContext();
  if (!md || !ctx) return E_FAIL;
  if (EVP_DigestInit_ex2(ctx, md, nullptr) != 1) return E_FAIL;
  for (std::size_t i = 0; i < count; ++i) {
    // EVP takes a size_t; pieces of any size are digested whole.
    if (pieces[i].size && EVP_DigestUpdate(ctx, pieces[i].data, pieces[i].size) != 1) return E_FAIL;
  }
  unsigned int written = 0;
  if (EVP_DigestFinal_ex(ctx, out, &written) != 1 || written != kLengths[algorithm]) return E_FAIL;
  *length = written;
  return S_OK;
}

HRESULT VRMSysHash_Digest(int algorithm, const unsigned char* data, std::size_t size,
                          unsigned char** buffer, unsigned int* length) noexcept
{
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  if (!buffer || !length || !Known(algorithm)) return E_INVALIDARG;
  unsigned char digest[QEN_DIGEST_MAX_LENGTH];
  const QENDigestPiece piece{data, size};
  unsigned int n = 0;
  const HRESULT hr = VRMSysHash_DigestPieces(algorithm, &piece, 1, digest, sizeof digest, &n);
  if (hr != S_OK) return hr;
  auto* copy = static_cast<unsigned char*>(std::malloc(n));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, digest, n);
  *buffer = copy;
  *length = n;
  return S_OK;
}

void VRMSysHash_Free(unsigned char* buffer) noexcept { std::free(buffer); }

void VRMSysHash_SimulateFailureForTest(bool fail) noexcept
{
  g_simulateFailure.store(fail, std::memory_order_relaxed);
}
