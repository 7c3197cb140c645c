#include "QENFakeAnnotations.h"

namespace qentest
{

const QENIID& FakeValidationProperties::InterfaceId() noexcept
{
  static const QENIID id{"qentest::FakeValidationProperties",
                         &QENIIDCaster<FakeValidationProperties>};
  return id;
}

const QENIID& FakeSemanticPMI::InterfaceId() noexcept
{
  static const QENIID id{"qentest::FakeSemanticPMI", &QENIIDCaster<FakeSemanticPMI>};
  return id;
}

FakeValidationProperties_var FakeValidationProperties::Make()
{
  FakeValidationProperties_var p;
  p.Attach(new FakeValidationProperties);
  return p;
}

namespace
{

template <class Map, class Value>
HRESULT Find(const Map& map, const void* element, int code, Value& value)
{
  const auto it = map.find({element, code});
  if (it == map.end()) return E_FAIL;
  value = it->second;
  return S_OK;
}

} // namespace

HRESULT FakeValidationProperties::GetIntegerList(void* element, int propertyCode,
                                                 QENListValQENLONG32& value)
{
  ++_calls;
  const auto it = _lists.find({element, propertyCode});
  if (it == _lists.end()) return E_FAIL;
  value.RemoveAll();
  for (const std::int32_t v : it->second) value.Append(v);
  return S_OK;
}

HRESULT FakeValidationProperties::GetString(void* element, int propertyCode,
                                            QENUnicodeString& value)
{
  ++_calls;
  return Find(_strings, element, propertyCode, value);
}

HRESULT FakeValidationProperties::GetDouble(void* element, int propertyCode, double& value)
{
  ++_calls;
  return Find(_doubles, element, propertyCode, value);
}

HRESULT FakeValidationProperties::GetInteger(void* element, int propertyCode, int& value)
{
  ++_calls;
  return Find(_integers, element, propertyCode, value);
}

FakeSemanticPMI_var FakeSemanticPMI::Make()
{
  FakeSemanticPMI_var p;
  p.Attach(new FakeSemanticPMI);
  return p;
}

HRESULT FakeSemanticPMI::GetSemanticElement(void* element, void*& semanticElement)
{
  const auto it = _semantic.find(element);
  if (it == _semantic.end()) return E_FAIL;
  semanticElement = it->second;
  return S_OK;
}

FakeDataMapping::FakeDataMapping() : _former(QENDXApplicativeDataMapping::GetInstance())
{
  QENDXApplicativeDataMapping::SetInstance(this);
}

FakeDataMapping::~FakeDataMapping()
{
  // The base destructor forgets this mapping when it is the installed one; the former one returns.
  if (QENDXApplicativeDataMapping::GetInstance() == this)
    QENDXApplicativeDataMapping::SetInstance(_former);
}

HRESULT FakeDataMapping::StoreInputID(int inputId, const QENRawCollint* outputIds,
                                      const QENRawCollint*)
{
  std::vector<int>& outputs = _outputs[inputId];
  if (outputIds)
    for (const int id : *outputIds) outputs.push_back(id);
  return S_OK;
}

HRESULT FakeDataMapping::LocateInputID(int inputId, QENRawCollint& outputIds,
                                       QENRawCollint& outputKinds)
{
  ++_locateCalls;
  const auto it = _outputs.find(inputId);
  if (it == _outputs.end()) return E_FAIL;
  for (const int id : it->second) {
    outputIds.Append(id);
    outputKinds.Append(0);
  }
  return S_OK;
}

HRESULT FakeDataMapping::LocateInputID(int, LocateElembyZRMID*& located)
{
  located = nullptr;
  return E_NOTIMPL;
}

} // namespace qentest
