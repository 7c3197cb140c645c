// QENDXEntityNeutralMapping: the rules of one entity mapping and their resolution.
#include "QENDXEntityNeutralMapping.h"

#include <algorithm>
#include <limits>
#include <new>

#include "QENDXEntityMappingFileLookup.h"
#include "internal/QENDXEntityMappingErrors.h"
#include "internal/QENDXEntityMappingRead.h"

// Turns one mapping file into rules grouped by entity and entries keyed by neutral ID, then
// answers queries from them. The reader calls StartElement, which collects the current neutral ID,
// entity, conditions and valuates, and EndElement hands each finished "Entity" to RegisterRule.
// Queries call Load first, and LoadWith makes sure that a read is started at most once. The hash
// tables only point to the rule sets and entries; the vectors own them and also keep the order of
// creation that GetEntities and GetValuateValues walk through.
QEN_IMPLEMENT_CLASS(QENDXEntityNeutralMapping, QENBaseUnknown)

namespace
{

const QENUnicodeString& DefaultID()
{
  // Built at the first call, so it does not depend on the order in which static objects of other
  // source files are initialised.
  static const QENUnicodeString id("DEFAULT");
  return id;
}

// The accepted values of a condition: none for an empty text, else every "|"-separated piece.
QENListValQENUnicodeString SplitAccepted(const QENUnicodeString& text)
{
  QENListValQENUnicodeString accepted;
  const std::string_view all = text.View();
  if (all.empty()) return accepted;
  std::size_t from = 0;
  for (;;) {
    const std::size_t bar = all.find('|', from);
    // With no further bar the piece runs to the end of the text. For "A|" the second round starts
    // at the text's length, where substr is still valid and gives the empty piece.
    accepted.Append(
        QENUnicodeString(all.substr(from, bar == std::string_view::npos ? bar : bar - from)));
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  return accepted;
}

QENUnicodeString AttributeOf(const QENISAXAttributes& attributes, std::string_view name)
{
  std::string_view v;
  attributes.GetValue(name, v);
  return QENUnicodeString(v);
}

} // namespace

QENDXEntityNeutralMapping::QENDXEntityNeutralMapping(const QENUnicodeString& mappingName)
    : _name(mappingName)
{}

QENDXEntityNeutralMapping::~QENDXEntityNeutralMapping() = default;

std::int32_t QENDXEntityNeutralMapping::ParsePriority(std::string_view text) noexcept
{
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // At least one digit must follow the blanks and sign, so "", "+" and "x5" all give -1.
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Checking after each digit keeps the 64-bit value from overflowing however long the text is:
    // "2147483647" is accepted, "2147483648" gives -1.
    if (value > std::numeric_limits<std::int32_t>::max()) return -1;
  }
  // "-3" gives -1, but "-0" passes as 0.
  if (negative && value != 0) return -1;
  return static_cast<std::int32_t>(value);
}

void QENDXEntityNeutralMapping::Empty()
{
  // The tables hold plain pointers into the objects owned by the vectors, so they are emptied
  // before the vectors release those objects.
  _rulesByEntity.RemoveAll();
  _entriesByNeutralID.RemoveAll();
  _ruleSets.clear();
  _entries.clear();
  _currentNeutralID.Clear();
  _currentHasEntry = false;
  _currentEntity.Clear();
  _currentPriority = -1;
  _conditionAttributes.RemoveAll();
  _conditionValues.RemoveAll();
  _valuateAttributes.RemoveAll();
  _valuateValues.RemoveAll();
}

template <class Read>
HRESULT QENDXEntityNeutralMapping::LoadWith(Read&& read)
{
  if (_state == LoadState::Failed) return E_FAIL;
  if (_state == LoadState::Loaded) return S_OK;
  // The state changes before the read, so a query made on this mapping while it is being read
  // returns S_OK above instead of starting a second read.
  _state = LoadState::Loaded;
  HRESULT hr = E_FAIL;
  try {
    hr = read();
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    // Rules registered before the error are dropped, so a half-read file never answers a query.
    // This call returns the real error; later calls get E_FAIL from the check at the top.
    _state = LoadState::Failed;
    Empty();
  }
  return hr;
}

HRESULT QENDXEntityNeutralMapping::Load()
{
  return LoadWith([this] {
    QENUnicodeString path;
    const HRESULT hr = QENDXEntityMappingFileLookup::FindMappingFile(_name, path);
    if (FAILED(hr)) return hr;
    // This object is itself the content handler: the reader calls back into StartElement and
    // EndElement below.
    return qendx::ReadMappingFile(this, path, "NeutralIDERR_1013", path);
  });
}

HRESULT QENDXEntityNeutralMapping::LoadFromBuffer(const char* data, std::size_t size)
{
  return LoadWith([&] { return qendx::ReadMappingBuffer(this, data, size, "memory"); });
}

HRESULT QENDXEntityNeutralMapping::StartElement(std::string_view, std::string_view,
                                                std::string_view qName,
                                                const QENISAXAttributes& attributes)
{
  if (qName == "NeutralID") {
    _currentNeutralID = AttributeOf(attributes, "Name");
    _currentHasEntry = false; // not known until its first rule looks
  } else if (qName == "Entity") {
    _currentEntity = AttributeOf(attributes, "Name");
    std::string_view priority;
    _currentPriority = attributes.GetValue("Priority", priority) ? ParsePriority(priority) : -1;
    // The lists start afresh with each "Entity", so conditions and valuates that stood outside one
    // do not leak into the next rule.
    _conditionAttributes.RemoveAll();
    _conditionValues.RemoveAll();
    _valuateAttributes.RemoveAll();
    _valuateValues.RemoveAll();
  } else if (qName == "Condition") {
    // Attribute and value are appended as a pair, even when one is empty, because Matches and
    // GetValuateValues rely on equal positions in both lists.
    _conditionAttributes.Append(AttributeOf(attributes, "Attribute"));
    _conditionValues.Append(AttributeOf(attributes, "Value"));
  } else if (qName == "Valuate") {
    _valuateAttributes.Append(AttributeOf(attributes, "Attribute"));
    _valuateValues.Append(AttributeOf(attributes, "Value"));
  }
  return S_OK;
}

HRESULT QENDXEntityNeutralMapping::EndElement(std::string_view, std::string_view,
                                              std::string_view qName)
{
  // A failure from RegisterRule goes back to the reader, which is how a nameless "Entity" makes
  // the load fail.
  return qName == "Entity" ? RegisterRule() : S_OK;
}

HRESULT QENDXEntityNeutralMapping::RegisterRule()
{
  if (_currentEntity.IsEmpty())
    return QENDX_RETURN_MAPPING_ERROR("NeutralIDERR_1002", {_name, _currentNeutralID});

  // The entry of a neutral ID is made from its first rule only; the current neutral ID changes
  // only at a "NeutralID" element, so whether it has an entry is known from there on.
  if (!_currentHasEntry && !FindEntry(_currentNeutralID.View())) {
    // The entry keeps the condition values as written, such as "Blind|Through"; only the rule
    // below gets them split.
    QENDXNeutralIDEntry_var entry;
    entry.Attach(new QENDXNeutralIDEntry(_currentNeutralID));
    entry->entity = _currentEntity;
    entry->conditionAttributes = _conditionAttributes;
    entry->conditionValues = _conditionValues;
    entry->valuateAttributes = _valuateAttributes;
    entry->valuateValues = _valuateValues;
    _entriesByNeutralID.Insert(entry.Get());
    // Moving the holder into the vector leaves the entry at the same address, so the pointer just
    // put in the table stays valid, also when the vector grows later.
    _entries.push_back(std::move(entry));
  }
  // This holds whether the entry was just made or found from an earlier "NeutralID" element of the
  // same name; further rules of this element skip the lookup.
  _currentHasEntry = true;

  // The lists being read move into the rule: the next "Entity" starts them empty anyway.
  QENDXEntityRule_var rule;
  rule.Attach(new QENDXEntityRule());
  rule->priority = _currentPriority;
  rule->neutralID = _currentNeutralID;
  // Position c of the rule's conditionValues holds the accepted values for position c of
  // conditionAttributes. An empty text still appends an empty list, which keeps the positions
  // aligned.
  if (!_conditionValues.IsEmpty()) {
    rule->conditionValues = QENListVal<QENListValQENUnicodeString>(_conditionValues.Size());
    for (const QENUnicodeString& v : _conditionValues)
      rule->conditionValues.Append(SplitAccepted(v));
  }
  rule->conditionAttributes = std::move(_conditionAttributes);
  rule->valuateAttributes = std::move(_valuateAttributes);
  rule->valuateValues = std::move(_valuateValues);
  // _conditionValues was only read above, so it must be emptied here; the other three are brought
  // back to a known empty state after the move.
  _conditionAttributes.RemoveAll();
  _conditionValues.RemoveAll();
  _valuateAttributes.RemoveAll();
  _valuateValues.RemoveAll();

  QENDXEntityRuleSet* set = FindRuleSet(_currentEntity.View());
  if (!set) {
    QENDXEntityRuleSet_var made;
    made.Attach(new QENDXEntityRuleSet(_currentEntity));
    set = made.Get();
    _rulesByEntity.Insert(set);
    _ruleSets.push_back(std::move(made));
  }
  set->AddRule(std::move(rule));
  return S_OK;
}

QENDXEntityRuleSet* QENDXEntityNeutralMapping::FindRuleSet(std::string_view entity) const
{
  // The table compares whole objects, so a temporary one carrying just the key is used for the
  // search and never stored. FindEntry does the same.
  const QENDXEntityRuleSet probe(qendx::ProbeKey{entity});
  return _rulesByEntity.Locate(probe);
}

QENDXNeutralIDEntry* QENDXEntityNeutralMapping::FindEntry(std::string_view neutralID) const
{
  const QENDXNeutralIDEntry probe(qendx::ProbeKey{neutralID});
  return _entriesByNeutralID.Locate(probe);
}

HRESULT QENDXEntityNeutralMapping::HasEntity(const QENUnicodeString& entity)
{
  const HRESULT hr = Load();
  if (FAILED(hr)) return hr;
  return FindRuleSet(entity.View()) ? S_OK : S_FALSE;
}

HRESULT QENDXEntityNeutralMapping::Resolve(const QENUnicodeString& entity,
                                           const QENListValQENUnicodeString* attributes,
                                           const QENListValQENUnicodeString* values,
                                           QENUnicodeString& neutralID)
{
  const HRESULT hr = Load();
  if (FAILED(hr)) return hr;
  // A file that loaded but holds no rules gives S_OK with an empty neutral ID, unlike an unknown
  // entity in a mapping with rules, which gives "DEFAULT" and S_FALSE.
  if (_rulesByEntity.Size() == 0) {
    neutralID.Clear();
    return S_OK;
  }
  const QENDXEntityRuleSet* set = FindRuleSet(entity.View());
  if (!set) {
    // Reported, and answered with the default neutral ID all the same.
    (void)QENDX_RETURN_MAPPING_ERROR("NeutralIDERR_1001", {_name, entity});
    neutralID = DefaultID();
    return S_FALSE;
  }
  set->Resolve(attributes, values, neutralID);
  return S_OK;
}

HRESULT QENDXEntityNeutralMapping::GetNeutralID(const QENUnicodeString& entity,
                                                QENUnicodeString& neutralID)
{
  // Null lists mean that the caller gave no attributes; QENDXEntityRule::Matches then accepts only
  // rules without conditions.
  return Resolve(entity, nullptr, nullptr, neutralID);
}

HRESULT QENDXEntityNeutralMapping::GetNeutralID(const QENUnicodeString& entity,
                                                const QENListValQENUnicodeString& attributes,
                                                const QENListValQENUnicodeString& values,
                                                QENUnicodeString& neutralID)
{
  return Resolve(entity, &attributes, &values, neutralID);
}

HRESULT QENDXEntityNeutralMapping::GetEntityData(const QENUnicodeString& neutralID,
                                                 QENUnicodeString& entity,
                                                 QENListValQENUnicodeString& conditionAttributes,
                                                 QENListValQENUnicodeString& conditionValues,
                                                 QENListValQENUnicodeString& valuateAttributes,
                                                 QENListValQENUnicodeString& valuateValues)
{
  entity.Clear();
  conditionAttributes.RemoveAll();
  conditionValues.RemoveAll();
  valuateAttributes.RemoveAll();
  valuateValues.RemoveAll();
  const HRESULT hr = Load();
  if (FAILED(hr)) return hr;
  const QENDXNeutralIDEntry* entry = FindEntry(neutralID.View());
  if (!entry) {
    // A missing "DEFAULT" entry is no error: the outputs stay empty and no error is raised, which
    // lets callers probe for a default entity.
    if (neutralID == DefaultID()) return S_FALSE;
    return QENDX_RETURN_MAPPING_ERROR("NeutralIDERR_1010", {neutralID, _name});
  }
  entity = entry->entity;
  conditionAttributes = entry->conditionAttributes;
  conditionValues = entry->conditionValues;
  valuateAttributes = entry->valuateAttributes;
  valuateValues = entry->valuateValues;
  return S_OK;
}

HRESULT QENDXEntityNeutralMapping::GetEntity(const QENUnicodeString& neutralID,
                                             QENUnicodeString& entity)
{
  QENListValQENUnicodeString ca, cv, va, vv;
  return GetEntityData(neutralID, entity, ca, cv, va, vv);
}

HRESULT QENDXEntityNeutralMapping::GetEntities(QENListValQENUnicodeString& entities)
{
  const HRESULT hr = Load();
  if (FAILED(hr)) return hr;
  // Each entity has one rule set, so a name appears once however many rules it has. The list is
  // not emptied first; that is left to the caller.
  for (const QENDXEntityRuleSet_var& set : _ruleSets) entities.Append(set->GetEntity());
  return S_OK;
}

HRESULT QENDXEntityNeutralMapping::GetValuateValues(const QENUnicodeString& attribute,
                                                    QENListValQENUnicodeString& values)
{
  const HRESULT hr = Load();
  if (FAILED(hr)) return hr;
  QENListValQENUnicodeString names, texts;
  for (const QENDXEntityRuleSet_var& set : _ruleSets)
    for (const QENDXEntityRule_var& rule : set->Rules()) {
      names.Append(rule->valuateAttributes);
      texts.Append(rule->valuateValues);
    }
  // The loop below reads texts at positions of names, so lists of different length cannot be
  // paired.
  if (names.Size() != texts.Size()) return E_FAIL;
  std::vector<QENUnicodeString> found;
  for (int i = 1; i <= names.Size(); ++i)
    if (names[i] == attribute) found.push_back(texts[i]);
  std::sort(found.begin(), found.end());
  // unique removes only neighbouring duplicates, hence the sort before it: "B", "A", "B" becomes
  // "A", "B", "B" and then "A", "B".
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (QENUnicodeString& v : found) values.Append(std::move(v));
  return S_OK;
}
