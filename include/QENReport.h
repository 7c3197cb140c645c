// QENReport: the translation report of a run, the ".rpt" file written beside the error log.
//
// The report names the input and output, may hold one detail line per translated element, and
// ends with a summary table of the transfer counts per entity type, the join (sewing) results,
// the times and the statistics section of QENDXStats. Every text comes from the catalog "Report".
//
// File layout (the QENReport.Msg.* texts of the catalog are shown as <Key>):
//
//   <report path>\n\n\n
//   [<Input><input name>\n]            when the input is given and differs from the output
//   [<Output><output name>\n]          when the output is given
//   [Fwk: ..\nRQT: ..\nKTFToolsDumpLevel: <level>\n]   when the statistics tool level is > 0
//   \n
//   [<info>\n][<Detail>\n]             PutGlobalInfoReport (the Detail line for foreign input)
//   detail lines, foreign input only:  [#<id>  ]<element><Type><type><status text>\n
//   WriteReport:
//   [===================================================== \n\n\n]   foreign input, types recorded
//   [<Layers><count>\n\n\n]            after MessageLayers
//   [<Summary>\n]                      types recorded
//   \n<Msg.2>\n .. <Msg.7>\n           the legend
//    -------                           rule: one blank and (sum of widths + 3 per column - 1) hyphens
//   | <Column1> | .. | <Column7> | \n  headers; the type column as wide as its longest entry, each
//    -------                           count column as wide as its total's digits or its header
//   | <type> | ok | ko | unsupported | out of size | degenerated | invalid | \n   one row per type
//    -------
//   | <Bilan> | totals .. | \n
//   \n -------\n
//   [<Join>\n\n[<joinresult><ok>][<joinresultKo><ko>\n[<join failure text>]]]   type "300"
//   \n\n\n====================================================== \n\n
//   [ CPU time in seconds : %lf\n]     statistics tool level > 0
//   <Time>%lf\n                        seconds since the previous reading of the run clock
//   statistics section of QENDXStats (when statistics are on)
//
// Lines are formatted in a buffer of 2,048 bytes: a longer line is cut to 2,047 bytes, at a
// character boundary, keeping its closing line feed. A detail line is cut in its element part, so
// that its type and outcome stay. In the summary table a line feed in a type name is written as a
// blank (its detail lines keep it).
//
// Statuses of PutReport: 1 transferred, 2 degenerated, 3 unsupported, 4 unsupported child,
// -1 ko topology, 5 out of model size, 6 invalid, 0 and any other value ko geometry. The type
// "300" counts the join results: never detailed, shown after the table instead of in it.
//
// Threads: one translation thread at a time; the report and its process-wide statuses are not
// synchronised.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "KorvaneExport.h"
#include "QENCollections.h"
#include "QENReportByType.h"
#include "QENString.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class QENDXGvp;
class QENDXStats;
class QENDXUnicodeString;

class KORVANE_API QENReport
{
public:
  // Size of the line buffer; a formatted line holds at most LineBufferSize - 1 bytes.
  static constexpr int LineBufferSize = 2048;
  // The join pseudo type.
  static const char* const JoinType; // "300"

  // Empty report, not open. Starts the run timer; creates the statistics object when QENDXStats
  // or QENDXKTFTools is set; sets the conversion and validation-property statuses to -1 and the
  // two first-message flags to 1.
  QENReport();
  // Closes the file, deletes the records and the statistics object, forgets the catalog.
  virtual ~QENReport();
  QENReport(const QENReport&) = delete;
  QENReport& operator=(const QENReport&) = delete;

  // Opens <directory of path>/<valid file name of path>.rpt and writes the header. Does nothing
  // once initialised. An input containing ".QENPart" or ".NZRM" is native (no detail lines);
  // any other input is foreign. The report path line ("Le Report a pour path ...") goes to standard
  // output once the file is open. When the file cannot be opened the report stays closed and not
  // initialised, so that a later call tries again, and one line naming the file and the reason
  // goes to standard error.
  void InitReport(const QENUnicodeString& path, const QENUnicodeString& input,
                  const QENUnicodeString& output);

  // Records count under type for status and, for foreign input, writes the element's detail line
  // (always for a status other than 1; for status 1 only when flag is 1; flag values other than 0
  // and 1 count as 1). id may be null. E_FAIL when the catalog is missing or type is empty (then
  // nothing is recorded), S_OK otherwise.
  HRESULT PutReport(const QENUnicodeString& element, const QENUnicodeString& type,
                    const std::int32_t* id, std::int32_t status, std::int32_t count,
                    std::int32_t flag);
  // Records only: updates the conversion status, then counts under type unless type is empty.
  void PutReport(const QENUnicodeString& type, std::int32_t status, std::int32_t count);

  // Recovery ("rattrap") names: a new name gets count 1, a known one one more.
  void PutRattrap(const QENUnicodeString& name);
  HRESULT GetNbOfRattrap(QENListValQENUnicodeString& names, QENRawCollint& counts) const;

  // Writes text and a line feed: UTF-8 of a library string, 8-bit form of a platform string, an
  // 8-bit text unchanged (null writes only the line feed).
  void PutCharMsg(const QENDXUnicodeString& text);
  void PutCharMsg(const QENUnicodeString& text);
  void PutCharMsg(const char* text);

  // info (may be null) and a line feed; then, for foreign input, the "Detail" heading.
  void PutGlobalInfoReport(const QENUnicodeString* info);

  // Asks for the layer-count line of the summary.
  void MessageLayers(std::int32_t count) noexcept
  {
    _LayersWanted = 1;
    _NbLayers = count;
  }
  // Encoding of the header values and of the report path; empty means UTF-8.
  void SetEncodingType(const QENUnicodeString& encoding) { _Encoding = encoding; }
  // Text written after the join failure count.
  void SetMessageEchecJoin(const QENUnicodeString& text) { _MessageEchecJoin = text; }

  // Sorts the types (code point order of their names; equal names keep their order).
  void SortReport();
  // Count of type for code (1 ok, 2 degenerated, 3 unsupported, 4 unsupported child, -1 ko
  // topology, 5 out of model size, 6 invalid, other ko geometry); 0 when unknown.
  std::int32_t GetReport(const QENUnicodeString& type, std::int32_t code) const;
  // Sorts, then appends per type: name, ok, ko (geometry + topology), invalid, degenerated, out of
  // model size, unsupported (+ unsupported child). E_FAIL without records, else S_OK.
  HRESULT GetFinalReport(QENListValQENUnicodeString& types, QENRawCollint& ok, QENRawCollint& ko,
                         QENRawCollint& invalid, QENRawCollint& degenerated,
                         QENRawCollint& outOfModelSize, QENRawCollint& unsupported);
  // For positions 1..n: types[i], failures[i] (ko geometry + ko topology [+ degenerated]) and
  // oks[i] at index i = position - 1. Nothing when n < 1; n is cut to the number of types.
  void GetStatisticsByClass(QENUnicodeString* types, std::int32_t* failures, std::int32_t* oks,
                            std::int32_t n, std::int32_t withDegenerated) const;
  // Number of types (0 before the first count); the list itself (null before the first count).
  std::int32_t GetEntityClasses() const noexcept
  {
    return _ListOfReportByType ? _ListOfReportByType->Size() : 0;
  }
  QENListPtrQENReportByType* GetListOfReportByType() const noexcept;

  // The conversion status, except that 1 becomes 0 when the overall validation-property status is 0.
  void GetConversionStatus(std::int32_t& status) const noexcept;
  void GetReportPath(QENUnicodeString& path) const { path = _ReportPath; }

  // Writes the summary (see the top of this header). Leaves the file open.
  void WriteReport();
  // The summary table alone (from its first rule to the blank line after its last), as
  // WriteReport would write it for the records counted so far, the join results left out; empty
  // when the catalog "Report" is missing. Writes nothing and changes no record.
  std::string FormatSummaryTable();
  // Pushes the buffered lines to the file (the header and the summary flush themselves).
  void FlushReport();

  // The run status file of the test tool, called by the destructor right after the report file
  // is closed. Only when WKS_RQT_OUT is set and Monitor_Performance is "TRUE":
  // <WKS_RQT_OUT>/<RQT_LOG_NAME>.status gets one record (name, input or output file size, model,
  // CPU and elapsed milliseconds, "Status         :OK", step number) and a summary goes to
  // standard output. The file's first line "Id RQT:<WKS_RQT_TMP>" is the test identity: a new
  // identity starts the file afresh, the same one adds a record numbered after the records
  // already there (counted by their status lines). The file is written whole to a temporary file
  // beside it and renamed over it, so a crash never leaves half a file in place of the old one.
  // A failure writes one line on the motor trace and nothing else; the run goes on.
  void GenerateStatus();

  // State.
  bool IsInitialised() const noexcept { return _Initialised != 0; }
  // Open: the file was opened and no write to it has failed yet.
  bool IsOpen() const noexcept { return _Descriptor != 0; }
  // The system's error number (errno) of the first write, flush or close of the file that failed,
  // 0 when none did. After such a failure the file is closed (IsOpen() is false), one line naming
  // the file and the reason has gone to standard error, and later lines are dropped; the results
  // of PutReport and the other calls stay as documented.
  int GetWriteError() const noexcept { return _writeError; }
  std::int32_t GetForeignInput() const noexcept { return _ForeignInput; }
  std::int32_t GetDetailFlag() const noexcept { return _DetailFlag; }
  const QENUnicodeString& GetInputName() const noexcept { return _InputName; }
  const QENUnicodeString& GetOutputName() const noexcept { return _OutputName; }
  const QENUnicodeString& GetEncodingType() const noexcept { return _Encoding; }
  const QENUnicodeString& GetMessageEchecJoin() const noexcept { return _MessageEchecJoin; }
  QENDXStats* GetStats() const noexcept { return _Stats; }
  unsigned int GetDescriptor() const noexcept { return _Descriptor; }

  // What the run summary (QENDXJsonSummary) reads: the records as they stand, the wall-clock
  // start of the run in milliseconds since the epoch, and the join results that WriteReport took
  // out of the table (false before it ran, or when there were none).
  const QENListPtrQENReportByType* GetTypeRecords() const noexcept { return _ListOfReportByType; }
  std::int64_t GetStartTimeMs() const noexcept { return _startTimeMs; }
  bool GetJoinResults(std::int64_t& ok, std::int64_t& ko) const noexcept
  {
    ok = _joinOk;
    ko = _joinKo;
    return _joinRecorded;
  }

  // Report-wide statuses, one set per process, shared with the validation-property messages.
  // Each is -1 when unset, 1 OK, 0 KO. Kinds: "GVP", "TVP", "AVP", "UDA", "COMP"; any other kind
  // names the overall status.
  static std::int32_t GetRawConversionStatus() noexcept { return _ConversionStatus; }
  static void SetRawConversionStatus(std::int32_t status) noexcept { _ConversionStatus = status; }
  static std::int32_t GetGlobalVPStatus() noexcept { return _StatusVP; }
  static void SetGlobalVPStatus(std::int32_t status) noexcept { _StatusVP = status; }
  static std::int32_t GetVPStatus(const QENUnicodeString& kind) noexcept;
  static void SetVPStatus(const QENUnicodeString& kind, std::int32_t status) noexcept;
  static std::int32_t GetGVPStatus() noexcept { return _StatusGVP; }
  static std::int32_t GetTVPStatus() noexcept { return _StatusTVP; }
  static std::int32_t GetAVPStatus() noexcept { return _StatusAVP; }
  static std::int32_t GetUDAStatus() noexcept { return _StatusUDA; }
  static std::int32_t GetCOMPStatus() noexcept { return _StatusCOMP; }
  // Sets the six validation-property statuses to -1.
  static void ResetVPStatuses() noexcept;
  // First-message flags of the product-check and instance-check headers: 1 until cleared.
  static std::int32_t GetFirstProductCheckMsg() noexcept { return _FirstProductCheckMsg; }
  static void SetFirstProductCheckMsg(std::int32_t flag) noexcept { _FirstProductCheckMsg = flag; }
  static std::int32_t GetFirstInstanceCheckMsg() noexcept { return _FirstInstanceCheckMsg; }
  static void SetFirstInstanceCheckMsg(std::int32_t flag) noexcept
  {
    _FirstInstanceCheckMsg = flag;
  }

  // ---- validation-property lines --------------------------------------------------------------
  //
  // Lines of the validation-property checks and the status block that ends a run. Labels are the
  // QENReport.Msg.* texts of the catalog "Report"; without that catalog nothing is written, and
  // the check lines still record their verdicts. A verdict selects the OK text when it is not 0;
  // negative values are "not computed" and leave their piece out. Vectors are x y z, boxes the
  // minima then the maxima; a box whose x minimum is the largest finite double is unset.
  //
  // Records verdict under kind ("GVP", "AVP", "TVP", "UDA", "COMP") and under the global status;
  // any other kind moves only the global status. A non-zero verdict counts as 1. A status takes
  // the verdict while it is -1 or 1: once KO it stays KO for the run.
  void UpdatePropertiesStatus(const QENUnicodeString& kind, int verdict);
  // Assembly check: children counts (-1: none) and notional centroids (null: none). Kind AVP.
  void PutMsgCheckProperties(int verdict, const QENUnicodeString& name, int computedChildren,
                             int readChildren, const double* computedCentroid,
                             const double* readCentroid);
  // Instance check: the centroid distance (mm) and both centroids. Kind GVP.
  void PutMsgCheckProperties(int verdict, double distance, const QENUnicodeString& name,
                             const double* computedCentroid, const double* readCentroid);
  // Geometric comparison line. Kind GVP. Distances in mm, errors in %: centroid, shell centroid
  // and wire centroid distances; area, shell area, volume and length errors; the three distances
  // in % of the diagonal; the box error in % and in mm.
  void PutMsgCheckProperties(int verdict, double centroidDistance, double shellCentroidDistance,
                             double wireCentroidDistance, double areaError, double shellAreaError,
                             double volumeError, double lengthError, double centroidPercent,
                             double shellCentroidPercent, double wireCentroidPercent,
                             double boxPercent, double boxDistance);
  // The same line from the solid measures only (the box distance is written as -1 mm).
  void PutMsgCheckProperties(int verdict, double centroidDistance, double areaError,
                             double volumeError, double lengthError, double centroidPercent,
                             double boxPercent);
  // Tessellated comparison line. Kind TVP.
  void PutMsgCheckPropertiesForTess(int verdict, double centroidDistance,
                                    double wireCentroidDistance, double areaError,
                                    double lengthError, int segmentDifference, int facetDifference,
                                    double boxError);
  // Property line of the computed (computed non-zero) or read properties; with errors (computed
  // side only) a second line with the relative errors, the centroid difference and the box size.
  void PutMsgGeometricProperties(int computed, const double* const centroid, double area,
                                 double shellArea, double volume, double length,
                                 const double* const centroidShell,
                                 const double* const centroidWire, unsigned char withErrors,
                                 double areaError, double volumeError, double lengthError,
                                 const double* const centroidDifference,
                                 const double* const boxSize);
  void PutMsgGeometricProperties(int computed, const double* const centroid, double area,
                                 double volume, double length, const double* const centroidWire,
                                 unsigned char withErrors, double areaError, double volumeError,
                                 double lengthError, const double* const centroidDifference,
                                 const double* const boxSize);
  void PutMsgGeometricProperties(int computed, const QENDXGvp& properties);
  // "[#index  ]name : " (under the product-check header), then the computed properties, with
  // the box lines when box is given. index 0: no number.
  void PutMsgGeometricProperties(const QENUnicodeString& name, const QENDXGvp& properties,
                                 unsigned int index, const double* const box);
  // One computed value: kind 0 length, 1 area, 2 total area, 3 total length.
  void PutMsgGeometricProperties(int kind, double value);
  void PutMsgGeometricProperties(const double* const centroid, double volume);
  // The property line followed by the box lines of box (when it is set).
  void PutMsgGeometricPropertiesPartWithBoundingBox(
      int computed, const double* const centroid, double area, double shellArea, double volume,
      double length, const double* const centroidShell, const double* const centroidWire,
      const double* const box, unsigned char withErrors, double areaError, double volumeError,
      double lengthError, const double* const centroidDifference, const double* const boxSize);
  void PutMsgGeometricPropertiesPartWithBoundingBox(int computed, const QENDXGvp& properties,
                                                    const double* const box);
  void PutMsgGeometricPropertiesPartWithBoundingBox(int computed, const double* const centroid,
                                                    double area, double volume, double length,
                                                    const double* const centroidWire,
                                                    const double* const box);
  // Tessellated property line; centroids may be null; the box form adds the box lines.
  void PutMsgTessellatedProperties(int computed, int nbFacets, int nbSegments,
                                   const double* const centroid, const double* const centroidWire,
                                   double area, double length);
  void PutMsgTessellatedPropertiesWithBBox(int computed, int nbFacets, int nbSegments,
                                           const double* const centroid,
                                           const double* const centroidWire, double area,
                                           double length, const double* const box);
  // The box lines: corner points and diagonal. Nothing for an unset or null box.
  void PutMsgBoxSize(const double* const box);
  // The tolerance, then the catalog text whose key is mode.
  void PutMsgTolAndModeOptimize(const float& tolerance, const QENString& mode);
  // The status block: the global verdict (NA when nothing was recorded), then each family that
  // recorded a verdict with its largest errors, the annotation statuses, UDA and COMP.
  void PutMsgPropertiesStatus();

protected:
  // Writes the NUL-terminated text to the file when it is open.
  void Write(const char* text);
  // Pushes the buffered lines to the file; a failure is recorded as for Write.
  void Flush();
  // Formats into the line buffer (cut as said at the top) and writes it.
  void WriteFormatted(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // Loads the catalog "Report" into the report's own catalog object (a cache lookup after the
  // first load); 1 when it is loaded.
  int LoadCatalog();
  // Text of key in the catalog "Report", built without parameters (empty when missing).
  QENUnicodeString Label(const char* key);
  // A header value in the form written to the file.
  const char* HeaderValue(const QENUnicodeString& value) const;

private:
  // The steps of WriteReport: the heading and legend, the join results, the closing rule and times.
  void WriteSummaryHeading();
  void WriteJoinResults(const QENReportByType& join);
  void WriteTimes(const long long (&totals)[6]);
  // Validation-property lines: the two check headers, and the common end of the property lines.
  // The raw text of key in the loaded catalog "Report" (a label has no parameters, so it is the
  // text itself); valid while the report holds the catalog.
  const char* Text(const char* key) const;
  void PutCheckHeader(std::int32_t& pending, const char* key);
  void PutPropertyLine(int computed, const double* centroid, double area, double shellArea,
                       double volume, double length, const double* centroidShell,
                       const double* centroidWire, unsigned char withErrors, double areaError,
                       double volumeError, double lengthError, const double* centroidDifference,
                       const double* boxSize);
  void RecordCount(const QENUnicodeString& type, std::int32_t status, std::int32_t count);
  QENReportByType* FindRecord(const QENUnicodeString& type);
  const QENReportByType* FindRecord(const QENUnicodeString& type) const;
  void RebuildIndex();
  // Records the first failed write (errno), says it once on standard error and closes the file.
  void WriteFailed();
  static void UpdateConversionStatus(std::int32_t status) noexcept;
  // Writes <report path>.json when QENDXJsonSummary asks for it (called when the report closes).
  void WriteJsonSummary() const;
  static std::int32_t NormalizeStatus(std::int32_t status) noexcept;

  QENListPtrQENReportByType* _ListOfReportByType = nullptr;
  unsigned int _Descriptor = 0;
  char _Line[LineBufferSize];
  std::int32_t _Written = 0;
  int _writeError = 0; // errno of the first failed write, 0 when none
  QENUnicodeString _ReportPath;
  QENUnicodeString _InputName;
  QENUnicodeString _OutputName;
  std::int32_t _ForeignInput = 0;
  std::int32_t _LayersWanted = 0;
  std::int32_t _NbLayers = 0;
  QENUnicodeString _MessageEchecJoin;
  QENDXStats* _Stats = nullptr;
  std::int32_t _DetailFlag = -1;
  unsigned char _Initialised = 0;
  QENUnicodeString _Encoding;
  QENListValQENUnicodeString _RattrapNames;
  QENRawCollint _RattrapCounts;
  std::int32_t _Elapsed = 0;
  std::int32_t _CPU = 0;
  unsigned int _RunTimer = 0;
  QENUnicodeString _ToolLevelText;

  // What the report keeps beside its data, private to its sources: the catalog "Report" as loaded,
  // the detail-line texts taken from it once, the type index of PutReport and the detail-line
  // buffers.
  struct Impl;
  std::unique_ptr<Impl> _impl;
  // For the run summary: start of the run, and the join results WriteReport saw.
  std::int64_t _startTimeMs = 0;
  bool _joinRecorded = false;
  std::int64_t _joinOk = 0;
  std::int64_t _joinKo = 0;

  static std::int32_t _ConversionStatus;
  static std::int32_t _StatusVP;
  static std::int32_t _StatusGVP;
  static std::int32_t _StatusTVP;
  static std::int32_t _StatusAVP;
  static std::int32_t _StatusUDA;
  static std::int32_t _StatusCOMP;
  static std::int32_t _FirstProductCheckMsg;
  static std::int32_t _FirstInstanceCheckMsg;
  // The process clock in milliseconds at the previous reading (construction or WriteReport).
  static long long _RunClock;
};
