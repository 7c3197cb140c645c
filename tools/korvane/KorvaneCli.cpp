// The korvane program: the command table and the helpers its subcommands share.
#include "KorvaneCli.h"

#include <cstdio>
#include <cstring>

#include "QENDXJsonSummary.h"

namespace korvane
{

// The table is built on the first call and lives until the program ends, so references to it and
// to its commands stay valid. Each entry lists name, summary, usage and function in the order of
// Command's fields.
const std::vector<Command>& Commands()
{
  static const std::vector<Command> commands = {
      {"uuid5", "name-based (version 5) UUID of a name in a namespace",
       "usage: korvane uuid5 NAMESPACE NAME\n"
       "  NAMESPACE  a UUID (8-4-4-4-12 hexadecimal digits) or one of dns, url, oid, x500\n"
       "  NAME       the name, taken as its bytes\n"
       "Prints the UUID in lower case.\n",
       Uuid5},
      {"ifcguid", "IFC GlobalId of a UUID (random when omitted), or a GlobalId decoded",
       "usage: korvane ifcguid [UUID]\n"
       "       korvane ifcguid --decode GUID\n"
       "Prints the 22-character GlobalId of UUID (of a new random UUID without one), or with\n"
       "--decode the UUID that the GlobalId stands for.\n",
       IfcGuid},
      {"digest", "message digests of files, in the form sha256sum -c reads",
       "usage: korvane digest --md5|--sha1|--sha256|--sha512 FILE...\n"
       "Prints \"<hex digest>  <file>\" for each file (each mapped into memory and digested\n"
       "whole). A file that cannot be read is reported and the others are still digested;\n"
       "the status is then 1.\n",
       Digest},
      {"sort", "lines of standard input in natural order",
       "usage: korvane sort < lines\n"
       "Writes the lines of standard input to standard output in natural order (digit runs\n"
       "compare by value: item2 before item10), byte order deciding between lines that the\n"
       "natural order does not tell apart. Every output line ends with a line feed.\n",
       Sort},
      {"ini", "read or edit one entry of an INI settings file",
       "usage: korvane ini get FILE SECTION KEY\n"
       "       korvane ini set FILE SECTION KEY VALUE\n"
       "get prints the entry's values, one a line (status 1 when the entry is absent).\n"
       "set replaces the entry's value, or adds the entry at the end of its section, or adds\n"
       "the section at the end of the file (creating the file when it does not exist); every\n"
       "other byte of the file stays as it was. The file is replaced through a temporary\n"
       "file and a rename. A value cannot hold a double quote, \"=\", a line feed or NUL.\n",
       Ini},
      {"xslt", "transform an XML file with an XSL stylesheet",
       "usage: korvane xslt INPUT STYLESHEET OUTPUT\n"
       "The stylesheet may read its input and write its one output, nothing else (no\n"
       "network, no external entities, no other files). OUTPUT appears only on success.\n",
       Xslt},
      {"zip", "add files to a zip archive",
       "usage: korvane zip [--level N] ARCHIVE FILE...\n"
       "Adds each file under its name without directory (the archive is created when it\n"
       "does not exist). N: 0 stores, 1 to 9 deflate (default 6).\n",
       Zip},
      {"unzip", "extract a zip archive into a directory",
       "usage: korvane unzip ARCHIVE DIR\n"
       "Extracts every entry into DIR (created when missing). Entries that would land\n"
       "outside DIR (absolute names, \"..\", links) and archive bombs are refused: then\n"
       "nothing is written.\n",
       Unzip},
      {"report", "a self-contained HTML page of one run summary",
       "usage: korvane report html SUMMARY.json [-o FILE]\n"
       "Writes one HTML page (inline style, inline SVG, a few lines of inline script to\n"
       "sort the table; nothing is fetched) to FILE, or to standard output.\n",
       Report},
      {"batch", "the totals of many runs in one table",
       "usage: korvane batch SUMMARY.json... [--csv|--json|--html] [-o FILE]\n"
       "One row per run and a total row: OK, failed, unsupported, out of size, degenerated,\n"
       "invalid, and the conversion and validation-property statuses. Plain text by default.\n"
       "Every summary must read; otherwise nothing is written and the status is 1.\n",
       Batch},
  };
  return commands;
}

// Returns kFailure so that a subcommand can report and leave in one statement, "return Fail(...)".
// The command name is a view that need not end in NUL, hence "%.*s" with its length, which printf
// takes as an int.
int Fail(std::string_view command, const std::string& message)
{
  std::fprintf(stderr, "korvane %.*s: %s\n", static_cast<int>(command.size()), command.data(),
               message.c_str());
  return kFailure;
}

// Like Fail, but adds a second line pointing to --help and returns kUsage, so scripts can tell a
// wrong call from a failed run.
int UsageError(std::string_view command, const std::string& message)
{
  std::fprintf(stderr, "korvane %.*s: %s\n(korvane %.*s --help shows the usage)\n",
               static_cast<int>(command.size()), command.data(), message.c_str(),
               static_cast<int>(command.size()), command.data());
  return kUsage;
}

// Looks at the arguments without knowing which options take a value, so "-o -h" counts as a
// request for help. The usage is printed once, at the first match.
bool HelpAsked(const Command& command, const Args& args)
{
  for (const std::string& a : args) {
    if (a == "--") break; // what follows is operands (a file may be named "-h")
    if (a == "--help" || a == "-h") {
      std::fputs(command.usage, stdout);
      return true;
    }
  }
  return false;
}

// Gives the words, then the symbolic name if the code is listed below, then the value. A code that
// is not listed keeps the initial values and has no name, for example "failure (0x80070005)".
std::string ResultText(HRESULT hr)
{
  const char* words = "failure";
  const char* name = "";
  switch (hr) {
  case S_OK:
    words = "success";
    name = "S_OK";
    break;
  case S_FALSE:
    words = "not done";
    name = "S_FALSE";
    break;
  case E_FAIL:
    words = "failure";
    name = "E_FAIL";
    break;
  case E_INVALIDARG:
    words = "invalid argument";
    name = "E_INVALIDARG";
    break;
  case E_UNEXPECTED:
    words = "unexpected failure";
    name = "E_UNEXPECTED";
    break;
  case E_NOTIMPL:
    words = "not implemented";
    name = "E_NOTIMPL";
    break;
  case E_OUTOFMEMORY:
    words = "out of memory";
    name = "E_OUTOFMEMORY";
    break;
  default: break;
  }
  // "0x", eight digits and the NUL take 11 bytes. Failure codes have the top bit set, so the cast
  // to unsigned gives "%X" the type it expects.
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  std::string text = words;
  text += " (";
  if (*name) text.append(name).append(", ");
  return text.append(code).append(")");
}

// Replaces in a single pass over the input, so the "&" of a reference just written is not escaped
// again: a<b gives a&lt;b. As both kinds of quote are replaced, the result also fits inside a
// quoted attribute. Bytes outside ASCII pass unchanged.
std::string HtmlEscape(std::string_view text)
{
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c; break;
    }
  }
  return out;
}

// Turns each three bytes into four characters and pads the last group with "=". A SHA-256 digest
// of 32 bytes makes ten full groups and a rest of two bytes: 44 characters, the last one "=".
std::string Base64(const unsigned char* data, std::size_t size)
{
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < size; i += 3) {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    // v has 24 bits, so the top shift leaves at most 63 and needs no mask, unlike the others.
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes remain. The missing ones count as zero bits and show as "=": the single byte
  // "M" (0x4D) gives indexes 19 and 16, so "TQ==", while two bytes give three characters and one
  // "=".
  if (i < size) {
    const unsigned v = (data[i] << 16) | (i + 1 < size ? data[i + 1] << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < size ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The shared last step of report and batch, whose exit status is what this returns. The content
// arrives complete, so an error in building it cannot leave half a page behind.
int WriteOutput(std::string_view command, const std::string& path, const std::string& content)
{
  if (path == "-") {
    // The flush belongs to the check: standard output is buffered, and a full disk or closed pipe
    // may show only when the buffer is written. Empty content passes, as zero bytes were asked for
    // and written.
    if (std::fwrite(content.data(), 1, content.size(), stdout) != content.size() ||
        std::fflush(stdout) != 0)
      return Fail(command, std::string("cannot write standard output: ") + std::strerror(errno));
    return kSuccess;
  }
  std::string error;
  // The reason for a failure comes back in error and is reported as it stands.
  if (QENDXJsonSummary::ReplaceFileContent(path, content, error) != S_OK)
    return Fail(command, error);
  return kSuccess;
}

} // namespace korvane
