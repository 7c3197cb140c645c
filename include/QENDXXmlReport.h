// QENDXXmlReport: the programming interface of a structured XML report. In this library it is
// inert: every operation answers with a fixed result and writes nothing (E_FAIL for the building
// operations, S_OK for GenerateHTMLReport and GenerateERRandRPTReports, level 0).
//
// Threads: one translation thread at a time.
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENString.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class KORVANE_API QENDXXmlReport : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXXmlReport)

public:
  static QENDXXmlReport* GetInstanceXmlReport();
  static void DeleteInstance();

  QENDXXmlReport(const QENDXXmlReport& other);
  QENDXXmlReport& operator=(const QENDXXmlReport&) = delete;
  ~QENDXXmlReport() override;

  using S = QENUnicodeString;
  HRESULT InitXMLReport(const S&, const S&, const S&, const S&) { return E_FAIL; }
  HRESULT AddFileInfoMessage(const S&, const S&) { return E_FAIL; }
  HRESULT AddGeometryMessage(const S&, const S&, const S&, const S&, const S&) { return E_FAIL; }
  HRESULT AddExternalReference(const S&, const S&, int) { return E_FAIL; }
  HRESULT AddGeometryToCurrentPSElement(const S&, const S&, int) { return E_FAIL; }
  HRESULT AddGlobalSummaryLine(const S&, const S&, int, int, int, int, int, int) { return E_FAIL; }
  HRESULT AddStatisticMessage(const S&, const S&) { return E_FAIL; }
  HRESULT OpenPSElement(const S&, const S&) { return E_FAIL; }
  HRESULT OpenGeometryElement(const S&, const S&) { return E_FAIL; }
  HRESULT OpenGeometryReference(const S&) { return E_FAIL; }
  HRESULT CloseCurrentPSElement() { return E_FAIL; }
  HRESULT CloseCurrentGeometryElement() { return E_FAIL; }
  HRESULT CloseCurrentGeometryReference() { return E_FAIL; }
  HRESULT WriteXMLReport() { return E_FAIL; }
  HRESULT GenerateHTMLReport() { return S_OK; }
  HRESULT GenerateERRandRPTReports() { return S_OK; }
  std::int32_t GetCurLevel() const noexcept { return _fields[6]; }

protected:
  QENDXXmlReport();

private:
  friend struct QENDXXmlReportPeer; // tests of the private operations
  HRESULT ApplyXSLT(const S&, const S&, const S&) { return E_FAIL; }
  HRESULT CreateTranslatedMessageSection() { return E_FAIL; }
  HRESULT WriteSummaryTotal() { return E_FAIL; }
  S AddQuotes(const S& text) const { return text; }
  QENString GetReportPath() const { return QENString(); }

  static QENDXXmlReport* _xmlReport; // NOLINT(bugprone-reserved-identifier)
  S _texts[8];
  std::int32_t _fields[8] = {0, 0, 0, 0, 0, 0, 0, 0}; // the seventh is the current level
};
