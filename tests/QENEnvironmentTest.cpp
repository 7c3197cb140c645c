// The platform environment access: QENGetEnv, QENGetEnvValue and QENPutEnv.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "QENEnvironment.h"
#include "QENTestScopes.h"

namespace
{

// The variables a test touches start unset and are put back afterwards.
class QENEnvironmentTest : public ::testing::Test
{
protected:
  qentest::ScopedEnv _a{"QEN_ENV_TEST_A", nullptr};
  qentest::ScopedEnv _b{"QEN_ENV_TEST_B", nullptr};
  qentest::ScopedEnv _empty{"QEN_ENV_TEST_EMPTY", nullptr};
};

TEST_F(QENEnvironmentTest, GetEnvIsNullWhenUnset)
{
  EXPECT_EQ(QENGetEnv("QEN_ENV_TEST_A"), nullptr);
  ::setenv("QEN_ENV_TEST_A", "C:/data value", 1);
  ASSERT_NE(QENGetEnv("QEN_ENV_TEST_A"), nullptr);
  EXPECT_STREQ(QENGetEnv("QEN_ENV_TEST_A"), "C:/data value");
  ::setenv("QEN_ENV_TEST_EMPTY", "", 1);
  ASSERT_NE(QENGetEnv("QEN_ENV_TEST_EMPTY"), nullptr); // set to the empty text is still set
  EXPECT_STREQ(QENGetEnv("QEN_ENV_TEST_EMPTY"), "");
  EXPECT_EQ(QENGetEnv(nullptr), nullptr);
  EXPECT_EQ(QENGetEnv(""), nullptr);
}

TEST_F(QENEnvironmentTest, GetEnvValueGivesACopyTheCallerFrees)
{
  char* value = reinterpret_cast<char*>(1);
  EXPECT_LT(QENGetEnvValue("QEN_ENV_TEST_A", &value), 0);
  EXPECT_EQ(value, nullptr);

  ::setenv("QEN_ENV_TEST_A",
           "pi\xC3\xA8"
           "ce",
           1);
  ASSERT_EQ(QENGetEnvValue("QEN_ENV_TEST_A", &value), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "pi\xC3\xA8"
                      "ce");
  EXPECT_NE(value, QENGetEnv("QEN_ENV_TEST_A")); // a copy, not the environment's own text
  ::setenv("QEN_ENV_TEST_A", "changed", 1);
  EXPECT_STREQ(value, "pi\xC3\xA8"
                      "ce"); // the copy outlives a change
  std::free(value);

  ::setenv("QEN_ENV_TEST_EMPTY", "", 1);
  ASSERT_EQ(QENGetEnvValue("QEN_ENV_TEST_EMPTY", &value), 0);
  EXPECT_STREQ(value, "");
  std::free(value);

  EXPECT_LT(QENGetEnvValue(nullptr, &value), 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_LT(QENGetEnvValue("QEN_ENV_TEST_A", nullptr), 0);
}

TEST_F(QENEnvironmentTest, PutEnvSetsAndRemoves)
{
  EXPECT_EQ(QENPutEnv("QEN_ENV_TEST_B=one=two"), 0); // the first "=" splits
  EXPECT_STREQ(QENGetEnv("QEN_ENV_TEST_B"), "one=two");
  EXPECT_EQ(QENPutEnv("QEN_ENV_TEST_B=three"), 0);
  EXPECT_STREQ(QENGetEnv("QEN_ENV_TEST_B"), "three");
  EXPECT_EQ(QENPutEnv("QEN_ENV_TEST_B="), 0);
  EXPECT_EQ(QENGetEnv("QEN_ENV_TEST_B"), nullptr);
  EXPECT_EQ(QENPutEnv("QEN_ENV_TEST_B="), 0); // removing an unset variable is fine

  // The text given is copied: changing the caller's buffer does not change the variable.
  std::string buffer = "QEN_ENV_TEST_A=kept";
  EXPECT_EQ(QENPutEnv(buffer.c_str()), 0);
  buffer.assign("QEN_ENV_TEST_A=gone");
  EXPECT_STREQ(QENGetEnv("QEN_ENV_TEST_A"), "kept");

  for (const char* bad : {static_cast<const char*>(nullptr), "", "NOEQUALSIGN", "=value"})
    EXPECT_EQ(QENPutEnv(bad), -1) << (bad ? bad : "(null)");
  EXPECT_EQ(QENGetEnv("NOEQUALSIGN"), nullptr);
}

} // namespace
