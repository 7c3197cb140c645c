// QENMsgCatalog: access to one message catalog by name (file format: QENMsgCatalogParser.h).
//
// LoadMsgCatalog(name) searches the directories of the environment variable QENMsgCatalogPath
// (":"-separated, searched in order), then the installed catalog directories; the first file found
// is the catalog.
//
// Languages: in each directory the loader tries "<dir>/<ll_CC>/<name>.msg", "<dir>/<ll>/<name>.msg"
// for each language of the process, then "<dir>/<name>.msg" (the default catalog, English). A key
// a language file lacks takes the default catalog's text (the first "<name>.msg" of the search
// path), so a partial translation loses no message. The languages come from the first of these
// variables set to a non-empty text: QENMsgLanguage (this library only) or LANGUAGE, both
// ":"-separated lists, then LC_ALL, LC_MESSAGES, LANG (one locale name each). "fr_FR.UTF-8@euro"
// gives fr_FR then fr; "C" and "POSIX" mean the default catalogs (in a list, nothing after them
// counts). Only [A-Za-z]{2,3}(_[A-Za-z]{2})? is a language once the encoding and modifier are
// dropped (letters normalised to "ll_CC"); any other value, or one over 1,024 bytes, asks for no
// language, so a variable's value never reaches a path. The choice is made at the first catalog
// read from disk and kept for the process.
//
// Cache: each catalog is parsed once per process into an immutable table kept in a process-wide,
// thread-safe cache; a later load of the same name is a lookup, and GetCatalogMsg never reads a
// file. A catalog that was definitely not found (no such file, or no regular file, in any
// directory) is remembered as missing together with the search path that was tried; loading it
// again with the same search path fails at once, with a changed QENMsgCatalogPath it is searched
// again. A file that could not be read now (permissions, no descriptor left, an I/O error) is not
// taken as an absence: the search goes on, and a catalog found nowhere then is searched again at
// the next load. Reads never throw. Lines skipped while parsing are written to standard error
// once, when the catalog is first parsed; the load trace function (SetLoadTraceFunction), when
// set, is then told which files were read.
//
// A name holding '/', '\\' or "..", or an empty name, is refused (LoadMsgCatalog gives 0): a
// catalog name never reaches outside the catalog directories.
//
// Threads: distinct QENMsgCatalog objects may be used from any threads at once; one object is not
// synchronised.
#pragma once

#include <memory>

#include "KorvaneExport.h"
#include "QENUnicodeString.h"

class QENMsgCatalogTable;

class KORVANE_API QENMsgCatalog
{
public:
  QENMsgCatalog();
  QENMsgCatalog(const QENMsgCatalog&);
  QENMsgCatalog& operator=(const QENMsgCatalog&);
  ~QENMsgCatalog();

  // 1 when the catalog is loaded, 0 on failure (GetError then says why). A catalog already loaded
  // in this object is replaced.
  int LoadMsgCatalog(const char* name);
  int LoadMsgCatalog(const QENUnicodeString& name) { return LoadMsgCatalog(name.ConvertToChar()); }
  // Text of the last failure of LoadMsgCatalog; empty after a success.
  const QENUnicodeString& GetError() const noexcept { return _error; }
  // 1 when a catalog is loaded.
  int IsLoaded() const noexcept { return _table ? 1 : 0; }
  // The name of the loaded catalog, or of the one that failed to load.
  const QENUnicodeString& GetCatalogName() const noexcept;
  // The language of the loaded catalog's file ("fr_FR", "fr"); empty for the default catalog or
  // when nothing is loaded.
  const QENUnicodeString& GetLanguage() const noexcept;
  // The languages of the process, most wanted first, ":"-separated ("fr_FR:fr"); empty for the
  // default catalogs. Makes the choice when no catalog was read yet.
  static QENUnicodeString GetProcessLanguages();
  // Called with one line of text (no line feed) each time a catalog is read from disk: its
  // languages, the file used, the default file that completes it, files that could not be read.
  // Null (the platform's default) says nothing. The library points it at its motor trace.
  static void SetLoadTraceFunction(void (*trace)(const char* text)) noexcept;

  // The raw text of key (escapes already resolved, parameters not replaced); empty when the key or
  // the catalog is missing. The reference stays valid while this object holds the catalog (the
  // cached table is immutable); copy it to keep it longer.
  const QENUnicodeString& GetCatalogMsg(const char* key) const;
  const QENUnicodeString& GetCatalogMsg(const QENUnicodeString& key) const
  {
    return GetCatalogMsg(key.ConvertToChar());
  }
  // 1 when the loaded catalog has key.
  int HasKey(const char* key) const;

  // Forgets the catalog in this object (the process-wide cache keeps it).
  void UnloadMsgCatalog() noexcept;

  // The message of key in catalog with parameters {1}..{count}; defaultText (built with the same
  // parameters) when the catalog or key is missing.
  static QENUnicodeString BuildMessage(const char* catalog, const char* key,
                                       const QENUnicodeString* parameters = nullptr, int count = 0,
                                       const QENUnicodeString& defaultText = QENUnicodeString());

  // Drops every cached catalog, found or missing, and the languages chosen, so that the next load
  // reads the environment and the files again. For tests that rewrite catalog files or change the
  // language; catalogs held by live objects stay valid.
  static void ResetCacheForTest();
  // Replaces the installed catalog directories (":"-separated; "" searches QENMsgCatalogPath only),
  // or restores them with null, so that a test decides every directory searched whatever is
  // installed on the machine. Also drops the cache.
  static void SetInstalledDirectoriesForTest(const char* directories);

private:
  std::shared_ptr<const QENMsgCatalogTable> _table;
  QENUnicodeString _name; // the name that failed to load
  QENUnicodeString _error;
};
