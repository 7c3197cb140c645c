// The korvane program: its subcommands and the helpers they share.
//
// Every subcommand takes --help (usage on standard output, status 0). Exit status: 0 success,
// 1 failure (a message on standard error; no partial output file), 2 usage error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "QENTypes.h"

namespace korvane
{

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

using Args = std::vector<std::string>;

// One subcommand: its name, a one-line summary for the main help, its usage text, its body.
struct Command
{
  const char* name;
  const char* summary;
  const char* usage;
  int (*run)(const Args& args);
};
const std::vector<Command>& Commands();

// "korvane <command>: <message>" on standard error; the usage hint too for usage errors.
int Fail(std::string_view command, const std::string& message);
int UsageError(std::string_view command, const std::string& message);
// True when args holds --help or -h (then the usage has been printed).
bool HelpAsked(const Command& command, const Args& args);

// A library result code in words, with its value: "invalid argument (E_INVALIDARG, 0x80070057)".
std::string ResultText(HRESULT hr);

// The text with &, <, >, " and ' replaced by character references.
std::string HtmlEscape(std::string_view text);
// Standard base64 of bytes.
std::string Base64(const unsigned char* data, std::size_t size);

// Writes content to path through a temporary file and a rename ("-": standard output).
int WriteOutput(std::string_view command, const std::string& path, const std::string& content);

// The subcommands.
int Uuid5(const Args& args);
int IfcGuid(const Args& args);
int Digest(const Args& args);
int Sort(const Args& args);
int Ini(const Args& args);
int Xslt(const Args& args);
int Zip(const Args& args);
int Unzip(const Args& args);
int Report(const Args& args);
int Batch(const Args& args);

// A whole HTML page: title, body (already escaped markup), with the shared style and the
// table-sorting script, and a content-security policy that lets nothing else run or load.
std::string HtmlPage(const std::string& title, const std::string& body);
// An inline SVG stacked bar of the six outcome columns (ok, failed, unsupported, out of size,
// degenerated, invalid), with a title per segment.
std::string OutcomeBar(const std::int64_t (&columns)[6]);
// Names and CSS classes of the six outcome columns.
extern const char* const kColumnNames[6];
extern const char* const kColumnClasses[6];
// "OK", "KO" or "N/A" as a coloured badge.
std::string StatusBadge(const char* label, int status);

} // namespace korvane
