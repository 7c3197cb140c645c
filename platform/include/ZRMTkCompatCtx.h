// ZRMTkCompatCtx: the error guard. A guarded step runs inside a context that records the source file
// and line of the guard; whatever escapes the step reaches the caller as a platform error with a file
// and a line:
//   - a QENError (or subclass) passes through as itself; when it carries no file yet, the guard's
//     file and line are stamped on it;
//   - any other exception becomes a QENError (catalog "KorvaneInfrastructure", key
//     "ZRMTkCompatCtx.Error.Unexpected", parameter {1} the exception's what() text or "unknown
//     exception") with the guard's file and line, and result E_UNEXPECTED.
//
//   int n = QEN_GUARD([&] { return Parse(file); });
//   ZRMTkCompatCtx ctx(__FILE__, __LINE__); ctx.Run([&] { Step(); });
//
// Threads: a context is used by the thread that made it.
#pragma once

#include <exception>
#include <utility>

#include "KorvaneExport.h"
#include "QENError.h"

class KORVANE_API ZRMTkCompatCtx
{
public:
  ZRMTkCompatCtx(const char* file, int line) noexcept : _file(file ? file : ""), _line(line) {}

  const char* GetFile() const noexcept { return _file; }
  int GetLine() const noexcept { return _line; }

  // Runs step() and gives its result; errors leave as described above.
  template <class F>
  decltype(auto) Run(F&& step) const
  {
    try {
      return std::forward<F>(step)();
    } catch (QENError& e) {
      if (!e.HasFileAndLine()) e.SetFileAndLine(_file, _line);
      throw;
    } catch (const std::exception& e) {
      RaiseUnexpected(e.what());
    } catch (...) {
      RaiseUnexpected(nullptr);
    }
  }

  // Throws the guard's QENError for a foreign exception with text what (null: unknown).
  [[noreturn]] void RaiseUnexpected(const char* what) const;

private:
  const char* _file;
  int _line;
};

// Runs step (a callable) guarded at the point of use; gives step's result. Variadic so that a
// lambda with commas outside parentheses ([a, b] { ... }) passes as one argument.
#define QEN_GUARD(...) (ZRMTkCompatCtx(__FILE__, __LINE__).Run(__VA_ARGS__))
