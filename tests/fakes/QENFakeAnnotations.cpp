#include "QENFakeAnnotations.h"

namespace qentest
{

const QENIID& FakeSemanticPMI::InterfaceId() noexcept
{
  static const QENIID id{"qentest::FakeSemanticPMI", &QENIIDCaster<FakeSemanticPMI>};
  return id;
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

// _former is read before SetInstance replaces the installed mapping.
FakeDataMapping::FakeDataMapping() : _former(QENDXApplicativeDataMapping::GetInstance())
{
  QENDXApplicativeDataMapping::SetInstance(this);
}

// A mapping installed since by other code is left in place.
FakeDataMapping::~FakeDataMapping()
{
  // The base destructor forgets this mapping when it is the installed one; the former one returns.
  if (QENDXApplicativeDataMapping::GetInstance() == this)
    QENDXApplicativeDataMapping::SetInstance(_former);
}

void FakeDataMapping::SetRecord(int input, std::initializer_list<int> first,
                                std::initializer_list<int> second, std::uint64_t value)
{
  // Setting an identifier again reuses its record, so the lists are emptied first; a pointer
  // already given by LocateInputID then sees the new values.
  LocateElembyZRMID& record = _records[input];
  record.Identifier.BuildFromNum(input);
  record.FirstList.RemoveAll();
  record.SecondList.RemoveAll();
  for (const int v : first) record.FirstList.Append(v);
  for (const int v : second) record.SecondList.Append(v);
  record.Value = value;
}

HRESULT FakeDataMapping::StoreInputID(int inputId, const QENRawCollint* outputIds,
                                      const QENRawCollint* outputKinds)
{
  // Recorded before the failure check, so refused calls are counted too.
  _stores.push_back({inputId, outputIds != nullptr || outputKinds != nullptr});
  if (_failing.count(inputId)) return E_FAIL;
  // Creates the entry even without outputIds, so a later lookup succeeds with no outputs. Repeated
  // stores accumulate: 5001, then 5002, gives both.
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
  // Appends without emptying the caller's lists.
  for (const int id : it->second) {
    outputIds.Append(id);
    outputKinds.Append(0);
  }
  return S_OK;
}

HRESULT FakeDataMapping::LocateInputID(int inputId, LocateElembyZRMID*& located)
{
  ++_locateCalls;
  const auto it = _records.find(inputId);
  located = it == _records.end() ? nullptr : &it->second;
  return located ? S_OK : E_FAIL;
}

} // namespace qentest
