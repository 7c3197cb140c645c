// The thread pool's workers, waiting and sizing.
#include "QENDXThreadPool.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "QENDXEnvironmentVariable.h"
#include "QENDXUnicodeString.h"
#include "QENErrTool.h"
#include "QENTrace.h"

namespace
{

// Writes what a fire-and-forget task raised to the motor trace. The motor trace itself is not
// synchronised (the translation thread owns it); failing tasks of every pool take turns here.
void TraceTaskFailure(const char* what)
{
  static std::mutex traceMutex;
  std::lock_guard<std::mutex> lock(traceMutex);
  if (QENTrace* trace = GetMotorTrace())
    trace->TraPrint(0, "<E> QENDXThreadPool: a task raised an exception: %s\n", what);
}

} // namespace

QENDXThreadPool::QENDXThreadPool() : QENDXThreadPool(0) {}

QENDXThreadPool::QENDXThreadPool(std::size_t count) { Reset(count); }

QENDXThreadPool::~QENDXThreadPool()
{
  if (IsOwnWorker()) {
    std::fputs("QENDXThreadPool: a pool was destroyed by one of its own tasks; aborting\n", stderr);
    std::abort();
  }
  Wait();
  Shutdown();
}

std::size_t QENDXThreadPool::DetermineThreadCount(std::size_t count)
{
  if (count == 0) count = std::thread::hardware_concurrency();
  // The number form answers true whenever the variable has a value (0 for text that is not a
  // number).
  int debug = 0;
  if (QENDXEnvironmentVariable::GetValue(QENDXUnicodeString("QENDXTHREADPOOL_DEBUG"), debug)) {
    std::fprintf(stderr, "QENDXThreadPool will be composed of %d thread(s).\n", debug);
    if (debug < 1)
      count = 0;
    else if (static_cast<std::size_t>(debug) > kMaxDebugThreads)
      count = kMaxDebugThreads;
    else
      count = static_cast<std::size_t>(debug);
  }
  return count == 0 ? 1 : count;
}

void QENDXThreadPool::Reset(std::size_t count)
{
  Shutdown();
  const std::size_t n = DetermineThreadCount(count);
  std::lock_guard<std::mutex> lock(_mutex);
  _stopping.store(false, std::memory_order_release);
  // Added, not set: workers that a Reset on another thread started since the Shutdown above may
  // not have reached the queue yet, and each of them still takes its own count off.
  _busy += n;
  const std::uint64_t generation = _generation;
  _workers.reserve(_workers.size() + n);
  for (std::size_t i = 0; i < n; ++i) {
    try {
      _workers.emplace_back([this, generation] { ConsumeTask(generation); });
    } catch (...) {
      // The workers never started are not busy; the started ones keep running.
      _busy -= n - i;
      _threadCount.store(_workers.size(), std::memory_order_release);
      throw;
    }
  }
  _threadCount.store(_workers.size(), std::memory_order_release);
}

void QENDXThreadPool::Shutdown()
{
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_workers.empty()) return;
    for (const std::thread& w : _workers)
      if (w.get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                "QENDXThreadPool::Shutdown from one of its own workers");
    _stopping.store(true, std::memory_order_release);
    ++_generation;
    workers.swap(_workers);
    _threadCount.store(0, std::memory_order_release);
  }
  _taskCondition.notify_all();
  for (std::thread& w : workers) w.join();
  // Wake waiters: with no worker left, queued tasks can no longer be waited for.
  _idleCondition.notify_all();
}

void QENDXThreadPool::Wait()
{
  std::unique_lock<std::mutex> lock(_mutex);
  ++_waiting;
  _idleCondition.wait(lock, [this] {
    const bool runnable = !_workers.empty() && !_stopping.load(std::memory_order_relaxed);
    return _busy == 0 && (_tasks.empty() || !runnable);
  });
  --_waiting;
}

void QENDXThreadPool::Clear()
{
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    dropped.swap(_tasks);
  }
  // The dropped tasks are destroyed outside the lock (their destructors may queue new tasks).
  dropped.clear();
  _idleCondition.notify_all();
}

bool QENDXThreadPool::HasPendingTasks() const
{
  std::lock_guard<std::mutex> lock(_mutex);
  return !_tasks.empty();
}

void QENDXThreadPool::Push(std::function<void()> task)
{
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _tasks.push_back(std::move(task));
  }
  _taskCondition.notify_one();
}

bool QENDXThreadPool::IsOwnWorker() const
{
  std::lock_guard<std::mutex> lock(_mutex);
  for (const std::thread& w : _workers)
    if (w.get_id() == std::this_thread::get_id()) return true;
  return false;
}

void QENDXThreadPool::ConsumeTask(std::uint64_t generation)
{
  std::unique_lock<std::mutex> lock(_mutex);
  --_busy; // this worker is now at the queue
  for (;;) {
    // Every read of the flags, the count and the queue happens under the lock.
    if (_waiting && _busy == 0 && (_tasks.empty() || _stopping.load(std::memory_order_relaxed)))
      _idleCondition.notify_all();
    const auto over = [this, generation] {
      return _stopping.load(std::memory_order_relaxed) || generation != _generation;
    };
    _taskCondition.wait(lock, [&] { return over() || !_tasks.empty(); });
    if (over()) return;
    std::function<void()> task = std::move(_tasks.front());
    _tasks.pop_front();
    ++_busy;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      TraceTaskFailure(e.what());
    } catch (...) {
      TraceTaskFailure("(not a standard exception)");
    }
    task = nullptr; // destroyed outside the lock
    lock.lock();
    --_busy;
  }
}
