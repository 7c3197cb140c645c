// The free functions of the reporting services: access to the process-wide error log, the catalog
// text functions and the motor trace.
#include "QENErrTool.h"

#include <algorithm>
#include <new>
#include <string>

#include "QENExchangeErr.h"
#include "QENMsg.h"
#include "QENMsgCatalog.h"
#include "QENTrace.h"

namespace {

QENExchangeErr* g_exchangeErr = nullptr;  // the process-wide error log (one reference)
QENTrace* g_motorTrace = nullptr;         // the process-wide motor trace

// The highest parameter number {1}..{9} that text uses, 0 when none.
int HighestParameter(const QENUnicodeString& text)
{
  const std::string& bytes = text.Bytes();
  int highest = 0;
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i)
    if (bytes[i] == '{' && bytes[i + 1] >= '1' && bytes[i + 1] <= '9' && bytes[i + 2] == '}')
      highest = std::max(highest, bytes[i + 1] - '0');
  return highest;
}

// The raw text of key in catalog. A catalog that does not load is reported on the motor trace; the
// key is looked up in any case, so the caller gets the catalog service's (empty) text.
QENUnicodeString CatalogText(const QENString& key, const QENString& catalog)
{
  QENMsgCatalog messages;
  if (!messages.LoadMsgCatalog(catalog.ConvertToChar()))
  {
    QENTrace* trace = GetMotorTrace();
    if (trace)
    {
      trace->TraPrint(4, "<E> Probleme dans le catalogue %s\n", catalog.ConvertToChar());
      trace->TraPrint(4, "<E> Erreur precise : %s\n", messages.GetError().ConvertToChar());
    }
  }
  return messages.GetCatalogMsg(key.ConvertToChar());
}

}  // namespace

// ---- Error log access ---------------------------------------------------------------------------

QENExchangeErr* GetExchangeErr()
{
  return g_exchangeErr;
}

QENExchangeErr* GetInstanceExchangeErr()
{
  if (!g_exchangeErr) g_exchangeErr = new (std::nothrow) QENExchangeErr();
  return g_exchangeErr;
}

void SetExchangeErr(QENExchangeErr* exchangeErr)
{
  g_exchangeErr = exchangeErr;
}

void DeleteInstanceExchangeErr()
{
  QENExchangeErr* exchangeErr = g_exchangeErr;
  g_exchangeErr = nullptr;
  if (exchangeErr) exchangeErr->Release();
}

// ---- Catalog texts ------------------------------------------------------------------------------

QENUnicodeString MyMsgCatalog(const QENString& key, const QENString& catalog)
{
  return QENMsg::BuildMessage(CatalogText(key, catalog));
}

QENUnicodeString MyMsgParsCatalog(const QENUnicodeString* parameters, const QENString& key, const QENString& catalog)
{
  const QENUnicodeString text = CatalogText(key, catalog);
  return QENMsg::BuildMessage(text, parameters, parameters ? HighestParameter(text) : 0);
}

QENUnicodeString MyMsgPardCatalog(const char* idText, const QENUnicodeString& name, const QENString& key,
                                  const QENString& catalog, const char* levelTag, const QENUnicodeString& parameter)
{
  const QENUnicodeString parameters[4] = {QENUnicodeString(idText), name, QENUnicodeString(levelTag), parameter};
  return QENMsg::BuildMessage(CatalogText(key, catalog), parameters, 4);
}

// ---- Motor trace --------------------------------------------------------------------------------

QENTrace* GetMotorTrace()
{
  if (!g_motorTrace) g_motorTrace = new (std::nothrow) QENTrace("MotorTrace", "*** TRACE MOTOR ***", 0, "STDERR", 1024);
  return g_motorTrace;
}

void SetMotorTrace(QENTrace* trace)
{
  g_motorTrace = trace;
}

void DeleteMotorTrace()
{
  QENTrace* trace = g_motorTrace;
  g_motorTrace = nullptr;
  delete trace;
}
