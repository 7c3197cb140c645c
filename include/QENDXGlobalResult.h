// QENDXGlobalResult: one row of the PLM batch table (QENDXPLMReport): the report's file name and
// its diagnostics, as WriteReport fills them the six summary totals in column order (transferred,
// failed, unsupported, out of model size, degenerated, invalid) in decimal.
//
// Threads: one translation thread at a time.
#pragma once

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENCollections.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENDXGlobalResult : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXGlobalResult)

public:
  QENDXGlobalResult() = default;
  QENDXGlobalResult(const QENDXGlobalResult&) = delete;
  QENDXGlobalResult& operator=(const QENDXGlobalResult&) = delete;
  // Empties and deletes the diagnostics.
  ~QENDXGlobalResult() override;

  // Appends value, creating the list on first use (E_FAIL when that fails); S_OK.
  HRESULT AppendDiagValue(const QENUnicodeString& value);
  // The row's own list (null before the first AppendDiagValue); the row keeps it. S_OK.
  HRESULT GetDiags(QENListValQENUnicodeString*& diags) const;
  HRESULT SetFileName(const QENUnicodeString& name);
  HRESULT GetFileName(QENUnicodeString& name) const;

private:
  QENUnicodeString _fileName;
  QENListValQENUnicodeString* _diags = nullptr;
};
