// QENDxInputOutputMaterialMappingServices: the process-wide map from an input material's integer
// identifier to the output material made for it. A second output material for one identifier is
// refused. The map holds one reference per output material, lives for the whole process and is
// never cleared.
//
// The input identifier is the GetIdentifier of the material reference's QENIExchangeProduct. Every
// operation writes its lines to the error log (whatever its level) when the log exists:
//   "Material uuid:<id>"
//   "QENDxInputOutputMaterialMappingServices::AddNewMaterial uuid:<id>"
//   "QENDxInputOutputMaterialMappingServices::AddNewMaterial already existing material uuid : <id>"
//   "QENDxInputOutputMaterialMappingServices::LocateExistingMaterial found Material uuid:<id>"
//
// Threads: not synchronised; use it from the translation thread.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENIExchangeMaterialReference.h"
#include "QENTypes.h"

class KORVANE_API QENDxInputOutputMaterialMappingServices : public QENBaseUnknown
{
public:
  ~QENDxInputOutputMaterialMappingServices() override;

  // Maps the reference's identifier to material: the identifier lookup's result; E_INVALIDARG for
  // a null reference or material, a reference that is not a product, or an identifier already
  // mapped (the first material stays); the lookup's own failure otherwise.
  static HRESULT AddNewMaterial(QENIExchangeMaterialReference_var reference,
                                QENBaseUnknown_var material);
  // material = the output material mapped to the reference's identifier (its own reference), or
  // null when none is: the identifier lookup's result, a success in both cases; E_INVALIDARG for a
  // null reference or one that is not a product.
  static HRESULT LocateExistingMaterial(QENIExchangeMaterialReference_var reference,
                                        QENBaseUnknown_var& material);

private:
  static HRESULT _GetInputUUID( // NOLINT(bugprone-reserved-identifier)
      QENIExchangeMaterialReference_var reference, int& identifier);

  // NOLINTNEXTLINE(bugprone-reserved-identifier)
  static std::unordered_map<std::int32_t, QENBaseUnknown_var> _HMapOfMaterial;
};
