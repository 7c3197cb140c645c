// The performance-timer slots and the working-set figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "QENDXPerfos.h"

namespace
{

// The address of _owner is the token that identifies the owner; its value plays no part. TearDown
// deletes the singleton with that token, so slots reserved by one test are not still taken in the
// next.
class QENDXPerfosTest : public ::testing::Test
{
protected:
  int _owner = 0;
  void TearDown() override { QENDXPerfos::DeleteInstance(&_owner); }
};

TEST_F(QENDXPerfosTest, OnlyItsOwnerDeletesTheSingleton)
{
  int other = 0;
  QENDXPerfos* p = QENDXPerfos::GetInstance(&_owner);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(QENDXPerfos::GetInstance(&other), p);
  QENDXPerfos::DeleteInstance(&other);
  EXPECT_EQ(QENDXPerfos::GetInstance(nullptr), p);
  QENDXPerfos::DeleteInstance(&_owner);
  // This call creates a new singleton, so &other is now its owner and must delete it. The delete
  // in TearDown with &_owner then has nothing of its own to remove.
  QENDXPerfos* again = QENDXPerfos::GetInstance(&other);
  ASSERT_NE(again, nullptr);
  QENDXPerfos::DeleteInstance(&other);
}

TEST_F(QENDXPerfosTest, ThirtySlotsReservedReleasedAndReusedLowestFirst)
{
  QENDXPerfos* p = QENDXPerfos::GetInstance(&_owner);
  for (std::uint32_t i = 0; i < QENDXPerfos::kSlots; ++i) {
    // 99 is not a slot number, so a matching result must have been written by ReserveTimer.
    std::uint32_t slot = 99;
    ASSERT_EQ(p->ReserveTimer(slot), S_OK);
    EXPECT_EQ(slot, i);
  }
  std::uint32_t slot = 99;
  EXPECT_EQ(p->ReserveTimer(slot), E_FAIL);
  // Slot 7 is freed before slot 3, yet 3 is handed out next: the lowest free number wins, not the
  // one that has been free longest.
  EXPECT_EQ(p->ReleaseTimer(7), S_OK);
  EXPECT_EQ(p->ReleaseTimer(3), S_OK);
  ASSERT_EQ(p->ReserveTimer(slot), S_OK);
  EXPECT_EQ(slot, 3u);
}

TEST_F(QENDXPerfosTest, SlotStatesDecideEveryOperation)
{
  QENDXPerfos* p = QENDXPerfos::GetInstance(&_owner);
  float cpu = -1, elapsed = -1;
  // Slots are numbered 0 to 29, so 30 is the first number out of range and 0xFFFFFFFF is the
  // largest a caller can pass.
  for (const std::uint32_t bad : {30u, 31u, 1010u, 0xFFFFFFFFu}) {
    EXPECT_EQ(p->RestartTimer(bad), E_FAIL) << bad;
    EXPECT_EQ(p->GetTimes(bad, cpu, elapsed), E_FAIL) << bad;
    EXPECT_EQ(p->ReleaseTimer(bad), E_FAIL) << bad;
  }
  EXPECT_EQ(p->RestartTimer(0), E_FAIL) << "free slot";
  EXPECT_EQ(p->ReleaseTimer(0), E_FAIL) << "free slot";
  std::uint32_t slot = 0;
  ASSERT_EQ(p->ReserveTimer(slot), S_OK);
  EXPECT_EQ(p->GetTimes(slot, cpu, elapsed), E_FAIL) << "reserved, never started";
  ASSERT_EQ(p->RestartTimer(slot), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_EQ(p->GetTimes(slot, cpu, elapsed), S_OK);
  // The bound is 5 ms below the 30 ms sleep to leave room for clock granularity. Sleeping uses
  // hardly any processor time, so cpu is only required not to be negative.
  EXPECT_GE(elapsed, 0.025f);
  EXPECT_GE(cpu, 0.0f);
  ASSERT_EQ(p->RestartTimer(slot), S_OK);
  ASSERT_EQ(p->GetTimes(slot, cpu, elapsed), S_OK);
  EXPECT_LT(elapsed, 0.025f) << "restarted";
  EXPECT_EQ(p->ReleaseTimer(slot), S_OK);
  EXPECT_EQ(p->GetTimes(slot, cpu, elapsed), E_FAIL);
  // A reserved slot is released too, and a running one is freed with the singleton.
  ASSERT_EQ(p->ReserveTimer(slot), S_OK);
  EXPECT_EQ(p->ReleaseTimer(slot), S_OK);
  ASSERT_EQ(p->ReserveTimer(slot), S_OK);
  ASSERT_EQ(p->RestartTimer(slot), S_OK);
}

TEST_F(QENDXPerfosTest, WorkingSetInKibibytes)
{
  QENDXPerfos* p = QENDXPerfos::GetInstance(&_owner);
  std::uint32_t current = 0, peak = 0;
  ASSERT_EQ(p->GetMemoryUsage(current, peak), S_OK);
  EXPECT_GT(current, 100u);
  EXPECT_GE(peak, current);
}

} // namespace
