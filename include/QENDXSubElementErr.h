// QENDXSubElementErr: a process-wide collector in which a translator gathers the messages and the
// numeric identifiers of the sub-elements that failed while one element was being transferred.
//
// The two lists are public so that the translator can read, sort or empty them directly; the
// collector owns both. Threads: the collector is not synchronised; use it from the translation
// thread only.
#pragma once

#include "KorvaneExport.h"
#include "QENCollections.h"
#include "QENUnicodeString.h"

class KORVANE_API QENDXSubElementErr
{
public:
  // Creates both lists, empty.
  QENDXSubElementErr();
  // Empties and deletes both lists.
  ~QENDXSubElementErr();

  // The collector owns its lists: a copy would delete them twice.
  QENDXSubElementErr(const QENDXSubElementErr&) = delete;
  QENDXSubElementErr& operator=(const QENDXSubElementErr&) = delete;

  // Appends message to the messages.
  void AppendMsgErr(QENUnicodeString message);
  // Appends identifier to the identifiers.
  void AppendNumId(int identifier);

  // The process-wide collector, created when missing.
  static QENDXSubElementErr* GetStaticObject();
  // Deletes the process-wide collector, when it exists, and forgets it.
  static void DeleteStaticObject();

  QENListValQENUnicodeString* messages = nullptr; // messages appended by AppendMsgErr
  QENRawCollint* identifiers = nullptr;           // identifiers appended by AppendNumId

  // The process-wide collector; null until GetStaticObject creates it.
  static QENDXSubElementErr* _StaticObject;
};
