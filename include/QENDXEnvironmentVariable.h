// QENDXEnvironmentVariable: the library's cached, thread-safe front to the process environment.
//
// A variable is read from the environment once, on its first lookup; its value is then kept in a
// process-wide cache and converted to the type the caller asks for. A name is looked up again only
// after SetValue, UnsetValue, ForgetAbout or ForgetAll touched it: changes made to the environment
// by other means are not seen until then. Names are case-sensitive. An empty value counts as unset.
// Names and values reach the environment as their UTF-8 bytes.
//
// Numbers: from the start of the value, an optional "-" (not for unsigned) and decimal digits up to
// the first other character (trailing text is ignored). No digit, a leading blank or "+", or a value
// out of the type's range give 0; the double form also reads ".", exponents, "inf" and "nan".
// The number and boolean forms return true (and store the number, maybe 0) whenever the variable has
// a value, and false with the output unchanged when it has none.
//
// Threads: every operation may be called from any number of threads at once. Values handed out
// are copies. The environment itself is read and changed only through the platform's environment
// layer (QENEnvironment.h), under its one lock: first lookups, writes and forgets take it alone and
// publish a new immutable snapshot of the cache. Lookups of cached names take no lock and write no
// shared memory: each thread keeps the snapshot it read last and checks, with one atomic load, that
// no write has happened since. A lookup therefore sees every write finished before it began.
#pragma once

#include <set>

#include "KorvaneExport.h"
#include "QENDXUnicodeString.h"
#include "QENUnicodeString.h"

// One cached variable as GetCachedEnvironmentVariables reports it; ordered by name (natural order).
template <class StringT>
struct QENDXEnvVarView
{
  StringT Name;
  bool HasValue = false; // a value is cached
  StringT Value;         // empty when none

  bool operator<(const QENDXEnvVarView& other) const { return Name < other.Name; }
};

class KORVANE_API QENDXEnvironmentVariable
{
public:
  // True when the variable has a (non-empty) value, which out then receives; else out is unchanged.
  static bool GetValue(const QENDXUnicodeString& name, QENDXUnicodeString& out);
  static bool GetValue(const QENDXUnicodeString& name, QENUnicodeString& out);
  // The value read by QENDXUnicodeString::AsBoolean ("true" in any case, or "1").
  static bool GetValue(const QENDXUnicodeString& name, bool& out);
  static bool GetValue(const QENDXUnicodeString& name, short& out);
  static bool GetValue(const QENDXUnicodeString& name, int& out);
  static bool GetValue(const QENDXUnicodeString& name, unsigned long long& out);
  static bool GetValue(const QENDXUnicodeString& name, double& out);
  // True when the variable has a non-empty value.
  static bool HasBeenSet(const QENDXUnicodeString& name);

  // Sets the variable in the environment and the cache; an empty value removes it. Nothing is
  // written when the cached value already has the same bytes. False for an empty name, a name
  // holding "=" or a NUL character (it would name another variable), a value holding a NUL
  // character (it would be stored cut), or when the environment refuses the change (the cache is
  // then unchanged).
  static bool SetValue(const QENDXUnicodeString& name, const QENDXUnicodeString& value);
  static bool SetValue(const QENDXUnicodeString& name, const QENUnicodeString& value);
  static bool SetValue(const QENDXUnicodeString& name, const char* value); // null: removes it
  static bool SetValue(const QENDXUnicodeString& name, int value);         // decimal text
  static bool SetValue(const QENDXUnicodeString& name, bool value);        // "1" or "0"
  // SetValue(name, "").
  static bool UnsetValue(const QENDXUnicodeString& name);

  // Drops the name's cache entry (the environment is not changed); the next lookup reads it again.
  static void ForgetAbout(const QENDXUnicodeString& name);
  // Drops every cache entry.
  static void ForgetAll();

  // One record per cache entry, ordered by name; names equivalent under the natural order appear
  // once.
  static std::set<QENDXEnvVarView<QENDXUnicodeString>> GetCachedEnvironmentVariables();

  virtual ~QENDXEnvironmentVariable();

private:
  // The cache lives in file-local state of the source, never destroyed (unload callbacks may
  // still read variables).
  QENDXEnvironmentVariable() = default;
  QENDXEnvironmentVariable(const QENDXEnvironmentVariable&) = delete;
  QENDXEnvironmentVariable& operator=(const QENDXEnvironmentVariable&) = delete;
};
