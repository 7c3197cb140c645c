// QENErrTool: the free functions of the reporting services.
//
//   - Error log access: the process-wide QENExchangeErr (GetExchangeErr, GetInstanceExchangeErr,
//     SetExchangeErr, DeleteInstanceExchangeErr).
//   - Catalog texts: MyMsgCatalog, MyMsgParsCatalog, MyMsgPardCatalog turn a catalog key into text
//     for the error log, the report and the validation-property messages. They never fail: a
//     missing catalog costs two lines on the motor trace, "<E> Probleme dans le catalogue <name>"
//     and "<E> Erreur precise : <reason>", and a missing catalog or key gives an empty text.
//   - Motor trace: the process-wide QENTrace on which the catalog functions report missing
//     catalogs (GetMotorTrace, SetMotorTrace, DeleteMotorTrace).
//
// Threads: the process-wide pointers are plain, unguarded variables; call these functions from the
// translation thread.
#pragma once

#include "KorvaneExport.h"
#include "QENString.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class QENExchangeErr;
class QENTrace;

// ---- Error log access ---------------------------------------------------------------------------

// The process-wide error log, or null when none exists.
KORVANE_API QENExchangeErr* GetExchangeErr();
// The process-wide error log, created (not opened) when missing.
KORVANE_API QENExchangeErr* GetInstanceExchangeErr();
// Replaces the process-wide pointer; the previous object is not released.
KORVANE_API void SetExchangeErr(QENExchangeErr* exchangeErr);
// Releases the process-wide error log (without CloseErr) and forgets it.
KORVANE_API void DeleteInstanceExchangeErr();

// ---- Catalog texts ------------------------------------------------------------------------------

// The text of key in catalog, without parameters ({n} stays as written).
KORVANE_API QENUnicodeString MyMsgCatalog(const QENString& key, const QENString& catalog);
// The text of key in catalog with the caller's parameters: {n} takes parameters[n-1]. This form
// trusts the catalog: the array must hold at least as many strings as the highest {n} of the text
// (the catalog text decides how many are read); a null array leaves every {n}. Prefer the counted
// form below when the catalog is not under the caller's control.
KORVANE_API QENUnicodeString MyMsgParsCatalog(const QENUnicodeString* parameters,
                                              const QENString& key, const QENString& catalog);
// The same with the array's length: a {n} past count is left as written (nothing past the array is
// read); a null array or a count below 1 leaves every {n}. The library itself uses this form.
KORVANE_API QENUnicodeString MyMsgParsCatalog(const QENUnicodeString* parameters, int count,
                                              const QENString& key, const QENString& catalog);
// The text of key in catalog with four parameters, in order: {1} idText (empty when null), {2} name,
// {3} levelTag (empty when null), {4} parameter. The form of the error-log element lines.
KORVANE_API QENUnicodeString MyMsgPardCatalog(const char* idText, const QENUnicodeString& name,
                                              const QENString& key, const QENString& catalog,
                                              const char* levelTag,
                                              const QENUnicodeString& parameter);

// ---- Motor trace --------------------------------------------------------------------------------

// The motor trace, created on first use ("MotorTrace", "*** TRACE MOTOR ***", mode 0, standard
// error, lines of at most 1023 bytes). Threads calling it at once get the one trace.
KORVANE_API QENTrace* GetMotorTrace();
// Replaces the process-wide pointer; the previous trace is not deleted.
KORVANE_API void SetMotorTrace(QENTrace* trace);
// Deletes the motor trace, when it exists, and forgets it.
KORVANE_API void DeleteMotorTrace();

// ---- Report access and the reporting lifecycle ---------------------------------------------------
//
// A run opens reporting once and closes it at the end:
//
//   QENDXInitializeReportAndErr(input, output, pathOut)   creates and opens <dir>/<base>.rpt and .err
//   ... GetExchangeErr(), StaticReport() ...
//   StaticReport()->WriteReport();                         the summary
//   CloseReporting();
//
// Base name: the input's name part (after its last "/"), ending before its last ".stpZ" when it has
// one, else before its last "."; from the output by the same rule (without ".stpZ") when the input
// is empty. A backslash in the base name stays part of the name (it is not a separator here).
// Log directory: $VOVEZOZ_LOG_DIR, else $QENReport, else "." (an empty value counts as unset),
// created with its parents when missing.
//
// Environment: QENDXNoReportAndErr (read once per process by each opening form) turns reporting
// off; QENDXDONOTDELETEREPORT keeps the report object and its open file across CloseReporting.

class QENReport;

// The process-wide report, or null.
KORVANE_API QENReport* StaticReport();
// The process-wide report, created (not initialised) when missing.
KORVANE_API QENReport* GetInstanceReport();
// Replaces the process-wide pointer; the previous report is not deleted.
KORVANE_API void SetStaticReport(QENReport* report);
// Deletes the process-wide report (closing its file) and forgets it.
KORVANE_API void DeleteInstanceReport();

// Creates the report and the error log when missing and opens both on <log dir>/<base name>.
// pathOut (may be null) receives, in UTF-8 and NUL-terminated, the base path of the files in use
// (the ".rpt" and ".err" without their extension, characters a file name cannot hold replaced; a
// second opening keeps the first opening's files and gives their path): give it 4,096 bytes, or use
// the form with its size. A base path that does not fit, or no file in use (reporting off, no file
// could be opened), gives "". Gives 1 when both objects exist, 0 when QENDXNoReportAndErr is set
// and no report exists, or when creating either fails. Files that cannot be opened leave their
// object closed (a line on standard error says why); the result is still 1.
KORVANE_API int QENDXInitializeReportAndErr(const QENUnicodeString& input,
                                            const QENUnicodeString& output, char* pathOut);
// The same with the size of pathOut: a base path that does not fit is not copied (pathOut gets "").
KORVANE_API int QENDXInitializeReportAndErr(const QENUnicodeString& input,
                                            const QENUnicodeString& output, char* pathOut,
                                            std::size_t pathOutSize);
// Opens the report and the error log that already exist (made by GetInstanceReport and
// GetInstanceExchangeErr, for example to set an encoding first); never creates them. The base name
// comes from input without the ".stpZ" rule; output may be null. S_OK after opening; S_FALSE, with
// an empty pathOut, when QENDXNoReportAndErr is set or either object is missing.
KORVANE_API HRESULT QENDXInitializeReportAndErr(const QENUnicodeString& input,
                                                const QENUnicodeString* output, char* pathOut);
KORVANE_API HRESULT QENDXInitializeReportAndErr(const QENUnicodeString& input,
                                                const QENUnicodeString* output, char* pathOut,
                                                std::size_t pathOutSize);
// Closes the error log (its closing lines) and releases it; deletes the report unless
// QENDXDONOTDELETEREPORT is set; deletes the motor trace. Does not write the report summary.
KORVANE_API void CloseReporting();
// Forgets the cached answers about QENDXNoReportAndErr, so that the next opening reads it again.
// For tests.
KORVANE_API void QENDXForgetNoReportAndErrForTest();
