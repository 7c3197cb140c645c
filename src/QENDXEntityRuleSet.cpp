// QENDXEntityRuleSet: the ordered rules of one entity.
#include "QENDXEntityRuleSet.h"

#include <algorithm>
#include <utility>

QEN_IMPLEMENT_CLASS(QENDXEntityRuleSet, QENBaseUnknown)

QENDXEntityRuleSet::QENDXEntityRuleSet(const QENUnicodeString& entity)
    : _entity(entity), _key(_entity.View())
{}

QENDXEntityRuleSet::~QENDXEntityRuleSet() = default;

void QENDXEntityRuleSet::AddRule(QENDXEntityRule_var rule)
{
  if (!rule) return;
  const auto at = std::upper_bound(
      _rules.begin(), _rules.end(), rule->priority,
      [](std::int32_t priority, const QENDXEntityRule_var& r) { return priority < r->priority; });
  _rules.insert(at, std::move(rule));
}

void QENDXEntityRuleSet::Resolve(const QENListValQENUnicodeString* attributes,
                                 const QENListValQENUnicodeString* values,
                                 QENUnicodeString& neutralID) const
{
  for (auto it = _rules.rbegin(); it != _rules.rend(); ++it)
    if ((*it)->Matches(attributes, values)) {
      neutralID = (*it)->neutralID;
      return;
    }
  neutralID = "DEFAULT";
}
