/*
 * Remembers which material was made for which input material, so that a later reference with the
 * same identifier finds it again. Adding and looking up both turn the reference into its product's
 * integer identifier, then use that as the key of one static map shared by all instances. A
 * material must be added before a lookup can return it.
 */
#include "QENDxInputOutputMaterialMappingServices.h"

#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENIExchangeProduct.h"
#include "QENUnicodeString.h"

namespace
{

void LogWithIdentifier(const char* text, int identifier)
{
  // GetExchangeErr does not create the log, so messages are dropped until something else has set
  // it up.
  QENExchangeErr* err = GetExchangeErr();
  if (!err) return;
  QENUnicodeString number;
  number.BuildFromNum(identifier, "%d");
  err->PutUnicodeMessage(QENUnicodeString(text) + number);
}

} // namespace

std::unordered_map<std::int32_t, QENBaseUnknown_var>
    QENDxInputOutputMaterialMappingServices::_HMapOfMaterial;

QENDxInputOutputMaterialMappingServices::~QENDxInputOutputMaterialMappingServices() = default;

HRESULT QENDxInputOutputMaterialMappingServices::_GetInputUUID(
    QENIExchangeMaterialReference_var reference, int& identifier)
{
  // Set before the checks, so the caller sees -1 on every failure.
  identifier = -1;
  if (!reference) return E_INVALIDARG;
  const QENIExchangeProduct_var product(reference);
  if (!product) return E_INVALIDARG;
  int value = -1;
  const HRESULT hr = product->GetIdentifier(value);
  if (hr >= 0) {
    identifier = value;
    LogWithIdentifier("Material uuid:", identifier);
  }
  return hr;
}

HRESULT QENDxInputOutputMaterialMappingServices::AddNewMaterial(
    QENIExchangeMaterialReference_var reference, QENBaseUnknown_var material)
{
  // A null material would only block the identifier for the material made later.
  if (!reference || !material) return E_INVALIDARG;
  int identifier = -1;
  const HRESULT hr = _GetInputUUID(reference, identifier);
  if (hr < 0) return hr;
  LogWithIdentifier("QENDxInputOutputMaterialMappingServices::AddNewMaterial uuid:", identifier);
  // try_emplace leaves an existing entry alone: adding identifier 7 twice keeps the first material
  // and returns E_INVALIDARG.
  if (!_HMapOfMaterial.try_emplace(identifier, std::move(material)).second) {
    LogWithIdentifier(
        "QENDxInputOutputMaterialMappingServices::AddNewMaterial already existing material uuid : ",
        identifier);
    return E_INVALIDARG;
  }
  return hr;
}

HRESULT QENDxInputOutputMaterialMappingServices::LocateExistingMaterial(
    QENIExchangeMaterialReference_var reference, QENBaseUnknown_var& material)
{
  material = nullptr;
  if (!reference) return E_INVALIDARG;
  int identifier = -1;
  const HRESULT hr = _GetInputUUID(reference, identifier);
  if (hr < 0) return hr;
  const auto it = _HMapOfMaterial.find(identifier);
  // An unknown identifier is no error: the call succeeds with a null material, so callers must
  // test material as well as the result.
  if (it != _HMapOfMaterial.end()) {
    material = it->second;
    LogWithIdentifier(
        "QENDxInputOutputMaterialMappingServices::LocateExistingMaterial found Material uuid:",
        identifier);
  }
  return hr;
}
