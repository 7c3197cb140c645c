// The foreign-input run that the report's golden files keep (tests/golden/report/foreign.rpt and
// foreign.err): every status, a detail-less element, join results with a failure text, recovery
// names and layers, written into an opened report and error log up to WriteReport.
#pragma once

class QENExchangeErr;
class QENReport;

namespace qentest
{

void WriteForeignInputRun(QENReport& report, QENExchangeErr& err);

} // namespace qentest
