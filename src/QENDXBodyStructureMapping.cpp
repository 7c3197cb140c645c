/*
 * Links structures to bodies, keyed by the structure's implementation object so that different
 * handles on one object find the same entry. A separate list keeps the linked structures in call
 * order. The single instance is made on first use and removed by an exit callback.
 */
#include "QENDXBodyStructureMapping.h"

#include "QENExitCallback.h"

namespace
{

QENBaseUnknown* IdentityOf(const QENBaseUnknown_var& structure) noexcept
{
  // A null structure becomes a null key, so all null structures share one entry.
  return structure ? structure->GetImpl(0) : nullptr;
}

} // namespace

QENDXBodyStructureMapping* QENDXBodyStructureMapping::_pInstance = nullptr;

QENDXBodyStructureMapping* QENDXBodyStructureMapping::GetInstance()
{
  if (!_pInstance) {
    _pInstance = new QENDXBodyStructureMapping;
    vrm::internal::v1::exit_callback::do_register([] { OnExit(0); }, 3);
  }
  return _pInstance;
}

void QENDXBodyStructureMapping::LinkBodyStructure(const QENBaseUnknown_var& structure,
                                                  const QENBaseUnknown_var& body)
{
  _linked.push_back(structure);
  // The first link wins, while the list grows on each call: linking S to A and then S to B keeps A
  // and lists S twice.
  _bodies.try_emplace(IdentityOf(structure), body.Get());
}

void QENDXBodyStructureMapping::GetBodyStructure(const QENBaseUnknown_var& structure,
                                                 QENBaseUnknown_var& body) const
{
  // Reset first, so an unknown structure answers null and not the caller's former body.
  body = nullptr;
  const auto it = _bodies.find(IdentityOf(structure));
  if (it != _bodies.end()) body = it->second;
}

void QENDXBodyStructureMapping::GetListOfBodyStruct(std::vector<QENBaseUnknown_var>& list) const
{
  list = _linked;
}

std::unordered_set<QENBaseUnknown*> QENDXBodyStructureMapping::RetrieveAllBodies() const
{
  std::unordered_set<QENBaseUnknown*> bodies;
  for (const auto& [identity, body] : _bodies) bodies.insert(body);
  return bodies;
}

void QENDXBodyStructureMapping::Clear()
{
  _bodies.clear();
  _linked.clear();
}

int QENDXBodyStructureMapping::OnExit(int)
{
  QENDXBodyStructureMapping* instance = _pInstance;
  _pInstance = nullptr;
  if (instance) {
    instance->Clear();
    delete instance;
  }
  return 0;
}
