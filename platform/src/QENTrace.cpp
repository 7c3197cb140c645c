// QENTrace: printf-formatted lines on standard error (or standard output).
#include "QENTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "internal/QENUtf8Cut.h"

namespace
{

std::mutex& OutputMutex()
{
  static std::mutex* m = new std::mutex; // never destroyed: traces may print during unload
  return *m;
}

} // namespace

QENTrace::QENTrace(const char* name, const char* title, int mode, const char* output,
                   int bufferSize)
    : _name(name ? name : ""), _title(title ? title : ""), _mode(mode),
      _toStdout(output && std::strcmp(output, "STDOUT") == 0),
      _bufferSize(bufferSize > 1 ? bufferSize : 1024)
{}

QENTrace::~QENTrace() = default;

void QENTrace::TraPrint(int level, const char* format, ...)
{
  if (level > _threshold || !format) return;
  std::string line(static_cast<std::size_t>(_bufferSize), '\0');
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(line.data(), line.size(), format, args);
  va_end(args);
  if (written < 0) return;
  std::size_t n = static_cast<std::size_t>(written);
  if (n >= line.size()) {
    // Cut: a character cut off at the end is dropped whole, so the line stays valid text.
    n = qen::utf8::WholeCharacters(line.data(), line.size() - 1);
  }
  line.resize(n);
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  std::FILE* out = _toStdout ? stdout : stderr;
  std::lock_guard<std::mutex> lock(OutputMutex());
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}
