// QENDXEntityMappingServices: the component "ExchangeEntityMappingServices", serving
// QENIExchangeEntityMappingServices on the index and the mapping files.
//
// Each instance has its own index (loaded on first use) and a cache of the mappings asked for, by
// exact name, in the order first asked; a mapping whose file failed stays cached and answers
// E_FAIL until Reset. When a mapping has no rule for an entity, its discipline variants
// (mapping + "_" + discipline, disciplines in index order) are tried, each staying cached.
// Threads: one thread at a time per instance.
#pragma once

#include <vector>

#include "QENCollections.h"
#include "QENDXEntityMappingIndex.h"
#include "QENDXEntityNeutralMapping.h"
#include "QENIExchangeEntityMappingServices.h"

class QENDXEntityMappingServices : public QENIExchangeEntityMappingServices
{
  QEN_DECLARE_CLASS(QENDXEntityMappingServices)

public:
  QENDXEntityMappingServices();
  ~QENDXEntityMappingServices() override;

  HRESULT Reset() override;
  HRESULT GetEntity(const QENUnicodeString& mapping, const QENUnicodeString& neutralID,
                    QENUnicodeString& entity) override;
  HRESULT GetNeutralIDWithConditions(const QENUnicodeString& mapping,
                                     const QENUnicodeString& entity,
                                     const QENListValQENUnicodeString& attributes,
                                     const QENListValQENUnicodeString& values,
                                     QENUnicodeString& neutralID) override;
  HRESULT GetNeutralID(const QENUnicodeString& mapping, const QENUnicodeString& entity,
                       QENUnicodeString& neutralID) override;
  HRESULT GetEntityAndValuates(const QENUnicodeString& mapping, const QENUnicodeString& neutralID,
                               QENUnicodeString& entity,
                               QENListValQENUnicodeString& valuateAttributes,
                               QENListValQENUnicodeString& valuateValues) override;
  HRESULT GetDiscipline(const QENUnicodeString& neutralID, QENUnicodeString& discipline) override;
  HRESULT GetEntities(const QENUnicodeString& mapping,
                      QENListValQENUnicodeString& entities) override;
  HRESULT GetValuateValues(const QENUnicodeString& mapping, const QENUnicodeString& attribute,
                           QENListValQENUnicodeString& values) override;

private:
  // The cached mapping of name, made and cached when new ("NeutralIDERR_1003" when it cannot be).
  HRESULT GetMapping(const QENUnicodeString& name, QENDXEntityNeutralMapping*& mapping);
  // query(mapping) on the cached mapping of name, or GetMapping's failure.
  template <class Query>
  HRESULT OnMapping(const QENUnicodeString& name, Query&& query);
  // The mapping (name or a discipline variant) with rules for entity; "NeutralIDERR_1011" if none.
  HRESULT FindMappingFor(const QENUnicodeString& name, const QENUnicodeString& entity,
                         QENDXEntityNeutralMapping*& mapping);
  // The "DEFAULT" fallback after a failed query of neutralID in mapping: the default entity in
  // entity when the index lists neutralID; E_FAIL (or the index's failure) in every case.
  HRESULT DefaultEntity(QENDXEntityNeutralMapping& mapping, const QENUnicodeString& neutralID,
                        QENUnicodeString& entity);

  QENDXEntityMappingIndex _index;
  QENListValQENUnicodeString _mappingNames;
  std::vector<QENDXEntityNeutralMapping_var> _mappings;
};
