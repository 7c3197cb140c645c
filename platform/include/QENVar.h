// QENVar<T>: the `_var` smart pointer of the object model (QENBaseUnknown_var, QENIExchangeProduct_var...).
//
// A _var holds one reference to an object of type T (an interface or a class with InterfaceId()).
// - From a raw T* (constructor, assignment): adds a reference; the caller keeps its own.
//   Attach(T*) adopts a reference without adding one (for `new` objects and factory results).
// - From another _var or raw pointer of an unrelated type: QueryInterface for T; null when the object
//   does not serve T. From a derived type: a plain conversion.
// - operator-> and operator* on a null _var raise a platform error (QENError, catalog
//   "KorvaneInfrastructure", key "QENVar.Error.NullPointer") instead of crashing.
// - Comparison (==, !=, IsSameObject): object identity, i.e. the pointers QueryInterface gives for
//   QENBaseUnknown (what the library's identity tables use).
//
// Threads: a _var is not synchronised; distinct _vars to one object may be used from several threads.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "KorvaneExport.h"
#include "QENTypes.h"

class QENBaseUnknown;

// Raises the null-_var platform error; typeName names the _var's type in the message.
[[noreturn]] KORVANE_API void QENRaiseNullVar(const char* typeName);
// The object's identity (QueryInterface for QENBaseUnknown, reference dropped at once), or null.
KORVANE_API const void* QENObjectIdentity(QENBaseUnknown* object) noexcept;

template <class T>
class QENVar
{
public:
  using element_type = T;

  QENVar() noexcept = default;
  QENVar(std::nullptr_t) noexcept {}
  QENVar(T* p) noexcept : _p(p) { AddRefOf(_p); }
  QENVar(const QENVar& o) noexcept : _p(o._p) { AddRefOf(_p); }
  QENVar(QENVar&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
  template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
  QENVar(const QENVar<U>& o)
  {
    _p = Convert(o.Get());
  }
  template <class U,
            class = std::enable_if_t<!std::is_same_v<U, T> && !std::is_convertible_v<U*, T*>>>
  explicit QENVar(U* p)
  {
    _p = Convert(p);
  }
  ~QENVar() { ReleaseOf(_p); }

  QENVar& operator=(const QENVar& o) noexcept
  {
    if (this != &o) Reset(o._p);
    return *this;
  }
  QENVar& operator=(QENVar&& o) noexcept
  {
    if (this != &o) {
      T* old = _p;
      _p = std::exchange(o._p, nullptr);
      ReleaseOf(old);
    }
    return *this;
  }
  QENVar& operator=(T* p) noexcept
  {
    Reset(p);
    return *this;
  }
  QENVar& operator=(std::nullptr_t) noexcept
  {
    Reset(nullptr);
    return *this;
  }
  template <class U, class = std::enable_if_t<!std::is_same_v<U, T>>>
  QENVar& operator=(const QENVar<U>& o)
  {
    T* n = Convert(o.Get());
    T* old = _p;
    _p = n;
    ReleaseOf(old);
    return *this;
  }

  // Adopts one reference held by the caller (no AddRef); the former object is released.
  void Attach(T* p) noexcept
  {
    T* old = _p;
    _p = p;
    ReleaseOf(old);
  }
  // Gives up the reference to the caller without releasing it.
  T* Detach() noexcept { return std::exchange(_p, nullptr); }

  T* Get() const noexcept { return _p; }
  bool IsNull() const noexcept { return _p == nullptr; }
  explicit operator bool() const noexcept { return _p != nullptr; }
  bool operator!() const noexcept { return _p == nullptr; }

  T* operator->() const
  {
    if (!_p) QENRaiseNullVar(T::InterfaceId().name);
    return _p;
  }
  T& operator*() const
  {
    if (!_p) QENRaiseNullVar(T::InterfaceId().name);
    return *_p;
  }

  // Address for an out parameter (QueryInterface, QENInstantiateComponent): releases the current
  // object first; the callee stores a pointer holding one reference.
  void** GetOutAddress() noexcept
  {
    Reset(nullptr);
    return reinterpret_cast<void**>(&_p);
  }

  template <class U>
  bool IsSameObject(const QENVar<U>& o) const noexcept
  {
    return QENObjectIdentity(BaseOf(_p)) == QENObjectIdentity(QENVar<U>::BaseOf(o.Get()));
  }
  template <class U>
  bool operator==(const QENVar<U>& o) const noexcept
  {
    return IsSameObject(o);
  }
  template <class U>
  bool operator!=(const QENVar<U>& o) const noexcept
  {
    return !IsSameObject(o);
  }
  bool operator==(std::nullptr_t) const noexcept { return _p == nullptr; }
  bool operator!=(std::nullptr_t) const noexcept { return _p != nullptr; }

  static QENBaseUnknown* BaseOf(T* p) noexcept
  {
    return p ? static_cast<QENBaseUnknown*>(p) : nullptr;
  }

private:
  static void AddRefOf(T* p) noexcept
  {
    if (p) static_cast<QENBaseUnknown*>(p)->AddRef();
  }
  static void ReleaseOf(T* p) noexcept
  {
    if (p) static_cast<QENBaseUnknown*>(p)->Release();
  }
  void Reset(T* p) noexcept
  {
    AddRefOf(p);
    T* old = _p;
    _p = p;
    ReleaseOf(old);
  }

  template <class U>
  static T* Convert(U* p)
  {
    if (!p) return nullptr;
    if constexpr (std::is_convertible_v<U*, T*>) {
      T* t = p;
      AddRefOf(t);
      return t;
    } else {
      void* out = nullptr;
      if (static_cast<QENBaseUnknown*>(p)->QueryInterface(T::InterfaceId(), &out) < 0)
        return nullptr;
      return static_cast<T*>(out);
    }
  }

  T* _p = nullptr;
};

#include "QENBaseUnknown.h"
