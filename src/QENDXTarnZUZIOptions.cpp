// QENDXTarnZUZIOptions: the accessors of every option, generated from QENDX_ZUZI_OPTION_TABLE.
#include "QENDXTarnZUZIOptions.h"

#include <utility>

#include "QENEnvironment.h"

namespace
{

// The two test flags, read once at load: present in the environment means on, whatever the value.
const bool g_forVoskel = QENGetEnv("TEST_ZUZI_OPTION_FOR_VOSKEL") != nullptr;
const bool g_forOrnavex = QENGetEnv("TEST_ZUZI_OPTION_FOR_ORNAVEX") != nullptr;

// What a setter stores: Apply adjusts value and says whether to store it.
struct Keep
{
  template <class T>
  bool Apply(T&) const
  {
    return true;
  }
};

struct Clamp
{
  float lo;
  float hi;
  bool Apply(float& value) const
  {
    if (value < lo)
      value = lo;
    else if (value > hi)
      value = hi;
    return true;
  }
};

struct Below
{
  short limit;
  bool Apply(const short& value) const { return value < limit; }
};

// What a getter reports: the stored value, or the forced one while the test flag is on.
struct NoForce
{
  template <class T>
  const T& operator()(const T& stored) const
  {
    return stored;
  }
};

struct Force
{
  bool on;
  unsigned char forced;
  unsigned char operator()(unsigned char stored) const { return on ? forced : stored; }
};

} // namespace

// The table's Rule and Force columns, spelled as the objects above.
// clang-format off
#define QENDX_ZUZI_RULE_KEEP Keep{}
#define QENDX_ZUZI_RULE_CLAMP(lo, hi) Clamp{lo, hi}
#define QENDX_ZUZI_RULE_BELOW(limit) Below{limit}
#define QENDX_ZUZI_FORCE_NONE NoForce{}
#define QENDX_ZUZI_FORCE_VOSKEL(value) Force{g_forVoskel, value}
#define QENDX_ZUZI_FORCE_ORNAVEX(value) Force{g_forOrnavex, value}
// clang-format on

// Definitions of one table line (Type is a type, which cannot be parenthesised).
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QENDX_ZUZI_DEFINE_GET_OUT(Name, Type, Force)                                               \
  HRESULT QENDXTarnZUZIOptions::GetZUZI##Name(Type& out)                                           \
  {                                                                                                \
    out = QENDX_ZUZI_FORCE_##Force(_values.Name);                                                  \
    return S_OK;                                                                                   \
  }
#define QENDX_ZUZI_DEFINE_GET_POSITIVE(Name, Type, Force)                                          \
  HRESULT QENDXTarnZUZIOptions::GetZUZI##Name(Type& out)                                           \
  {                                                                                                \
    if (!(_values.Name > 0)) return E_FAIL;                                                        \
    out = QENDX_ZUZI_FORCE_##Force(_values.Name);                                                  \
    return S_OK;                                                                                   \
  }
#define QENDX_ZUZI_DEFINE_GET_RET(Name, Type, Force)                                               \
  Type QENDXTarnZUZIOptions::GetZUZI##Name() { return QENDX_ZUZI_FORCE_##Force(_values.Name); }
#define QENDX_ZUZI_DEFINE_SET_VAL(Name, Setter, Type, Rule)                                        \
  void QENDXTarnZUZIOptions::Setter(Type value)                                                    \
  {                                                                                                \
    if (QENDX_ZUZI_RULE_##Rule.Apply(value)) _values.Name = std::move(value);                      \
  }
#define QENDX_ZUZI_DEFINE_SET_CREF(Name, Setter, Type, Rule)                                       \
  void QENDXTarnZUZIOptions::Setter(const Type& value)                                             \
  {                                                                                                \
    if (QENDX_ZUZI_RULE_##Rule.Apply(value)) _values.Name = value;                                 \
  }
#define QENDX_ZUZI_DEFINE_ACCESSORS(Name, Setter, Type, Initial, Get, Set, Rule, Force)            \
  QENDX_ZUZI_DEFINE_GET_##Get(Name, Type, Force)                                                   \
      QENDX_ZUZI_DEFINE_SET_##Set(Name, Setter, Type, Rule)
// NOLINTEND(bugprone-macro-parentheses)

QEN_IMPLEMENT_CLASS(QENDXTarnZUZIOptions, QENNull)

QENDXTarnZUZIOptions* QENDXTarnZUZIOptions::_Instance =
    nullptr;                                    // NOLINT(bugprone-reserved-identifier)
void* QENDXTarnZUZIOptions::_OwnerID = nullptr; // NOLINT(bugprone-reserved-identifier)

QENDXTarnZUZIOptions* QENDXTarnZUZIOptions::GetInstance(void* owner)
{
  if (!_Instance) {
    _Instance = new QENDXTarnZUZIOptions;
    _OwnerID = owner;
  }
  return _Instance;
}

void QENDXTarnZUZIOptions::DeleteInstance(void* owner)
{
  if (!_Instance || owner != _OwnerID) return;
  QENDXTarnZUZIOptions* const instance = _Instance;
  _Instance = nullptr;
  _OwnerID = nullptr;
  instance->Release();
}

QENDXTarnZUZIOptions::~QENDXTarnZUZIOptions()
{
  // An older registry kept alive by a reference may die after a newer one was made: only the
  // registry that is still the current one gives up the instance pointer and its owner.
  if (_Instance == this) {
    _Instance = nullptr;
    _OwnerID = nullptr;
  }
}

QENDX_ZUZI_OPTION_TABLE(QENDX_ZUZI_DEFINE_ACCESSORS)
