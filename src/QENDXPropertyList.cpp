/*
 * Stores properties in order and hands them out as five parallel string lists, one for each text
 * position. Other code reaches it through QENIExchangeUserProperties: a registrar records the
 * factory function, the factory builds a tie around a PropertyList, and the tie forwards the call
 * to it. The tie holds no property data of its own, so what was appended to the list is what the
 * interface returns.
 */
#include "QENDXPropertyList.h"

#include <utility>

#include "QENIExchangeUserProperties.h"
#include "QENTie.h"

namespace QENDXProperties::ZUZIImplementation
{

PropertyList::PropertyList(std::vector<QENDXProperty> properties)
    : _properties(std::move(properties))
{}

PropertyList::PropertyList(const PropertyList& other)
    : QENBaseUnknown(other), _properties(other._properties)
{}

// The base part is copied, because other is an lvalue inside the constructor; only the vector's
// content is taken over.
PropertyList::PropertyList(PropertyList&& other) noexcept
    : QENBaseUnknown(other), _properties(std::move(other._properties))
{}

PropertyList& PropertyList::operator=(const PropertyList& other)
{
  if (this != &other) _properties = other._properties;
  return *this;
}

PropertyList& PropertyList::operator=(PropertyList&& other) noexcept
{
  if (this != &other) _properties = std::move(other._properties);
  return *this;
}

PropertyList::~PropertyList() = default;

void PropertyList::Append(const QENDXProperty& property) { _properties.push_back(property); }

// Entry n of all five lists belongs to the n-th property, with empty texts kept so that the lists
// stay aligned. An empty PropertyList is refused before the caller's lists are cleared, so they
// keep their content then.
HRESULT PropertyList::GetUserProperties(QENListValQENUnicodeString& list1,
                                        QENListValQENUnicodeString& list2,
                                        QENListValQENUnicodeString& list3,
                                        QENListValQENUnicodeString& list4,
                                        QENListValQENUnicodeString& list5)
{
  if (_properties.empty()) return E_INVALIDARG;
  QENListValQENUnicodeString* lists[QENDXProperty::NbTexts] = {&list1, &list2, &list3, &list4,
                                                               &list5};
  for (QENListValQENUnicodeString* list : lists) list->RemoveAll();
  for (const QENDXProperty& property : _properties)
    for (int i = 0; i < QENDXProperty::NbTexts; ++i)
      lists[i]->Append(property.GetText(i + 1).AsQENUnicodeString());
  // The count shows whether list1 got one entry per property. If the caller passed the same object
  // as list1 and list2, 3 properties would give it 6 entries and the result S_FALSE.
  return list1.Size() == static_cast<int>(_properties.size()) ? S_OK : S_FALSE;
}

} // namespace QENDXProperties::ZUZIImplementation

QEN_IMPLEMENT_CLASS(QENDXProperties::ZUZIImplementation::PropertyList, QENBaseUnknown)

namespace
{

using QENDXProperties::ZUZIImplementation::PropertyList;

// The adapter through which a PropertyList serves QENIExchangeUserProperties.
class TIEQENIExchangeUserPropertiesPropertyList
    : public QENTie<QENIExchangeUserProperties, PropertyList>
{
public:
  using QENTie::QENTie;
  HRESULT GetUserProperties(QENListValQENUnicodeString& list1, QENListValQENUnicodeString& list2,
                            QENListValQENUnicodeString& list3, QENListValQENUnicodeString& list4,
                            QENListValQENUnicodeString& list5) override
  {
    return Target()->GetUserProperties(list1, list2, list3, list4, list5);
  }
};

// Its constructor runs when the library is loaded, so the factory is known before anyone asks a
// PropertyList for the interface.
const QENTieRegistrar kUserPropertiesTie(PropertyList::ClassName(),
                                         QENIExchangeUserProperties::InterfaceId().name,
                                         &CreateTIEQENIExchangeUserPropertiesPropertyList);

} // namespace

QENBaseUnknown* CreateTIEQENIExchangeUserPropertiesPropertyList(QENBaseUnknown* impl,
                                                                QENBaseUnknown* outer)
{
  return QENMakeTie<TIEQENIExchangeUserPropertiesPropertyList, PropertyList>(impl, outer);
}
