// QENDXEntityRuleSet: the rules of one entity in a mapping, in ascending priority; rules of equal
// priority keep file order. Resolution tries them from the last (highest priority) to the first.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "QENBaseUnknown.h"
#include "QENCollections.h"
#include "QENDXEntityRule.h"
#include "QENUnicodeString.h"
#include "internal/QENDXUpperCaseKey.h"

class QENDXEntityRuleSet : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXEntityRuleSet)

public:
  explicit QENDXEntityRuleSet(const QENUnicodeString& entity);
  explicit QENDXEntityRuleSet(qendx::ProbeKey probe) noexcept : _key(probe.key) {}
  QENDXEntityRuleSet(const QENDXEntityRuleSet&) = delete;
  QENDXEntityRuleSet& operator=(const QENDXEntityRuleSet&) = delete;
  ~QENDXEntityRuleSet() override;

  const QENUnicodeString& GetEntity() const noexcept { return _entity; }
  std::string_view Key() const noexcept { return _key; }

  // Inserts rule after the last rule whose priority is not greater.
  void AddRule(QENDXEntityRule_var rule);
  const std::vector<QENDXEntityRule_var>& Rules() const noexcept { return _rules; }

  // The neutral ID of the highest-priority rule that holds, or "DEFAULT" when none does.
  void Resolve(const QENListValQENUnicodeString* attributes,
               const QENListValQENUnicodeString* values, QENUnicodeString& neutralID) const;

private:
  QENUnicodeString _entity;
  std::string_view _key;
  std::vector<QENDXEntityRule_var> _rules;
  std::int32_t _highestPriority = 0; // of the last rule, when there is one
};

using QENDXEntityRuleSet_var = QENVar<QENDXEntityRuleSet>;
