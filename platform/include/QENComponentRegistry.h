// The process-wide component registry behind QENInstantiateComponent.
//
// A component is a name bound to a factory that makes a new object (one reference, held by the
// caller). The library registers its own components when it is loaded (QEN_REGISTER_COMPONENT in a
// source file); the host registers the framework's components (reporter, notification window,
// data-setup services) before it needs them. Registering a name again replaces its factory.
//
// Threads: registration and instantiation may be called from any thread (one mutex).
#pragma once

#include <functional>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

// Makes a new object holding one reference for the caller, or null. A plain function
// (QENCreateFunction, e.g. Class::CreateItself) or any callable.
using QENComponentFactory = std::function<QENBaseUnknown*()>;

// Result of QENInstantiateComponent when no component has that name.
constexpr HRESULT QEN_E_NOCOMPONENT = QENMakeHResult(0x80040154u);

// Binds name to factory; gives 1 when the name is new, 0 when an earlier factory was replaced,
// -1 when name or factory is null.
KORVANE_API int QENRegisterComponent(const char* name, QENComponentFactory factory);
// Removes the component; gives 1 when it existed.
KORVANE_API int QENUnregisterComponent(const char* name);
// Makes the component named name and asks it for iid. S_OK with *out holding one reference;
// QEN_E_NOCOMPONENT when no component has that name (or its factory gives null); E_NOINTERFACE when
// it does not serve iid; E_POINTER/E_INVALIDARG for null arguments. *out is null on failure.
KORVANE_API HRESULT QENInstantiateComponent(const char* name, const QENIID& iid, void** out);

// Convenience: instantiate straight into a _var (its former object is released).
template <class T>
HRESULT QENInstantiateComponent(const char* name, QENVar<T>& out)
{
  return QENInstantiateComponent(name, T::InterfaceId(), out.GetOutAddress());
}

// Registers a component from a static object's constructor (library load).
struct KORVANE_API QENComponentRegistrar
{
  QENComponentRegistrar(const char* name, QENComponentFactory factory) noexcept;
};

#define QEN_REGISTER_COMPONENT(Name, Factory)                                                      \
  namespace                                                                                        \
  {                                                                                                \
  const QENComponentRegistrar QEN_CONCAT_(qenComponentAtLoad_, __LINE__)(Name, Factory);           \
  }
