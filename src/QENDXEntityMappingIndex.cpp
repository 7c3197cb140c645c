// QENDXEntityMappingIndex: the neutral IDs and their disciplines.
#include "QENDXEntityMappingIndex.h"

#include <unordered_set>

#include "QENDXEntityMappingFileLookup.h"
#include "internal/QENDXEntityMappingErrors.h"
#include "internal/QENDXEntityMappingRead.h"

QEN_IMPLEMENT_CLASS(QENDXEntityMappingIndex, QENBaseUnknown)

QENDXEntityMappingIndex::QENDXEntityMappingIndex() = default;
QENDXEntityMappingIndex::~QENDXEntityMappingIndex() = default;

// The three containers must be emptied together, because the positions point into both lists.
void QENDXEntityMappingIndex::Empty()
{
  _neutralIDs.RemoveAll();
  _disciplines.RemoveAll();
  _positions.clear();
}

HRESULT QENDXEntityMappingIndex::Load()
{
  if (_loaded) return S_OK;
  Empty();
  QENUnicodeString path;
  HRESULT hr = QENDXEntityMappingFileLookup::FindMappingFile("KorvaneNeutralID", path);
  if (SUCCEEDED(hr))
    hr = qendx::ReadMappingFile(this, path, "NeutralIDERR_1009", QENUnicodeString());
  if (FAILED(hr)) {
    // Drops the entries read before the failure: if the eleventh entry repeats a name, the ten
    // before it must not remain.
    Empty();
    return hr;
  }
  // Set only after the whole file was read, so a failed load is tried again on the next call.
  _loaded = true;
  return S_OK;
}

HRESULT QENDXEntityMappingIndex::StartElement(std::string_view, std::string_view,
                                              std::string_view qName,
                                              const QENISAXAttributes& attributes)
{
  if (qName != "NeutralID") return S_OK;
  // Both start empty, so one test below covers an absent attribute and an empty one.
  std::string_view name, discipline;
  attributes.GetValue("Name", name);
  attributes.GetValue("Discipline", discipline);
  if (name.empty() || discipline.empty())
    return QENDX_RETURN_MAPPING_ERROR("NeutralIDERR_1007", {});
  const QENUnicodeString id(name);
  // Size() + 1 is the position the identifier is about to take, 1 for the first. A repeated name
  // is refused before either list grows, which keeps the lists aligned.
  if (!_positions.emplace(id.Bytes(), _neutralIDs.Size() + 1).second)
    return QENDX_RETURN_MAPPING_ERROR("NeutralIDERR_1008", {id});
  _neutralIDs.Append(id);
  _disciplines.Append(QENUnicodeString(discipline));
  return S_OK;
}

HRESULT QENDXEntityMappingIndex::LocateNeutralID(const QENUnicodeString& neutralID, int& position)
{
  // Positions start at 1, so 0 marks a failure.
  position = 0;
  const HRESULT hr = Load();
  if (FAILED(hr)) return hr;
  const auto it = _positions.find(neutralID.Bytes());
  if (it == _positions.end()) return QENDX_RETURN_MAPPING_ERROR("NeutralIDERR_1005", {neutralID});
  position = it->second;
  return S_OK;
}

HRESULT QENDXEntityMappingIndex::GetDisciplines(QENListValQENUnicodeString& disciplines)
{
  const HRESULT hr = Load();
  if (FAILED(hr)) return hr;
  // Filters repeats within this call only; entries the caller's list already held are neither
  // removed nor compared.
  std::unordered_set<std::string> seen;
  for (const QENUnicodeString& d : _disciplines)
    if (seen.insert(d.Bytes()).second) disciplines.Append(d);
  return S_OK;
}

HRESULT QENDXEntityMappingIndex::GetDiscipline(const QENUnicodeString& neutralID,
                                               QENUnicodeString& discipline)
{
  discipline.Clear();
  const HRESULT hr = Load();
  if (FAILED(hr)) return hr;
  const auto it = _positions.find(neutralID.Bytes());
  // An unlisted identifier is no error here, unlike in LocateNeutralID: the answer is S_OK with an
  // empty discipline.
  if (it != _positions.end()) discipline = _disciplines[it->second];
  return S_OK;
}
