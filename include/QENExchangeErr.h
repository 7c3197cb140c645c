// QENExchangeErr: the error log of a translation run, a UTF-8 text file with the extension ".err"
// kept beside the report, into which translators and the library's services write diagnostics.
// One process-wide instance, reached through GetExchangeErr (QENErrTool.h); the reporting lifecycle
// creates, opens, closes and releases it.
//
// File layout:
//
//   <full path of the error file>\n\n
//   <packaging version> B_<build level>_<build identifier>\n\n      only at level 2 and more
//   <"QENReport.Msg.Input" text><input>\n                           input given and not the output
//   <"QENReport.Msg.Output" text><output>\n                         output given
//   then every message starts with a line feed:
//   \n<catalog text>                                    PutMsg, PutMsgPars, PutMsgErr
//   \n   <E> <text>  (<W>, <I>; <D> for level 4)        PutUnicodeMessage (text, level, kind)
//   \n   <D> <text>                                     PutUnicodeMessage (text)
//   \n ? <D> <text> (Debug)                             TestMsgErr, level 4 and more
//   and at close, the maximum fitting deviation line (when one was reported) and, when
//   QENDXEnvVarDump is set, the table of the environment variables the library has read.
//
// PutMsgErr lines: the catalog text receives {1} the element identifier ("#12", "7/#12" for element
// 12 under parent 7, "###" for none), {2} the element name ("###" for none), {3} the detail tag
// ("(M)" level 1, "(D)" level 2, "(S)" level 3, a blank otherwise) and {4} the parameter.
//
// Levels (QENDXErrLevel, read once when the object is made): 0 Client, 1 Maintenance, 2 Develop,
// 3 Stat, 4 Debug. A value of one or two bytes whose first character is "1" to "4" gives that level,
// any other first character 0; a second character "F" or "f" flushes the file after every write.
// Values of any other length give level 0 without flushing.
//
// Every write is refused (nothing written, E_FAIL where a result is given) until InitErr has opened
// the file, and after CloseErr. Texts are written as their UTF-8 bytes; platform strings always
// hold valid UTF-8, and 8-bit texts (TestMsgErr) are made valid (U+FFFD for undecodable bytes).
//
// Threads: not synchronised; use the error log from the translation thread only.
#pragma once

#include <memory>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENString.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENExchangeErr : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENExchangeErr)

public:
  // Level 0, no file, no flushing, no deviation (-1.0), open status E_FAIL; then QENDXErrLevel.
  QENExchangeErr();
  // Copies every field, the descriptor included: the copy writes to the same file.
  QENExchangeErr(const QENExchangeErr& other);
  QENExchangeErr& operator=(const QENExchangeErr& other);
  // Released without CloseErr: writes no closing lines and flushes what was written; the file is
  // closed when the last copy that shares it goes (so a released log does not keep its file open).
  ~QENExchangeErr() override;

  // Opens <directory of path>/<valid file name of the name part of path>.err (truncating it) and
  // writes the header. Does nothing once it has succeeded; after a failed open the object stays
  // closed and refuses every write.
  void InitErr(const QENUnicodeString& path, const QENUnicodeString& input,
               const QENUnicodeString& output);

  // Writes the text of key in catalog (nothing when it is empty).
  void PutMsg(const QENString& key, const QENString& catalog);
  // Writes the text of key in catalog with parameters (see MyMsgParsCatalog; this form trusts the
  // catalog to use no more parameters than the array holds).
  void PutMsgPars(const QENUnicodeString* parameters, const QENString& key,
                  const QENString& catalog);
  // The same with the array's length (see the counted MyMsgParsCatalog): a {n} past count is left
  // as written.
  void PutMsgPars(const QENUnicodeString* parameters, int count, const QENString& key,
                  const QENString& catalog);
  // Writes the element line of key in catalog; every pointer may be null. level only tags the
  // line. Gives S_OK when a parameter was supplied, E_FAIL otherwise.
  HRESULT PutMsgErr(const QENUnicodeString* name, const int* id, const QENString& key,
                    const QENString& catalog, int level, const QENUnicodeString* parameter,
                    const int* parentId);
  // Writes a tagged free text when level is at most the current level: kind 0 "<E>", 1 "<W>",
  // others "<I>"; level 4 "<D>". E_FAIL without writing when the file is not open or the level is
  // above the current one; otherwise the result of the write.
  HRESULT PutUnicodeMessage(const QENUnicodeString& text, short level, short kind);
  // Writes a "<D>" free text whatever the level; E_FAIL when the file is not open.
  virtual HRESULT PutUnicodeMessage(const QENUnicodeString& text);
  // At level 4 and more, writes "\n ? <D> <text> (Debug) ". The line is cut to 2,048 bytes with
  // its terminating zero: a longer text is cut at a character boundary before the " (Debug) " tail
  // (so at most 2,030 bytes of text). A null text writes nothing.
  void TestMsgErr(const char* text);
  // Writes info (when given) and "\n\n", then the legend, the interface line and the level line of
  // the "Report" catalog, then "\n".
  void PutGlobalInfoErr(const QENUnicodeString* info);
  // Keeps the larger of the stored maximum fitting deviation and value.
  void SetMaxDeviation(double value);
  // Writes the maximum deviation line (when one was reported) and, when QENDXEnvVarDump is set,
  // the environment table; then closes the file. Nothing is written afterwards.
  void CloseErr();
  // Writes the table of the environment variables read by the library, in one write.
  HRESULT DumpEnvironmentVariables();

  // The message flag: set by PutMsg (file open), PutMsgPars and PutMsgErr; cleared by InitFlag.
  unsigned char GetFlag() const noexcept { return _messageFlag; }
  void InitFlag() noexcept { _messageFlag = 0; }
  // The verbosity level, 0 to 4.
  QENLONG32 GetCurLevel() const noexcept { return _level; }

  // The file name chosen by InitErr; empty before.
  const QENUnicodeString& GetPath() const noexcept { return _path; }
  // True between a successful InitErr and CloseErr, until a write to the file fails.
  bool IsOpen() const noexcept { return _initialised == 1 && _openStatus == S_OK; }
  // The system's error number (errno) of the first write, flush or close of the file that failed,
  // 0 when none did. After such a failure IsOpen() is false, later messages are dropped, and one
  // line naming the file and the reason has gone to standard error; the results of PutMsg and the
  // other calls stay as documented. An InitErr that cannot open its file also says so there.
  int GetWriteError() const noexcept { return _writeError; }

private:
  // Writes utf8 to the file (flushing in flush mode); no open check.
  HRESULT Write(const char* utf8);
  // Records the first failed write (errno) and says it once on standard error.
  void WriteFailed();
  // Writes a line feed and text when the file is open and text is not empty.
  void WriteMessageLine(const QENUnicodeString& text);

  QENLONG32 _level = 0;
  QENULONG32 _descriptor = 0;
  QENLONG32 _written = 0;
  QENUnicodeString _path;
  unsigned char _messageFlag = 0;
  unsigned char _initialised = 0;
  unsigned char _flush = 0;
  double _maxDeviation = -1.0;
  HRESULT _openStatus = E_FAIL;
  int _writeError = 0; // errno of the first failed write, 0 when none
  // Shared by the copies of an opened log; closes the file, unless CloseErr did, when the last
  // copy goes.
  struct OpenFile;
  std::shared_ptr<OpenFile> _openFile;
};
