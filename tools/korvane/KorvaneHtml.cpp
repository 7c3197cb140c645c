// korvane report html, and the pieces of HTML that it shares with korvane batch --html.
//
// Pages are self-contained: inline style, inline SVG and one inline script (table sorting),
// allowed by their hashes in the page's content-security policy, which lets nothing else run or
// load. Every text taken from a summary goes through HtmlEscape (type and element names come from
// input models).
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

#include "KorvaneCli.h"
#include "QENDXHashAlgorithms.h"
#include "QENDXJsonSummary.h"

namespace korvane
{

// Column headings, bar titles and legend texts, in the index order that OutcomeBar expects of its
// counts. The extern declaration in the header makes this array visible to batch; a const array
// would otherwise be local to its source file.
const char* const kColumnNames[6] = {"OK",          "Failed",      "Unsupported",
                                     "Out of size", "Degenerated", "Invalid"};
// The same index as kColumnNames. The fill colours are set in kStyle under these names, so
// renaming a class means changing both.
const char* const kColumnClasses[6] = {"c-ok", "c-ko", "c-unsup", "c-size", "c-deg", "c-inv"};

namespace
{

// Goes into the page byte for byte, the leading line feed included, and Sha256Source hashes the
// same text. The policy allows this one style element but no style attributes, so the markup has
// to use classes and SVG attributes.
const char kStyle[] = R"(
body{font:14px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;margin:2em auto;max-width:72em;padding:0 1em;color:#1d2330;background:#fff}
h1{font-size:1.5em;margin:0 0 .4em}h2{font-size:1.1em;margin:1.6em 0 .5em;border-bottom:1px solid #d8dce4;padding-bottom:.2em}
dl.run{display:grid;grid-template-columns:max-content 1fr;gap:.15em 1em;margin:0}dl.run dt{color:#5a6273}dl.run dd{margin:0;word-break:break-all}
table{border-collapse:collapse;width:100%}th,td{padding:.3em .6em;border-bottom:1px solid #e6e9ef;text-align:right;white-space:nowrap}
th:first-child,td:first-child{text-align:left;white-space:normal;overflow-wrap:anywhere;min-width:12em}
thead th{background:#f3f5f9;position:sticky;top:0}th[data-type]{cursor:pointer;user-select:none}
th[aria-sort=ascending]::after{content:" \25B2"}th[aria-sort=descending]::after{content:" \25BC"}
tfoot td{font-weight:600;border-top:2px solid #c4cad6}td.bar{width:16em}svg.bar{display:block}
.badge{display:inline-block;border-radius:1em;padding:.1em .7em;margin:0 .4em .4em 0;font-weight:600;font-size:.9em;color:#fff}
.s-ok{background:#1e7d32}.s-ko{background:#c62828}.s-na{background:#78808f}.s-warn{background:#b26a00}
.c-ok{fill:#2e9d48}.c-ko{fill:#d33c3c}.c-unsup{fill:#8c6bc4}.c-size{fill:#e0902a}.c-deg{fill:#e6c229}.c-inv{fill:#5b6476}.c-none{fill:#e6e9ef}
.legend span{margin-right:1em}.legend svg{vertical-align:-2px;margin-right:.3em}
.muted{color:#5a6273}footer{margin-top:2em;color:#8a91a0;font-size:.85em}
)";

// Makes a column sortable when its heading has data-type. The cells below must carry the sort key
// in data-v, since the visible text may be a badge or a rounded number. The first click sorts
// upwards, the next one downwards. Handlers are attached from here because the policy does not
// admit onclick attributes.
const char kScript[] = R"(
document.querySelectorAll("table.sortable").forEach(function (table) {
  var heads = table.querySelectorAll("thead th");
  heads.forEach(function (th, column) {
    if (!th.dataset.type) return;
    th.addEventListener("click", function () {
      var numeric = th.dataset.type === "number";
      var ascending = th.getAttribute("aria-sort") !== "ascending";
      heads.forEach(function (h) { h.removeAttribute("aria-sort"); });
      th.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      var body = table.tBodies[0];
      var rows = Array.prototype.slice.call(body.rows);
      rows.sort(function (a, b) {
        var x = a.cells[column].dataset.v, y = b.cells[column].dataset.v;
        var c = numeric ? Number(x) - Number(y) : x.localeCompare(y, undefined, {numeric: true});
        return ascending ? c : -c;
      });
      rows.forEach(function (r) { body.appendChild(r); });
    });
  });
});
)";

// Gives the form in which a content-security policy names an inline block: the algorithm, a dash
// and the base64 of the digest. The length stops before the closing NUL, which is not part of the
// page.
std::string Sha256Source(const char* text)
{
  const auto d = QENDXHashAlgorithms::Cryptographic::SHA256(
      reinterpret_cast<const unsigned char*>(text), std::char_traits<char>::length(text));
  return "'sha256-" + Base64(d.data(), d.size()) + "'";
}

// The format must take exactly one double. Infinities and NaN give "n/a"; with the default format
// 0.1234567 gives "0.123457".
std::string Number(double v, const char* format = "%.6g")
{
  if (!std::isfinite(v)) return "n/a";
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string Integer(std::int64_t v) { return std::to_string(v); }

// Makes a table row: name, six counts, their sum and the bar. SummaryBody uses it for the entity
// types as well as for the total, so the two kinds of row keep the same columns.
std::string TypeRow(const std::string& name, const QENDXJsonSummary::Counts& counts,
                    const char* cell)
{
  const auto columns = QENDXJsonSummary::Columns(counts);
  // OutcomeBar takes a reference to a plain array of exactly six, so the counts are copied into
  // one while they are added up.
  std::int64_t c[6];
  std::int64_t total = 0;
  for (int i = 0; i < 6; ++i) total += (c[i] = columns[i]);
  std::string row = "<tr><" + std::string(cell) + " data-v=\"" + HtmlEscape(name) + "\">" +
                    HtmlEscape(name) + "</" + cell + ">";
  for (int i = 0; i < 6; ++i)
    row += "<td data-v=\"" + Integer(c[i]) + "\">" + Integer(c[i]) + "</td>";
  row += "<td data-v=\"" + Integer(total) + "\">" + Integer(total) + "</td>";
  row += "<td class=\"bar\">" + OutcomeBar(c) + "</td></tr>\n";
  return row;
}

// A path without a slash is returned whole, and "/data/a.ifc" gives "a.ifc".
std::string FileName(const std::string& path)
{
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Escapes the title but inserts the body as it is, so callers must have escaped their texts
// already.
std::string HtmlPage(const std::string& title, const std::string& body)
{
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // A policy in a meta element applies only to what follows it, so it has to come before the style
  // and the script.
  page += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src " +
          Sha256Source(kStyle) + "; script-src " + Sha256Source(kScript) + "\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // Nothing may be added between the tags and kStyle: the browser hashes the content of the
  // element, and one extra byte would make it refuse the style. The same holds for kScript below.
  page += "<title>" + HtmlEscape(title) + "</title>\n<style>" + std::string(kStyle) + "</style>\n";
  // The script stands after the body because it looks for tables as soon as it runs and would find
  // none earlier.
  page += "</head>\n<body>\n" + body + "<script>" + std::string(kScript) + "</script>\n";
  page += "</body>\n</html>\n";
  return page;
}

// Divides the width in proportion to the counts. With 3 ok and 1 failed the total is 4, so the
// first segment runs from 0 to 180 and the second from 180 to 240.
std::string OutcomeBar(const std::int64_t (&columns)[6])
{
  // Must agree with the width and viewBox written out in the svg text below.
  constexpr double kWidth = 240;
  std::int64_t total = 0;
  // Negative counts add nothing here and are skipped in the drawing loop, so the drawn segments
  // still fill the bar.
  for (const std::int64_t c : columns) total += c > 0 ? c : 0;
  std::string svg = "<svg class=\"bar\" width=\"240\" height=\"14\" viewBox=\"0 0 240 14\" "
                    "role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">";
  // Without this case the division below would be by zero; a full grey bar shows that there was
  // nothing to count.
  if (total == 0) {
    svg += "<rect class=\"c-none\" x=\"0\" y=\"0\" width=\"240\" height=\"14\"><title>no "
           "elements</title></rect>";
  } else {
    double x = 0;
    for (int i = 0; i < 6; ++i) {
      if (columns[i] <= 0) continue;
      const double w = kWidth * static_cast<double>(columns[i]) / static_cast<double>(total);
      svg += "<rect class=\"" + std::string(kColumnClasses[i]) + "\" x=\"" + Number(x, "%.3f") +
             "\" y=\"0\" width=\"" + Number(w, "%.3f") + "\" height=\"14\"><title>" +
             kColumnNames[i] + ": " + Integer(columns[i]) + "</title></rect>";
      // Adds the unrounded width, so that rounding to three decimals does not build up from
      // segment to segment.
      x += w;
    }
  }
  return svg + "</svg>";
}

// The label becomes a string view and must not be null; batch passes "" where the column heading
// already says what the badge is about. Values other than 1 and 0 read "N/A". The word is repeated
// in data-status, readable without taking the text apart.
std::string StatusBadge(const char* label, int status)
{
  const char* cls = status == 1 ? "s-ok" : status == 0 ? "s-ko" : "s-na";
  const char* word = status == 1 ? "OK" : status == 0 ? "KO" : "N/A";
  return "<span class=\"badge " + std::string(cls) + "\" data-status=\"" + word + "\">" +
         HtmlEscape(label) + " " + word + "</span>";
}

namespace
{

// Draws its squares with the same classes and names as OutcomeBar, so the legend follows when
// either array changes.
std::string Legend()
{
  std::string legend = "<p class=\"legend\">";
  for (int i = 0; i < 6; ++i)
    legend += std::string("<span><svg width=\"12\" height=\"12\" viewBox=\"0 0 12 12\" "
                          "xmlns=\"http://www.w3.org/2000/svg\"><rect class=\"") +
              kColumnClasses[i] + "\" width=\"12\" height=\"12\"/></svg>" + kColumnNames[i] +
              "</span>";
  return legend + "</p>\n";
}

// Builds the body from top to bottom: run data, statuses, entity types, join, largest errors,
// timers. It only formats; the counts and statuses are shown as the summary gives them.
std::string SummaryBody(const QENDXJsonSummary& s)
{
  // Falls back to the report's name when the summary holds no input.
  const std::string name = FileName(s.input.empty() ? s.reportPath : s.input);
  std::string b = "<h1>Translation report: " + HtmlEscape(name) + "</h1>\n<dl class=\"run\">\n";
  // Escapes the value but not the term, which is a literal in the calls below.
  const auto item = [&b](const char* term, const std::string& value) {
    b += "<dt>" + std::string(term) + "</dt><dd>" + HtmlEscape(value) + "</dd>\n";
  };
  item("Input", s.input);
  item("Output", s.output);
  item("Report", s.reportPath);
  item("Started", s.startTime);
  item("Ended", s.endTime);
  item("Elapsed", Number(s.elapsedSeconds, "%.3f") + " s");
  b += "</dl>\n<h2>Status</h2>\n<p id=\"statuses\">";
  b += StatusBadge("Conversion", s.statuses.conversion);
  b += StatusBadge("Validation properties", s.statuses.global);
  b += StatusBadge("GVP", s.statuses.gvp);
  b += StatusBadge("AVP", s.statuses.avp);
  b += StatusBadge("TVP", s.statuses.tvp);
  b += StatusBadge("UDA", s.statuses.uda);
  b += StatusBadge("COMP", s.statuses.comp);
  if (s.memoryWarning) b += "<span class=\"badge s-warn\">Memory ran low</span>";
  b += "</p>\n";

  b += "<h2>Entity types</h2>\n<table id=\"types\" class=\"sortable\">\n<thead><tr>"
       "<th data-type=\"text\">Entity type</th>";
  for (const char* c : kColumnNames) b += "<th data-type=\"number\">" + std::string(c) + "</th>";
  b += "<th data-type=\"number\">Elements</th><th>Outcome</th></tr></thead>\n<tbody>\n";
  for (const QENDXJsonSummary::TypeCounts& t : s.types) b += TypeRow(t.type, t.counts, "td");
  // The total sits in the table foot and so keeps its place when the types are sorted. It comes
  // from the summary's own totals, not from adding the rows above.
  b += "</tbody>\n<tfoot>\n" + TypeRow("Total", s.totals, "td") + "</tfoot>\n</table>\n";
  b += Legend();

  b += "<h2>Join</h2>\n<p id=\"join\">";
  // The flag tells "no join results" from a join whose two counts are zero.
  if (s.hasJoin)
    b += "Joined: " + Integer(s.joinOk) + ", not joined: " + Integer(s.joinKo);
  else
    b += "<span class=\"muted\">No join results.</span>";
  b += "</p>\n<h2>Largest errors</h2>\n";
  if (s.largestErrors.empty()) {
    b += "<p class=\"muted\">None recorded.</p>\n";
  } else {
    // Has no "sortable" class, so the script passes it by and its cells need no data-v. The errors
    // appear in the order of the summary.
    b += "<table id=\"errors\"><thead><tr><th>Element</th><th>Check</th><th>Measure</th>"
         "<th>Value</th></tr></thead>\n<tbody>\n";
    for (const QENDXJsonSummary::LargestError& e : s.largestErrors)
      b += "<tr><td>" + HtmlEscape(e.element) + "</td><td>" + HtmlEscape(e.property) + "</td><td>" +
           HtmlEscape(e.measure) + "</td><td>" + Number(e.value) + " " + HtmlEscape(e.unit) +
           "</td></tr>\n";
    b += "</tbody></table>\n";
  }
  if (s.statistics) {
    b += "<h2>Statistics timers</h2>\n<table id=\"timers\" class=\"sortable\"><thead><tr>"
         "<th data-type=\"text\">Timer</th><th data-type=\"number\">Seconds</th>"
         "<th data-type=\"number\">Recovery seconds</th><th data-type=\"text\">State</th>"
         "</tr></thead>\n<tbody>\n";
    // The sort key has six significant digits and the text three decimals: 0.00042 seconds shows
    // as 0.000 but still sorts above 0.0001.
    for (const QENDXJsonSummary::Timer& t : s.timers)
      b += "<tr><td data-v=\"" + HtmlEscape(t.label) + "\">" + HtmlEscape(t.label) +
           "</td><td data-v=\"" + Number(t.seconds) + "\">" + Number(t.seconds, "%.3f") +
           "</td><td data-v=\"" + Number(t.recoverySeconds) + "\">" +
           Number(t.recoverySeconds, "%.3f") + "</td><td data-v=\"" + HtmlEscape(t.state) + "\">" +
           HtmlEscape(t.state) + "</td></tr>\n";
    b += "</tbody></table>\n<p class=\"muted\">Peak memory: " + Integer(s.peakMemory) +
         " bytes</p>\n";
  }
  b += "<footer>Written by korvane report html from a run summary of schema version " +
       Integer(s.schemaVersion) + ".</footer>\n";
  return b;
}

} // namespace

// Reads one summary and writes one page. The page is complete in memory before WriteOutput is
// called, so a summary that cannot be read leaves an existing output file as it was.
int Report(const Args& args)
{
  if (args.empty() || args[0] != "html")
    return UsageError("report", "expected: report html SUMMARY.json [-o FILE]");
  std::string summaryPath, output = "-";
  // Starts at 1, after the word "html". Only the first operand becomes the summary; a second one,
  // like an unknown option, is an unexpected argument. A lone "-" is accepted as the summary's
  // name.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 >= args.size()) return UsageError("report", "-o takes a file name");
      output = args[++i];
    } else if (summaryPath.empty() && (args[i] == "-" || args[i][0] != '-')) {
      summaryPath = args[i];
    } else {
      return UsageError("report", "unexpected argument \"" + args[i] + "\"");
    }
  }
  if (summaryPath.empty()) return UsageError("report", "no summary given");
  QENDXJsonSummary summary;
  std::string error;
  if (QENDXJsonSummary::ReadFile(summaryPath, summary, error) != S_OK) return Fail("report", error);
  // The same choice as in SummaryBody, so the page title and the heading name the same file.
  const std::string name = FileName(summary.input.empty() ? summary.reportPath : summary.input);
  return WriteOutput("report", output, HtmlPage("Report: " + name, SummaryBody(summary)));
}

} // namespace korvane
