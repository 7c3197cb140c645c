// The unload registry: functions run when the library is unloaded (at process exit or dlclose).
//
// do_register(function, order): callbacks run by increasing order; those of one order in the reverse
// of their registration (last registered, first run). A callback registered while the callbacks run
// is run in the same pass. An exception leaving a callback is swallowed.
//
// Threads: do_register may be called from any thread.
#pragma once

#include "KorvaneExport.h"

namespace vrm::internal::v1
{

class KORVANE_API exit_callback
{
public:
  using function = void (*)();
  // Gives 0 when registered, -1 for a null function.
  static int do_register(function callback, int order);
  // Runs every registered callback now (and forgets them), as unloading would; for tests.
  static void run_now();
};

} // namespace vrm::internal::v1

// Runs the unload callbacks now; for tests.
inline void RunExitCallbacksForTest() { vrm::internal::v1::exit_callback::run_now(); }
