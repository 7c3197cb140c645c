// QENDXApplicativeDataMapping: the framework's applicative-data mapping, linking input identifiers of
// geometry to what the output side made of them.
//
// The library contains no mapping: the host installs one (SetInstance, not owned; or SetFactory,
// called by CreateInstance when none is installed). GetInstance gives the installed mapping or null;
// CreateInstance gives it, making it with the factory first when needed (null without either).
//
// Threads: install before use; the accessors are not synchronised against a concurrent install.
#pragma once

#include "KorvaneExport.h"
#include "LocateElembyZRMID.h"
#include "QENCollections.h"
#include "QENTypes.h"

class KORVANE_API QENDXApplicativeDataMapping
{
public:
  virtual ~QENDXApplicativeDataMapping();

  static QENDXApplicativeDataMapping* GetInstance() noexcept;
  static QENDXApplicativeDataMapping* CreateInstance();
  // Installs mapping (null uninstalls); the caller keeps ownership.
  static void SetInstance(QENDXApplicativeDataMapping* mapping) noexcept;
  // Factory used by CreateInstance; the object it makes is owned by the host too.
  static void SetFactory(QENDXApplicativeDataMapping* (*factory)()) noexcept;

  // Registers inputId; outputIds and outputKinds, when given, are what the output side made of it.
  virtual HRESULT StoreInputID(int inputId, const QENRawCollint* outputIds,
                               const QENRawCollint* outputKinds) = 0;
  // The output identifiers of inputId (first list) and the second list the mapping keeps with them.
  virtual HRESULT LocateInputID(int inputId, QENRawCollint& outputIds,
                                QENRawCollint& outputKinds) = 0;
  // The mapping's record of inputId; located points into the mapping (not owned by the caller).
  virtual HRESULT LocateInputID(int inputId, LocateElembyZRMID*& located) = 0;
};
