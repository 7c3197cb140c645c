/*
 * Holds conversion settings in static fields, one set for the whole process, so a value set in one
 * place is seen by every later reader. Setters overwrite without checking and getters copy into
 * the caller's variable. There is no locking, and the void pointers are only stored: replacing one
 * releases nothing, so their owners must keep them alive.
 */
#include "QENDXConverterServices.h"

#include <utility>

// The value GetComplexity gives until SetComplexity is first called.
unsigned QENDXConverterServices::_Complexity = 2;
// Null until set, like the other two pointers, so readers must expect null.
void* QENDXConverterServices::_Document = nullptr;
void* QENDXConverterServices::_IncidentCollector = nullptr;
unsigned QENDXConverterServices::_NbVolumicFeatureCreated = 0;
unsigned char QENDXConverterServices::_MaterialInfo = 0;
void* QENDXConverterServices::_UidMappingManager = nullptr;
QENMathTransformation QENDXConverterServices::_Transfo;
QENUnicodeString QENDXConverterServices::_Path;

void QENDXConverterServices::GetComplexity(unsigned& complexity) { complexity = _Complexity; }
void QENDXConverterServices::SetComplexity(const unsigned& complexity) { _Complexity = complexity; }
void QENDXConverterServices::GetDocument(void*& document) { document = _Document; }
void QENDXConverterServices::SetDocument(void* document) { _Document = document; }
void QENDXConverterServices::GetIncidentCollector(void*& collector)
{
  collector = _IncidentCollector;
}
void QENDXConverterServices::SetIncidentCollector(void* collector)
{
  _IncidentCollector = collector;
}
// Nothing here counts: a caller that adds a feature must read the number, raise it and set it
// again.
void QENDXConverterServices::GetNbVolumicFeatureCreated(unsigned& count)
{
  count = _NbVolumicFeatureCreated;
}
void QENDXConverterServices::SetNbVolumicFeatureCreated(const unsigned& count)
{
  _NbVolumicFeatureCreated = count;
}
void QENDXConverterServices::GetMaterialInfo(unsigned char& info) { info = _MaterialInfo; }
void QENDXConverterServices::SetMaterialInfo(const unsigned char& info) { _MaterialInfo = info; }
void QENDXConverterServices::GetUidMappingManager(void*& manager) { manager = _UidMappingManager; }
void QENDXConverterServices::SetUidMappingManager(void* manager) { _UidMappingManager = manager; }
void QENDXConverterServices::GetTransformation(QENMathTransformation& transformation)
{
  transformation = _Transfo;
}
void QENDXConverterServices::SetTransformation(QENMathTransformation transformation)
{
  _Transfo = transformation;
}
void QENDXConverterServices::GetPath(QENUnicodeString& path) { path = _Path; }
// The parameter is already the callee's own copy, so it is moved and not copied a second time.
void QENDXConverterServices::SetPath(QENUnicodeString path) { _Path = std::move(path); }
