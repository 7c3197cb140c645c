// QENDXEntityRule: a rule of an entity-mapping file and its condition test.
#include "QENDXEntityRule.h"

// Tests whether a rule applies to a caller's attributes: every condition must find its attribute
// there with an accepted value, and a rule without conditions always applies.
QEN_IMPLEMENT_CLASS(QENDXEntityRule, QENBaseUnknown)

QENDXEntityRule::~QENDXEntityRule() = default;

bool QENDXEntityRule::Matches(const QENListValQENUnicodeString* attributes,
                              const QENListValQENUnicodeString* values) const
{
  const int conditions = conditionAttributes.Size();
  if (conditions == 0) return true;
  if (!attributes || !values) return false;
  for (int c = 1; c <= conditions; ++c) {
    const int at = attributes->Locate(conditionAttributes[c]);
    // Positions count from 1, with 0 for not found; an attribute lacking its value fails the
    // condition.
    if (at == 0 || at > values->Size()) return false;
    const QENUnicodeString& value = (*values)[at];
    const QENListValQENUnicodeString& accepted = conditionValues[c];
    if (accepted.Locate(value) == 0) return false;
  }
  return true;
}
