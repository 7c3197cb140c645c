// Outside bytes read as a run summary: no crash, and whatever is accepted writes back to a summary
// that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QENDXJsonSummary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  QENDXJsonSummary summary;
  std::string error;
  if (QENDXJsonSummary::FromJson(text, summary, error) != S_OK) {
    if (error.empty()) std::abort(); // a refusal always says why
    return 0;
  }
  const std::string written = summary.ToJson();
  QENDXJsonSummary again;
  if (QENDXJsonSummary::FromJson(written, again, error) != S_OK) std::abort();
  if (again.ToJson() != written) std::abort();
  return 0;
}
