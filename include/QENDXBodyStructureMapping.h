// QENDXBodyStructureMapping: the process-wide link from body structures to bodies, and the list of
// every structure linked.
//
// Structures are told apart by identity: the implementation object their GetImpl(0) gives (null for
// a null structure, which is a key like any other). The map holds no reference to bodies: a body
// released while it is linked must not be asked for again. The linked structures are held, one
// reference per link (repeats kept), so the identities in the map stay valid until Clear.
//
// Lifetime: made by GetInstance, which registers its clean-up with the unload registry (order 3);
// the clean-up deletes it, and the next GetInstance makes a new one.
//
// Threads: not synchronised; use it from the translation thread.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENCollections.h"

class KORVANE_API QENDXBodyStructureMapping
{
public:
  QENDXBodyStructureMapping(const QENDXBodyStructureMapping&) = delete;
  QENDXBodyStructureMapping& operator=(const QENDXBodyStructureMapping&) = delete;

  static QENDXBodyStructureMapping* GetInstance();

  // Appends structure to the linked structures; maps its identity to body's pointer unless the
  // identity is mapped already (a structure linked again keeps its first body).
  void LinkBodyStructure(const QENBaseUnknown_var& structure, const QENBaseUnknown_var& body);
  // body = the body mapped to structure's identity (with its own reference), else null.
  void GetBodyStructure(const QENBaseUnknown_var& structure, QENBaseUnknown_var& body) const;
  // list = the linked structures in call order (its former content released).
  void GetListOfBodyStruct(std::vector<QENBaseUnknown_var>& list) const;
  // The mapped body pointers (null among them when a structure was linked to a null body).
  std::unordered_set<QENBaseUnknown*> RetrieveAllBodies() const;
  // Empties the map and the linked structures, releasing the latter.
  void Clear();

private:
  QENDXBodyStructureMapping() = default;
  ~QENDXBodyStructureMapping() = default;

  static int OnExit(int);
  static QENDXBodyStructureMapping* _pInstance; // NOLINT(bugprone-reserved-identifier)

  std::unordered_map<QENBaseUnknown*, QENBaseUnknown*, QENSimpleHashIt> _bodies;
  std::vector<QENBaseUnknown_var> _linked;
};
