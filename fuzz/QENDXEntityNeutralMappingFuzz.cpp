// Entity-mapping file reader on arbitrary bytes: the SAX2 reader and the mapping and index
// handlers never crash or leak; a mapping that loads answers every query consistently (each entity
// it lists has rules, resolution gives S_OK or the DEFAULT answer, the valuate values are sorted
// and distinct), one that fails answers E_FAIL from then on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QENDXEntityMappingIndex.h"
#include "QENDXEntityNeutralMapping.h"
#include "QENErrTool.h"
#include "QENLastError.h"
#include "QENTrace.h"
#include "internal/QENDXEntityMappingRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool quiet = [] {
    if (QENTrace* trace = GetMotorTrace()) trace->SetLevel(-1); // parse failures are expected
    return true;
  }();
  (void)quiet;
  const char* bytes = reinterpret_cast<const char*>(data);

  QENDXEntityNeutralMapping_var mapping;
  mapping.Attach(new QENDXEntityNeutralMapping("FUZZ"));
  const HRESULT loaded = mapping->LoadFromBuffer(bytes, size);
  QENListValQENUnicodeString entities;
  const HRESULT listed = mapping->GetEntities(entities);
  if (FAILED(loaded) != FAILED(listed)) std::abort();
  if (FAILED(loaded)) {
    QENUnicodeString id;
    if (mapping->GetNeutralID("x", id) != E_FAIL || mapping->HasEntity("x") != E_FAIL) std::abort();
  } else {
    QENListValQENUnicodeString attributes, values;
    attributes.Append("Type");
    values.Append("A");
    for (int i = 1; i <= entities.Size() && i <= 16; ++i) {
      if (mapping->HasEntity(entities[i]) != S_OK) std::abort();
      QENUnicodeString id;
      if (mapping->GetNeutralID(entities[i], attributes, values, id) != S_OK) std::abort();
      QENUnicodeString entity;
      mapping->GetEntity(id, entity);
    }
    QENListValQENUnicodeString found;
    if (mapping->GetValuateValues("Type", found) != S_OK) std::abort();
    for (int i = 2; i <= found.Size(); ++i)
      if (!(found[i - 1] < found[i])) std::abort();
  }

  QENDXEntityMappingIndex index;
  qendx::ReadMappingBuffer(&index, bytes, size, "memory");
  QENClearLastError();
  return 0;
}
