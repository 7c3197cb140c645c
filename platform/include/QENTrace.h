// QENTrace: a named trace that writes printf-formatted lines to standard error.
//
// QENTrace(name, title, mode, output, bufferSize): output "STDERR" (the default) or "STDOUT"; any
// other value also writes to standard error (a trace never opens a file named by its caller). Each
// TraPrint call writes one line, in one write: the formatted text, cut to bufferSize - 1 bytes (at a
// UTF-8 character boundary) when longer, followed by a line feed unless it already ends with one.
// The level threshold (SetLevel) keeps lines whose level is at most the threshold; by default every
// level prints. The name and title identify the trace; nothing is printed for them.
//
// Threads: TraPrint may be called from any thread; lines are never interleaved.
#pragma once

#include <climits>
#include <string>

#include "KorvaneExport.h"

#if defined(__GNUC__) || defined(__clang__)
#define QEN_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QEN_PRINTF_FORMAT(fmt, args)
#endif

class KORVANE_API QENTrace
{
public:
  QENTrace(const char* name, const char* title, int mode = 0, const char* output = "STDERR",
           int bufferSize = 1024);
  QENTrace(const QENTrace&) = delete;
  QENTrace& operator=(const QENTrace&) = delete;
  ~QENTrace();

  void TraPrint(int level, const char* format, ...) QEN_PRINTF_FORMAT(3, 4);

  void SetLevel(int threshold) noexcept { _threshold = threshold; }
  int GetLevel() const noexcept { return _threshold; }
  const char* GetName() const noexcept { return _name.c_str(); }
  const char* GetTitle() const noexcept { return _title.c_str(); }
  int GetMode() const noexcept { return _mode; }
  int GetBufferSize() const noexcept { return _bufferSize; }

private:
  std::string _name;
  std::string _title;
  int _mode;
  bool _toStdout;
  int _bufferSize;
  int _threshold = INT_MAX;
};
