// The recorded tenant data and start-up arguments.
#include "QENTenant.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "QENEnvironment.h"

namespace
{
// One mutex guards both members, so each function below holds it while it reads or changes either
// of them.
struct State
{
  std::mutex mutex;
  std::optional<QENTenantData> tenant;
  std::map<std::string, std::string> args;
};

State& TheState()
{
  static State* const state = new State(); // never destroyed: usable from any destructor
  return *state;
}
} // namespace

HRESULT VRMSysGetCurrentTenantData(QENTenantData& data)
{
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.tenant) return E_FAIL;
  data = *s.tenant;
  return S_OK;
}

// Null forgets the recorded tenant, after which VRMSysGetCurrentTenantData returns E_FAIL again.
void VRMSysSetCurrentTenantData(const QENTenantData* data)
{
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (data)
    s.tenant = *data;
  else
    s.tenant.reset();
}

// A value recorded by VRMSysTSSetArg wins over the environment, which is read only after the lock
// is released; for the name "X" the variable is QENTSArg_X.
HRESULT VRMSysTSGetArg(const char* name, QENString& value)
{
  if (!name || !*name) return E_INVALIDARG;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.args.find(name);
    if (it != s.args.end()) {
      value = QENString(it->second);
      return S_OK;
    }
  }
  std::string text;
  if (!QENReadEnv((std::string("QENTSArg_") + name).c_str(), text)) return E_FAIL;
  value = QENString(std::move(text));
  return S_OK;
}

void VRMSysTSSetArg(const char* name, const char* value)
{
  if (!name || !*name) return;
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Null removes the recorded value, so a later VRMSysTSGetArg falls back to the environment.
  if (value)
    s.args[name] = value;
  else
    s.args.erase(name);
}
