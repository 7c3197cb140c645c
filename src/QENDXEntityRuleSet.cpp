// QENDXEntityRuleSet: the ordered rules of one entity.
#include "QENDXEntityRuleSet.h"

#include <algorithm>
#include <utility>

// Keeps one entity's rules sorted as they are added, so that resolving can walk backwards and stop
// at the first match.
QEN_IMPLEMENT_CLASS(QENDXEntityRuleSet, QENBaseUnknown)

QENDXEntityRuleSet::QENDXEntityRuleSet(const QENUnicodeString& entity)
    : _entity(entity), _key(_entity.View())
{}

QENDXEntityRuleSet::~QENDXEntityRuleSet() = default;

void QENDXEntityRuleSet::AddRule(QENDXEntityRule_var rule)
{
  if (!rule) return;
  // Rules mostly come in ascending priority: append without reading the rules already held.
  const std::int32_t priority = rule->priority;
  // The empty test lets a first rule below 0, such as one with the default -1, set
  // _highestPriority, which starts at 0.
  if (_rules.empty() || priority >= _highestPriority) {
    _highestPriority = priority;
    _rules.push_back(std::move(rule));
    return;
  }
  // Adding 5 to 1, 5, 9 lands just before 9; the last rule stays last, so _highestPriority still
  // holds.
  const auto at = std::upper_bound(
      _rules.begin(), _rules.end(), priority,
      [](std::int32_t p, const QENDXEntityRule_var& r) { return p < r->priority; });
  _rules.insert(at, std::move(rule));
}

void QENDXEntityRuleSet::Resolve(const QENListValQENUnicodeString* attributes,
                                 const QENListValQENUnicodeString* values,
                                 QENUnicodeString& neutralID) const
{
  // Among matching rules of equal priority, the one added last wins.
  for (auto it = _rules.rbegin(); it != _rules.rend(); ++it)
    if ((*it)->Matches(attributes, values)) {
      neutralID = (*it)->neutralID;
      return;
    }
  neutralID = "DEFAULT";
}
