// The unload registry: callbacks run by a static object's destructor when the library is unloaded.
#include "QENExitCallback.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{

struct Callback
{
  vrm::internal::v1::exit_callback::function f;
  int order;
  unsigned long sequence;
};

struct Registry
{
  std::mutex mutex;
  std::vector<Callback> callbacks;
  unsigned long sequence = 0;

  void RunAll()
  {
    for (;;) {
      std::vector<Callback> batch;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (callbacks.empty()) return;
        batch.swap(callbacks);
      }
      std::stable_sort(batch.begin(), batch.end(), [](const Callback& a, const Callback& b) {
        return a.order != b.order ? a.order < b.order : a.sequence > b.sequence;
      });
      for (const Callback& c : batch) {
        try {
          c.f();
        } catch (...) {
        }
      }
    }
  }
};

// Never destroyed itself; the runner below empties it at unload.
Registry& TheRegistry()
{
  static Registry* r = new Registry;
  return *r;
}

// Constructed at library load, before any callback can register; its destructor runs at unload
// (process exit or dlclose), after the statics constructed later are gone.
struct Runner
{
  Runner() { TheRegistry(); }
  ~Runner() { TheRegistry().RunAll(); }
} runner;

} // namespace

namespace vrm::internal::v1
{

int exit_callback::do_register(function callback, int order)
{
  if (!callback) return -1;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.callbacks.push_back({callback, order, r.sequence++});
  return 0;
}

void exit_callback::run_now() { TheRegistry().RunAll(); }

} // namespace vrm::internal::v1
