// QENDXProperties::ZUZIImplementation::PropertyList: the user properties of an element, served to
// the exchange framework as QENIExchangeUserProperties.
//
// The class is registered with the object model under the name "PropertyList" (module
// KorvaneServices), with an adapter for QENIExchangeUserProperties; it is not made by name (its
// CreateItself gives null). Its owner makes it with new, fills it (constructor, Append) and hands
// it to the framework, which reaches the interface with QueryInterface:
//
//   QENVar<QENDXProperties::ZUZIImplementation::PropertyList> list;
//   list.Attach(new QENDXProperties::ZUZIImplementation::PropertyList(properties));
//   QENIExchangeUserProperties_var userProperties(QENBaseUnknown_var(list));
//
// Threads: not synchronised; fill the list before handing it out.
#pragma once

#include <vector>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENCollections.h"
#include "QENDXProperty.h"
#include "QENTypes.h"

namespace QENDXProperties::ZUZIImplementation
{

class KORVANE_API PropertyList : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(PropertyList)

public:
  PropertyList() = default;
  explicit PropertyList(std::vector<QENDXProperty> properties);
  PropertyList(const PropertyList& other);
  PropertyList(PropertyList&& other) noexcept;
  PropertyList& operator=(const PropertyList& other);
  PropertyList& operator=(PropertyList&& other) noexcept;
  ~PropertyList() override;

  // Adds a property after those already placed.
  void Append(const QENDXProperty& property);
  const std::vector<QENDXProperty>& GetProperties() const noexcept { return _properties; }

  // The i-th text of every property, in order, into the i-th list (each list emptied first):
  // S_OK when the first list holds one text per property, S_FALSE otherwise (lists given twice);
  // E_INVALIDARG for an empty list, the lists untouched.
  HRESULT GetUserProperties(QENListValQENUnicodeString& list1, QENListValQENUnicodeString& list2,
                            QENListValQENUnicodeString& list3, QENListValQENUnicodeString& list4,
                            QENListValQENUnicodeString& list5);

private:
  std::vector<QENDXProperty> _properties;
};

} // namespace QENDXProperties::ZUZIImplementation

// Makes the QENIExchangeUserProperties adapter of a PropertyList (one reference), or null when impl
// is not one. Registered in the object model's adapter dictionary at library load.
KORVANE_API QENBaseUnknown* CreateTIEQENIExchangeUserPropertiesPropertyList(QENBaseUnknown* impl,
                                                                            QENBaseUnknown* outer);
