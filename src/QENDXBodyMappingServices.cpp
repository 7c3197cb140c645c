/*
 * Links geometry numbers to the implementation objects of bodies in one process-wide table that
 * lasts until Clear.
 */
#include "QENDXBodyMappingServices.h"

QENDXBodyMappingServices::~QENDXBodyMappingServices() { Clear(); }

QENDXBodyMappingServices& QENDXBodyMappingServices::Instance()
{
  static QENDXBodyMappingServices instance;
  return instance;
}

void QENDXBodyMappingServices::LinkGeometryToBody(std::int32_t geometry,
                                                  const QENBaseUnknown_var& body)
{
  if (!body) return;
  // Linking a geometry again replaces its body, whereas a null body leaves the former link in
  // place.
  _bodies[geometry] = body->GetImpl(0);
}

QENBaseUnknown* QENDXBodyMappingServices::GetLinkedBodyToGeometry(std::int32_t geometry) const
{
  const auto it = _bodies.find(geometry);
  return it == _bodies.end() ? nullptr : it->second;
}

std::unordered_set<QENBaseUnknown*> QENDXBodyMappingServices::RetrieveAllBodies() const
{
  // The set merges repeats: links 1 to A, 2 to A and 3 to B give two bodies.
  std::unordered_set<QENBaseUnknown*> bodies;
  for (const auto& [geometry, body] : _bodies) bodies.insert(body);
  return bodies;
}

void QENDXBodyMappingServices::Clear() { _bodies.clear(); }
