// QENDXJsonSummary: the machine-readable summary of one translation run, "<base>.rpt.json".
//
// When the environment variable QENDXJsonSummary is set to anything but "0", closing the report
// writes the summary beside it (the report path with ".json" appended). The ".rpt" and ".err"
// files are not touched. The summary holds the run header (report, input and output names, start
// and end times in UTC), every entity type with its eight counts, their totals, the join results,
// the conversion status and the six validation-property statuses, the largest errors recorded by
// the validation-property checks, the memory warning, and the statistics timers when statistics
// are on. Its layout is versioned: "format" is always "korvane-run-summary", "schemaVersion" is
// SchemaVersion; docs/run-summary.md describes every member and docs/run-summary.schema.json is
// its JSON Schema. A reader refuses a newer version with a message naming both versions.
//
// Writing goes to a temporary file beside the target, renamed over it once every write and the
// close succeeded, so that a reader never sees half a file. A failure is said once on standard
// error (file and reason) and the run goes on.
//
// Threads: a summary is plain data; Collect reads the report's process-wide statuses and must run
// on the translation thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "KorvaneExport.h"
#include "QENTypes.h"

class QENReport;

class KORVANE_API QENDXJsonSummary
{
public:
  static constexpr int SchemaVersion = 1;
  static constexpr const char* Format = "korvane-run-summary";

  // The eight counters of one entity type, named as in QENReportByType.
  struct Counts
  {
    std::int64_t ok = 0;
    std::int64_t koGeometry = 0;
    std::int64_t koTopology = 0;
    std::int64_t degenerated = 0;
    std::int64_t unsupported = 0;
    std::int64_t unsupportedChild = 0;
    std::int64_t outOfModelSize = 0;
    std::int64_t invalid = 0;
    Counts& operator+=(const Counts& o) noexcept;
    bool operator==(const Counts&) const = default;
  };
  struct TypeCounts
  {
    std::string type;
    Counts counts;
  };
  // One largest error: the check ("GVP" geometric, "AVP" annotation), what was measured (for
  // example "centroidDistance"), its unit ("mm" or "%"), the element that had it, its value.
  struct LargestError
  {
    std::string property;
    std::string measure;
    std::string unit;
    std::string element;
    double value = 0;
  };
  // A statistics timer that was started: slot, label, seconds in normal and in recovery mode,
  // state "stopped", "running" or "incoherent".
  struct Timer
  {
    int index = 0;
    std::string label;
    double seconds = 0;
    double recoverySeconds = 0;
    std::string state;
  };
  // -1 not applicable, 1 OK, 0 KO.
  struct Statuses
  {
    int conversion = -1;
    int global = -1;
    int gvp = -1;
    int avp = -1;
    int tvp = -1;
    int uda = -1;
    int comp = -1;
  };

  int schemaVersion = SchemaVersion;
  std::string reportPath;
  std::string input;
  std::string output;
  std::string startTime; // "YYYY-MM-DDTHH:MM:SS.mmmZ"
  std::string endTime;
  double elapsedSeconds = 0;
  std::vector<TypeCounts> types; // in the report's order (sorted by name once written)
  Counts totals;
  bool hasJoin = false;
  std::int64_t joinOk = 0;
  std::int64_t joinKo = 0;
  Statuses statuses;
  std::vector<LargestError> largestErrors;
  bool memoryWarning = false;
  bool statistics = false; // statistics were on; then timers and peakMemory are filled
  std::vector<Timer> timers;
  std::int64_t peakMemory = 0;

  // The six totals in the report's column order: ok, ko (geometry + topology), unsupported
  // (+ unsupported child), out of model size, degenerated, invalid.
  static std::array<std::int64_t, 6> Columns(const Counts& c) noexcept;

  // Pretty-printed JSON (two-blank indent, final line feed).
  std::string ToJson() const;
  // Reads a summary from text; S_OK, or E_INVALIDARG with a message in error (not JSON, not a
  // summary, a newer schema version, a member missing or of the wrong type).
  static HRESULT FromJson(const std::string& text, QENDXJsonSummary& out, std::string& error);
  // FromJson on the whole content of a regular file; E_FAIL when it cannot be read.
  static HRESULT ReadFile(const std::string& path, QENDXJsonSummary& out, std::string& error);
  // ToJson written with ReplaceFileContent.
  HRESULT WriteFile(const std::string& path, std::string& error) const;

  // Writes content to a new temporary file beside path (same directory, the permissions of the
  // file it replaces, else those the umask gives) and renames it over path once every write, the
  // flush to disk and the close succeeded. On failure the temporary file is removed, path is left
  // as it was, error names the file and the system's reason, and E_FAIL comes back.
  static HRESULT ReplaceFileContent(const std::string& path, const std::string& content,
                                    std::string& error);

  // True when QENDXJsonSummary is set to anything but "0".
  static bool IsWanted();
  // The summary of report as it stands (its counts, the join results its summary saw, the
  // process-wide statuses and largest errors, the memory supervisor, its statistics).
  static QENDXJsonSummary Collect(const QENReport& report);
  // UTC time of milliseconds since the epoch in the summary's form.
  static std::string FormatTime(std::int64_t millisecondsSinceEpoch);
};
