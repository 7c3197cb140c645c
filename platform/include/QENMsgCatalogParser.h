// Parser of the message catalog files (catalogs/<CatalogName>.msg).
//
// Format (UTF-8 text, one entry per line):
//
//   # a comment line (blanks may precede the '#')
//   Key.Kind.Name = "text with {1} and {2}"
//
// - Blank lines and comment lines are ignored. A UTF-8 byte-order mark at the start of the file and
//   a carriage return before each line feed are accepted and dropped.
// - A key is made of letters, digits, '_', '.' and '-'; blanks may surround the '='.
// - The text is between double quotes; nothing but blanks may follow the closing quote. Inside the
//   quotes the escapes are \n (line feed), \t (tab), \" (quote) and \\ (backslash); any other
//   backslash sequence is an error. Blanks inside the quotes are kept (labels followed by a value
//   keep their trailing blanks).
// - {1} to {9} stand for the parameters, by position; they are kept as they are in the text and
//   replaced by QENMsg::BuildMessage.
// - A line that breaks these rules (no '=', bad key, no opening or closing quote, unknown escape,
//   invalid UTF-8, a control character other than tab, more than QENMsgCatalogMaxLineBytes bytes)
//   is skipped and reported; so is a second entry for a key already seen (the first one stays).
//   Everything well formed is kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KorvaneExport.h"

constexpr std::size_t QENMsgCatalogMaxLineBytes = 64 * 1024;

struct QENMsgCatalogSkippedLine
{
  int line;           // 1-based line number
  std::string reason; // short English text
};

struct QENMsgCatalogParseResult
{
  std::vector<std::pair<std::string, std::string>> entries; // key, unescaped text; file order
  std::vector<QENMsgCatalogSkippedLine> skipped;
};

// Parses the bytes of one catalog file. Never throws for bad input (only std::bad_alloc).
KORVANE_API QENMsgCatalogParseResult QENParseMsgCatalog(std::string_view bytes);
