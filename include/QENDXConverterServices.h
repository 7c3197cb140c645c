// QENDXConverterServices: the converter context, values that a converter sets and reads back later
// in the same process (document, incident collector, identifier-mapping manager, complexity, number
// of volumic features created, material-information flag, path, transformation).
//
// Getters copy the value out, setters store a copy; nothing is validated and the pointers are not
// owned. Nothing in the library resets the context.
//
// Threads: not synchronised; use it from the translation thread.
#pragma once

#include "KorvaneExport.h"
#include "QENMath.h"
#include "QENUnicodeString.h"

class KORVANE_API QENDXConverterServices
{
public:
  QENDXConverterServices() = delete;

  static void GetComplexity(unsigned& complexity); // 2 until set
  static void SetComplexity(const unsigned& complexity);
  static void GetDocument(void*& document); // null until set
  static void SetDocument(void* document);
  static void GetIncidentCollector(void*& collector); // null until set
  static void SetIncidentCollector(void* collector);
  static void GetNbVolumicFeatureCreated(unsigned& count); // 0 until set
  static void SetNbVolumicFeatureCreated(const unsigned& count);
  static void GetMaterialInfo(unsigned char& info); // 0 until set
  static void SetMaterialInfo(const unsigned char& info);
  static void GetUidMappingManager(void*& manager); // null until set
  static void SetUidMappingManager(void* manager);
  static void GetTransformation(QENMathTransformation& transformation); // identity until set
  static void SetTransformation(QENMathTransformation transformation);
  static void GetPath(QENUnicodeString& path); // empty until set
  static void SetPath(QENUnicodeString path);

private:
  // NOLINTBEGIN(bugprone-reserved-identifier)
  static unsigned _Complexity;
  static void* _Document;
  static void* _IncidentCollector;
  static unsigned _NbVolumicFeatureCreated;
  static unsigned char _MaterialInfo;
  static void* _UidMappingManager;
  static QENMathTransformation _Transfo;
  static QENUnicodeString _Path;
  // NOLINTEND(bugprone-reserved-identifier)
};
