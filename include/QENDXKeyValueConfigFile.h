// QENDXKeyValueConfigFile: a model of named settings bound to one settings file at a time.
//
// A settings map (SETTINGS_MAP) maps a case-sensitive name to a SETTING_VALUE record held by
// pointer. A record is a list of strings (index 0), a section, that is a nested settings map
// (index 1), or valueless. The map never frees its records.
//
// Record ownership:
//   - records the caller creates stay the caller's: no operation here frees them, and replacing or
//     dropping them from a map frees nothing;
//   - records a reader creates while QENDXKeyValueConfigFile::ReadSettingsFromFile runs are adopted
//     by that object and freed when the last object sharing them (the reader of the file and its
//     copies) is destroyed; pointers to them (also those copied out by GetSetting or merged into a
//     caller's map) stay valid until then;
//   - records a reader stores when called directly belong to its caller; DeleteSettingRecords frees
//     them.
//
// The file is opened by SetSettingsFile and closed by the next read or write, so each read or write
// needs its own SetSettingsFile.
//
// Threads: one object must not be used from two threads at once; the static operations touch only
// the maps they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "KorvaneExport.h"
#include "QENDXUnicodeString.h"
#include "QENTypes.h"

struct SETTING_VALUE;
class QENIDXConfigFileReader;
class QENIDXConfigFileWriter;

// Name -> record pointer (not owned). Iteration order is the map's own and carries no meaning.
// Names hash with the string type's 32-bit FNV-1a and compare with its operator== (case-sensitive).
using SETTINGS_MAP = std::unordered_map<QENDXUnicodeString, SETTING_VALUE*, QENDXUnicodeStringHash>;
// The values of a list setting, in order.
using SETTING_LIST = std::vector<QENDXUnicodeString>;

using SETTING_VARIANT = std::variant<SETTING_LIST, SETTINGS_MAP, std::monostate>;

// One settings value: index 0 a list, index 1 a section; holding std::monostate (index 2) it is
// valueless, as is a variant left valueless by an exception. A default record is an empty list.
// Copying a record copies the list, or the section's map of pointers (children are shared).
struct SETTING_VALUE : SETTING_VARIANT
{
  static constexpr std::size_t LIST = 0;
  static constexpr std::size_t SECTION = 1;

  using SETTING_VARIANT::SETTING_VARIANT;
  using SETTING_VARIANT::operator=;

  SETTING_VALUE() = default;

  // A valueless record.
  static SETTING_VALUE Valueless() { return SETTING_VALUE(std::monostate()); }

  bool IsList() const noexcept { return !valueless_by_exception() && index() == LIST; }
  bool IsSection() const noexcept { return !valueless_by_exception() && index() == SECTION; }
  bool IsValueless() const noexcept { return valueless_by_exception() || index() == 2; }

  // The alternative, or null when the record holds the other one.
  SETTING_LIST* GetList() noexcept
  {
    return std::get_if<LIST>(static_cast<SETTING_VARIANT*>(this));
  }
  const SETTING_LIST* GetList() const noexcept
  {
    return std::get_if<LIST>(static_cast<const SETTING_VARIANT*>(this));
  }
  SETTINGS_MAP* GetSection() noexcept
  {
    return std::get_if<SECTION>(static_cast<SETTING_VARIANT*>(this));
  }
  const SETTINGS_MAP* GetSection() const noexcept
  {
    return std::get_if<SECTION>(static_cast<const SETTING_VARIANT*>(this));
  }
};

class KORVANE_API QENDXKeyValueConfigFile
{
public:
  // How SetSettingsFile opens the file, and what may then be done with it.
  enum OPERATION : std::int32_t
  {
    WRITE = 0,  // text output, truncating: WriteSettingsToFile
    APPEND = 1, // text output, appending at the end: WriteSettingsToFile
    READ = 2    // text input: ReadSettingsFromFile
  };

  QENDXKeyValueConfigFile();
  // Copies the root settings (the pointers) and the operation; the copy's file is closed.
  // The copy shares the records this object read, so they live as long as either object.
  QENDXKeyValueConfigFile(const QENDXKeyValueConfigFile& other);
  QENDXKeyValueConfigFile(QENDXKeyValueConfigFile&& other) noexcept;
  // Exchanges root settings, operation, file and adopted records with the (copied or moved) argument.
  QENDXKeyValueConfigFile& operator=(QENDXKeyValueConfigFile other) noexcept;
  virtual ~QENDXKeyValueConfigFile();

  // --- Operations on any settings map --------------------------------------------------------

  // Merges one named value: stores the pointer under a new name; appends a list to a stored list
  // in place; merges a section's children into a stored section (children stored by pointer).
  // E_INVALIDARG for a null value; E_FAIL when the kinds differ or the stored record is valueless.
  static HRESULT AppendSetting(SETTINGS_MAP& settings, const QENDXUnicodeString& name,
                               SETTING_VALUE* value);
  // AppendSetting for every entry of source; the OR of the results.
  static HRESULT AppendSettings(SETTINGS_MAP& settings, const SETTINGS_MAP& source);
  // Copies the stored record into out. E_FAIL, out unchanged, when the name is absent or is
  // stored with a null record.
  static HRESULT GetSetting(const SETTINGS_MAP& settings, const QENDXUnicodeString& name,
                            SETTING_VALUE& out);
  // Frees every record reachable from settings (each once) and empties the map. For records a
  // reader stored when called directly; never for records owned elsewhere.
  static void DeleteSettingRecords(SETTINGS_MAP& settings);

  // --- The root settings ------------------------------------------------------------------

  // Inserts when the name is absent (S_OK); otherwise E_FAIL, map unchanged.
  HRESULT CreateSetting(const QENDXUnicodeString& name, SETTING_VALUE* value);
  // Inserts each entry whose name is absent; the others go to rejected. S_FALSE when any was rejected.
  HRESULT CreateSettings(const SETTINGS_MAP& settings, SETTINGS_MAP& rejected);
  // Inserts, or replaces the stored pointer (the old record is not freed). S_OK.
  HRESULT SetSetting(const QENDXUnicodeString& name, SETTING_VALUE* value);
  HRESULT SetSettings(const SETTINGS_MAP& settings);
  // The root settings become a copy of settings.
  void SetAllSettings(const SETTINGS_MAP& settings);
  HRESULT AppendSettingToRootSettings(const QENDXUnicodeString& name, SETTING_VALUE* value);
  HRESULT AppendSettingsToRootSettings(const SETTINGS_MAP& settings);
  HRESULT GetSettingFromRootSettings(const QENDXUnicodeString& name, SETTING_VALUE& out) const;
  const SETTINGS_MAP& GetRootSettings() const noexcept { return _rootSettings; }

  // --- The settings file ------------------------------------------------------------------

  // Opens path (its UTF-8 form) for operation. E_FAIL, and nothing changes (a file bound earlier
  // stays bound), when the operation is none of the three or the file cannot be opened as a
  // regular file (missing for READ, folder missing, a directory, no permission). READ accepts
  // only a regular file (FIFOs and devices are refused without blocking). WRITE and APPEND open a
  // temporary file beside path (APPEND copies the old content into it first); path itself is
  // replaced only by a successful WriteSettingsToFile.
  // A file bound earlier and still open is closed when the new one opens.
  HRESULT SetSettingsFile(const QENDXUnicodeString& path, OPERATION operation);
  // E_FAIL unless the operation is READ and the file is open; otherwise the reader's result. The
  // file is closed afterwards; records the reader added are adopted by this object.
  HRESULT ReadSettingsFromFile(const QENIDXConfigFileReader& reader);
  // E_FAIL unless the operation is WRITE or APPEND and the file is open; otherwise the writer's
  // result. The file is closed afterwards. Every write and the close are checked: on a failure
  // (a full disk) the result is E_FAIL and the old file is left untouched.
  HRESULT WriteSettingsToFile(const QENIDXConfigFileWriter& writer);

private:
  struct RecordStore;

  // Takes ownership of the records reachable from the root settings that are not in before (sorted).
  void AdoptNewRecords(const std::vector<SETTING_VALUE*>& before);
  // Closes the file and removes a temporary file not renamed over its target.
  void DiscardTemporary() noexcept;

  SETTINGS_MAP _rootSettings;
  OPERATION _operation;
  std::fstream _settingsFile;
  std::string _targetPath; // WRITE/APPEND: the file replaced on success
  std::string _tempPath;   // WRITE/APPEND: the temporary file being written
  // The records adopted by each read that added some, one store per read. Copies share the stores
  // but never grow a common one, so copies may read on different threads.
  std::vector<std::shared_ptr<const RecordStore>> _records;
};
