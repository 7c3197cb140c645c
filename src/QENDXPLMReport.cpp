// The PLM batch table, its rows, and the inert XML report.
#include "QENDXPLMReport.h"

#include <new>

#include "QENDXGlobalResult.h"
#include "QENDXXmlReport.h"

QEN_IMPLEMENT_CLASS(QENDXGlobalResult, QENBaseUnknown)
QEN_IMPLEMENT_CLASS(QENDXPLMReport, QENBaseUnknown)
QEN_IMPLEMENT_CLASS(QENDXXmlReport, QENBaseUnknown)

// ---- QENDXGlobalResult ----------------------------------------------------------------------

QENDXGlobalResult::~QENDXGlobalResult() { delete _diags; }

// The list is made with the first value, so a row without diagnostics has a null list.
HRESULT QENDXGlobalResult::AppendDiagValue(const QENUnicodeString& value)
{
  if (!_diags) {
    _diags = new (std::nothrow) QENListValQENUnicodeString();
    if (!_diags) return E_FAIL;
  }
  _diags->Append(value);
  return S_OK;
}

// Hands out the row's own list and not a copy. It is null until a value has been appended, and it
// dies with the row, so the caller must neither delete it nor keep it longer.
HRESULT QENDXGlobalResult::GetDiags(QENListValQENUnicodeString*& diags) const
{
  diags = _diags;
  return S_OK;
}

HRESULT QENDXGlobalResult::SetFileName(const QENUnicodeString& name)
{
  _fileName = name;
  return S_OK;
}

HRESULT QENDXGlobalResult::GetFileName(QENUnicodeString& name) const
{
  name = _fileName;
  return S_OK;
}

// ---- QENDXPLMReport -------------------------------------------------------------------------

QENDXPLMReport* QENDXPLMReport::_Instance = nullptr;

// Positions count from 1, so position 1 erases begin() + 0. Later rows move down by one, which
// matters to a caller that removes while looping upwards.
int QENListPtrQENDXGlobalResult::RemovePosition(int position)
{
  if (position < 1 || position > Size()) return 0;
  _rows.erase(_rows.begin() + (position - 1));
  return 1;
}

QENDXPLMReport::QENDXPLMReport() : _rows(new QENListPtrQENDXGlobalResult()) {}

QENDXPLMReport::~QENDXPLMReport()
{
  if (_rows) {
    // The table gives up one reference for each row it still holds, so a row passed to Add must
    // come with a reference that the table may release.
    for (int i = 1; i <= _rows->Size(); ++i)
      if (QENDXGlobalResult* row = (*_rows)[i]) row->Release();
    _rows->RemoveAll();
    delete _rows;
  }
}

QENDXPLMReport* QENDXPLMReport::CreateGlobalResult()
{
  if (!_Instance) _Instance = new QENDXPLMReport();
  return _Instance;
}

void QENDXPLMReport::DeleteGlobalResult()
{
  if (!_Instance) return;
  QENDXPLMReport* table = _Instance;
  // Cleared before the release, so the static pointer never refers to a table being destroyed; the
  // next CreateGlobalResult makes a new one.
  _Instance = nullptr;
  table->Release();
}

void QENDXPLMReport::Add(QENDXGlobalResult* row)
{
  if (row && _rows) _rows->Append(row);
}

HRESULT QENDXPLMReport::GetRow(int position, QENDXGlobalResult*& row) const
{
  if (position < 1 || position > GetNbRow()) return E_FAIL;
  row = (*_rows)[position];
  return S_OK;
}

// Success is judged by the row count going down, so a position out of range ends in E_FAIL without
// touching the table.
HRESULT QENDXPLMReport::RemoveRowFromPosition(int position)
{
  const int before = GetNbRow();
  if (position >= 1 && position <= before) _rows->RemovePosition(position);
  return GetNbRow() < before ? S_OK : E_FAIL;
}

// ---- QENDXXmlReport -------------------------------------------------------------------------

QENDXXmlReport* QENDXXmlReport::_xmlReport = nullptr;

QENDXXmlReport::QENDXXmlReport() = default;

QENDXXmlReport::QENDXXmlReport(const QENDXXmlReport& other) : QENBaseUnknown(other)
{
  for (int i = 0; i < 8; ++i) {
    _texts[i] = other._texts[i];
    _fields[i] = other._fields[i];
  }
}

QENDXXmlReport::~QENDXXmlReport() = default;

QENDXXmlReport* QENDXXmlReport::GetInstanceXmlReport()
{
  if (!_xmlReport) _xmlReport = new QENDXXmlReport();
  return _xmlReport;
}

// Does nothing without an instance; otherwise the pointer is cleared first, as for the table
// above.
void QENDXXmlReport::DeleteInstance()
{
  QENDXXmlReport* report = _xmlReport;
  _xmlReport = nullptr;
  if (report) report->Release();
}
