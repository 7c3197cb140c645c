// The thread pool: sizing, waiting, clearing, shutting down and restarting, failing tasks, and
// submission from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "QENDXEnvironmentVariable.h"
#include "QENDXThreadPool.h"
#include "QENDXUnicodeString.h"
#include "QENErrTool.h"
#include "QENTestScopes.h"

namespace
{

// Sets QENDXTHREADPOOL_DEBUG (null: unset) for the scope, past the environment cache.
class ScopedPoolDebug
{
public:
  // The member _env is built before the body runs, so the variable already has its new value when
  // the cached one is dropped. The other way round, a lookup in between could cache the old value
  // again.
  explicit ScopedPoolDebug(const char* value) : _env("QENDXTHREADPOOL_DEBUG", value) { Forget(); }
  // The cached value is dropped here and _env is destroyed after this body, so a lookup made after
  // the scope reads the environment afresh.
  ~ScopedPoolDebug() { Forget(); }

private:
  static void Forget()
  {
    QENDXEnvironmentVariable::ForgetAbout(QENDXUnicodeString("QENDXTHREADPOOL_DEBUG"));
  }
  qentest::ScopedEnv _env;
};

TEST(QENDXThreadPoolTest, SizeFollowsTheCountOrTheHardware)
{
  // The variable would override the requested count, as the next test shows, so it has to be
  // absent here.
  ScopedPoolDebug unset(nullptr);
  QENDXThreadPool three(3);
  EXPECT_EQ(three.GetThreadCount(), 3u);
  EXPECT_TRUE(three.IsRunning());
  QENDXThreadPool automatic;
  const std::size_t hw = std::thread::hardware_concurrency();
  // The standard allows hardware_concurrency to return 0 when the number is unknown; the pool then
  // still gets one worker.
  EXPECT_EQ(automatic.GetThreadCount(), hw == 0 ? 1u : hw);
}

TEST(QENDXThreadPoolTest, DebugVariableReplacesTheCountAndSaysSo)
{
  struct Case
  {
    const char* value;
    std::size_t threads;
    const char* line;
  };
  // The message shows the number as read, while the pool uses the limited one: "x" reads as 0 and
  // "-4" as -4, yet both give one worker, and 1000000 is cut to kMaxDebugThreads. The counts 7 and
  // 5 passed below play no part.
  const Case cases[] = {
      {"2", 2, "QENDXThreadPool will be composed of 2 thread(s).\n"},
      {"x", 1, "QENDXThreadPool will be composed of 0 thread(s).\n"},
      {"-4", 1, "QENDXThreadPool will be composed of -4 thread(s).\n"},
      {"1000000", QENDXThreadPool::kMaxDebugThreads,
       "QENDXThreadPool will be composed of 1000000 thread(s).\n"},
  };
  for (const Case& c : cases) {
    ScopedPoolDebug debug(c.value);
    EXPECT_EQ(QENDXThreadPool::DetermineThreadCount(7), c.threads) << c.value;
    // Capture starts after the direct call to DetermineThreadCount, so the text compared comes
    // from the constructor alone.
    testing::internal::CaptureStderr();
    QENDXThreadPool pool(5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(pool.GetThreadCount(), c.threads) << c.value;
  }
}

TEST(QENDXThreadPoolTest, WaitReturnsOnlyWhenEveryTaskHasRun)
{
  QENDXThreadPool pool(4);
  pool.Wait(); // empty queue, idle workers: returns at once
  std::atomic<int> done{0};
  for (int i = 0; i < 100; ++i) {
    pool.Enqueue([&done] {
      // With four workers the 100 sleeps need at least 5 ms together, so Wait normally starts with
      // tasks both queued and running and has to cover both.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      ++done;
    });
  }
  pool.Wait();
  EXPECT_EQ(done.load(), 100);
  EXPECT_FALSE(pool.HasPendingTasks());
}

TEST(QENDXThreadPoolTest, SubmitGivesResultsAndExceptions)
{
  QENDXThreadPool pool(2);
  std::future<int> answer = pool.Submit([] { return 42; });
  std::future<void> failure = pool.Submit([] { throw std::runtime_error("broken task"); });
  EXPECT_EQ(answer.get(), 42);
  EXPECT_THROW(failure.get(), std::runtime_error);
  // The pool keeps running after a failed task, and so after a failed fire-and-forget task.
  pool.Enqueue([] { throw std::logic_error("fire and forget"); });
  // An int is not a std::exception, so a worker catching only that type would let this one escape
  // and end the process.
  pool.Enqueue([] { throw 7; });
  EXPECT_EQ(pool.Submit([] { return 1; }).get(), 1);
  pool.Wait();
  EXPECT_EQ(pool.GetThreadCount(), 2u);
  DeleteMotorTrace();
}

TEST(QENDXThreadPoolTest, ClearDropsQueuedTasksWhileRunningOnesFinish)
{
  // With a single worker, the blocked task keeps the ten later ones in the queue.
  QENDXThreadPool pool(1);
  std::promise<void> started, release;
  std::shared_future<void> go = release.get_future().share();
  std::atomic<int> ran{0};
  pool.Enqueue([&] {
    started.set_value();
    go.wait();
    ++ran;
  });
  // Without this wait the worker might not have taken the first task yet, and Clear would drop it
  // too.
  started.get_future().wait();
  for (int i = 0; i < 10; ++i) pool.Enqueue([&ran] { ran += 100; });
  EXPECT_TRUE(pool.HasPendingTasks());
  pool.Clear();
  EXPECT_FALSE(pool.HasPendingTasks());
  // The release comes after Clear, so a Clear that waited for running tasks would block for ever.
  // Only the first task adds its 1; one surviving task would add 100.
  release.set_value();
  pool.Wait();
  EXPECT_EQ(ran.load(), 1);
}

TEST(QENDXThreadPoolTest, ShutdownKeepsTheQueueForTheNextReset)
{
  QENDXThreadPool pool(2);
  pool.Shutdown();
  EXPECT_FALSE(pool.IsRunning());
  EXPECT_EQ(pool.GetThreadCount(), 0u);
  pool.Shutdown(); // nothing to do
  std::atomic<int> ran{0};
  for (int i = 0; i < 5; ++i) pool.Enqueue([&ran] { ++ran; });
  pool.Wait(); // no worker can run them: returns at once instead of blocking for ever
  EXPECT_EQ(ran.load(), 0);
  EXPECT_TRUE(pool.HasPendingTasks());
  // The five tasks queued while the pool was stopped are run by the new workers.
  pool.Reset(3);
  EXPECT_TRUE(pool.IsRunning());
  EXPECT_EQ(pool.GetThreadCount(), 3u);
  pool.Wait();
  EXPECT_EQ(ran.load(), 5);
}

TEST(QENDXThreadPoolTest, DestroyingARunningPoolRunsItsQueueFirst)
{
  // The counter is declared outside the block so that it outlives the pool, whose destructor still
  // runs tasks that use it.
  std::atomic<int> ran{0};
  {
    QENDXThreadPool pool(2);
    for (int i = 0; i < 50; ++i) pool.Enqueue([&ran] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 50);
  // A stopped pool with queued tasks is destroyed without hanging; the tasks are dropped.
  {
    QENDXThreadPool pool(1);
    pool.Shutdown();
    pool.Enqueue([&ran] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 50);
}

TEST(QENDXThreadPoolTest, ShutdownFromOwnWorkerRaisesTheSystemError)
{
  QENDXThreadPool pool(1);
  // The worker would have to join itself, which std::thread reports as this error. Submit carries
  // it to the future, and the pool has to stay running so that it can be destroyed normally from
  // the test's thread.
  std::future<void> f = pool.Submit([&pool] { pool.Shutdown(); });
  try {
    f.get();
    FAIL() << "no error raised";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::resource_deadlock_would_occur);
  }
  EXPECT_TRUE(pool.IsRunning());
}

TEST(QENDXThreadPoolDeathTest, DestroyingAPoolFromItsOwnTaskAborts)
{
  // This style runs the test afresh in a new process instead of only forking, which matters once
  // threads exist. The sleep gives the worker time to reach the delete.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto* pool = new QENDXThreadPool(1);
        pool->Enqueue([pool] { delete pool; });
        std::this_thread::sleep_for(std::chrono::seconds(5));
      },
      "destroyed by one of its own tasks");
}

TEST(QENDXThreadPoolTest, ManyPoolsCreatedAndDestroyed)
{
  std::atomic<int> ran{0};
  for (int i = 0; i < 1000; ++i) {
    QENDXThreadPool pool(2);
    pool.Enqueue([&ran] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 1000);
}

TEST(QENDXThreadPoolConcurrentTest, SubmissionFromEightThreads)
{
  QENDXThreadPool pool(4);
  std::atomic<long> sum{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < 8; ++t) {
    producers.emplace_back([&pool, &sum, t] {
      // Each producer adds its own amount, so the total also depends on whose tasks ran: 2000
      // times 36, or 72000.
      for (int i = 0; i < 2000; ++i) pool.Enqueue([&sum, t] { sum += t + 1; });
    });
  }
  // The producers are joined before Wait, which could otherwise find the queue empty while some of
  // them still had tasks to add.
  for (auto& p : producers) p.join();
  pool.Wait();
  EXPECT_EQ(sum.load(), 2000L * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8));
}

TEST(QENDXThreadPoolConcurrentTest, StateQueriesRaceWithShutdownAndReset)
{
  QENDXThreadPool pool(2);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      (void)pool.GetThreadCount();
      (void)pool.IsRunning();
      (void)pool.HasPendingTasks();
    }
  });
  for (int i = 0; i < 50; ++i) {
    // The task may run before the shutdown or stay queued for the workers of the next Reset; Wait
    // covers both outcomes.
    pool.Enqueue([] {});
    pool.Shutdown();
    pool.Reset(1 + i % 3);
    pool.Wait();
  }
  stop = true;
  reader.join();
  EXPECT_FALSE(pool.HasPendingTasks());
}

// Runs step on a thread of its own; false when it has not returned within a few seconds (the
// thread is then left behind, blocked, and the pool with it).
template <class Step>
bool ReturnsInTime(Step step)
{
  // The promise is shared and the step is copied because the detached thread may still be using
  // them after this function has given up. A future obtained from a promise does not block in its
  // destructor, so a timeout can really return.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([step, done] {
    step();
    done->set_value();
  }).detach();
  return finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

TEST(QENDXThreadPoolConcurrentTest, ResetRacingWithResetOrShutdownNeverHangs)
{
  for (int round = 0; round < 200; ++round) {
    // The pool is held by a plain pointer so that a failed assertion leaves it alive for the
    // threads stuck in it; destroying it could hang the test as well.
    auto* pool = new QENDXThreadPool(2);
    auto ran = std::make_shared<std::atomic<int>>(0);
    const bool returned = ReturnsInTime([pool, ran, round] {
      std::thread a([pool, round] {
        if (round % 2)
          pool->Shutdown();
        else
          pool->Reset(2);
      });
      std::thread b([pool] { pool->Reset(2); });
      a.join();
      b.join();
      pool->Reset(2); // whichever came last, the pool runs two workers now
      pool->Enqueue([ran] { ++*ran; });
      pool->Wait();
    });
    ASSERT_TRUE(returned) << "round " << round << ": the pool hangs (leaked)";
    EXPECT_EQ(ran->load(), 1);
    EXPECT_EQ(pool->GetThreadCount(), 2u);
    delete pool;
  }
}

TEST(QENDXThreadPoolConcurrentTest, SeveralWaitersAndAClearRacingWithWorkers)
{
  QENDXThreadPool pool(3);
  std::atomic<int> ran{0};
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 30; ++i) pool.Enqueue([&ran] { ++ran; });
    std::thread w1([&] { pool.Wait(); });
    std::thread w2([&] { pool.Wait(); });
    // In odd rounds the queue may be emptied by Clear rather than by a worker, and both waiters
    // must still wake up.
    if (round % 2) pool.Clear();
    w1.join();
    w2.join();
    EXPECT_FALSE(pool.HasPendingTasks());
  }
  // How many tasks Clear drops depends on timing, so no exact count is possible. The ten even
  // rounds alone run 300.
  EXPECT_GT(ran.load(), 0);
}

} // namespace
