// Build information texts.
#include <gtest/gtest.h>

#include <string>

#include "QENBuildInfo.h"

// Checks that the long packaging name is the level name behind a fixed prefix, and that the level
// is a non-empty run of digits and dots.
TEST(QENBuildInfoTest, TextsNameTheVersionAndTheBuild)
{
  const std::string level = VRMSysGetBuildLevelName();
  ASSERT_FALSE(level.empty());
  EXPECT_EQ(level.find_first_not_of("0123456789."), std::string::npos) << level;
  EXPECT_EQ(std::string(VRMSysGetPackagingVersionLongName()), "KorvaneServices " + level);
  EXPECT_NE(std::string(VRMSysGetBuildIdString()).find(&__DATE__[7]),
            std::string::npos); // the year
}
