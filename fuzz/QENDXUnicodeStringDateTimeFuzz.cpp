// Fuzzes the ISO 8601 date-time reader of QENDXUnicodeString with arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "QENDXUnicodeString.h"

// Passes each input as one string to the parser through a static forwarder, then checks the
// returned pair: a rejected text must carry the default time, an accepted one must split into
// in-range fields.
struct QENDXUnicodeStringPeer
{
  static std::pair<QENTime, bool> Parse(const QENDXUnicodeString& s)
  {
    return s.ParseISO8601DateTime();
  }
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The size is passed explicitly because the input has no terminating NUL and may hold zero
  // bytes.
  const QENDXUnicodeString text(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto [time, valid] = QENDXUnicodeStringPeer::Parse(text);
  if (!valid) {
    if (!(time == QENTime())) std::abort(); // a rejected text gives the default time
    return 0;
  }
  int year, month, day, hour, minute, second;
  time.GetDateTime(year, month, day, hour, minute, second);
  // Each field is tested alone: day 31 passes in any month, the year is unbounded, and second 60
  // aborts.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    std::abort();
  return 0;
}
