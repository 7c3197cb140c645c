// QENDXEntityMappingServices: the entity-mapping component.
#include "QENDXEntityMappingServices.h"

#include <new>

#include "QENComponentRegistry.h"
#include "QENLastError.h"
#include "internal/QENDXEntityMappingErrors.h"

// Answers questions about named mappings by finding or making a cached QENDXEntityNeutralMapping,
// which reads its file at its first query. Lookups from an entity to a neutral ID go through
// FindMappingFor, which may move on to a discipline variant. Lookups by neutral ID stay on the
// named mapping and fall back to its default entity through DefaultEntity, while GetDiscipline
// asks only the index. _mappingNames and _mappings are parallel lists and must grow and shrink
// together. Output arguments are emptied first, so a failure leaves no earlier answer in them.
QEN_IMPLEMENT_CREATABLE_CLASS(QENDXEntityMappingServices, QENBaseUnknown)
QEN_REGISTER_COMPONENT("ExchangeEntityMappingServices", &QENDXEntityMappingServices::CreateItself)

QENDXEntityMappingServices::QENDXEntityMappingServices() = default;
QENDXEntityMappingServices::~QENDXEntityMappingServices() = default;

HRESULT QENDXEntityMappingServices::Reset()
{
  // Both lists are emptied together because GetMapping pairs them by position. Mapping pointers it
  // gave out before are not kept alive by the cache after this.
  _mappingNames.RemoveAll();
  _mappings.clear();
  return S_OK;
}

HRESULT QENDXEntityMappingServices::GetMapping(const QENUnicodeString& name,
                                               QENDXEntityNeutralMapping*& mapping)
{
  mapping = nullptr;
  const int at = _mappingNames.Locate(name);
  // Locate counts from 1 and gives 0 for an unknown name, so a name found at 3 belongs to
  // _mappings[2].
  if (at > 0) {
    mapping = _mappings[static_cast<std::size_t>(at - 1)].Get();
    return S_OK;
  }
  try {
    QENDXEntityNeutralMapping_var made;
    made.Attach(new QENDXEntityNeutralMapping(name));
    _mappings.push_back(made);
    _mappingNames.Append(name);
    mapping = made.Get();
    return S_OK;
  } catch (const std::bad_alloc&) {
    // If Append throws after push_back succeeded, _mappings is one longer than the names, and
    // dropping its last element restores the pairing. If the allocation failed earlier, the sizes
    // are equal and nothing is removed.
    if (_mappings.size() > static_cast<std::size_t>(_mappingNames.Size())) _mappings.pop_back();
    return QENDX_RETURN_MAPPING_ERROR("NeutralIDERR_1003", {name});
  }
}

template <class Query>
HRESULT QENDXEntityMappingServices::OnMapping(const QENUnicodeString& name, Query&& query)
{
  QENDXEntityNeutralMapping* mapping = nullptr;
  const HRESULT hr = GetMapping(name, mapping);
  return FAILED(hr) ? hr : query(*mapping);
}

HRESULT QENDXEntityMappingServices::FindMappingFor(const QENUnicodeString& name,
                                                   const QENUnicodeString& entity,
                                                   QENDXEntityNeutralMapping*& mapping)
{
  mapping = nullptr;
  QENDXEntityNeutralMapping* candidate = nullptr;
  HRESULT hr = GetMapping(name, candidate);
  if (FAILED(hr)) return hr;
  // A mapping that fails to load is treated here like one without rules for entity: the search
  // goes on to the variants.
  if (candidate->HasEntity(entity) == S_OK) {
    mapping = candidate;
    return S_OK;
  }
  QENClearLastError();
  QENListValQENUnicodeString disciplines;
  _index.GetDisciplines(disciplines);
  for (const QENUnicodeString& discipline : disciplines) {
    // Each variant starts again from name, so suffixes do not pile up: "Format" with disciplines
    // "A" and "B" gives "Format_A", then "Format_B". The first one with rules for entity wins.
    QENUnicodeString variant = name;
    variant.Append("_").Append(discipline);
    hr = GetMapping(variant, candidate);
    // Only a failure to make the mapping ends the search; a variant whose file cannot be read
    // fails in HasEntity below, and the next discipline is tried.
    if (FAILED(hr)) return hr;
    const HRESULT has = candidate->HasEntity(entity);
    if (has == S_OK) {
      mapping = candidate;
      return S_OK;
    }
    if (SUCCEEDED(has)) QENClearLastError();
  }
  return QENDX_RETURN_MAPPING_ERROR("NeutralIDERR_1011", {entity, name});
}

HRESULT QENDXEntityMappingServices::GetNeutralIDWithConditions(
    const QENUnicodeString& mapping, const QENUnicodeString& entity,
    const QENListValQENUnicodeString& attributes, const QENListValQENUnicodeString& values,
    QENUnicodeString& neutralID)
{
  neutralID.Clear();
  QENDXEntityNeutralMapping* found = nullptr;
  const HRESULT hr = FindMappingFor(mapping, entity, found);
  if (FAILED(hr)) return hr;
  // HasEntity has already given S_OK for found, so it is loaded and has a rule set for entity.
  return found->GetNeutralID(entity, attributes, values, neutralID);
}

HRESULT QENDXEntityMappingServices::GetNeutralID(const QENUnicodeString& mapping,
                                                 const QENUnicodeString& entity,
                                                 QENUnicodeString& neutralID)
{
  neutralID.Clear();
  QENDXEntityNeutralMapping* found = nullptr;
  const HRESULT hr = FindMappingFor(mapping, entity, found);
  if (FAILED(hr)) return hr;
  return found->GetNeutralID(entity, neutralID);
}

HRESULT QENDXEntityMappingServices::DefaultEntity(QENDXEntityNeutralMapping& mapping,
                                                  const QENUnicodeString& neutralID,
                                                  QENUnicodeString& entity)
{
  entity.Clear();
  int position = 0;
  // The position itself is not used; the call serves as a test that the index knows neutralID.
  const HRESULT located = _index.LocateNeutralID(neutralID, position);
  if (FAILED(located)) return E_FAIL;
  QENUnicodeString defaultEntity;
  if (SUCCEEDED(mapping.GetEntity("DEFAULT", defaultEntity))) entity = defaultEntity;
  // The result is E_FAIL even when entity was filled, so a caller sees the default only by looking
  // at entity.
  return E_FAIL;
}

HRESULT QENDXEntityMappingServices::GetEntity(const QENUnicodeString& mapping,
                                              const QENUnicodeString& neutralID,
                                              QENUnicodeString& entity)
{
  entity.Clear();
  return OnMapping(mapping, [&](QENDXEntityNeutralMapping& m) {
    const HRESULT hr = m.GetEntity(neutralID, entity);
    // S_FALSE counts as success, so asking for "DEFAULT" in a mapping without that entry gives an
    // empty entity and no fallback.
    return SUCCEEDED(hr) ? hr : DefaultEntity(m, neutralID, entity);
  });
}

HRESULT QENDXEntityMappingServices::GetEntityAndValuates(
    const QENUnicodeString& mapping, const QENUnicodeString& neutralID, QENUnicodeString& entity,
    QENListValQENUnicodeString& valuateAttributes, QENListValQENUnicodeString& valuateValues)
{
  entity.Clear();
  valuateAttributes.RemoveAll();
  valuateValues.RemoveAll();
  return OnMapping(mapping, [&](QENDXEntityNeutralMapping& m) {
    QENListValQENUnicodeString conditionAttributes, conditionValues;
    const HRESULT hr = m.GetEntityData(neutralID, entity, conditionAttributes, conditionValues,
                                       valuateAttributes, valuateValues);
    if (SUCCEEDED(hr)) return hr;
    valuateAttributes.RemoveAll();
    valuateValues.RemoveAll();
    // The fallback supplies at most an entity; the valuates of the default entry are not passed
    // on.
    return DefaultEntity(m, neutralID, entity);
  });
}

HRESULT QENDXEntityMappingServices::GetDiscipline(const QENUnicodeString& neutralID,
                                                  QENUnicodeString& discipline)
{
  discipline.Clear();
  int position = 0;
  const HRESULT hr = _index.LocateNeutralID(neutralID, position);
  if (FAILED(hr)) return hr;
  return _index.GetDiscipline(neutralID, discipline);
}

HRESULT QENDXEntityMappingServices::GetEntities(const QENUnicodeString& mapping,
                                                QENListValQENUnicodeString& entities)
{
  entities.RemoveAll();
  return OnMapping(mapping, [&](QENDXEntityNeutralMapping& m) { return m.GetEntities(entities); });
}

HRESULT QENDXEntityMappingServices::GetValuateValues(const QENUnicodeString& mapping,
                                                     const QENUnicodeString& attribute,
                                                     QENListValQENUnicodeString& values)
{
  values.RemoveAll();
  return OnMapping(
      mapping, [&](QENDXEntityNeutralMapping& m) { return m.GetValuateValues(attribute, values); });
}
