// The cached front to the process environment: lookups, number and boolean forms, writes, the
// cache's staleness rules, listing, and concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QENDXEnvironmentVariable.h"
#include "QENDXUnicodeString.h"
#include "QENEnvironment.h"
#include "QENExitCallback.h"
#include "QENMsgCatalog.h"
#include "QENTestScopes.h"

namespace
{

// Copies the bytes into a std::string, so that comparisons are by UTF-8 content and a failure
// prints readable text.
std::string S(const QENDXUnicodeString& s) { return std::string(static_cast<std::string_view>(s)); }

// Each test works on variables of its own, restored (and forgotten by the cache) afterwards.
class QENDXEnvironmentVariableTest : public ::testing::Test
{
protected:
  // A variable name unique to this test; its environment value is restored on tear-down.
  QENDXUnicodeString Var(const std::string& suffix)
  {
    // The running test's name is part of the variable name, for example
    // "QENDXEnvTest_NumberForms_num", so an entry another test left in the process-wide cache
    // cannot answer for this one.
    const std::string name = std::string("QENDXEnvTest_") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             suffix;
    // Must come before the test's first write, or the value restored later would be the test's
    // own.
    Save(name);
    return QENDXUnicodeString(name.c_str());
  }
  void Save(const std::string& name)
  {
    // A name already guarded is skipped: a second guard would record a value the test may have
    // changed in the meantime.
    for (const auto& s : _saved)
      if (s->Name() == name) return;
    _saved.push_back(std::make_unique<qentest::ScopedEnv>(name));
  }
  // Changes the environment behind the library's back.
  static void Put(const QENDXUnicodeString& name, const char* value)
  {
    // Goes past the cache, so an entry already cached keeps its old value until it is forgotten. A
    // null value removes the variable.
    QENSetEnv(name.ConvertToChar(), value);
  }

  // The guards live as long as the fixture object, which the test framework creates anew for each
  // test and destroys after the test body.
  std::vector<std::unique_ptr<qentest::ScopedEnv>> _saved;
};

TEST_F(QENDXEnvironmentVariableTest, UnsetAndEmptyVariablesHaveNoValue)
{
  const QENDXUnicodeString unset = Var("unset"), empty = Var("empty");
  Put(unset, nullptr);
  Put(empty, "");
  for (const QENDXUnicodeString& name : {unset, empty}) {
    // Each output starts with a recognisable value, because a lookup that returns false must leave
    // its argument untouched. The checks after the calls look for exactly these values.
    QENDXUnicodeString s("before");
    QENUnicodeString p("before");
    bool b = true;
    short h = 7;
    int i = 7;
    unsigned long long u = 7;
    double d = 7.5;
    EXPECT_FALSE(QENDXEnvironmentVariable::GetValue(name, s));
    EXPECT_FALSE(QENDXEnvironmentVariable::GetValue(name, p));
    EXPECT_FALSE(QENDXEnvironmentVariable::GetValue(name, b));
    EXPECT_FALSE(QENDXEnvironmentVariable::GetValue(name, h));
    EXPECT_FALSE(QENDXEnvironmentVariable::GetValue(name, i));
    EXPECT_FALSE(QENDXEnvironmentVariable::GetValue(name, u));
    EXPECT_FALSE(QENDXEnvironmentVariable::GetValue(name, d));
    EXPECT_FALSE(QENDXEnvironmentVariable::HasBeenSet(name));
    EXPECT_EQ(S(s), "before");
    EXPECT_EQ(std::string(p.View()), "before");
    EXPECT_TRUE(b);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(u, 7u);
    EXPECT_EQ(d, 7.5);
  }
}

TEST_F(QENDXEnvironmentVariableTest, StringValuesAreDecodedFromUTF8)
{
  const QENDXUnicodeString name = Var("text"), bad = Var("bad");
  Put(name, "caf\xC3\xA9 \xE6\x97\xA5");
  Put(bad, "x\xFF"
           "y");
  QENDXUnicodeString s;
  QENUnicodeString p;
  ASSERT_TRUE(QENDXEnvironmentVariable::GetValue(name, s));
  ASSERT_TRUE(QENDXEnvironmentVariable::GetValue(name, p));
  EXPECT_EQ(S(s), "caf\xC3\xA9 \xE6\x97\xA5");
  // Length counts characters, not bytes: the four letters, the space and the last character make
  // 6, while the UTF-8 text takes 9 bytes.
  EXPECT_EQ(s.Length(), 6u);
  EXPECT_EQ(std::string(p.View()), "caf\xC3\xA9 \xE6\x97\xA5");
  EXPECT_TRUE(QENDXEnvironmentVariable::HasBeenSet(name));
  // Bytes that are not UTF-8 are read with a replacement character, never a crash.
  ASSERT_TRUE(QENDXEnvironmentVariable::GetValue(bad, s));
  // The single byte FF became U+FFFD, which is EF BF BD in UTF-8, and the letters around it
  // survived.
  EXPECT_EQ(S(s), "x\xEF\xBF\xBDy");
  int i = 5;
  // The return value says that the variable has a value, not that the value is a number: text
  // without leading digits gives true and 0.
  EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(bad, i));
  EXPECT_EQ(i, 0);
}

TEST_F(QENDXEnvironmentVariableTest, NumberForms)
{
  // One row holds a text and what each numeric overload must make of it.
  struct Case
  {
    const char* text;
    short h;
    int i;
    unsigned long long u;
    double d;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The integer forms take an optional minus and digits from the very first character, so " 12"
  // and "+12" give 0. A number outside the type's range gives 0 rather than the nearest limit:
  // "70000" is 0 as short but 70000 as int, and "-5" is 0 as unsigned. Only the double form reads
  // fractions and exponents, so "1.5e3x" is 1 for the integers and 1500 for the double. "1e999"
  // overflows to 0.0, while a written "inf" gives infinity.
  const Case cases[] = {
      {"12abc", 12, 12, 12, 12.0},
      {"abc", 0, 0, 0, 0.0},
      {"-5", -5, -5, 0, -5.0},
      {"70000", 0, 70000, 70000, 70000.0},
      {"32767", 32767, 32767, 32767, 32767.0},
      {"32768", 0, 32768, 32768, 32768.0},
      {"-32768", -32768, -32768, 0, -32768.0},
      {"-32769", 0, -32769, 0, -32769.0},
      {"2147483647", 0, 2147483647, 2147483647ull, 2147483647.0},
      {"-2147483648", 0, std::numeric_limits<int>::min(), 0, -2147483648.0},
      {"-2147483649", 0, 0, 0, -2147483649.0},
      {"18446744073709551615", 0, 0, 18446744073709551615ull, 18446744073709551615.0},
      {"18446744073709551616", 0, 0, 0, 18446744073709551616.0},
      {" 12", 0, 0, 0, 0.0},
      {"+12", 0, 0, 0, 0.0},
      {"-", 0, 0, 0, 0.0},
      {"007", 7, 7, 7, 7.0},
      {"1.5e3x", 1, 1, 1, 1500.0},
      {".5", 0, 0, 0, 0.5},
      {"-2.25E-1", -2, -2, 0, -0.225},
      {"inf", 0, 0, 0, inf},
      {"-INF", 0, 0, 0, -inf},
      {"1e999", 1, 1, 1, 0.0},
      {"0x1A", 0, 0, 0, 0.0},
  };
  const QENDXUnicodeString name = Var("num");
  for (const Case& c : cases) {
    // Written through the cached interface, so the lookups below see the new text without a
    // ForgetAbout between cases.
    ASSERT_TRUE(QENDXEnvironmentVariable::SetValue(name, c.text)) << c.text;
    // 99 is not an expected result in any row, so an output that was left unwritten is noticed.
    short h = 99;
    int i = 99;
    unsigned long long u = 99;
    double d = 99;
    EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(name, h));
    EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(name, i));
    EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(name, u));
    EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(name, d));
    EXPECT_EQ(h, c.h) << c.text;
    EXPECT_EQ(i, c.i) << c.text;
    EXPECT_EQ(u, c.u) << c.text;
    // Exact equality is intended: the parsed double must be the same one the compiler produces for
    // the literal, also for -0.225.
    EXPECT_EQ(d, c.d) << c.text;
  }
  // Kept out of the table because NaN is unequal to itself and would fail the equality check
  // there.
  ASSERT_TRUE(QENDXEnvironmentVariable::SetValue(name, "nan"));
  double d = 0;
  EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(name, d));
  EXPECT_TRUE(std::isnan(d));
}

TEST_F(QENDXEnvironmentVariableTest, BooleanForm)
{
  struct Case
  {
    const char* text;
    bool value;
  };
  // Only "1" and the word "true", whatever its letter case, read as true. The whole text must
  // match, so "10" and "true " with its trailing blank are false.
  const Case cases[] = {{"TRUE", true},   {"true", true}, {"True", true},
                        {"1", true},      {"yes", false}, {"0", false},
                        {"false", false}, {"10", false},  {"true ", false}};
  const QENDXUnicodeString name = Var("flag");
  for (const Case& c : cases) {
    ASSERT_TRUE(QENDXEnvironmentVariable::SetValue(name, c.text));
    // Starts as the opposite of the expected answer, so the call has to write it.
    bool b = !c.value;
    // Text such as "yes" still returns true here: it counts as a value that reads as false, not as
    // a missing one.
    EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(name, b)) << c.text;
    EXPECT_EQ(b, c.value) << c.text;
  }
}

TEST_F(QENDXEnvironmentVariableTest, SetValueFormsWriteTheEnvironment)
{
  const QENDXUnicodeString name = Var("set");
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, -42));
  // Read with getenv instead of GetValue, since the cache could give the right answer even if the
  // environment had not been written.
  EXPECT_STREQ(std::getenv(name.ConvertToChar()), "-42");
  // The smallest int has no positive counterpart, so formatting it by negating first would
  // overflow.
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, std::numeric_limits<int>::min()));
  EXPECT_STREQ(std::getenv(name.ConvertToChar()), "-2147483648");
  // Booleans are written as "1" and "0", and "1" is a form that the boolean lookup reads as true.
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, true));
  EXPECT_STREQ(std::getenv(name.ConvertToChar()), "1");
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, false));
  EXPECT_STREQ(std::getenv(name.ConvertToChar()), "0");
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, QENUnicodeString("plat\xC3\xA9")));
  EXPECT_STREQ(std::getenv(name.ConvertToChar()), "plat\xC3\xA9");
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, QENDXUnicodeString("\xE6\x97\xA5")));
  EXPECT_STREQ(std::getenv(name.ConvertToChar()), "\xE6\x97\xA5");
  QENDXUnicodeString s;
  EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(name, s));
  EXPECT_EQ(S(s), "\xE6\x97\xA5");

  // A long value, and a name beyond ASCII.
  const std::string big(100000, 'v');
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, big.c_str()));
  EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(name, s));
  // Comparing the byte count with 100000 shows that neither the write nor the lookup cuts a long
  // value.
  EXPECT_EQ(s.NumberOfBytes(), big.size());
  // The suffix puts two-byte UTF-8 characters into the variable's name, which must reach the
  // environment unchanged for getenv to find it.
  const QENDXUnicodeString accented = Var("\xC3\xA9t\xC3\xA9");
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(accented, "x"));
  EXPECT_STREQ(std::getenv(accented.ConvertToChar()), "x");
}

TEST_F(QENDXEnvironmentVariableTest, UnsetValueAndEmptyValuesRemoveTheVariable)
{
  const QENDXUnicodeString name = Var("unset");
  ASSERT_TRUE(QENDXEnvironmentVariable::SetValue(name, "x"));
  EXPECT_TRUE(QENDXEnvironmentVariable::HasBeenSet(name));
  EXPECT_TRUE(QENDXEnvironmentVariable::UnsetValue(name));
  // The cache has to follow the removal by itself, since nothing was forgotten in between.
  EXPECT_FALSE(QENDXEnvironmentVariable::HasBeenSet(name));
  EXPECT_EQ(std::getenv(name.ConvertToChar()), nullptr);
  ASSERT_TRUE(QENDXEnvironmentVariable::SetValue(name, "x"));
  // The cast selects the overload taking a C string, where a null pointer means removal, the same
  // as UnsetValue.
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, static_cast<const char*>(nullptr)));
  EXPECT_EQ(std::getenv(name.ConvertToChar()), nullptr);
  // Removing a variable that is not there counts as success, so callers need no check beforehand.
  EXPECT_TRUE(QENDXEnvironmentVariable::UnsetValue(name)); // already unset
}

TEST_F(QENDXEnvironmentVariableTest, BadNamesAreRefused)
{
  const QENDXUnicodeString target = Var("target");
  // Gives the target a known value, so that a write slipping through a malformed name would show
  // up in it.
  Put(target, "kept");
  EXPECT_FALSE(QENDXEnvironmentVariable::SetValue(QENDXUnicodeString(), "x"));
  EXPECT_FALSE(QENDXEnvironmentVariable::UnsetValue(QENDXUnicodeString()));
  // "A=B" would set A to "B=..." through the environment's own syntax.
  const std::string eq = S(target) + "=inner";
  EXPECT_FALSE(QENDXEnvironmentVariable::SetValue(QENDXUnicodeString(eq.c_str()), "x"));
  // The refused name began with this variable's name followed by "=inner", yet its value is
  // unchanged.
  EXPECT_STREQ(std::getenv(target.ConvertToChar()), "kept");
  QENDXUnicodeString s("before");
  // Lookups refuse such a name too, and leave the output as it was.
  EXPECT_FALSE(QENDXEnvironmentVariable::GetValue(QENDXUnicodeString(eq.c_str()), s));
  EXPECT_EQ(S(s), "before");
  EXPECT_FALSE(QENDXEnvironmentVariable::HasBeenSet(QENDXUnicodeString()));
  // ForgetAbout is called for its behaviour on bad names: there is no result to check, the calls
  // only have to return normally.
  QENDXEnvironmentVariable::ForgetAbout(QENDXUnicodeString(eq.c_str()));
  QENDXEnvironmentVariable::ForgetAbout(QENDXUnicodeString());
}

TEST_F(QENDXEnvironmentVariableTest, CachedValueOutlivesChangesBehindTheLibrarysBack)
{
  const QENDXUnicodeString name = Var("stale"), unset = Var("unsetstale");
  Put(name, "first");
  Put(unset, nullptr);
  QENDXUnicodeString s;
  // The first lookup of each name fills the cache, and the absence of a variable is remembered
  // just like a value.
  ASSERT_TRUE(QENDXEnvironmentVariable::GetValue(name, s));
  EXPECT_FALSE(QENDXEnvironmentVariable::HasBeenSet(unset));
  Put(name, "second");
  Put(unset, "now set");
  ASSERT_TRUE(QENDXEnvironmentVariable::GetValue(name, s));
  EXPECT_EQ(S(s), "first");
  EXPECT_FALSE(QENDXEnvironmentVariable::HasBeenSet(unset)); // a cached "unset" stays unset
  // Drops the cached entries, after which the next lookup reads the environment again and finds
  // what Put wrote.
  QENDXEnvironmentVariable::ForgetAbout(name);
  QENDXEnvironmentVariable::ForgetAbout(unset);
  ASSERT_TRUE(QENDXEnvironmentVariable::GetValue(name, s));
  EXPECT_EQ(S(s), "second");
  EXPECT_TRUE(QENDXEnvironmentVariable::HasBeenSet(unset));
  // ForgetAbout leaves the environment alone.
  EXPECT_STREQ(std::getenv(name.ConvertToChar()), "second");
}

TEST_F(QENDXEnvironmentVariableTest, SettingTheCachedTextAgainWritesNothing)
{
  const QENDXUnicodeString name = Var("same");
  ASSERT_TRUE(QENDXEnvironmentVariable::SetValue(name, "v1"));
  // From here the cache says "v1" and the environment says something else, which makes it visible
  // whether the next SetValue writes.
  Put(name, "changed behind");
  // The cache still holds "v1": the same text again is found there and the environment is not
  // written, so the change made behind the library's back survives.
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, "v1"));
  EXPECT_STREQ(std::getenv(name.ConvertToChar()), "changed behind");
  // Another text is written and read back.
  EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, "v2"));
  // "v2" differs from the cached text, so this time the environment is written and the outside
  // change is lost.
  EXPECT_STREQ(std::getenv(name.ConvertToChar()), "v2");
  QENDXUnicodeString s;
  EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(name, s));
  EXPECT_EQ(S(s), "v2");
}

TEST_F(QENDXEnvironmentVariableTest, CachedVariablesAreListedInNaturalOrder)
{
  // The cache is shared by the whole process, and entries left by earlier tests would spoil the
  // count of 3 below.
  QENDXEnvironmentVariable::ForgetAll();
  const QENDXUnicodeString v2 = Var("item2"), v10 = Var("item10"), none = Var("item3");
  Put(v2, "two");
  Put(v10, "ten");
  Put(none, nullptr);
  // HasBeenSet is enough to bring a name into the cache. The order 10, 3, 2 differs from the
  // expected listing, so the listing cannot pass by following insertion order.
  QENDXEnvironmentVariable::HasBeenSet(v10);
  QENDXEnvironmentVariable::HasBeenSet(none);
  QENDXEnvironmentVariable::HasBeenSet(v2);
  const auto views = QENDXEnvironmentVariable::GetCachedEnvironmentVariables();
  // The unset variable is listed as well, with HasValue false, because its absence is cached.
  ASSERT_EQ(views.size(), 3u);
  auto it = views.begin();
  // Digits in names compare as numbers, giving item2, item3, item10. A plain character comparison
  // would put item10 first.
  EXPECT_EQ(S(it->Name), S(v2));
  EXPECT_TRUE(it->HasValue);
  EXPECT_EQ(S(it->Value), "two");
  ++it;
  EXPECT_EQ(S(it->Name), S(none));
  EXPECT_FALSE(it->HasValue);
  EXPECT_TRUE(it->Value.NumberOfBytes() == 0);
  ++it;
  EXPECT_EQ(S(it->Name), S(v10));
  EXPECT_EQ(S(it->Value), "ten");

  QENDXEnvironmentVariable::ForgetAll();
  EXPECT_TRUE(QENDXEnvironmentVariable::GetCachedEnvironmentVariables().empty());
  // Forgetting everything empties only the cache, and the environment keeps its variables.
  EXPECT_STREQ(std::getenv(v2.ConvertToChar()), "two");
}

// Many threads reading, writing and forgetting the same few variables at once. Run under

// A value holding a NUL would be stored cut: SetValue refuses it and changes nothing.
TEST_F(QENDXEnvironmentVariableTest, ValueWithANulIsRefused)
{
  const QENDXUnicodeString name = Var("nul");
  ASSERT_TRUE(QENDXEnvironmentVariable::SetValue(name, "before"));
  // The length is passed explicitly: two letters, the NUL and two letters are 5 bytes, whereas a C
  // string would end after "ab".
  const QENDXUnicodeString cut = QENDXUnicodeString::FromUTF8("ab\0cd", 5);
  EXPECT_FALSE(QENDXEnvironmentVariable::SetValue(name, cut));
  QENDXUnicodeString value;
  ASSERT_TRUE(QENDXEnvironmentVariable::GetValue(name, value));
  EXPECT_EQ(S(value), "before");
  std::string env;
  // The cache was checked just above. This reads the environment itself, so that a refusal which
  // still wrote there would be found.
  ASSERT_TRUE(QENReadEnv(name.ConvertToChar(), env));
  EXPECT_EQ(env, "before");
}

// ThreadSanitizer, this shows that the cache and the environment are only touched under the lock.
TEST(QENDXEnvironmentVariableConcurrent, GetSetForgetFromManyThreads)
{
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  const QENDXUnicodeString shared("QENDXEnvTest_Concurrent_shared");
  // Stored as the text "42", the same text that the integer 42 written by thread 0 produces, so
  // the shared value stays constant throughout.
  ASSERT_TRUE(QENDXEnvironmentVariable::SetValue(shared, "42"));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop variable changes while the threads
    // run. The rest is captured by reference and outlives them thanks to the join below.
    threads.emplace_back([&, t] {
      const std::string own = "QENDXEnvTest_Concurrent_" + std::to_string(t);
      const QENDXUnicodeString name(own.c_str());
      for (int r = 0; r < kRounds; ++r) {
        // Only this thread writes its own variable: it must always read back what it wrote.
        if (!QENDXEnvironmentVariable::SetValue(name, r)) ++failures;
        // -1 is not written by any round, so it cannot be mistaken for a value read back.
        int back = -1;
        if (!QENDXEnvironmentVariable::GetValue(name, back) || back != r) ++failures;
        // In rounds 0, 7, 14 and so on the own entry is dropped, so the next round's write starts
        // without a cached text.
        if (r % 7 == 0) QENDXEnvironmentVariable::ForgetAbout(name);
        // Everybody reads the shared one; one thread keeps forgetting and rewriting it.
        int value = 0;
        // Only a wrong number counts as a failure here; a false return does not.
        if (QENDXEnvironmentVariable::GetValue(shared, value) && value != 42) ++failures;
        // Between the forget and the rewrite other threads may have to read the environment, which
        // still holds 42, so they see no other value.
        if (t == 0 && r % 11 == 0) {
          QENDXEnvironmentVariable::ForgetAbout(shared);
          QENDXEnvironmentVariable::SetValue(shared, 42);
        }
        // Lists the cache while other threads add and remove entries, which would break a
        // traversal made without the lock.
        if (r % 101 == 0) (void)QENDXEnvironmentVariable::GetCachedEnvironmentVariables();
        QENDXUnicodeString text;
        (void)QENDXEnvironmentVariable::GetValue(shared, text);
        (void)QENDXEnvironmentVariable::HasBeenSet(name);
      }
    });
  }
  for (auto& th : threads) th.join();
  // The threads only count their failures in an atomic, and the verdict is given here after all of
  // them have been joined.
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    const std::string own = "QENDXEnvTest_Concurrent_" + std::to_string(t);
    // The last round wrote kRounds - 1, so the environment must hold "1999" whatever was forgotten
    // along the way.
    EXPECT_STREQ(std::getenv(own.c_str()), std::to_string(kRounds - 1).c_str());
    QENDXEnvironmentVariable::UnsetValue(QENDXUnicodeString(own.c_str()));
  }
  QENDXEnvironmentVariable::UnsetValue(shared);
  EXPECT_EQ(std::getenv(shared.ConvertToChar()), nullptr);
}

// Readers that keep looking up one variable (the per-thread fast path) while another thread writes
// and forgets it: a reader never sees a value older than the last write finished before its lookup.
TEST(QENDXEnvironmentVariableConcurrent, ReadersSeeEveryFinishedWrite)
{
  constexpr int kReaders = 4;
  constexpr int kWrites = 3000;
  const QENDXUnicodeString name("QENDXEnvTest_Concurrent_fresh");
  ASSERT_TRUE(QENDXEnvironmentVariable::SetValue(name, 0));
  std::atomic<int> written{0};
  std::atomic<bool> done{false};
  std::atomic<int> stale{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < kReaders; ++t) {
    readers.emplace_back([&] {
      while (!done.load(std::memory_order_acquire)) {
        // Has to be read before the lookup. The acquire pairs with the writer's release store, so
        // the write of this number had finished by now. With a floor of 7 the lookup may give 7
        // or, if the writer moved on, 8, but 6 would be stale.
        const int floor = written.load(std::memory_order_acquire);
        int value = -1;
        if (!QENDXEnvironmentVariable::GetValue(name, value) || value < floor) ++stale;
      }
    });
  }
  for (int r = 1; r <= kWrites; ++r) {
    EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(name, r));
    // Published only after SetValue has returned. Publishing first would let a reader demand a
    // value not yet written and count a false failure.
    written.store(r, std::memory_order_release);
    // Every fifth value is forgotten right after its write, so readers must also get the latest
    // number when it comes from the environment instead of the cache.
    if (r % 5 == 0) QENDXEnvironmentVariable::ForgetAbout(name);
  }
  done.store(true, std::memory_order_release);
  // The readers use local variables of this test by reference, so they have to finish before it
  // ends.
  for (auto& th : readers) th.join();
  EXPECT_EQ(stale.load(), 0);
  QENDXEnvironmentVariable::UnsetValue(name);
}

} // namespace

// Catalog loads read QENMsgCatalogPath on every miss while another thread sets thousands of
// variables through the cache: every environment read and write goes through one lock, so the
// readers never walk an environment that a writer is growing.
TEST(QENDXEnvironmentVariableConcurrent, CatalogLookupsWhileAnotherThreadSetsManyVariables)
{
  constexpr int kReaders = 8;
  constexpr int kVariables = 20000;
  qentest::TempDir empty;
  // Points the catalog search at an empty directory. Declared after that directory, it is
  // destroyed before it, so the variable is restored while the directory still exists.
  qentest::ScopedEnv path("QENMsgCatalogPath", empty.Path().string());
  std::atomic<bool> done{false};
  std::atomic<int> loaded{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < kReaders; ++t)
    readers.emplace_back([&] {
      while (!done.load(std::memory_order_acquire)) {
        // A new object for each attempt, so nothing carried over from an earlier load can spare
        // the lookup.
        QENMsgCatalog catalog;
        if (catalog.LoadMsgCatalog("KorvaneNoSuchCatalogForTheRace")) ++loaded;
        (void)QENGetEnv("HOME");
      }
    });
  std::vector<std::string> names;
  names.reserve(kVariables);
  // Each pass sets a name not used before, so the environment keeps growing while the readers run.
  // The names are kept for the check and the cleanup.
  for (int i = 0; i < kVariables; ++i) {
    names.push_back("QENDXEnvTest_Concurrent_many_" + std::to_string(i));
    EXPECT_TRUE(QENDXEnvironmentVariable::SetValue(QENDXUnicodeString(names.back().c_str()), i));
  }
  done.store(true, std::memory_order_release);
  for (auto& th : readers) th.join();
  // A hit would mean that the readers had not been on the path for missing catalogs.
  EXPECT_EQ(loaded.load(), 0);
  int back = -1;
  // Spot check of one variable among the 20000: the name with index 12345 was given its own index
  // as value.
  EXPECT_TRUE(QENDXEnvironmentVariable::GetValue(QENDXUnicodeString(names[12345].c_str()), back));
  EXPECT_EQ(back, 12345);
  for (const std::string& name : names) {
    // Unset first, then forgotten, so that neither the environment nor the cache keeps these names
    // for later tests.
    QENDXEnvironmentVariable::UnsetValue(QENDXUnicodeString(name.c_str()));
    QENDXEnvironmentVariable::ForgetAbout(QENDXUnicodeString(name.c_str()));
  }
}

// The cache outlives the library's unload callbacks: a callback that reads a variable at process
// exit gets its value (the process exits normally, in a child, so the exit really runs).
TEST(QENDXEnvironmentVariableLifetime, UnloadCallbackReadsAVariableAtExit)
{
  // In this style the child process runs the test program anew up to this statement instead of
  // continuing from a bare fork, which matters after tests that started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child. The parent checks that it ended with exit code 0 and that its
  // error output contains the expected text.
  EXPECT_EXIT(
      {
        QENSetEnv("QENDXEnvTest_AtExit", "still here");
        QENDXUnicodeString value;
        QENDXEnvironmentVariable::GetValue(QENDXUnicodeString("QENDXEnvTest_AtExit"), value);
        vrm::internal::v1::exit_callback::do_register(
            [] {
              // Runs during exit, when the lookup must still give the value set before the
              // callback was registered.
              QENDXUnicodeString seen;
              QENDXEnvironmentVariable::GetValue(QENDXUnicodeString("QENDXEnvTest_AtExit"), seen);
              // A write during exit is exercised too: a cache already destroyed would be touched
              // here as well.
              QENDXEnvironmentVariable::SetValue(QENDXUnicodeString("QENDXEnvTest_AtExit2"), "x");
              // Error output is what the parent matches, so this line carries the looked-up value
              // out of the child.
              std::fprintf(stderr, "at exit: %s\n", seen.ConvertToChar());
            },
            0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "at exit: still here");
}
