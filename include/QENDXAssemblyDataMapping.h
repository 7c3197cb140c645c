// QENDXAssemblyDataMapping: the process-wide tables through which a translator finds, later in the
// same run, what it already made for an input element. Nothing is written to disk.
//
// Instance table: input identifier -> {output identifier, object, type}. Keys are identifiers given
// by the translator, or the internal-mapping identifiers that products and instances carry in their
// life-cycle data (identifier kind "InternalMapping"); both share the table.
//
// Objects: the object of a record is an untyped pointer that must hold a QENBaseUnknown* (convert
// the QENBaseUnknown pointer to void*, not an interface pointer). The table owns one reference to
// every non-null object:
//   - the untyped forms (StoreInAndOutInstance, FillOutInstance, StoreInternalMapping... with void*)
//     take over one reference from the caller when they succeed; on failure the caller keeps it;
//   - the QENBaseUnknown_var forms add a reference of their own (to the object's GetImpl(0));
//   - FillOutInstance releases the object it replaces;
//   - DeleteInstance releases every object.
// Objects handed out (OutInstanceObject, OutInstance, the void* GetInternalMappingInstance) are
// borrowed: valid while the table holds the record.
//
// Geometry table: owner key -> geometry identifier -> shared LocateElembyZRMID, registered with and
// refreshed from the framework's applicative-data mapping (QENDXApplicativeDataMapping).
//
// Threads: none of this is synchronised; use it from the translation thread.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "KorvaneExport.h"
#include "LocateElembyZRMID.h"
#include "QENBaseUnknown.h"
#include "QENDXUnicodeString.h"
#include "QENIExchangeProduct.h"
#include "QENIExchangeProductInstance.h"
#include "QENIExchangeProductLifeCycle.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

// Kind of an instance record; translators choose the values other than the one named here.
enum INSTANCE_TYPE : std::int32_t
{
  // Records made by StoreInInstanceId and by the internal-mapping operations.
  INSTANCE_TYPE_STORED_ID = 3
};

class KORVANE_API QENDXAssemblyDataMapping
{
public:
  virtual ~QENDXAssemblyDataMapping();
  QENDXAssemblyDataMapping(const QENDXAssemblyDataMapping&) = delete;
  QENDXAssemblyDataMapping& operator=(const QENDXAssemblyDataMapping&) = delete;

  // The instance, made on the first call.
  static QENDXAssemblyDataMapping* CreateInstance();
  // The instance, or null before CreateInstance (and after DeleteInstance).
  static QENDXAssemblyDataMapping* Instance() noexcept;
  // Destroys the instance, releasing every stored object.
  static void DeleteInstance();

  // ---- instance table ----
  // Adds {out, object, type} under in: S_OK; E_FAIL when in is present (record unchanged).
  HRESULT StoreInAndOutInstance(const QENDXUnicodeString& in, const QENUnicodeString& out,
                                INSTANCE_TYPE type, void* object);
  // Adds {empty, null, 3} under in: S_OK; E_FAIL when present.
  HRESULT StoreInInstanceId(const QENDXUnicodeString& in);
  // Sets the three fields of the record under in, releasing the object it held: S_OK; E_FAIL when
  // absent.
  HRESULT FillOutInstance(const QENDXUnicodeString& in, const QENUnicodeString& out,
                          INSTANCE_TYPE type, void* object);
  // The output identifier: S_OK; E_FAIL when absent (out untouched).
  HRESULT OutInstanceId(const QENDXUnicodeString& in, QENUnicodeString& out) const;
  // Object (borrowed) and type: S_OK; E_FAIL when absent (outputs untouched).
  HRESULT OutInstanceObject(const QENDXUnicodeString& in, void*& object, INSTANCE_TYPE& type) const;
  // All three: S_OK; S_FALSE (not a failure) when absent, the outputs untouched.
  HRESULT OutInstance(const QENDXUnicodeString& in, QENUnicodeString& out, void*& object,
                      INSTANCE_TYPE& type) const;

  // ---- geometry table ----
  // Makes (or keeps) the element of geometry under owner and sets its identifier text: S_OK;
  // E_UNEXPECTED when no element could be made. Storing a pair again keeps the element's lists.
  HRESULT StoreInGeometryId(const QENDXUnicodeString& owner, const QENDXUnicodeString& geometry);
  // The shared element: S_OK; E_FAIL when owner or geometry is absent (element untouched).
  HRESULT OutGeometry(const QENDXUnicodeString& owner, const QENDXUnicodeString& geometry,
                      std::shared_ptr<LocateElembyZRMID>& element) const;
  // Registers every geometry of owner with the applicative-data mapping (StoreInputID of the
  // identifier read as a decimal integer): S_OK; E_FAIL without a mapping, for an absent owner, or
  // at the first registration that fails.
  HRESULT PrepareApplicativeDataMapping(const QENDXUnicodeString& owner);
  // Copies the mapping's lists and value into every geometry of owner the mapping knows (lookups
  // that fail are skipped): S_OK; E_FAIL without a mapping or for an absent owner.
  HRESULT UpdateFromApplicativeDataMapping(const QENDXUnicodeString& owner);

  // ---- internal mapping (records filed under the product's or instance's life-cycle identifier of
  // kind "InternalMapping") ----
  // E_INVALIDARG for a null product or object, or a product without life-cycle data; E_FAIL when it
  // carries no internal-mapping identifier or the identifier is already stored; S_OK otherwise.
  HRESULT StoreInternalMappingReference(const QENIExchangeProduct_var& product, void* object);
  // As above, storing object's GetImpl(0) with a reference of its own (E_UNEXPECTED when that is
  // null).
  HRESULT StoreInternalMappingReference(const QENIExchangeProduct_var& product,
                                        const QENBaseUnknown_var& object);
  HRESULT StoreInternalMappingInstance(const QENIExchangeProductInstance_var& instance,
                                       void* object);
  HRESULT StoreInternalMappingInstance(const QENIExchangeProductInstance_var& instance,
                                       const QENBaseUnknown_var& object);
  // The object filed under the instance's internal-mapping identifier (borrowed): S_OK;
  // E_INVALIDARG for a null instance, E_NOINTERFACE without life-cycle data, E_UNEXPECTED without an
  // internal-mapping identifier, E_FAIL when nothing is filed under it (object untouched on failure).
  HRESULT GetInternalMappingInstance(const QENIExchangeProductInstance_var& instance,
                                     void*& object) const;
  // As above; on success object receives the record's object with its own reference, or null when
  // the record holds none (S_OK then too); on failure object is untouched.
  HRESULT GetInternalMappingInstance(const QENIExchangeProductInstance_var& instance,
                                     QENBaseUnknown_var& object) const;

private:
  QENDXAssemblyDataMapping() = default;

  struct InstanceRecord
  {
    QENUnicodeString out;
    void* object = nullptr; // a QENBaseUnknown*, one reference owned
    INSTANCE_TYPE type = INSTANCE_TYPE_STORED_ID;
  };
  using GeometryMap = std::unordered_map<QENDXUnicodeString, std::shared_ptr<LocateElembyZRMID>,
                                         QENDXUnicodeStringHash>;

  static QENUnicodeString GetInternalMappingUID(QENIExchangeProductLifeCycle* lifeCycle,
                                                const QENUnicodeString& kind);
  HRESULT StoreInternalMappingAny(QENIExchangeProductLifeCycle* lifeCycle, void* object);
  // The store of a product or an instance (element): the untyped form, and the form that stores
  // object's GetImpl(0) with a reference of its own.
  HRESULT StoreInternalMappingOf(QENBaseUnknown* element, void* object);
  HRESULT StoreInternalMappingOf(QENBaseUnknown* element, const QENBaseUnknown_var& object);

  static QENDXAssemblyDataMapping* _pInstance; // NOLINT(bugprone-reserved-identifier)

  std::unordered_map<QENDXUnicodeString, InstanceRecord, QENDXUnicodeStringHash> _instances;
  std::unordered_map<QENDXUnicodeString, GeometryMap, QENDXUnicodeStringHash> _geometries;
};
