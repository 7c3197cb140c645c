// The environment variables that steer the reporting lifecycle (log directory, reporting off, the
// report kept across runs, statistics, error-log level and dump, the run summary), each unset for the life of the
// scope and restored after, so that a test's report and error log do not depend on its caller.
#pragma once

#include <optional>

#include "QENTestScopes.h"

namespace qentest
{

struct ReportingEnv
{
  ScopedEnv logDir{"VOVEZOZ_LOG_DIR", std::nullopt};
  ScopedEnv reportDir{"QENReport", std::nullopt};
  ScopedEnv off{"QENDXNoReportAndErr", std::nullopt};
  ScopedEnv keep{"QENDXDONOTDELETEREPORT", std::nullopt};
  ScopedEnv stats{"QENDXStats", std::nullopt};
  ScopedEnv ktf{"QENDXKTFTools", std::nullopt};
  ScopedEnv level{"QENDXErrLevel", std::nullopt};
  ScopedEnv dump{"QENDXEnvVarDump", std::nullopt};
  ScopedEnv summary{"QENDXJsonSummary", std::nullopt};
};

} // namespace qentest
