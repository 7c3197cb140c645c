// Outside text as an environment value, read back through every number and boolean form: no crash,
// and the narrow forms agree with the wide one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "QENDXEnvironmentVariable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // An environment value ends at its first zero byte.
  std::string value(reinterpret_cast<const char*>(data), size);
  value = value.c_str();
  const QENDXUnicodeString name("QENDXEnvFuzz_value");
  if (!QENDXEnvironmentVariable::SetValue(name, value.c_str())) std::abort();

  QENDXUnicodeString text;
  bool flag = false;
  short h = 0;
  int i = 0;
  unsigned long long u = 0;
  double d = 0;
  const bool has = QENDXEnvironmentVariable::GetValue(name, text);
  if (has != !value.empty()) std::abort();
  if (QENDXEnvironmentVariable::GetValue(name, flag) != has) std::abort();
  if (QENDXEnvironmentVariable::GetValue(name, h) != has) std::abort();
  if (QENDXEnvironmentVariable::GetValue(name, i) != has) std::abort();
  if (QENDXEnvironmentVariable::GetValue(name, u) != has) std::abort();
  if (QENDXEnvironmentVariable::GetValue(name, d) != has) std::abort();
  // A number that fits a short reads the same through both forms.
  if (h != 0 && h != i) std::abort();
  if (i >= 0 && i <= std::numeric_limits<short>::max() && value[0] != '-' && h != i) std::abort();
  (void)QENDXEnvironmentVariable::GetCachedEnvironmentVariables();
  return 0;
}
