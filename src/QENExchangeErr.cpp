// The error log of a translation run (file layout in QENExchangeErr.h).
#include "QENExchangeErr.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "QENBuildInfo.h"
#include "QENDXFileServices.h"
#include "QENDXEnvironmentVariable.h"
#include "QENDXUnicodeString.h"
#include "QENErrTool.h"
#include "QENFile.h"
#include "QENMsgCatalog.h"
#include "internal/QENLogFileNames.h"
#include "internal/QENLogHeader.h"
#include "internal/QENUtf8Cut.h"

QEN_IMPLEMENT_CLASS(QENExchangeErr, QENBaseUnknown)

struct QENExchangeErr::OpenFile
{
  // Copies of the log share one OpenFile through _openFile, so the descriptor is closed by the
  // last copy to let go of it, unless CloseErr has closed it before. Copying is deleted because
  // two owners would each close the same descriptor.
  explicit OpenFile(unsigned int d) noexcept : descriptor(d) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile()
  {
    if (!closed) QENFClose(descriptor);
  }
  unsigned int descriptor;
  bool closed = false; // CloseErr closed it
};

namespace
{

// Size of the formatted TestMsgErr line, terminating zero included.
constexpr std::size_t kTestLineSize = 2048;
// TestMsgErr takes the length of this text and of the tail with sizeof, so both must stay char
// arrays; as pointers they would give the size of a pointer and a wrong cut.
constexpr const char kTestHead[] = "\n ? <D> ";
constexpr const char kTestTail[] = " (Debug) ";

// The id text of an element line: "###", "#12" or "7/#12".
std::string IdText(const int* id, const int* parentId)
{
  // A null id gives "###" even when a parent is passed. A parent of zero or below is left out: id
  // 12 with parent 0 gives "#12", with parent 7 "7/#12".
  if (!id) return "###";
  std::string text;
  if (parentId && *parentId > 0) {
    text += std::to_string(*parentId);
    text += '/';
  }
  text += '#';
  text += std::to_string(*id);
  return text;
}

const char* LevelTag(int level)
{
  switch (level) {
  case 1: return "(M)";
  case 2: return "(D)";
  case 3: return "(S)";
  default: return " ";
  }
}

const char* LevelKey(int level)
{
  switch (level) {
  case 0: return "QENExchangeErr.Level.Client";
  case 1: return "QENExchangeErr.Level.Maintenance";
  case 2: return "QENExchangeErr.Level.Develop";
  case 3: return "QENExchangeErr.Level.Stat";
  case 4: return "QENExchangeErr.Level.Debug";
  default: return "QENExchangeErr.Level.No";
  }
}

} // namespace

QENExchangeErr::QENExchangeErr()
{
  QENUnicodeString value;
  if (QENDXEnvironmentVariable::GetValue(QENDXUnicodeString("QENDXErrLevel"), value)) {
    const std::string_view bytes = value.View();
    if (bytes.size() == 1 || bytes.size() == 2) {
      // "3F" gives level 3 with a flush after each write, "12" gives level 1 without one, and "7"
      // gives level 0. An empty value or one of three or more bytes leaves both fields as they
      // were initialised.
      _level = (bytes[0] >= '1' && bytes[0] <= '4') ? bytes[0] - '0' : 0;
      if (bytes.size() == 2 && (bytes[1] == 'F' || bytes[1] == 'f')) _flush = 1;
    }
  }
}

// The base's copy gives the copy its own reference count; every field is copied, the shared open
// file included (assigning over the last holder of a file closes that file).
QENExchangeErr::QENExchangeErr(const QENExchangeErr&) = default;
QENExchangeErr& QENExchangeErr::operator=(const QENExchangeErr&) = default;

QENExchangeErr::~QENExchangeErr()
{
  // Released without CloseErr: what was written reaches the disk now, even while other copies
  // keep the file open; the last copy's _openFile closes it.
  if (IsOpen()) {
    // WriteFailed reads errno as the cause, so it is cleared before the call; a value left by
    // earlier work would be reported as the reason.
    errno = 0;
    if (QENFFlush(_descriptor) < 0) WriteFailed();
  }
}

// Does not test IsOpen() itself. With _flush set, a text that was accepted but cannot be flushed
// counts as a failed write too.
HRESULT QENExchangeErr::Write(const char* utf8)
{
  _written = 0;
  errno = 0;
  HRESULT result = QENFPuts(_descriptor, utf8, &_written);
  if (SUCCEEDED(result) && _flush) result = QENFFlush(_descriptor);
  if (FAILED(result)) WriteFailed();
  return result;
}

void QENExchangeErr::WriteFailed()
{
  // A failure that left errno at zero is recorded as EIO, so _writeError becomes non-zero. That is
  // also what limits the stderr message to the first failure.
  const int reason = errno ? errno : EIO;
  if (_writeError == 0) {
    _writeError = reason;
    std::fprintf(stderr, "QENExchangeErr: cannot write the error log %s: %s\n",
                 _path.ConvertToChar(), std::strerror(reason));
  }
  _openStatus = E_FAIL; // IsOpen() is false from now on: later messages are dropped
}

void QENExchangeErr::WriteMessageLine(const QENUnicodeString& text)
{
  // Empty text writes nothing, not even its line feed. The line feed goes in front, so a message's
  // line is ended by whatever is written next.
  if (!IsOpen() || text.IsEmpty()) return;
  std::string line;
  line.reserve(text.GetLengthInByte() + 1);
  line += '\n';
  line += text.View();
  Write(line.c_str());
}

void QENExchangeErr::InitErr(const QENUnicodeString& path, const QENUnicodeString& input,
                             const QENUnicodeString& output)
{
  // The flag is set at the end of a full pass: a failed open returns earlier and a later call may
  // try again. CloseErr does not clear it, so a log once initialised is not opened a second time.
  if (_initialised) return;

  _path = qen::internal::LogFilePath(path, ".err");
  unsigned int descriptor = 0;
  errno = 0;
  _openStatus = QENFOpen(_path.ConvertToChar(), "w", &descriptor);
  if (_openStatus != S_OK) {
    if (SUCCEEDED(_openStatus))
      _openStatus = E_FAIL; // a success code other than S_OK opened nothing usable
    // Taken before the conversion and the print below, which may change errno. Zero means that the
    // open gave no system reason, and "refused" is printed.
    const int reason = errno;
    std::fprintf(stderr, "QENExchangeErr: cannot open the error log %s: %s\n",
                 _path.ConvertToChar(), reason ? std::strerror(reason) : "refused");
    return;
  }
  _writeError = 0;
  // Must be stored before the first Write below, which sends its text to this descriptor.
  _descriptor = descriptor;
  _openFile = std::make_shared<OpenFile>(descriptor);

  std::string header(_path.View());
  header += "\n\n";
  Write(header.c_str());

  if (_level >= 2) {
    std::string build(VRMSysGetPackagingVersionLongName());
    build += " B_";
    build += VRMSysGetBuildLevelName();
    build += '_';
    build += VRMSysGetBuildIdString();
    build += "\n\n";
    Write(build.c_str());
  }

  QENMsgCatalog report;
  // Without the catalog the input and output lines are left out, but the log still counts as
  // initialised.
  if (report.LoadMsgCatalog("Report")) {
    const qen::internal::InputOutputLines lines =
        qen::internal::RunInputOutputLines(report, input, output);
    if (!lines.input.empty()) Write(lines.input.c_str());
    if (!lines.output.empty()) Write(lines.output.c_str());
    report.UnloadMsgCatalog();
  }

  _initialised = 1;
}

void QENExchangeErr::PutMsg(const QENString& key, const QENString& catalog)
{
  if (!IsOpen()) return;
  _messageFlag = 1;
  WriteMessageLine(MyMsgCatalog(key, catalog));
}

void QENExchangeErr::PutMsgPars(const QENUnicodeString* parameters, const QENString& key,
                                const QENString& catalog)
{
  // Set before the open test, so a message is noted even when no file can take it; PutMsg sets the
  // flag only while the log is open.
  _messageFlag = 1;
  if (!IsOpen()) return;
  WriteMessageLine(MyMsgParsCatalog(parameters, key, catalog));
}

void QENExchangeErr::PutMsgPars(const QENUnicodeString* parameters, int count, const QENString& key,
                                const QENString& catalog)
{
  _messageFlag = 1;
  if (!IsOpen()) return;
  WriteMessageLine(MyMsgParsCatalog(parameters, count, key, catalog));
}

// The result tells only whether a parameter was given: S_OK with one, E_FAIL without, whatever
// became of the line. The level picks the tag and is not compared with _level, so it filters
// nothing.
HRESULT QENExchangeErr::PutMsgErr(const QENUnicodeString* name, const int* id, const QENString& key,
                                  const QENString& catalog, int level,
                                  const QENUnicodeString* parameter, const int* parentId)
{
  _messageFlag = 1;
  HRESULT result = E_FAIL;

  const std::string idText = IdText(id, parentId);
  const QENUnicodeString nameText = (name && !name->IsEmpty()) ? *name : QENUnicodeString("###");
  QENUnicodeString parameterText;
  if (parameter) {
    parameterText = *parameter;
    result = S_OK;
  }

  const QENUnicodeString text =
      MyMsgPardCatalog(idText.c_str(), nameText, key, catalog, LevelTag(level), parameterText);
  WriteMessageLine(text);
  return result;
}

HRESULT QENExchangeErr::PutUnicodeMessage(const QENUnicodeString& text, short level, short kind)
{
  // With _level 2, a message of level 2 is written and one of level 3 is refused with E_FAIL.
  if (!IsOpen() || level > _level) return E_FAIL;
  const char* tag = kind == 0 ? "<E>" : kind == 1 ? "<W>" : "<I>";
  // Level 4 overrides the tag chosen from kind.
  if (level == 4) tag = "<D>";
  std::string line("\n   ");
  line += tag;
  line += ' ';
  line += text.View();
  return Write(line.c_str());
}

HRESULT QENExchangeErr::PutUnicodeMessage(const QENUnicodeString& text)
{
  if (!IsOpen()) return E_FAIL;
  std::string line("\n   <D> ");
  line += text.View();
  return Write(line.c_str());
}

void QENExchangeErr::TestMsgErr(const char* text)
{
  if (_level < 4 || !text || !IsOpen()) return;
  // The 8-bit text is made valid UTF-8 first, then cut on a character boundary so that the whole
  // line, with its tail and terminating zero, fits kTestLineSize bytes.
  const QENUnicodeString valid(text);
  // 2047 bytes less 8 for the head and 9 for the tail leave 2030: a text of 2030 bytes is kept
  // whole, a longer one is cut to at most that.
  constexpr std::size_t room =
      kTestLineSize - 1 - (sizeof(kTestHead) - 1) - (sizeof(kTestTail) - 1);
  const std::string& bytes = valid.Bytes();
  std::string line(kTestHead);
  line.append(bytes, 0, qen::internal::CutAtCharBoundary(bytes.data(), bytes.size(), room));
  line += kTestTail;
  Write(line.c_str());
}

void QENExchangeErr::PutGlobalInfoErr(const QENUnicodeString* info)
{
  if (info && IsOpen()) {
    std::string block(info->View());
    block += "\n\n";
    Write(block.c_str());
  }
  // PutMsg tests IsOpen() for itself, so only the direct writes here need the test.
  PutMsg("QENExchangeErr.Head.Legende", "Report");
  PutMsg("QENExchangeErr.Head.Interface", "Report");
  PutMsg(LevelKey(_level), "Report");
  if (IsOpen()) Write("\n");
}

void QENExchangeErr::SetMaxDeviation(double value)
{
  // Keeps the largest value: 0.02 followed by 0.01 stays 0.02. A NaN compares false and is
  // ignored.
  if (value > _maxDeviation) _maxDeviation = value;
}

void QENExchangeErr::CloseErr()
{
  // The deviation line and the variable dump must come before the close, since both are dropped
  // once the log is shut. A negative maximum writes no line.
  if (_maxDeviation >= 0.0) {
    QENUnicodeString deviation;
    deviation.BuildFromNum(_maxDeviation, "%g");
    PutMsgErr(nullptr, nullptr, "QENPartImportedBSplineSurface.Info.MaxFittingDeviation",
              "QENImportIntoKeldor", 0, &deviation, nullptr);
  }
  if (QENDXEnvironmentVariable::HasBeenSet(QENDXUnicodeString("QENDXEnvVarDump")) && IsOpen())
    DumpEnvironmentVariables();
  if (IsOpen()) {
    errno = 0;
    if (QENFClose(_descriptor) < 0) WriteFailed();
    // Set before the reset and even when the close failed: otherwise the OpenFile destructor would
    // close the descriptor again.
    if (_openFile) _openFile->closed = true;
    _openFile.reset();
    _descriptor = 0;
    _openStatus = E_FAIL; // closed: every later write is refused
  }
}

HRESULT QENExchangeErr::DumpEnvironmentVariables()
{
  if (!IsOpen()) return E_FAIL;
  const std::string rule(71, '-');
  QENUnicodeString status("Status");
  // The widths 7 and 50 are repeated for each row below; change them together or the columns no
  // longer line up with their headings.
  status.Resize(7);
  QENUnicodeString name("Name");
  name.Resize(50);

  std::string table(
      "\n\n\n######################## Environment Variables ########################\n");
  table += status.View();
  table += " | ";
  table += name.View();
  table += " | Value\n";
  table += rule;
  table += '\n';
  for (const QENDXEnvVarView<QENDXUnicodeString>& variable :
       QENDXEnvironmentVariable::GetCachedEnvironmentVariables())
  {
    QENUnicodeString rowStatus(variable.HasValue ? "SET" : "UNSET");
    rowStatus.Resize(7);
    QENUnicodeString rowName(variable.Name.AsQENUnicodeString());
    rowName.Resize(50);
    table += rowStatus.View();
    table += " | ";
    table += rowName.View();
    table += " | ";
    table += variable.Value.AsQENUnicodeString().View();
    table += '\n';
  }
  table += rule;
  table += "\n\n";
  // The table is built in memory and sent in one call, so one result covers all of it.
  return Write(table.c_str());
}
