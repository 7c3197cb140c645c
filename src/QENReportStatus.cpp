// The run status file of the test tool (QENReport::GenerateStatus).
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "QENDXFileServices.h"
#include "QENEnvironment.h"
#include "QENErrTool.h"
#include "QENFile.h"
#include "QENReport.h"
#include "QENTrace.h"

namespace
{

// The variable's value; empty when unset.
std::string Env(const char* name)
{
  std::string value;
  QENReadEnv(name, value);
  return value;
}

void Trace(const char* what, const std::string& path)
{
  if (QENTrace* trace = GetMotorTrace())
    trace->TraPrint(1, "<W> QENReport::GenerateStatus: %s %s\n", what, path.c_str());
}

// The whole content of an existing regular file; false when it cannot be read.
bool ReadWhole(const std::string& path, std::string& content)
{
  std::FILE* f = std::fopen(path.c_str(), "rbe");
  if (!f) return false;
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Writes content to a temporary file beside path and renames it over path.
bool WriteWhole(const std::string& path, const std::string& content)
{
  const std::string temporary = path + ".tmp." + std::to_string(::getpid());
  std::FILE* f = std::fopen(temporary.c_str(), "wbe");
  if (!f) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

// The size of an existing file that opens; false otherwise.
bool FileSize(const QENUnicodeString& name, std::uint64_t& size)
{
  QENUnicodeString path(name);
  if (QENDXFileServices::IsAValidDirectory(path) != 1) return false; // 1: an existing file
  unsigned int fd = 0;
  if (VRMSysFOpen(name.ConvertToChar(), "rb", &fd) < 0) return false;
  const bool ok = VRMSysFSize(fd, &size) >= 0;
  QENFClose(fd);
  return ok;
}

// Splits path into its name (model) and extension (emptied first: the split leaves it as it was
// when the name has no dot).
void Split(const QENUnicodeString& path, std::string& model, QENUnicodeString& extension)
{
  QENUnicodeString dir, name;
  extension = QENUnicodeString();
  if (!path.IsEmpty()) QENDXFileServices::SplitFilePath(path, dir, name, extension);
  model = name.ConvertToChar();
}

// The size line and the model name, chosen from the input, else the output, else the batch
// input.
void SizeAndModel(const QENUnicodeString& input, const QENUnicodeString& output,
                  std::string& sizeLine, std::string& model)
{
  QENUnicodeString extension;
  std::uint64_t size = 0;
  bool haveSize = false;
  const char* label = "Input filesize(octets)           :";
  Split(input, model, extension);
  if (!input.IsEmpty() && !extension.IsEmpty()) {
    haveSize = FileSize(input, size);
  } else {
    Split(output, model, extension);
    haveSize = !extension.IsEmpty() && FileSize(output, size);
    if (haveSize) label = "Output filesize(octets)           :";
  }
  const std::string batch = Env("DX_Input_Batch");
  if (!haveSize && !batch.empty()) {
    const QENUnicodeString batchName(batch.c_str());
    Split(batchName, model, extension);
    haveSize = !extension.IsEmpty() && FileSize(batchName, size);
    label = "Input filesize(octets)           :";
  }
  if (haveSize) sizeLine = label + std::to_string(size) + "\n";
}

// Lines of a record that count as one recorded step: the status line's own label only (a name
// line that happens to hold "Status" does not count).
int CountSteps(const std::string& content)
{
  static const std::string kLabel = "Status         :";
  int steps = 0;
  std::size_t at = content.find('\n'); // after the identity line
  while (at != std::string::npos && at + 1 < content.size()) {
    if (content.compare(at + 1, kLabel.size(), kLabel) == 0) ++steps;
    at = content.find('\n', at + 1);
  }
  return steps;
}

} // namespace

void QENReport::GenerateStatus()
{
  const std::string directory = Env("WKS_RQT_OUT");
  if (directory.empty() || Env("Monitor_Performance") != "TRUE") return;
  const std::string testName = Env("RQT_LOG_NAME");
  // The identity fills the file's first line: a line feed in it would split that line, and the
  // line read back would never equal it again.
  std::string identity = Env("WKS_RQT_TMP");
  std::erase(identity, '\n');
  const std::string path = directory + "/" + testName + ".status";

  std::string old;
  const bool exists = _QENFileAccess(path.c_str(), 0) == 0;
  if (exists && !ReadWhole(path, old)) {
    Trace("cannot read", path);
    return;
  }
  std::string content;
  bool record = true;
  int steps = 0;
  if (exists) {
    // The whole first line: a long identity cut short would never match and every step would
    // start the file afresh.
    std::string first = old.substr(0, old.find('\n'));
    if (first.empty()) {
      record = false; // a file whose first line is empty gets no record; the summary still shows
      content = old;
    } else {
      if (first.rfind("Id RQT:", 0) == 0) first.erase(0, 7);
      if (first != identity) {
        content = "Id RQT:" + identity + "\n"; // a new identity starts the file afresh
      } else {
        steps = CountSteps(old);
        content = old;
      }
    }
  } else {
    content = "Id RQT:" + identity + "\n";
  }

  const int step = steps + 1;
  if (record) {
    std::string sizeLine, model;
    SizeAndModel(_InputName, _OutputName, sizeLine, model);
    content += "Name           :" + testName + "\n";
    content += sizeLine;
    content += "Model           :" + model + "\n";
    content += "RunOperator :\n";
    content += "  CPUTime      :" + std::to_string(_CPU) + "\n";
    content += "  ElapsedTime      :" + std::to_string(_Elapsed) + "\n";
    content += "Status         :OK\n";
    content += "Step:" + std::to_string(step) + "\n\n";
    if (!WriteWhole(path, content)) {
      Trace("cannot write", path);
      return;
    }
  }

  char cpu[64], elapsed[64];
  std::snprintf(cpu, sizeof cpu, "%g", _CPU / 1000.0);
  std::snprintf(elapsed, sizeof elapsed, "%g", _Elapsed / 1000.0);
  const std::string summary =
      "\nName                       : " + testName + "\nStep Name                      : Step #" +
      std::to_string(step) +
      "\nRunOperator                       : " + "\nCPU_time                       : " + cpu +
      " s" + "\nElapsed_time                   : " + elapsed + " s" +
      "\nStatus                   : OK\n";
  std::fputs(summary.c_str(), stdout);
  std::fflush(stdout);
}
