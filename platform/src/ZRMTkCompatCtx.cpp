// The error guard: foreign exceptions leaving a guarded step become platform errors.
#include "ZRMTkCompatCtx.h"

void ZRMTkCompatCtx::RaiseUnexpected(const char* what) const
{
  QENError e("KorvaneInfrastructure", "ZRMTkCompatCtx.Error.Unexpected", E_UNEXPECTED);
  e.AddNLSParameter(QENUnicodeString(what ? what : "unknown exception"));
  e.SetFileAndLine(_file, _line);
  throw e;
}
