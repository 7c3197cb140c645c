// Golden-file comparison for the tests of exact file formats: the actual text is compared byte for
// byte with a file under tests/golden/, and a failure shows the first difference and the whole
// actual text. With KORVANE_UPDATE_GOLDEN set in the environment, the golden file is rewritten with
// the actual text instead (review the change before committing it).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qentest
{

// relative: the golden file's path below tests/golden/, e.g. "report/native.rpt". A missing or
// empty golden file is a failure: nothing worth pinning is empty.
::testing::AssertionResult MatchesGolden(const std::string& relative, const std::string& actual);

// Where two texts first differ: line and column, and that line of each with invisible bytes
// escaped (so that a CR, a tab or a missing final line feed shows).
std::string FirstDifference(const std::string& expected, const std::string& actual);

// Every occurrence of from (not empty) in text replaced by to.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);

// A report's text with the run's variable parts masked, as tests/golden/report/ keeps it: the
// directory dir as "<dir>" and the elapsed seconds as "<seconds>".
std::string MaskedReport(std::string text, const std::string& dir);

} // namespace qentest
