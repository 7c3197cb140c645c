// QENIExchangeEntityMappingServices: entity mapping between neutral IDs and the entity names of a
// mapping (a format or a translator). Served by the library's component
// "ExchangeEntityMappingServices"; translators reach it through QENInstantiateComponent.
//
// Every operation gives an HRESULT and empties its outputs first. Errors are recorded as the
// thread's last error (QENLastError.h), catalog "QENDXEntityMapping", keys "NeutralIDERR_*".
#pragma once

#include "QENCollections.h"
#include "QENUnicodeString.h"

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENIExchangeEntityMappingServices : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(QENIExchangeEntityMappingServices)

public:
  // Forgets every mapping read so far (the index stays).
  virtual HRESULT Reset() = 0;
  // The entity of a neutral ID; for a neutral ID the mapping lacks but the index lists, the entity
  // of "DEFAULT" with E_FAIL.
  virtual HRESULT GetEntity(const QENUnicodeString& mapping, const QENUnicodeString& neutralID,
                            QENUnicodeString& entity) = 0;
  // The neutral ID of an entity given the caller's attribute names and values (parallel lists),
  // looked for in the mapping, then in its discipline variants (mapping + "_" + discipline).
  virtual HRESULT GetNeutralIDWithConditions(const QENUnicodeString& mapping,
                                             const QENUnicodeString& entity,
                                             const QENListValQENUnicodeString& attributes,
                                             const QENListValQENUnicodeString& values,
                                             QENUnicodeString& neutralID) = 0;
  virtual HRESULT GetNeutralID(const QENUnicodeString& mapping, const QENUnicodeString& entity,
                               QENUnicodeString& neutralID) = 0;
  // The entity and the valuate pairs of a neutral ID (the "DEFAULT" fallback for the entity).
  virtual HRESULT GetEntityAndValuates(const QENUnicodeString& mapping,
                                       const QENUnicodeString& neutralID, QENUnicodeString& entity,
                                       QENListValQENUnicodeString& valuateAttributes,
                                       QENListValQENUnicodeString& valuateValues) = 0;
  virtual HRESULT GetDiscipline(const QENUnicodeString& neutralID,
                                QENUnicodeString& discipline) = 0;
  virtual HRESULT GetEntities(const QENUnicodeString& mapping,
                              QENListValQENUnicodeString& entities) = 0;
  // The distinct values (sorted) of a valuate attribute over the whole mapping.
  virtual HRESULT GetValuateValues(const QENUnicodeString& mapping,
                                   const QENUnicodeString& attribute,
                                   QENListValQENUnicodeString& values) = 0;
};

using QENIExchangeEntityMappingServices_var = QENVar<QENIExchangeEntityMappingServices>;
