// The free functions of the reporting services: access to the process-wide error log, the catalog
// text functions and the motor trace.
#include "QENErrTool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "QENDXEnvironmentVariable.h"
#include "QENDXMemoryManagement.h"
#include "QENDXUnicodeString.h"
#include "QENEnvironment.h"
#include "QENExchangeErr.h"
#include "QENFile.h"
#include "QENMsg.h"
#include "QENMsgCatalog.h"
#include "QENReport.h"
#include "QENTrace.h"
#include "internal/QENLogFileNames.h"

namespace
{

QENExchangeErr* g_exchangeErr = nullptr; // the process-wide error log (one reference)
// The process-wide motor trace. Atomic: the first catalog reads of a run may come from several
// threads at once, and each says its files on the trace.
std::atomic<QENTrace*> g_motorTrace{nullptr};

// The highest parameter number {1}..{9} that text uses, 0 when none.
int HighestParameter(const QENUnicodeString& text)
{
  const std::string& bytes = text.Bytes();
  int highest = 0;
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i)
    if (bytes[i] == '{' && bytes[i + 1] >= '1' && bytes[i + 1] <= '9' && bytes[i + 2] == '}')
      highest = std::max(highest, bytes[i + 1] - '0');
  return highest;
}

// The raw text of key in catalog. A catalog that does not load is reported on the motor trace; the
// key is looked up in any case, so the caller gets the catalog service's (empty) text.
QENUnicodeString CatalogText(const QENString& key, const QENString& catalog)
{
  QENMsgCatalog messages;
  if (!messages.LoadMsgCatalog(catalog.ConvertToChar())) {
    QENTrace* trace = GetMotorTrace();
    if (trace) {
      trace->TraPrint(4, "<E> Probleme dans le catalogue %s\n", catalog.ConvertToChar());
      trace->TraPrint(4, "<E> Erreur precise : %s\n", messages.GetError().ConvertToChar());
    }
  }
  return messages.GetCatalogMsg(key.ConvertToChar());
}

// Each catalog read from disk is said on the motor trace when the error log's level is Debug
// (QENDXErrLevel 4): which language and files the texts come from; at the other levels that line
// would only add noise to every run's standard error. A language file that could not be read is
// always said.
void TraceCatalogRead(const char* text)
{
  int level = 0;
  const bool debug =
      QENDXEnvironmentVariable::GetValue(QENDXUnicodeString("QENDXErrLevel"), level) && level >= 4;
  if (!debug && std::strstr(text, "; not read") == nullptr) return;
  if (QENTrace* trace = GetMotorTrace()) trace->TraPrint(4, "<D> %s\n", text);
}

// Set when the library is loaded, before any catalog can be read through it.
[[maybe_unused]] const bool g_catalogReadsTraced =
    (QENMsgCatalog::SetLoadTraceFunction(&TraceCatalogRead), true);

} // namespace

// ---- Error log access ---------------------------------------------------------------------------

QENExchangeErr* GetExchangeErr() { return g_exchangeErr; }

QENExchangeErr* GetInstanceExchangeErr()
{
  if (!g_exchangeErr) g_exchangeErr = new (std::nothrow) QENExchangeErr();
  return g_exchangeErr;
}

void SetExchangeErr(QENExchangeErr* exchangeErr) { g_exchangeErr = exchangeErr; }

void DeleteInstanceExchangeErr()
{
  QENExchangeErr* exchangeErr = g_exchangeErr;
  g_exchangeErr = nullptr;
  if (exchangeErr) exchangeErr->Release();
}

// ---- Catalog texts ------------------------------------------------------------------------------

QENUnicodeString MyMsgCatalog(const QENString& key, const QENString& catalog)
{
  return CatalogText(key, catalog);
}

QENUnicodeString MyMsgParsCatalog(const QENUnicodeString* parameters, const QENString& key,
                                  const QENString& catalog)
{
  const QENUnicodeString text = CatalogText(key, catalog);
  return QENMsg::BuildMessage(text, parameters, parameters ? HighestParameter(text) : 0);
}

QENUnicodeString MyMsgParsCatalog(const QENUnicodeString* parameters, int count,
                                  const QENString& key, const QENString& catalog)
{
  return QENMsg::BuildMessage(CatalogText(key, catalog), parameters,
                              parameters && count > 0 ? count : 0);
}

QENUnicodeString MyMsgPardCatalog(const char* idText, const QENUnicodeString& name,
                                  const QENString& key, const QENString& catalog,
                                  const char* levelTag, const QENUnicodeString& parameter)
{
  const QENUnicodeString parameters[4] = {QENUnicodeString(idText), name,
                                          QENUnicodeString(levelTag), parameter};
  return QENMsg::BuildMessage(CatalogText(key, catalog), parameters, 4);
}

// ---- Motor trace --------------------------------------------------------------------------------

QENTrace* GetMotorTrace()
{
  QENTrace* trace = g_motorTrace.load(std::memory_order_acquire);
  if (trace) return trace;
  auto* fresh = new (std::nothrow) QENTrace("MotorTrace", "*** TRACE MOTOR ***", 0, "STDERR", 1024);
  if (!fresh) return nullptr;
  if (g_motorTrace.compare_exchange_strong(trace, fresh, std::memory_order_acq_rel)) return fresh;
  delete fresh; // another thread's trace came first
  return trace;
}

void SetMotorTrace(QENTrace* trace) { g_motorTrace.store(trace, std::memory_order_release); }

void DeleteMotorTrace() { delete g_motorTrace.exchange(nullptr, std::memory_order_acq_rel); }

// ---- Report access and the reporting lifecycle ---------------------------------------------------

namespace
{

QENReport* g_report = nullptr; // the process-wide report

// Cached answers to "is QENDXNoReportAndErr set", one per opening form: -1 not read yet.
int g_noReportFirstForm = -1;
int g_noReportSecondForm = -1;

bool NoReportAndErr(int& cached)
{
  if (cached < 0) cached = QENGetEnv("QENDXNoReportAndErr") ? 1 : 0;
  return cached == 1;
}

// The base name of name: after its last "/", before its last ".stpZ" (when stpZ is true and name
// holds one) or else its last "."; up to the end when that mark is missing or lies before the
// name part.
QENUnicodeString BaseName(const QENUnicodeString& name, bool stpZ)
{
  const int sep = name.SearchSubString(QENUnicodeString("/"), 0, QENUnicodeString::Backward);
  const std::size_t start = sep < 0 ? 0 : static_cast<std::size_t>(sep) + 1;
  int mark = -1;
  if (stpZ) mark = name.SearchSubString(QENUnicodeString(".stpZ"), 0, QENUnicodeString::Backward);
  if (mark < 0) mark = name.SearchSubString(QENUnicodeString("."), 0, QENUnicodeString::Backward);
  std::size_t end = name.GetLengthInChar();
  if (mark >= 0 && mark > sep) end = static_cast<std::size_t>(mark);
  return name.SubString(start, end - start);
}

// The log directory as a path join gives it (ending in "/"), created with its parents when
// missing. The join's form is the one checked and created, so that the directory made is the one
// the files go to even when the value holds a backslash (which the join turns into "/").
QENUnicodeString LogDirectory()
{
  const char* dir = QENGetEnv("VOVEZOZ_LOG_DIR");
  if (!dir || !*dir) dir = QENGetEnv("QENReport");
  if (!dir || !*dir) dir = ".";
  QENDXUnicodeString joined{QENUnicodeString(dir)};
  joined /= QENDXUnicodeString("");
  const QENUnicodeString path = joined.AsQENUnicodeString();
  if (_QENFileAccess(path.ConvertToChar(), QEN_F_OK) != 0)
    QENCreateDirectoryR(path.ConvertToChar());
  return path;
}

// log directory + "/" + base name. The directory is joined as a path; the base name is appended as
// it stands, so that a backslash in an input name cannot turn into a separator and lead the files
// out of the log directory (the file name is made valid by InitReport and InitErr).
QENUnicodeString BasePath(const QENUnicodeString& baseName)
{
  QENUnicodeString path = LogDirectory();
  path += baseName;
  return path;
}

void CopyPath(const QENUnicodeString& path, char* out, std::size_t size)
{
  if (!out || size == 0) return;
  if (path.GetLengthInByte() < size)
    std::memcpy(out, path.ConvertToChar(), path.GetLengthInByte() + 1);
  else
    out[0] = '\0';
}

// Opens both files (each only when not open yet) and gives the base path of the files in use:
// the error log's when it is open (the report may be one that QENDXDONOTDELETEREPORT kept from an
// earlier run), else the report's, else "" (no file could be opened).
QENUnicodeString OpenBoth(QENReport* report, QENExchangeErr* err, const QENUnicodeString& basePath,
                          const QENUnicodeString& input, const QENUnicodeString& output)
{
  report->InitReport(basePath, input, output);
  err->InitErr(basePath, input, output);
  if (err->IsOpen()) return qen::internal::WithoutExtension(err->GetPath(), ".err");
  if (report->IsOpen()) {
    QENUnicodeString reportPath;
    report->GetReportPath(reportPath);
    return qen::internal::WithoutExtension(reportPath, ".rpt");
  }
  return QENUnicodeString();
}

// The room the unsized forms may use: the documented size of pathOut.
constexpr std::size_t kPathOutRoom = 4096;

} // namespace

QENReport* StaticReport() { return g_report; }

QENReport* GetInstanceReport()
{
  if (!g_report) g_report = new (std::nothrow) QENReport();
  return g_report;
}

void SetStaticReport(QENReport* report) { g_report = report; }

void DeleteInstanceReport()
{
  QENReport* report = g_report;
  g_report = nullptr;
  delete report;
}

int QENDXInitializeReportAndErr(const QENUnicodeString& input, const QENUnicodeString& output,
                                char* pathOut)
{
  return QENDXInitializeReportAndErr(input, output, pathOut, kPathOutRoom);
}

int QENDXInitializeReportAndErr(const QENUnicodeString& input, const QENUnicodeString& output,
                                char* pathOut, std::size_t pathOutSize)
{
  // The variable is read (once) whether or not a report exists.
  if (NoReportAndErr(g_noReportFirstForm) && !g_report) {
    CopyPath(QENUnicodeString(), pathOut, pathOutSize); // no file is in use
    return 0;
  }
  if (!GetInstanceReport() || !GetInstanceExchangeErr()) {
    CopyPath(QENUnicodeString(), pathOut, pathOutSize);
    return 0;
  }

  const QENUnicodeString baseName =
      input.IsEmpty() ? BaseName(output, false) : BaseName(input, true);
  const QENUnicodeString basePath = BasePath(baseName);
  CopyPath(OpenBoth(g_report, g_exchangeErr, basePath, input, output), pathOut, pathOutSize);
  return 1;
}

HRESULT QENDXInitializeReportAndErr(const QENUnicodeString& input, const QENUnicodeString* output,
                                    char* pathOut)
{
  return QENDXInitializeReportAndErr(input, output, pathOut, kPathOutRoom);
}

HRESULT QENDXInitializeReportAndErr(const QENUnicodeString& input, const QENUnicodeString* output,
                                    char* pathOut, std::size_t pathOutSize)
{
  if (NoReportAndErr(g_noReportSecondForm) || !g_report || !g_exchangeErr) {
    CopyPath(QENUnicodeString(), pathOut, pathOutSize); // no file is in use
    return S_FALSE;
  }
  const QENUnicodeString basePath = BasePath(BaseName(input, false));
  CopyPath(
      OpenBoth(g_report, g_exchangeErr, basePath, input, output ? *output : QENUnicodeString()),
      pathOut, pathOutSize);
  return S_OK;
}

void CloseReporting()
{
  if (g_exchangeErr) g_exchangeErr->CloseErr();
  DeleteInstanceExchangeErr();
  if (!QENGetEnv("QENDXDONOTDELETEREPORT")) DeleteInstanceReport();
  QENDXMemoryManagement::FreeDXMemoryManagement();
  DeleteMotorTrace();
}

void QENDXForgetNoReportAndErrForTest()
{
  g_noReportFirstForm = -1;
  g_noReportSecondForm = -1;
}
