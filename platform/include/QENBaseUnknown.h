// QENBaseUnknown: root of the platform object model.
//
//   QENIID           interface (or class) identifier: a name, compared by name, plus the caster that
//                    answers QueryInterface for that type.
//   QENMetaClass     the identity of a class: class name, module name ("KorvaneServices"), parent
//                    metaclass and factory (CreateItself); IsAKindOf walks the parent chain.
//   QENBaseUnknown   reference-counted object: AddRef, Release (deletes at zero), QueryInterface,
//                    IsA / IsAKindOf by class name, GetImpl.
//   QENNull          tag "no base class" for a metaclass chain.
//
// Reference counting: a new object starts with one reference, owned by whoever made it; Release of
// the last reference deletes it. Copying an object gives the copy a fresh count of one. Objects on
// the stack (errors, for instance) are fine as long as nobody releases them.
//
// Interfaces are abstract classes deriving virtually from QENBaseUnknown and declaring
// QEN_DECLARE_INTERFACE(Name); an implementation class derives from the interfaces it serves and
// QueryInterface finds them without any table (the identifier's caster is a dynamic_cast). An
// object may also serve an interface through a TIE adapter registered for its class (QENTie.h).
//
// Classes with a metaclass declare QEN_DECLARE_CLASS(Class) in their body (Class unqualified: it is
// the registered name) and put
// QEN_IMPLEMENT_CLASS(Class, Parent) (factory gives null) or QEN_IMPLEMENT_CREATABLE_CLASS(Class,
// Parent) (factory makes `new Class`) in their source file, at namespace scope (Class may be
// qualified there), at most one per line; Parent is QENBaseUnknown, another class
// with a metaclass, or QENNull.
//
// Threads: AddRef/Release are atomic; metaclasses are made once, thread-safely, on first use.
#pragma once

#include <atomic>
#include <cstring>

#include "KorvaneExport.h"
#include "QENTypes.h"

class QENBaseUnknown;
class QENMetaClass;

// Identifier of an interface or a class. Two identifiers are the same when their names are equal, so
// that copies made in different modules still match.
struct QENIID
{
  const char* name;
  // Gives the object's pointer of this type (no reference added), or null when it has none.
  void* (*cast)(QENBaseUnknown* object);
};

inline bool operator==(const QENIID& a, const QENIID& b) noexcept
{
  return &a == &b || (a.name && b.name && std::strcmp(a.name, b.name) == 0);
}
inline bool operator!=(const QENIID& a, const QENIID& b) noexcept { return !(a == b); }

template <class T>
void* QENIIDCaster(QENBaseUnknown* object)
{
  return object ? static_cast<void*>(dynamic_cast<T*>(object)) : nullptr;
}

// Factory of a class or component: gives a new object holding one reference, or null.
using QENCreateFunction = QENBaseUnknown* (*)();

class KORVANE_API QENMetaClass
{
public:
  QENMetaClass(const char* className, const char* moduleName, const QENMetaClass* parent,
               QENCreateFunction factory) noexcept;
  QENMetaClass(const QENMetaClass&) = delete;
  QENMetaClass& operator=(const QENMetaClass&) = delete;

  const char* GetClassName() const noexcept { return _className; }
  const char* GetModuleName() const noexcept { return _moduleName; }
  const QENMetaClass* GetParent() const noexcept { return _parent; }
  // True when this class or one of its ancestors is named className.
  bool IsAKindOf(const char* className) const noexcept;
  // A new object made by the class's factory, or null when the class is not made that way.
  QENBaseUnknown* CreateInstance() const { return _factory ? _factory() : nullptr; }

  // The metaclass registered under className (made on first use of the class), or null.
  static const QENMetaClass* Find(const char* className) noexcept;

private:
  const char* _className;
  const char* _moduleName;
  const QENMetaClass* _parent;
  QENCreateFunction _factory;
};

// Tag used as the parent of a class whose metaclass has no base.
class QENNull
{
public:
  static const QENMetaClass* MetaObject() noexcept { return nullptr; }
};

#define QEN_MODULE_NAME "KorvaneServices"

// Declares an interface's identity inside its class body (public section follows).
#define QEN_DECLARE_INTERFACE(Name)                                                                \
public:                                                                                            \
  static const QENIID& InterfaceId() noexcept                                                      \
  {                                                                                                \
    static const QENIID id{#Name, &QENIIDCaster<Name>};                                            \
    return id;                                                                                     \
  }

// Declares a class's metaclass members inside its class body (public section follows).
#define QEN_DECLARE_CLASS(Class)                                                                   \
public:                                                                                            \
  static const char* ClassName() noexcept { return #Class; }                                       \
  static const QENIID& ClassId() noexcept                                                          \
  {                                                                                                \
    static const QENIID id{#Class, &QENIIDCaster<Class>};                                          \
    return id;                                                                                     \
  }                                                                                                \
  static const QENIID& InterfaceId() noexcept { return ClassId(); }                                \
  static const QENMetaClass* MetaObject();                                                         \
  static QENBaseUnknown* CreateItself();                                                           \
  const QENMetaClass* GetMetaObject() const override { return MetaObject(); }

#define QEN_CONCAT2_(a, b) a##b
#define QEN_CONCAT_(a, b) QEN_CONCAT2_(a, b)
#define QEN_IMPLEMENT_CLASS_WITH_FACTORY_(Class, Parent, Factory)                                  \
  const QENMetaClass* Class::MetaObject()                                                          \
  {                                                                                                \
    static const QENMetaClass meta(Class::ClassName(), QEN_MODULE_NAME, Parent::MetaObject(),      \
                                   Factory);                                                       \
    return &meta;                                                                                  \
  }                                                                                                \
  namespace                                                                                        \
  {                                                                                                \
  [[maybe_unused]] const QENMetaClass* const QEN_CONCAT_(qenMetaAtLoad_,                           \
                                                         __LINE__) = Class::MetaObject();          \
  }

// The class is registered under its name at library load; CreateItself gives null.
#define QEN_IMPLEMENT_CLASS(Class, Parent)                                                         \
  QENBaseUnknown* Class::CreateItself() { return nullptr; }                                        \
  QEN_IMPLEMENT_CLASS_WITH_FACTORY_(Class, Parent, &Class::CreateItself)

// The class is registered under its name at library load; CreateItself makes `new Class`.
// (Class names a class, also in `Class::`, where it cannot take parentheses.)
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QEN_IMPLEMENT_CREATABLE_CLASS(Class, Parent)                                               \
  QENBaseUnknown* Class::CreateItself() { return new Class; }                                      \
  QEN_IMPLEMENT_CLASS_WITH_FACTORY_(Class, Parent, &Class::CreateItself)
// NOLINTEND(bugprone-macro-parentheses)

class KORVANE_API QENBaseUnknown
{
public:
  QENBaseUnknown() noexcept : _refCount(1) {}
  QENBaseUnknown(const QENBaseUnknown&) noexcept : _refCount(1) {}
  QENBaseUnknown& operator=(const QENBaseUnknown&) noexcept { return *this; }
  virtual ~QENBaseUnknown();

  static const char* ClassName() noexcept { return "QENBaseUnknown"; }
  static const QENIID& ClassId() noexcept;
  static const QENIID& InterfaceId() noexcept { return ClassId(); }
  static const QENMetaClass* MetaObject();
  static QENBaseUnknown* CreateItself() { return nullptr; }

  // Adds a reference; gives the new count.
  virtual QENULONG32 AddRef() noexcept;
  // Drops a reference, deleting the object at zero; gives the new count.
  virtual QENULONG32 Release() noexcept;
  // Sets *out to the object's pointer of type iid with one reference added: S_OK; otherwise *out is
  // null and the result E_NOINTERFACE (E_POINTER when out is null). The object answers for every
  // type it derives from, then for the TIE adapters registered for its class chain.
  virtual HRESULT QueryInterface(const QENIID& iid, void** out);

  virtual const QENMetaClass* GetMetaObject() const { return MetaObject(); }
  // True when the object's class is className (IsA) or derives from it (IsAKindOf).
  bool IsA(const char* className) const noexcept;
  bool IsAKindOf(const char* className) const noexcept;
  // The implementation object behind an adapter (the adapter's target); the object itself otherwise.
  virtual QENBaseUnknown* GetImpl(int level = 0) noexcept;

  QENULONG32 GetRefCount() const noexcept { return _refCount.load(std::memory_order_relaxed); }

private:
  std::atomic<QENULONG32> _refCount;
};

// The identifier asked for when only the object's identity is wanted.
#define CLSID_QENBaseUnknown (QENBaseUnknown::ClassId())
#define IID_QENBaseUnknown (QENBaseUnknown::ClassId())

#include "QENVar.h"

using QENBaseUnknown_var = QENVar<QENBaseUnknown>;
