// The sample translator's run on the shipped bracket model, in English and in French: its report
// and error log byte for byte against tests/golden/ (run directory and elapsed seconds masked).
// The program runs as it does for a user: catalogs from the build tree's installed layout (no
// QENMsgCatalogPath), the language from LANG.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "QENGolden.h"
#include "QENTestScopes.h"

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX leaves it undeclared

namespace
{

#ifdef KORVANE_SAMPLE_TRANSLATOR
// The environment of the run: only what the program's runtime needs (search path, loader and
// sanitizer settings), so that no variable of the caller changes the files.
std::vector<std::string> RunEnvironment(const std::string& logDir, const std::string& lang)
{
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    for (const char* kept : {"PATH=", "LD_", "ASAN_", "UBSAN_", "LSAN_", "TSAN_", "TMPDIR="})
      if (entry.rfind(kept, 0) == 0) env.push_back(entry);
  }
  env.push_back("VOVEZOZ_LOG_DIR=" + logDir);
  env.push_back("LANG=" + lang);
  return env;
}

// Runs the sample on model with LANG=lang; gives its exit status, its standard error in err.
int RunSample(const std::string& model, const qentest::TempDir& dir, const std::string& lang,
              std::string& err)
{
  std::vector<std::string> envText = RunEnvironment(dir.Path().string(), lang);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = KORVANE_SAMPLE_TRANSLATOR;
  std::string modelArg = model;
  char* argv[] = {program.data(), modelArg.data(), nullptr};
  const std::string out = dir / "stdout.txt";
  const std::string errFile = dir / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    err = std::string("posix_spawn: ") + std::strerror(spawned);
    return -1;
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  err = qentest::ReadFile(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

struct SampleRun
{
  const char* lang;
  const char* report; // golden files
  const char* errorLog;
};

} // namespace

TEST(SampleTranslatorRunTest, ReportAndErrorLogInEnglishAndInFrench)
{
#ifndef KORVANE_SAMPLE_TRANSLATOR
  GTEST_SKIP() << "the sample translator is not built (KORVANE_BUILD_EXAMPLES=OFF)";
#else
  const SampleRun runs[] = {
      {"C.UTF-8", "report/sample_en.rpt", "err/sample_en.err"},
      {"fr_FR.UTF-8", "report/sample_fr.rpt", "err/sample_fr.err"},
  };
  for (const SampleRun& run : runs) {
    SCOPED_TRACE(run.lang);
    const qentest::TempDir dir("korvane-sample");
    std::string err;
    ASSERT_EQ(RunSample(KORVANE_SOURCE_DIR "/examples/data/bracket.json", dir, run.lang, err), 0)
        << err;
    const std::string d = dir.Path().string();
    EXPECT_TRUE(qentest::MatchesGolden(
        run.report, qentest::MaskedReport(qentest::ReadFile(d + "/bracket.rpt"), d)));
    EXPECT_TRUE(qentest::MatchesGolden(
        run.errorLog, qentest::MaskedReport(qentest::ReadFile(d + "/bracket.err"), d)));
    // Below the Debug level the catalogs read are not said: a run's standard error stays quiet.
    EXPECT_EQ(err.find("<D> Catalog"), std::string::npos) << err;
  }
#endif
}
