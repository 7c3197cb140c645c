// QENDXNeutralIDEntry: what a mapping gives back for a neutral ID: the entity name and the
// condition and valuate lists of the first rule registered for it (condition values as written,
// "|"-separated).
#pragma once

#include <string_view>

#include "QENBaseUnknown.h"
#include "QENCollections.h"
#include "QENUnicodeString.h"
#include "internal/QENDXUpperCaseKey.h"

class QENDXNeutralIDEntry : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXNeutralIDEntry)

public:
  explicit QENDXNeutralIDEntry(const QENUnicodeString& neutralID);
  // A lookup probe (key not copied: it must outlive the probe).
  explicit QENDXNeutralIDEntry(qendx::ProbeKey probe) noexcept : _key(probe.key) {}
  QENDXNeutralIDEntry(const QENDXNeutralIDEntry&) = delete;
  QENDXNeutralIDEntry& operator=(const QENDXNeutralIDEntry&) = delete;
  ~QENDXNeutralIDEntry() override;

  const QENUnicodeString& GetNeutralID() const noexcept { return _neutralID; }
  std::string_view Key() const noexcept { return _key; }

  QENUnicodeString entity;
  QENListValQENUnicodeString conditionAttributes;
  QENListValQENUnicodeString conditionValues;
  QENListValQENUnicodeString valuateAttributes;
  QENListValQENUnicodeString valuateValues;

private:
  QENUnicodeString _neutralID;
  std::string_view _key;
};

using QENDXNeutralIDEntry_var = QENVar<QENDXNeutralIDEntry>;
