// Settings records built by a test and owned by it, as a caller of the settings model owns the
// records it hands over: freed with the pool.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "QENDXKeyValueConfigFile.h"

namespace qentest
{

class RecordPool
{
public:
  SETTING_VALUE* List(std::initializer_list<const char*> values)
  {
    SETTING_LIST list;
    for (const char* v : values) list.emplace_back(v);
    return Keep(
        std::make_unique<SETTING_VALUE>(std::in_place_index<SETTING_VALUE::LIST>, std::move(list)));
  }
  SETTING_VALUE* Section(std::initializer_list<std::pair<const char*, SETTING_VALUE*>> children)
  {
    SETTINGS_MAP map;
    for (const auto& [name, record] : children) map.emplace(QENDXUnicodeString(name), record);
    return Keep(std::make_unique<SETTING_VALUE>(std::in_place_index<SETTING_VALUE::SECTION>,
                                                std::move(map)));
  }
  SETTING_VALUE* Valueless()
  {
    return Keep(std::make_unique<SETTING_VALUE>(SETTING_VALUE::Valueless()));
  }

private:
  SETTING_VALUE* Keep(std::unique_ptr<SETTING_VALUE> record)
  {
    _records.push_back(std::move(record));
    return _records.back().get();
  }
  std::vector<std::unique_ptr<SETTING_VALUE>> _records;
};

} // namespace qentest
