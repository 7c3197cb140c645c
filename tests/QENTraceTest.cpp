// Trace lines on standard error: formatting, one line per call, threshold, safe cutting.
#include <gtest/gtest.h>

#include <string>

#include "QENTrace.h"

namespace
{

std::string Capture(QENTrace& trace, int level, const char* text)
{
  ::testing::internal::CaptureStderr();
  // The text is passed as an argument rather than as the format, so a percent sign in it would be
  // printed as it stands.
  trace.TraPrint(level, "%s", text);
  return ::testing::internal::GetCapturedStderr();
}

} // namespace

TEST(QENTraceTest, WritesOnePrintfLinePerCall)
{
  QENTrace trace("MotorTrace", "*** TRACE MOTOR ***", 0, "STDERR", 1024);
  EXPECT_STREQ(trace.GetName(), "MotorTrace");
  EXPECT_STREQ(trace.GetTitle(), "*** TRACE MOTOR ***");
  EXPECT_EQ(trace.GetBufferSize(), 1024);
  ::testing::internal::CaptureStderr();
  // The first text ends with its own newline and the second has none, yet both must end with
  // exactly one.
  trace.TraPrint(4, "<E> Probleme dans le catalogue %s\n", "Report");
  trace.TraPrint(1, "value %d and %.2f", 7, 1.5);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "<E> Probleme dans le catalogue Report\nvalue 7 and 1.50\n");
}

TEST(QENTraceTest, ThresholdKeepsLowerLevels)
{
  QENTrace trace("T", "t");
  EXPECT_EQ(Capture(trace, 1000, "any level by default"), "any level by default\n");
  trace.SetLevel(2);
  // Level 3 is above the threshold of 2 and is dropped; a level equal to the threshold is kept.
  EXPECT_EQ(Capture(trace, 3, "dropped"), "");
  EXPECT_EQ(Capture(trace, 2, "kept"), "kept\n");
}

TEST(QENTraceTest, LongLinesAreCutAtACharacterBoundary)
{
  QENTrace trace("T", "t", 0, "STDERR", 8);
  // A size of 8 leaves 7 bytes for text, and the newline comes on top.
  EXPECT_EQ(Capture(trace, 0, "abcdefghijkl"), "abcdefg\n");
  // "ab" then three 2-byte characters: the cut may not split one.
  EXPECT_EQ(Capture(trace, 0, "ab\xC3\xA9\xC3\xA9\xC3\xA9"), "ab\xC3\xA9\xC3\xA9\n");
  // Three letters and two 2-byte characters fill the 7 bytes exactly.
  EXPECT_EQ(Capture(trace, 0, "abc\xC3\xA9\xC3\xA9\xC3\xA9"), "abc\xC3\xA9\xC3\xA9\n");
  // Five letters plus a 3-byte character would need 8 bytes, so the whole character goes.
  EXPECT_EQ(Capture(trace, 0, "abcde\xE2\x82\xAC"), "abcde\n");
  QENTrace big("T", "t");
  const std::string huge(5000, 'z');
  // The default size must be 1024 for 1023 bytes to remain.
  EXPECT_EQ(Capture(big, 0, huge.c_str()), std::string(1023, 'z') + "\n");
}
