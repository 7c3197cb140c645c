// korvane: the command-line program's entry point and dispatch.
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "KorvaneCli.h"
#include "QENError.h"

namespace
{

// Picks the command named by the first argument from the table in korvane::Commands(), runs it and
// returns its exit status. The same table supplies the help listing. Help goes to standard output
// when asked for, but to standard error with a usage status when no command is given.
void MainHelp(std::FILE* out)
{
  std::fputs("usage: korvane COMMAND [ARGUMENTS]\n"
             "       korvane COMMAND --help\n\n"
             "Commands:\n",
             out);
  for (const korvane::Command& c : korvane::Commands())
    std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fputs("\nExit status: 0 success, 1 failure, 2 usage error.\n", out);
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    MainHelp(stderr);
    return korvane::kUsage;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    MainHelp(stdout);
    return korvane::kSuccess;
  }
  if (name == "--version") {
    std::puts("korvane " KORVANE_TOOL_VERSION);
    return korvane::kSuccess;
  }
  for (const korvane::Command& c : korvane::Commands()) {
    if (name != c.name) continue;
    // Skips the program and command names; argc is at least 2 here, so the range may be empty but
    // is valid.
    const korvane::Args args(argv + 2, argv + argc);
    if (korvane::HelpAsked(c, args)) return korvane::kSuccess;
    try {
      return c.run(args);
    } catch (const QENError& e) {
      return korvane::Fail(c.name, std::string("library error: ") + e.what());
    } catch (const std::bad_alloc&) {
      // std::bad_alloc derives from std::exception, so this handler must precede the general one.
      return korvane::Fail(c.name, "out of memory");
    } catch (const std::exception& e) {
      return korvane::Fail(c.name, e.what());
    }
  }
  std::fprintf(stderr, "korvane: unknown command \"%s\" (korvane --help lists them)\n",
               name.c_str());
  return korvane::kUsage;
}
