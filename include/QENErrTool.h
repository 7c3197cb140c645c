// QENErrTool: the free functions of the reporting services.
//
//   - Error log access: the process-wide QENExchangeErr (GetExchangeErr, GetInstanceExchangeErr,
//     SetExchangeErr, DeleteInstanceExchangeErr).
//   - Catalog texts: MyMsgCatalog, MyMsgParsCatalog, MyMsgPardCatalog turn a catalog key into text
//     for the error log, the report and the validation-property messages. They never fail: a
//     missing catalog costs two lines on the motor trace, "<E> Probleme dans le catalogue <name>"
//     and "<E> Erreur precise : <reason>", and a missing catalog or key gives an empty text.
//   - Motor trace: the process-wide QENTrace on which the catalog functions report missing
//     catalogs (GetMotorTrace, SetMotorTrace, DeleteMotorTrace).
//
// Threads: the process-wide pointers are plain, unguarded variables; call these functions from the
// translation thread.
#pragma once

#include "KorvaneExport.h"
#include "QENString.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class QENExchangeErr;
class QENTrace;

// ---- Error log access ---------------------------------------------------------------------------

// The process-wide error log, or null when none exists.
KORVANE_API QENExchangeErr* GetExchangeErr();
// The process-wide error log, created (not opened) when missing.
KORVANE_API QENExchangeErr* GetInstanceExchangeErr();
// Replaces the process-wide pointer; the previous object is not released.
KORVANE_API void SetExchangeErr(QENExchangeErr* exchangeErr);
// Releases the process-wide error log (without CloseErr) and forgets it.
KORVANE_API void DeleteInstanceExchangeErr();

// ---- Catalog texts ------------------------------------------------------------------------------

// The text of key in catalog, without parameters ({n} stays as written).
KORVANE_API QENUnicodeString MyMsgCatalog(const QENString& key, const QENString& catalog);
// The text of key in catalog with the caller's parameters: {n} takes parameters[n-1]. The array must
// hold at least as many strings as the highest {n} of the text; a null array leaves every {n}.
KORVANE_API QENUnicodeString MyMsgParsCatalog(const QENUnicodeString* parameters, const QENString& key,
                                              const QENString& catalog);
// The text of key in catalog with four parameters, in order: {1} idText (empty when null), {2} name,
// {3} levelTag (empty when null), {4} parameter. The form of the error-log element lines.
KORVANE_API QENUnicodeString MyMsgPardCatalog(const char* idText, const QENUnicodeString& name, const QENString& key,
                                              const QENString& catalog, const char* levelTag,
                                              const QENUnicodeString& parameter);

// ---- Motor trace --------------------------------------------------------------------------------

// The motor trace, created on first use ("MotorTrace", "*** TRACE MOTOR ***", mode 0, standard
// error, lines of at most 1023 bytes).
KORVANE_API QENTrace* GetMotorTrace();
// Replaces the process-wide pointer; the previous trace is not deleted.
KORVANE_API void SetMotorTrace(QENTrace* trace);
// Deletes the motor trace, when it exists, and forgets it.
KORVANE_API void DeleteMotorTrace();
