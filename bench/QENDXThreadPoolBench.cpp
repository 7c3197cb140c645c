// The thread pool beside a minimal hand-written mutex-and-condition queue with the same number of
// workers: one million empty tasks queued then waited for; and pools created and destroyed.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "KorvaneBenchSupport.h"
#include "QENDXThreadPool.h"

namespace
{
// Compares the library's thread pool with a small queue under an equal load, and times creating
// and destroying pools. In both task benchmarks the main thread pushes every task and then waits
// for idleness, so an iteration covers queueing, hand-over and completion. MinimalQueue guards its
// task list, busy count and stop flag with one mutex. The printed text states the task and worker
// counts literally, so it must change with these constants.
constexpr int kTasks = 1000000;
constexpr std::size_t kWorkers = 4;

// The least a pool can be: one mutex, one condition for tasks, one for idleness.
class MinimalQueue
{
public:
  explicit MinimalQueue(std::size_t n)
  {
    // Workers start in the constructor body, when every member is initialised. Starting them in
    // the initialiser list would let Run read _busy and _stop too early, as these are declared
    // after _threads.
    for (std::size_t i = 0; i < n; ++i) _threads.emplace_back([this] { Run(); });
  }
  ~MinimalQueue()
  {
    {
      std::lock_guard<std::mutex> l(_m);
      // Setting the flag under the mutex keeps a worker from missing the wake-up between testing
      // its condition and going to sleep.
      _stop = true;
    }
    _cv.notify_all();
    for (auto& t : _threads) t.join();
  }
  void Push(std::function<void()> f)
  {
    {
      std::lock_guard<std::mutex> l(_m);
      _q.push_back(std::move(f));
    }
    _cv.notify_one();
  }
  void Wait()
  {
    std::unique_lock<std::mutex> l(_m);
    // An empty queue is not enough, as the last task may still be running; _busy counts those
    // already taken.
    _idle.wait(l, [this] { return _q.empty() && _busy == 0; });
  }

private:
  void Run()
  {
    std::unique_lock<std::mutex> l(_m);
    for (;;) {
      _cv.wait(l, [this] { return _stop || !_q.empty(); });
      // Stop is tested before the queue, so tasks still queued at destruction are dropped. Call
      // Wait first if they must run.
      if (_stop) return;
      auto f = std::move(_q.front());
      _q.pop_front();
      // Counting happens under the same lock as the pop, so Wait cannot see an empty queue and
      // zero busy while a task is in hand.
      ++_busy;
      // The task runs unlocked, so other workers can proceed and a task may itself call Push.
      l.unlock();
      f();
      l.lock();
      if (--_busy == 0 && _q.empty()) _idle.notify_all();
    }
  }
  std::mutex _m;
  std::condition_variable _cv, _idle;
  std::deque<std::function<void()>> _q;
  std::vector<std::thread> _threads;
  std::size_t _busy = 0;
  bool _stop = false;
};

void BM_EmptyTasks_Pool(benchmark::State& state)
{
  // The workers live across all iterations, so their start-up is not timed.
  QENDXThreadPool pool(kWorkers);
  for (auto _ : state) {
    for (int i = 0; i < kTasks; ++i) pool.Enqueue([] {});
    pool.Wait();
  }
}
BENCHMARK(BM_EmptyTasks_Pool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyTasks_MinimalQueue(benchmark::State& state)
{
  MinimalQueue queue(kWorkers);
  for (auto _ : state) {
    for (int i = 0; i < kTasks; ++i) queue.Push([] {});
    queue.Wait();
  }
}
BENCHMARK(BM_EmptyTasks_MinimalQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThousandPools_CreateDestroy(benchmark::State& state)
{
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) {
      // The pool is scoped to the inner loop, so its destruction is timed too: 1,000 pools of 4
      // workers per iteration.
      QENDXThreadPool pool(kWorkers);
      benchmark::DoNotOptimize(pool.GetThreadCount());
    }
}
BENCHMARK(BM_ThousandPools_CreateDestroy)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintRatios(const korvanebench::RecordingReporter& reporter)
{
  const korvanebench::Figure* l = reporter.Find("BM_EmptyTasks_Pool/real_time");
  const korvanebench::Figure* b = reporter.Find("BM_EmptyTasks_MinimalQueue/real_time");
  if (l && b && b->time > 0.0)
    std::printf("1M empty tasks, 4 workers: pool %.1f ms  minimal queue %.1f ms  ratio %.2fx\n",
                l->time, b->time, l->Nanoseconds() / b->Nanoseconds());
  if (const korvanebench::Figure* p = reporter.Find("BM_ThousandPools_CreateDestroy/real_time"))
    std::printf("1,000 pools of 4 workers created and destroyed: %.1f ms\n", p->time);
}
} // namespace

int main(int argc, char** argv) { return korvanebench::RunBenchmarks(argc, argv, PrintRatios); }
