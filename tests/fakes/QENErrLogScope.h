// A process-wide error log for one test: opened at a given level (QENDXErrLevel) in a temporary
// directory, installed with SetExchangeErr, and closed, released and read back by Close (or at
// scope end). In the text Close gives, the log's directory appears as "@DIR@" and the build line
// (level 2 and more) as "@BUILD@".
//
//   qentest::ErrLogScope log("4");
//   ... code that writes to GetExchangeErr() ...
//   EXPECT_TRUE(qentest::MatchesGolden("err/lifecycle.err", log.Close()));
#pragma once

#include <optional>
#include <string>

#include "QENTestScopes.h"

namespace qentest
{

class ErrLogScope
{
public:
  explicit ErrLogScope(const char* level, const std::string& name = "log");
  ErrLogScope(const ErrLogScope&) = delete;
  ErrLogScope& operator=(const ErrLogScope&) = delete;
  ~ErrLogScope();

  // Closes and releases the log; gives its text with the directory masked. Once only.
  std::string Close();

private:
  TempDir _dir{"errlog"};
  std::optional<ScopedEnv> _level;
  std::string _base;
  bool _open = false;
};

} // namespace qentest
