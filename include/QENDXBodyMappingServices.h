// QENDXBodyMappingServices: the process-wide link from integer geometry identifiers to bodies.
//
// The table holds no reference: it keeps the body's implementation pointer (GetImpl(0)) as an
// identity, and a caller that releases a body while it is linked must not use the pointer the
// table gives back for it.
//
// Threads: only the first construction of the instance is guarded; use the table from the
// translation thread.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_set>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"

class KORVANE_API QENDXBodyMappingServices
{
public:
  virtual ~QENDXBodyMappingServices();
  QENDXBodyMappingServices(const QENDXBodyMappingServices&) = delete;
  QENDXBodyMappingServices& operator=(const QENDXBodyMappingServices&) = delete;

  // The instance, made on first use and destroyed at process exit.
  static QENDXBodyMappingServices& Instance();

  // Links geometry to body's GetImpl(0), replacing an earlier link; a null body changes nothing.
  void LinkGeometryToBody(std::int32_t geometry, const QENBaseUnknown_var& body);
  // The pointer linked to geometry, or null.
  QENBaseUnknown* GetLinkedBodyToGeometry(std::int32_t geometry) const;
  // Every linked pointer.
  std::unordered_set<QENBaseUnknown*> RetrieveAllBodies() const;
  // Forgets every link (nothing is released: nothing was held).
  void Clear();

private:
  QENDXBodyMappingServices() = default;

  std::map<std::int32_t, QENBaseUnknown*> _bodies;
};
