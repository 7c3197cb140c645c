// korvane batch: the totals of many run summaries in one table (text, CSV, JSON or HTML), one row
// per run and a total row: the batch view of runs made anywhere.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "KorvaneCli.h"
#include "QENDXJsonSummary.h"

namespace korvane
{

namespace
{

// One row of the output. Batch fills one for each summary and one more, named "Total", for the
// sums; that one keeps summary and input empty.
struct Run
{
  std::string name;    // the report's file name without ".rpt"
  std::string summary; // the summary file
  std::string input;
  // Held in the fixed order ok, failed, unsupported, out of size, degenerated, invalid.
  // kJsonColumns, kColumnNames and the header text in Csv follow the same order, so a change here
  // has to be made in all of them.
  std::int64_t columns[6] = {0, 0, 0, 0, 0, 0};
  // 1 is OK, 0 is KO and -1 is not applicable; Combined and StatusWord both rely on this coding.
  int conversion = -1;
  int validation = -1;
};

// The batch status of several: KO when any is KO, else OK when any is OK, else not applicable.
int Combined(int a, int b) { return a == 0 || b == 0 ? 0 : a == 1 || b == 1 ? 1 : -1; }

// Values other than 1 and 0 read "NA". The text table, the CSV and the sort keys of the HTML use
// these words, while Json writes the numbers themselves.
const char* StatusWord(int s) { return s == 1 ? "OK" : s == 0 ? "KO" : "NA"; }

// Takes what follows the last slash of the report path, or of the summary path when the summary
// names no report, and drops a known ending: "out/m1.rpt" and "out/m1.rpt.json" both give "m1",
// while "m1.json" stays whole.
std::string RunName(const QENDXJsonSummary& s, const std::string& summaryPath)
{
  std::string path = s.reportPath.empty() ? summaryPath : s.reportPath;
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos) path.erase(0, slash + 1);
  // The strict size comparison keeps a file named just ".rpt" as it is instead of giving an empty
  // name.
  for (const char* ext : {".rpt.json", ".rpt"})
    if (path.size() > std::char_traits<char>::length(ext) &&
        path.compare(path.size() - std::char_traits<char>::length(ext), std::string::npos, ext) ==
            0)
      return path.substr(0, path.size() - std::char_traits<char>::length(ext));
  return path;
}

const char* const kJsonColumns[6] = {"ok",          "failed", "unsupported", "outOfModelSize",
                                     "degenerated", "invalid"};

// Gathers the cells as strings before writing, because a column's width is known only once its
// longest cell, header and total row included, has been seen.
std::string Text(const std::vector<Run>& runs, const Run& total)
{
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> head = {"Run"};
  for (const char* c : kColumnNames) head.push_back(c);
  head.push_back("Conversion");
  head.push_back("Validation");
  cells.push_back(head);
  const auto row = [&cells](const Run& r) {
    std::vector<std::string> line = {r.name};
    for (const std::int64_t v : r.columns) line.push_back(std::to_string(v));
    line.push_back(StatusWord(r.conversion));
    line.push_back(StatusWord(r.validation));
    cells.push_back(std::move(line));
  };
  for (const Run& r : runs) row(r);
  row(total);
  std::vector<std::size_t> width(head.size(), 0);
  for (const auto& line : cells)
    for (std::size_t c = 0; c < line.size(); ++c) width[c] = std::max(width[c], line[c].size());
  std::string out;
  for (std::size_t l = 0; l < cells.size(); ++l) {
    if (l == cells.size() - 1 || l == 1) {
      for (std::size_t c = 0; c < width.size(); ++c) out.append(width[c] + (c ? 2 : 0), '-');
      out += '\n';
    }
    for (std::size_t c = 0; c < cells[l].size(); ++c) {
      const std::string& v = cells[l][c];
      if (c == 0) {
        out += v;
        out.append(width[c] - v.size(), ' ');
      } else {
        // Right-aligned with a gap of two: "OK" under "Conversion" gets 10 - 2 + 2 = 10 spaces,
        // which fills the 12 dashes that the rule has for this column.
        out.append(width[c] - v.size() + 2, ' ');
        out += v;
      }
    }
    out += '\n';
  }
  return out;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b".
std::string CsvField(const std::string& v)
{
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (const char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Only the three text fields go through CsvField; the numbers and status words hold nothing to
// quote. The total row leaves summary and input empty, so it begins "Total,,,".
std::string Csv(const std::vector<Run>& runs, const Run& total)
{
  std::string out = "run,summary,input,ok,failed,unsupported,out_of_size,degenerated,invalid,"
                    "conversion,validation\r\n";
  const auto row = [&out](const Run& r) {
    out += CsvField(r.name) + "," + CsvField(r.summary) + "," + CsvField(r.input);
    for (const std::int64_t v : r.columns) out += "," + std::to_string(v);
    out += std::string(",") + StatusWord(r.conversion) + "," + StatusWord(r.validation) + "\r\n";
  };
  for (const Run& r : runs) row(r);
  row(total);
  return out;
}

std::string Json(const std::vector<Run>& runs, const Run& total)
{
  using J = nlohmann::ordered_json;
  // The total is written without names, so a reader tells it from a run by its place under
  // "total". ordered_json keeps the keys in the order they are added here.
  const auto object = [](const Run& r, bool withNames) {
    J j = J::object();
    if (withNames) {
      j["run"] = r.name;
      j["summary"] = r.summary;
      j["input"] = r.input;
    }
    for (int i = 0; i < 6; ++i) j[kJsonColumns[i]] = r.columns[i];
    j["conversion"] = r.conversion;
    j["validation"] = r.validation;
    return j;
  };
  J list = J::array();
  for (const Run& r : runs) list.push_back(object(r, true));
  J j = {{"format", "korvane-batch"},
         {"schemaVersion", 1},
         {"runs", std::move(list)},
         {"total", object(total, false)}};
  // File names need not be valid UTF-8; with the replace handler bad bytes become U+FFFD, where
  // the default handler would throw.
  return j.dump(2, ' ', false, J::error_handler_t::replace) + "\n";
}

// Builds the table body and leaves the page around it to HtmlPage, which does not escape what it
// is given; names and inputs are therefore escaped here.
std::string Html(const std::vector<Run>& runs, const Run& total)
{
  std::string b = "<h1>Batch of " + std::to_string(runs.size()) + " translation run" +
                  (runs.size() == 1 ? "" : "s") + "</h1>\n";
  b += "<table id=\"runs\" class=\"sortable\">\n<thead><tr><th data-type=\"text\">Run</th>";
  for (const char* c : kColumnNames) b += "<th data-type=\"number\">" + std::string(c) + "</th>";
  b += "<th data-type=\"text\">Conversion</th><th data-type=\"text\">Validation</th>"
       "<th>Outcome</th></tr></thead>\n<tbody>\n";
  const auto row = [&b](const Run& r) {
    b += "<tr><td data-v=\"" + HtmlEscape(r.name) + "\" title=\"" + HtmlEscape(r.input) + "\">" +
         HtmlEscape(r.name) + "</td>";
    for (const std::int64_t v : r.columns)
      b += "<td data-v=\"" + std::to_string(v) + "\">" + std::to_string(v) + "</td>";
    b += std::string("<td data-v=\"") + StatusWord(r.conversion) + "\">" +
         StatusBadge("", r.conversion) + "</td><td data-v=\"" + StatusWord(r.validation) + "\">" +
         StatusBadge("", r.validation) + "</td><td class=\"bar\">" + OutcomeBar(r.columns) +
         "</td></tr>\n";
  };
  for (const Run& r : runs) row(r);
  // The total goes into the table foot because the page's script reorders only the first table
  // body, so it stays last after a sort.
  b += "</tbody>\n<tfoot>\n";
  row(total);
  b += "</tfoot>\n</table>\n<footer>Written by korvane batch.</footer>\n";
  return HtmlPage("Batch of " + std::to_string(runs.size()) + " runs", b);
}

} // namespace

// Works in three stages: read the options, read and add up all the summaries, then format and
// write. Output starts only after the last summary has been read, which is what lets a failure
// leave nothing written.
int Batch(const Args& args)
{
  enum class Form
  {
    Text,
    Csv,
    Json,
    Html
  } form = Form::Text;
  int forms = 0;
  std::string output = "-";
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--csv" || a == "--json" || a == "--html" || a == "--text") {
      form = a == "--csv"    ? Form::Csv
             : a == "--json" ? Form::Json
             : a == "--html" ? Form::Html
                             : Form::Text;
      // Counts options and not distinct forms, so "--csv --csv" is refused too.
      ++forms;
    } else if (a == "-o") {
      if (i + 1 >= args.size()) return UsageError("batch", "-o takes a file name");
      output = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("batch", "unknown option " + a);
    } else {
      paths.push_back(a);
    }
  }
  if (forms > 1) return UsageError("batch", "give at most one of --csv, --json, --html");
  if (paths.empty()) return UsageError("batch", "no summary given");

  std::vector<Run> runs;
  runs.reserve(paths.size());
  Run total;
  total.name = "Total";
  bool first = true;
  for (const std::string& path : paths) {
    QENDXJsonSummary s;
    std::string error;
    if (QENDXJsonSummary::ReadFile(path, s, error) != S_OK)
      return Fail("batch", error + " (nothing written)");
    Run r;
    r.name = RunName(s, path);
    r.summary = path;
    r.input = s.input;
    const auto columns = QENDXJsonSummary::Columns(s.totals);
    // The run's own value is stored and added to the total in one expression; the builtin returns
    // true when the sum does not fit, and the batch stops there.
    for (int i = 0; i < 6; ++i)
      if (__builtin_add_overflow(total.columns[i], r.columns[i] = columns[i], &total.columns[i]))
        return Fail("batch", "the totals exceed 64 bits at " + path + " (nothing written)");
    r.conversion = s.statuses.conversion;
    r.validation = s.statuses.global;
    // The first run sets the total status and later ones are folded in: 1, -1, 0 gives 1, then
    // Combined(1, -1) = 1, then Combined(1, 0) = 0.
    total.conversion = first ? r.conversion : Combined(total.conversion, r.conversion);
    total.validation = first ? r.validation : Combined(total.validation, r.validation);
    first = false;
    runs.push_back(std::move(r));
  }
  std::string out;
  switch (form) {
  case Form::Text: out = Text(runs, total); break;
  case Form::Csv: out = Csv(runs, total); break;
  case Form::Json: out = Json(runs, total); break;
  case Form::Html: out = Html(runs, total); break;
  }
  return WriteOutput("batch", output, out);
}

} // namespace korvane
