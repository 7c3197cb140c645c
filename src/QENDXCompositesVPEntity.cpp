// Counted validation properties of a composites entity and their comparison for the report.
#include "QENDXCompositesVPEntity.h"

#include <cmath>
#include <limits>
#include <string>

#include "QENErrTool.h"
#include "QENReport.h"

QEN_IMPLEMENT_CLASS(QENDXCompositesVPEntity, QENBaseUnknown)

const std::map<NameProperty, const char*> QENDXCompositesVPEntity::_mPropertyMsgKeyCoupling = {
    {CompositesNbTab, "QENReport.Msg.NbTab"}, {CompositesNbSeq, "QENReport.Msg.NbSeq"},
    {CompositesNbPly, "QENReport.Msg.NbPly"}, {CompositesNbCore, "QENReport.Msg.NbCore"},
    {CompositesNbMat, "QENReport.Msg.NbMat"}, {CompositesNbPlyPiece, "QENReport.Msg.NbPlyPiece"},
};

// RetrievePropertyTyping reads this table. A property missing from it is answered with
// E_INVALIDARG.
const std::map<NameProperty, QENCompositesVPUsedTypings>
    QENDXCompositesVPEntity::_mPropertyTypeCoupling = {
        {CompositesNbTab, CompositesTypingInteger}, {CompositesNbSeq, CompositesTypingInteger},
        {CompositesNbPly, CompositesTypingInteger}, {CompositesNbCore, CompositesTypingInteger},
        {CompositesNbMat, CompositesTypingInteger}, {CompositesNbPlyPiece, CompositesTypingInteger},
};

namespace
{

const QENString kReportCatalog("Report");

// The properties an entity of type carries, in increasing order.
std::vector<NameProperty> PropertiesOf(QENCompositesVPEntityType type)
{
  switch (type) {
  case CompositesVPModel:
    return {CompositesNbTab, CompositesNbSeq, CompositesNbPly, CompositesNbCore, CompositesNbMat};
  case CompositesVPTab:
    return {CompositesNbSeq, CompositesNbPly, CompositesNbCore, CompositesNbMat};
  case CompositesVPSequence: return {CompositesNbPly};
  case CompositesVPPly: return {CompositesNbPlyPiece};
  }
  // An unlisted type carries no property, so SetValue and GetValue refuse everything on such an
  // entity.
  return {};
}

std::string Label(const char* key) { return MyMsgCatalog(QENString(key), kReportCatalog).Bytes(); }

} // namespace

// Fixes which properties the entity carries. Both maps get the same keys here and the other
// methods add none, so a key found in one is also in the other. Each property starts at -1 and not
// complete.
QENDXCompositesVPEntity::QENDXCompositesVPEntity(QENCompositesVPEntityType type) : _entityType(type)
{
  for (const NameProperty property : PropertiesOf(type)) {
    _complete.emplace(property, false);
    _values.emplace(property, -1);
  }
}

QENDXCompositesVPEntity::~QENDXCompositesVPEntity() = default;

HRESULT QENDXCompositesVPEntity::SetValue(NameProperty property, int value)
{
  const auto complete = _complete.find(property);
  if (complete == _complete.end()) return E_INVALIDARG;
  // Completeness acts as a lock: once SetComplete(property, true) has run, the value is refused
  // until the flag is set back to false.
  if (complete->second) return E_FAIL;
  _values[property] = value;
  return S_OK;
}

HRESULT QENDXCompositesVPEntity::SetValue(NameProperty property, double value)
{
  // Converting a NaN or a value beyond the int range is undefined: refuse it instead.
  const double truncated = std::trunc(value);
  // The test is written as a negated "inside the range" because a NaN fails both comparisons and
  // is thus refused; a test for "outside the range" would let it through. Truncation goes toward
  // zero: 3.9 gives 3, -2.7 gives -2, and 2147483647.5 is still accepted as 2147483647.
  if (!(truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
        truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
    return E_INVALIDARG;
  // The integer overload then applies the checks for an unknown property and for a completed one.
  return SetValue(property, static_cast<int>(truncated));
}

// Gives the value whether or not it is complete. A property never filled answers S_OK with -1, so
// ask GetComplete to know if the number counts.
HRESULT QENDXCompositesVPEntity::GetValue(NameProperty property, int& value) const
{
  const auto it = _values.find(property);
  if (it == _values.end()) return E_INVALIDARG;
  value = it->second;
  return S_OK;
}

// Only the flag changes: a property can be marked complete while its value is still -1, and
// clearing the flag keeps the value.
HRESULT QENDXCompositesVPEntity::SetComplete(NameProperty property, bool complete)
{
  const auto it = _complete.find(property);
  if (it == _complete.end()) return E_FAIL;
  it->second = complete;
  return S_OK;
}

HRESULT QENDXCompositesVPEntity::GetComplete(NameProperty property, bool& complete) const
{
  const auto it = _complete.find(property);
  if (it == _complete.end()) return E_FAIL;
  complete = it->second;
  return S_OK;
}

// Values are held as integers only, so this overload and the other non-integer getters below
// refuse the call and leave their outputs untouched.
HRESULT QENDXCompositesVPEntity::GetValue(NameProperty, double&) const { return E_NOTIMPL; }

HRESULT QENDXCompositesVPEntity::GetValue(NameProperty, double&, double&, double&) const
{
  return E_NOTIMPL;
}

HRESULT QENDXCompositesVPEntity::GetValue(NameProperty, std::vector<double>&) const
{
  return E_NOTIMPL;
}

HRESULT QENDXCompositesVPEntity::GetValue(NameProperty, std::vector<QENUnicodeString>&) const
{
  return E_NOTIMPL;
}

// Only a single double can be stored, through the truncating overload above; triples and lists are
// refused and change nothing.
HRESULT QENDXCompositesVPEntity::SetValue(NameProperty, double, double, double)
{
  return E_NOTIMPL;
}

HRESULT QENDXCompositesVPEntity::SetValue(NameProperty, const std::vector<double>&)
{
  return E_NOTIMPL;
}

HRESULT QENDXCompositesVPEntity::SetValue(NameProperty, const std::vector<QENUnicodeString>&)
{
  return E_NOTIMPL;
}

// Answers from the shared table, not from the entity: a ply, which carries only
// CompositesNbPlyPiece, still gets the typing of CompositesNbTab.
HRESULT QENDXCompositesVPEntity::RetrievePropertyTyping(NameProperty property,
                                                        QENCompositesVPUsedTypings& typing)
{
  const auto it = _mPropertyTypeCoupling.find(property);
  if (it == _mPropertyTypeCoupling.end()) return E_INVALIDARG;
  typing = it->second;
  return S_OK;
}

const char* QENDXCompositesVPEntity::GetPropertyMsgKey(NameProperty property) noexcept
{
  const auto it = _mPropertyMsgKeyCoupling.find(property);
  // The pointer refers to a string literal, so it stays valid for the whole run and must not be
  // freed.
  return it == _mPropertyMsgKeyCoupling.end() ? nullptr : it->second;
}

HRESULT QENDXCompositesVPEntity::FillMissingValidationProperties(
    const QENIExchangeValidationProperties_var& properties, void* element)
{
  if (!properties) return E_INVALIDARG;
  for (auto& [property, complete] : _complete) {
    // Completed properties are skipped, so values already settled are not overwritten by the ones
    // fetched here.
    if (complete) continue;
    int value = _values[property];
    // The enumerator's number is what identifies the property to the service, so renumbering
    // NameProperty would change what is asked for. A failed read leaves the property incomplete
    // for a later call, and the method still returns S_OK.
    if (properties->GetInteger(element, static_cast<int>(property), value) >= 0) {
      _values[property] = value;
      complete = true;
    }
  }
  return S_OK;
}

// This entity supplies the computed values and the argument the read ones. Two lines are built
// side by side, then written to the report with a verdict.
HRESULT QENDXCompositesVPEntity::CompareValidationPropertiesForReport(QENDXCompositesVPEntity& read)
{
  std::string readLine = "     " + Label("QENReport.Msg.ReadProperties");
  std::string computedLine = "     " + Label("QENReport.Msg.ComputedProperties");
  bool agree = true;
  for (const auto& [property, complete] : _complete) {
    const auto readComplete = read._complete.find(property);
    // Only properties complete on both sides are compared; the others appear in neither line and
    // cannot cause a mismatch.
    if (!complete || readComplete == read._complete.end() || !readComplete->second) continue;
    const auto readValue = read._values.find(property);
    const auto computedValue = _values.find(property);
    const int r = readValue == read._values.end() ? 0 : readValue->second;
    const int c = computedValue == _values.end() ? 0 : computedValue->second;
    const std::string label = Label(GetPropertyMsgKey(property));
    readLine += label + std::to_string(r) + ' ';
    computedLine += label + std::to_string(c) + ' ';
    // One difference decides the verdict, but the loop goes on so that both lines show all
    // compared values: 12 plies computed against 10 read gives KO even if the cores agree.
    if (r != c) agree = false;
  }

  QENReport* report = GetInstanceReport();
  // Without a report nothing is written, and the code is the same E_FAIL as for a mismatch.
  if (!report) return E_FAIL;
  report->PutCharMsg(readLine.c_str());
  report->PutCharMsg(computedLine.c_str());
  // Still true when no property was compared, so two entities with nothing complete in common are
  // reported as OK.
  if (agree) {
    report->PutCharMsg(("    " + Label("QENReport.Msg.ValidationPropertiesOK")).c_str());
    return S_OK;
  }
  report->PutCharMsg(("     " + Label("QENReport.Msg.ValidationPropertiesKO")).c_str());
  return E_FAIL;
}
