// QENDXEntityRule: one rule of an entity-mapping file: an entity maps to a neutral ID, at a
// priority, when every condition holds; the valuates go with it.
//
// A condition holds when the caller lists its attribute (the first equal name) and the caller's
// value at that position is one of the accepted values. A rule without conditions always holds; a
// condition with no accepted value never does.
#pragma once

#include <cstdint>

#include "QENBaseUnknown.h"
#include "QENCollections.h"
#include "QENUnicodeString.h"

class QENDXEntityRule : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXEntityRule)

public:
  QENDXEntityRule() = default;
  ~QENDXEntityRule() override;

  // attributes and values: the caller's parallel lists, or null for none.
  bool Matches(const QENListValQENUnicodeString* attributes,
               const QENListValQENUnicodeString* values) const;

  std::int32_t priority = -1;
  QENUnicodeString neutralID;
  QENListValQENUnicodeString conditionAttributes;
  QENListVal<QENListValQENUnicodeString> conditionValues; // accepted values per condition
  QENListValQENUnicodeString valuateAttributes;
  QENListValQENUnicodeString valuateValues;
};

using QENDXEntityRule_var = QENVar<QENDXEntityRule>;
