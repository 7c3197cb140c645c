/*
 * Swaps the process-wide error log for one written in a temporary directory, then turns its file
 * into text that can be compared between runs. The level variable is set and its remembered value
 * dropped before the new log is opened.
 */
#include "QENErrLogScope.h"

#include "QENBuildInfo.h"
#include "QENDXEnvironmentVariable.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENGolden.h"

namespace qentest
{

namespace
{
void ForgetLevel() { QENDXEnvironmentVariable::ForgetAbout(QENDXUnicodeString("QENDXErrLevel")); }
} // namespace

// _base is built from _dir, so _dir must stay declared before it.
ErrLogScope::ErrLogScope(const char* level, const std::string& name) : _base(_dir / name)
{
  _level.emplace("QENDXErrLevel", level);
  ForgetLevel();
  DeleteInstanceExchangeErr();
  auto* err = new QENExchangeErr;
  SetExchangeErr(err);
  err->InitErr(QENUnicodeString(_base.c_str()), QENUnicodeString(), QENUnicodeString());
  _open = true;
}

ErrLogScope::~ErrLogScope()
{
  if (_open) DeleteInstanceExchangeErr();
  _level.reset();
  ForgetLevel();
}

std::string ErrLogScope::Close()
{
  if (!_open) return std::string();
  // Cleared first, so a second call gives an empty string and the destructor does not release a
  // log installed later.
  _open = false;
  if (QENExchangeErr* err = GetExchangeErr()) err->CloseErr();
  DeleteInstanceExchangeErr();
  std::string text = ReadFile(_base + ".err");
  ReplaceAll(text, _dir.Path().string(), "@DIR@");
  ReplaceAll(text,
             std::string(VRMSysGetPackagingVersionLongName()) + " B_" + VRMSysGetBuildLevelName() +
                 "_" + VRMSysGetBuildIdString(),
             "@BUILD@");
  return text;
}

} // namespace qentest
