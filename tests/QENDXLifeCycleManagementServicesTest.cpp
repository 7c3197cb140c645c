/*
 * Checks the update lookup, the representation identifiers and the target key of the life-cycle
 * services against fake products and a scripted versioning table. Calls for an element take no
 * table argument: the fake table takes effect by being in scope, whereas the target key call
 * receives it as a pointer. One parameterized test sends a fixed list of products through a single
 * log scope and statistics object, so its counters are totals and its text follows the order of
 * the list. The other tests cover a lookup with no table, two identifiers, and the padding of the
 * key.
 */
#include "QENDXLifeCycleManagementServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QENDXStats.h"
#include "QENErrLogScope.h"
#include "QENFakeMapping.h"
#include "QENGolden.h"

namespace
{

using qentest::FakeLifeCycleProduct;

// One product to build and the answers expected for it. A null lookedUpDate means that the table
// must not be called, and the element text of such a row is then not compared.
struct ElementCase
{
  const char* name;
  const char* identifier;   // null: no identifier at all
  const char* creation;     // null: none
  const char* modification; // null: none
  // S_FALSE is a success code by its sign, yet the services must treat it like a failure: only
  // S_OK makes the identifiers usable.
  HRESULT identifiersResult;
  HRESULT expected;
  int state;
  const char* element;      // the answer text handed back
  // The modification date wins over the creation date: "unchanged" was created on 2025-01-01 but
  // is looked up with 2026-01-02, while "creation date only" falls back to 2025-06-01.
  const char* lookedUpDate; // null: no lookup
};

// Elements met again in a second exchange, against a versioning table that knows three of them.
const ElementCase kElements[] = {
    {"new element", "uuid-new", "2026-01-01", "2026-01-02", S_OK, 1, 1, "uuid-new", "2026-01-02"},
    {"unchanged", "uuid-same", "2025-01-01", "2026-01-02", S_OK, 0, 0, "Bracket", "2026-01-02"},
    {"changed", "uuid-changed", "2025-01-01", "2026-01-03", S_OK, 1, 1, "Housing", "2026-01-03"},
    {"creation date only", "uuid-created", "2025-06-01", nullptr, S_OK, 0, 0, "Bolt", "2025-06-01"},
    {"lookup fails", "uuid-broken", nullptr, "2026-01-02", S_OK, E_FAIL, -1, "partial",
     "2026-01-02"},
    {"other positive answer", "uuid-odd", nullptr, "2026-01-02", S_OK, 2, -1, "odd", "2026-01-02"},
    {"no identifier", nullptr, "2025-01-01", "2026-01-02", S_OK, E_FAIL, -1, "", nullptr},
    {"identifiers not S_OK", "uuid-partial", nullptr, "2026-01-02", S_FALSE, E_FAIL, -1, "",
     nullptr},
    {"no date at all", "uuid-undated", nullptr, nullptr, S_OK, E_FAIL, -1, "", nullptr},
};

// Builds the product of one row, setting nothing for a null field. The second identifier is a
// decoy: the test later checks that the lookup used the row's own identifier.
QENVar<FakeLifeCycleProduct> MakeElement(const ElementCase& c)
{
  auto product = FakeLifeCycleProduct::Make();
  if (c.identifier) {
    product->AddIdentifier(c.identifier, "PLMId");
    product->AddIdentifier("second-id", "Other");
  }
  // The identifiers were added above all the same, so uuid-partial has a value that must be
  // ignored purely because of the result code.
  if (c.identifiersResult != S_OK) product->SetIdentifiersResult(c.identifiersResult);
  if (c.creation) product->SetCreationDate(c.creation);
  if (c.modification) product->SetModificationDate(c.modification);
  return product;
}

// The stored dates decide the answers: uuid-same holds the date the element brings, giving 0,
// while uuid-changed holds 2025-12-01 against 2026-01-03, giving 1. uuid-new is left out on
// purpose, and its answer is then its own identifier.
void FillTable(qentest::FakeVersioningTable& table)
{
  table.Add("uuid-same", "2026-01-02", "Bracket");
  table.Add("uuid-changed", "2025-12-01", "Housing");
  table.Add("uuid-created", "2025-06-01", "Bolt");
  // These two answer with a text although the code is neither 0 nor 1, so the text must still
  // reach the caller while the state becomes -1.
  table.Script("uuid-broken", E_FAIL, "partial");
  table.Script("uuid-odd", 2, "odd");
}

// Every element case, then a representation's identifiers, at each log level; the log lines are
// compared with one golden file per level.
class QENDXLifeCycleManagementServicesLogTest : public ::testing::TestWithParam<const char*>
{};

TEST_P(QENDXLifeCycleManagementServicesLogTest, DecisionsAndLogLines)
{
  const std::string level = GetParam();
  qentest::ErrLogScope log(level.c_str(), "lifecycle");
  qentest::FakeVersioningTable table;
  FillTable(table);
  QENDXStats stats;

  // A product without life-cycle data: E_FAIL, state -1, nothing written, no lookup.
  QENUnicodeString element("untouched");
  // No case expects 5, so a result of -1, 0 or 1 proves that the call wrote the state.
  int state = 5;
  EXPECT_EQ(QENDXLifeCycleManagementServices::getElementUpdate(
                QENIExchangeProduct_var(qentest::FakePlainProduct::Make()), element, state),
            E_FAIL);
  EXPECT_EQ(state, -1);
  EXPECT_EQ(element, QENUnicodeString("untouched"));
  EXPECT_EQ(
      QENDXLifeCycleManagementServices::getElementUpdate(QENIExchangeProduct_var(), element, state),
      E_FAIL);

  int lookups = 0;
  for (const ElementCase& c : kElements) {
    // The table keeps the calls of all earlier rows, so each row is measured by the difference:
    // one more call, or none.
    const std::size_t calls = table.Calls().size();
    element = QENUnicodeString("stale");
    state = 5;
    // The table's answer is passed on as the return code, so 1 here means new or changed and is
    // not an error. An answer of 2 also comes back as 2, and only the state shows that it was not
    // understood.
    EXPECT_EQ(QENDXLifeCycleManagementServices::getElementUpdate(
                  QENIExchangeProduct_var(MakeElement(c)), element, state),
              c.expected)
        << c.name;
    EXPECT_EQ(state, c.state) << c.name;
    if (c.lookedUpDate) {
      ++lookups;
      EXPECT_EQ(element, QENUnicodeString(c.element)) << c.name;
      // An ASSERT, because the next lines call back(), which needs at least one entry.
      ASSERT_EQ(table.Calls().size(), calls + 1) << c.name;
      EXPECT_EQ(table.Calls().back().identifier, c.identifier) << c.name;
      EXPECT_EQ(table.Calls().back().date, c.lookedUpDate) << c.name;
    } else {
      EXPECT_EQ(table.Calls().size(), calls) << c.name << ": no lookup";
    }
  }
  // Six of the nine rows have a date and a usable identifier, so the counter must be 6. The two
  // calls before the loop add nothing.
  EXPECT_EQ(stats.GetCounter(38), lookups);
  // Several calls ended early with E_FAIL, and none of them may leave the timer running.
  EXPECT_EQ(stats.GetTimerState(50), QENDXStats::TimerStopped);

  // Representations: one identifier found; then none, with a text the caller left in first.
  auto representation = qentest::FakeLifeCycleRepresentation::Make();
  representation->AddIdentifier("rep-1", "PLMId");
  QENUnicodeString first("stale"), second("kept");
  EXPECT_EQ(QENDXLifeCycleManagementServices::getRepID(
                QENIExchangeRepresentation_var(representation), first, second),
            S_OK);
  EXPECT_EQ(first, QENUnicodeString("rep-1"));
  EXPECT_EQ(second, QENUnicodeString("kept")) << "one value: second unchanged";
  first = QENUnicodeString("stale");
  EXPECT_EQ(
      QENDXLifeCycleManagementServices::getRepID(
          QENIExchangeRepresentation_var(qentest::FakePlainRepresentation::Make()), first, second),
      E_FAIL);
  EXPECT_TRUE(first.IsEmpty()) << "a stale text does not pass for an identifier found";
  EXPECT_EQ(stats.GetTimerState(58), QENDXStats::TimerStopped);

  EXPECT_TRUE(qentest::MatchesGolden("err/lifecycle_level" + level + ".err", log.Close()));
}

// Each value is both the log level and a part of the golden file name, "2" giving
// err/lifecycle_level2.err, so a new level needs its own golden file.
INSTANTIATE_TEST_SUITE_P(Levels, QENDXLifeCycleManagementServicesLogTest,
                         ::testing::Values("0", "2", "4"));

TEST(QENDXLifeCycleManagementServicesTest, WithoutTableOrLogTheLookupFailsQuietly)
{
  // A table still registered by an earlier test would answer the lookup and defeat the case, so
  // the test stops here if there is one.
  ASSERT_EQ(QENZUZIVersioningMapping::GetInstance(), nullptr);
  QENDXStats stats;
  auto product = FakeLifeCycleProduct::Make();
  product->AddIdentifier("uuid-1", "PLMId");
  product->SetModificationDate("2026-01-02");
  QENUnicodeString element("stale");
  int state = 5;
  EXPECT_EQ(QENDXLifeCycleManagementServices::getElementUpdate(QENIExchangeProduct_var(product),
                                                               element, state),
            E_FAIL);
  EXPECT_EQ(state, -1);
  EXPECT_TRUE(element.IsEmpty()) << "the element receives the (empty) answer";
  EXPECT_EQ(stats.GetCounter(38), 1) << "the call is counted even without a table";
}

TEST(QENDXLifeCycleManagementServicesTest, RepresentationWithTwoIdentifiers)
{
  auto representation = qentest::FakeLifeCycleRepresentation::Make();
  representation->AddIdentifier("rep-1", "PLMId");
  representation->AddIdentifier("rep-2", "Other");
  QENUnicodeString first, second;
  EXPECT_EQ(QENDXLifeCycleManagementServices::getRepID(
                QENIExchangeRepresentation_var(representation), first, second),
            S_OK);
  EXPECT_EQ(first, QENUnicodeString("rep-1"));
  EXPECT_EQ(second, QENUnicodeString("rep-2"));

  // Identifiers given with a failure count as none.
  representation->SetIdentifiersResult(E_FAIL);
  EXPECT_EQ(QENDXLifeCycleManagementServices::getRepID(
                QENIExchangeRepresentation_var(representation), first, second),
            E_FAIL);
  // The text still held rep-1 from the call that succeeded, so an empty one shows that the failure
  // cleared it.
  EXPECT_TRUE(first.IsEmpty());
  EXPECT_EQ(
      QENDXLifeCycleManagementServices::getRepID(QENIExchangeRepresentation_var(), first, second),
      E_FAIL);
}

// A source text whose hash has the given number of decimal digits (found by counting up).
QENUnicodeString SourceWithHashDigits(int digits)
{
  // The loop has no upper bound: it ends when a hash of the wanted length turns up, so callers
  // must ask for a length that the hash can have.
  for (unsigned i = 0;; ++i) {
    QENUnicodeString source;
    source.BuildFromNum(i, "shape-%u");
    if (std::to_string(source.ComputeHashKey()).size() == static_cast<std::size_t>(digits))
      return source;
  }
}

TEST(QENDXLifeCycleManagementServicesTest, UuidTargetKeyHasTwentyTwoCharacters)
{
  qentest::FakeVersioningTable table;
  table.Add("REP:TARGET:", "never", "never"); // a key is never the bare prefix
  for (const int digits : {5, 9, 10}) {
    const QENUnicodeString source = SourceWithHashDigits(digits);
    const std::string hash = std::to_string(source.ComputeHashKey());
    // The prefix has 11 characters and the hash is padded to 11 more: 5 digits get six
    // underscores, 10 digits get one. The subtraction is unsigned, so the hash must not exceed 11
    // digits.
    const std::string expected = "REP:TARGET:" + hash + std::string(11 - hash.size(), '_');
    // The stored date equals the one requested below, which is why the call must answer 0.
    table.Add(expected.c_str(), "2026-01-02", "target-answer");

    QENUnicodeString key("stale"), answer("stale");
    EXPECT_EQ(QENDXLifeCycleManagementServices::getUuidTarget(
                  &table, source, key, QENUnicodeString("2026-01-02"), answer),
              0)
        << digits;
    EXPECT_EQ(std::string(key.View()), expected);
    EXPECT_EQ(key.GetLengthInChar(), 22u);
    EXPECT_EQ(answer, QENUnicodeString("target-answer"));
    EXPECT_EQ(table.Calls().back().identifier, expected);
  }

  // Without a table: E_FAIL, the default answer, and the key all the same.
  QENUnicodeString key, answer("stale");
  EXPECT_EQ(QENDXLifeCycleManagementServices::getUuidTarget(nullptr, QENUnicodeString("s"), key,
                                                            QENUnicodeString(), answer),
            E_FAIL);
  EXPECT_EQ(answer, QENUnicodeString("0000000000"));
  EXPECT_EQ(key.GetLengthInChar(), 22u);
}

} // namespace
