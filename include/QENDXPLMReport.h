// QENDXPLMReport: the process-wide table of a PLM batch, one QENDXGlobalResult row per report
// written while the table exists (QENReport::WriteReport adds them).
//
//   QENDXPLMReport* plm = QENDXPLMReport::CreateGlobalResult();
//   ... translate several files, each ending with WriteReport ...
//   for (int i = 1; i <= plm->GetNbRow(); ++i) { QENDXGlobalResult* row; plm->GetRow(i, row); }
//   QENDXPLMReport::DeleteGlobalResult();
//
// Rows are counted from 1. Ownership: the table holds one reference per row; Add takes over the
// caller's reference; GetRow hands out a row without a new reference. RemoveRowFromPosition takes
// the row out of the table WITHOUT releasing it: the table's reference passes to the caller, who
// must have taken the row with GetRow first (and AddRef'ed it if it keeps it) or releases it.
//
// Threads: one translation thread at a time.
#pragma once

#include <vector>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class QENDXGlobalResult;

// The rows, positions from 1 (a list of row pointers).
class KORVANE_API QENListPtrQENDXGlobalResult
{
public:
  int Size() const noexcept { return static_cast<int>(_rows.size()); }
  QENDXGlobalResult* operator[](int position) const
  {
    return _rows[static_cast<std::size_t>(position - 1)];
  }
  void Append(QENDXGlobalResult* row) { _rows.push_back(row); }
  // 1 when position was in 1..Size() and is gone, else 0.
  int RemovePosition(int position);
  void RemoveAll() noexcept { _rows.clear(); }

private:
  std::vector<QENDXGlobalResult*> _rows;
};

class KORVANE_API QENDXPLMReport : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXPLMReport)

public:
  // The table, created (empty) when missing.
  static QENDXPLMReport* CreateGlobalResult();
  // The table, or null.
  static QENDXPLMReport* GetGlobalResult() noexcept { return _Instance; }
  // Deletes the table (releasing its rows) when it exists.
  static void DeleteGlobalResult();

  // Appends row (may be null: then nothing); the table takes over the caller's reference.
  void Add(QENDXGlobalResult* row);
  int GetNbRow() const noexcept { return _rows ? _rows->Size() : 0; }
  // E_FAIL (row untouched) unless 1 <= position <= GetNbRow(); otherwise the row, no new
  // reference, S_OK.
  HRESULT GetRow(int position, QENDXGlobalResult*& row) const;
  // See the ownership note above. S_OK when a row went out, else E_FAIL (every row kept).
  HRESULT RemoveRowFromPosition(int position);

protected:
  QENDXPLMReport();
  ~QENDXPLMReport() override;

private:
  static QENDXPLMReport* _Instance; // NOLINT(bugprone-reserved-identifier)
  QENListPtrQENDXGlobalResult* _rows = nullptr;
};
