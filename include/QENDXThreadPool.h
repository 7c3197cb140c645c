// QENDXThreadPool: a fixed-size pool of worker threads running queued tasks in arrival order.
//
//   QENDXThreadPool pool(4);                      // 0: the hardware concurrency
//   pool.Enqueue([&] { Work(a); });               // fire and forget
//   std::future<int> f = pool.Submit([] { return 42; });
//   pool.Wait();                                  // the queue is empty and every worker idle
//
// Size: DetermineThreadCount(count). A set QENDXTHREADPOOL_DEBUG replaces the count (text that is
// not a number counts as 0) and writes "QENDXThreadPool will be composed of N thread(s)." to
// standard error; the count is then held to 1..kMaxDebugThreads, so a negative or absurd value
// never starts a runaway number of threads. A count of 0 becomes 1.
//
// Tasks: a task that throws does not end the process. Its exception is kept in the future of
// Submit; for Enqueue it is written to the motor trace. Either way the task counts as done and the
// pool keeps running.
//
// Lifecycle: Shutdown stops and joins the workers; queued tasks stay queued (and run after Reset).
// Wait on a pool with no running workers returns as soon as no task is running, even with tasks
// queued (nothing could run them), so the destructor (Wait, Shutdown, drop the queue) never hangs.
// Shutdown from one of the pool's own tasks raises std::system_error
// (resource_deadlock_would_occur); destroying a pool from one of its own tasks writes a line on
// standard error and aborts (a destructor cannot raise, and joining itself would deadlock).
//
// Threads: every member may be called from any thread; Enqueue and Submit from several at once.
// Wait must not be called from one of the pool's own tasks (it would wait for itself).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "KorvaneExport.h"

class KORVANE_API QENDXThreadPool
{
public:
  // Upper bound of a count given through QENDXTHREADPOOL_DEBUG.
  static constexpr std::size_t kMaxDebugThreads = 1024;

  QENDXThreadPool();
  explicit QENDXThreadPool(std::size_t count);
  QENDXThreadPool(const QENDXThreadPool&) = delete;
  QENDXThreadPool& operator=(const QENDXThreadPool&) = delete;
  ~QENDXThreadPool();

  static std::size_t DetermineThreadCount(std::size_t count);

  // Shutdown, then start DetermineThreadCount(count) workers. Raises std::system_error when the
  // system refuses a thread (the workers already started keep running).
  void Reset(std::size_t count);
  void Shutdown();
  void Wait();
  // Drops every queued task without running it; running tasks are not affected.
  void Clear();
  bool HasPendingTasks() const;
  std::size_t GetThreadCount() const noexcept
  {
    return _threadCount.load(std::memory_order_acquire);
  }
  bool IsRunning() const noexcept { return !_stopping.load(std::memory_order_acquire); }

  // Queues a callable without arguments; what it returns is discarded, what it throws goes to the
  // motor trace.
  template <class F>
  void Enqueue(F&& task)
  {
    Push(std::function<void()>(std::forward<F>(task)));
  }

  // Queues a callable without arguments; the future gives its result or its exception.
  template <class F>
  auto Submit(F&& task) -> std::future<std::invoke_result_t<std::decay_t<F>&>>
  {
    using R = std::invoke_result_t<std::decay_t<F>&>;
    auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(task));
    std::future<R> result = job->get_future();
    Push(std::function<void()>([job] { (*job)(); }));
    return result;
  }

private:
  void Push(std::function<void()> task);
  // The worker loop of the workers started under generation.
  void ConsumeTask(std::uint64_t generation);
  bool IsOwnWorker() const;

  std::atomic<bool> _stopping{false};
  std::size_t _waiting = 0; // callers inside Wait
  std::uint64_t _busy = 0;  // workers running a task or not yet at the queue
  // Counts the Shutdowns: a worker ends once its own generation is over, even when a Reset on
  // another thread has already cleared the stopping flag again.
  std::uint64_t _generation = 0;
  mutable std::mutex _mutex;
  std::condition_variable _taskCondition;
  std::condition_variable _idleCondition;
  std::deque<std::function<void()>> _tasks;
  std::vector<std::thread> _workers;
  std::atomic<std::size_t> _threadCount{0};
};
