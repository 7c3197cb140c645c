// The unload registry: callbacks run by order when the library is unloaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "QENExitCallback.h"

namespace
{

// Each callback appends its name to this shared string, so the final text records the order in
// which the registry ran them. One test runs the registry by hand, and the other lets a child
// process exit and reads its stderr.
std::string g_runs;
void First() { g_runs += "first;"; }
void Second() { g_runs += "second;"; }
void Third() { g_runs += "third;"; }
void Registering()
{
  g_runs += "registering;";
  vrm::internal::v1::exit_callback::do_register(&Third, 0);
}
void Throwing() { throw 1; }

void PrintA() { std::fputs("unload-A\n", stderr); }
void PrintB() { std::fputs("unload-B\n", stderr); }

} // namespace

TEST(QENExitCallbackTest, RunByOrderThenLastRegisteredFirst)
{
  using vrm::internal::v1::exit_callback;
  g_runs.clear();
  EXPECT_EQ(exit_callback::do_register(&Second, 3), 0);
  EXPECT_EQ(exit_callback::do_register(&Throwing, 3), 0);
  EXPECT_EQ(exit_callback::do_register(&First, 1), 0);
  EXPECT_EQ(exit_callback::do_register(&Registering, 3), 0);
  EXPECT_EQ(exit_callback::do_register(nullptr, 3), -1);
  RunExitCallbacksForTest();
  // First has order 1. Among those of order 3 the latest goes first: Registering, Throwing, whose
  // exception must not stop the run, then Second. Third was added during the run and comes last
  // despite its order 0.
  EXPECT_EQ(g_runs, "first;registering;second;third;");
  RunExitCallbacksForTest(); // forgotten once run
  EXPECT_EQ(g_runs, "first;registering;second;third;");
}

TEST(QENExitCallbackDeathTest, RunWhenTheLibraryIsUnloadedAtExit)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        vrm::internal::v1::exit_callback::do_register(&PrintB, 3);
        vrm::internal::v1::exit_callback::do_register(&PrintA, 1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "unload-A\nunload-B\n");
}
