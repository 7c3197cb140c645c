// Process memory figures and low-memory detection.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "QENProcessMemory.h"

namespace
{

TEST(QENProcessMemoryTest, SizesAreOrderedAndGrowWithAllocation)
{
  std::uint64_t vsize = 0, rss = 0, peak = 0;
  ASSERT_EQ(QENGetProcessVirtualSize(&vsize), S_OK);
  ASSERT_EQ(QENGetProcessResidentSize(&rss), S_OK);
  ASSERT_EQ(QENGetProcessPeakResidentSize(&peak), S_OK);
  EXPECT_GT(rss, 0u);
  EXPECT_EQ(rss % 1024, 0u); // the kernel counts in KiB
  EXPECT_LE(rss, vsize);
  EXPECT_LE(rss, peak);

  constexpr std::size_t kBlock = 64u << 20;
  std::unique_ptr<char[]> block(new char[kBlock]);
  std::memset(block.get(), 1, kBlock); // touch it so that it is resident
  std::uint64_t vsize2 = 0, rss2 = 0;
  ASSERT_EQ(QENGetProcessVirtualSize(&vsize2), S_OK);
  ASSERT_EQ(QENGetProcessResidentSize(&rss2), S_OK);
  EXPECT_GE(vsize2, vsize + kBlock / 2);
  EXPECT_GE(rss2, rss + kBlock / 2);
  EXPECT_EQ(block[kBlock - 1], 1);

  EXPECT_LT(QENGetProcessVirtualSize(nullptr), 0);
}

TEST(QENProcessMemoryTest, LowMemoryFollowsTheThreshold)
{
  const std::uint64_t saved = QENGetLowMemoryThreshold();
  EXPECT_EQ(saved, QEN_LOW_MEMORY_DEFAULT_THRESHOLD);
  QENSetLowMemoryThreshold(1); // one byte: never low
  EXPECT_EQ(QENLowMemoryDetection(), 0);
  QENSetLowMemoryThreshold(~0ull); // more than any machine has: always low
  EXPECT_NE(QENLowMemoryDetection(), 0);
  QENSetLowMemoryThreshold(0); // back to the default
  EXPECT_EQ(QENGetLowMemoryThreshold(), QEN_LOW_MEMORY_DEFAULT_THRESHOLD);
  QENSetLowMemoryThreshold(saved);
}

} // namespace
