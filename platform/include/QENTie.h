// TIE adapters: how an object serves an interface it does not derive from.
//
// QENTie<I, Impl> derives from the interface I and forwards to an implementation object of class
// Impl (which derives from QENBaseUnknown, not from I). The adapter holds one reference to the
// implementation; GetImpl and Target give it. QueryInterface answers I itself and hands every other
// identifier, QENBaseUnknown included, to the implementation, so that identity comparisons see the
// implementation object.
//
// A concrete adapter derives from QENTie<I, Impl> and writes the interface's slots as forwards:
//
//   class TIEQENIExchangeReportQENEExchangeReport : public QENTie<QENIExchangeReport, QENEExchangeReport>
//   { public: using QENTie::QENTie;
//     HRESULT PutMessageInReport(const QENUnicodeString& t) override { return Target()->PutMessageInReport(t); } };
//
// and registers itself for the pair (implementation class name, interface) with QEN_REGISTER_TIE; a
// QueryInterface for I on any object whose class chain holds that class name then makes an adapter.
//
// Threads: the adapter dictionary may be used from any thread (one mutex).
#pragma once

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

// Makes a new adapter (one reference) serving an interface for impl, or null.
using QENTieCreateFunction = QENBaseUnknown* (*)(QENBaseUnknown* impl, QENBaseUnknown* outer);

// Binds (className, interfaceName) to an adapter factory; gives 1 when new, 0 when replaced.
KORVANE_API int QENRegisterTie(const char* className, const char* interfaceName,
                               QENTieCreateFunction factory);
KORVANE_API int QENUnregisterTie(const char* className, const char* interfaceName);
// The factory registered for the pair, or null.
KORVANE_API QENTieCreateFunction QENFindTie(const char* className,
                                            const char* interfaceName) noexcept;

template <class I, class Impl>
class QENTie : public I
{
public:
  // impl: the implementation object (a reference is added); outer: the object the adapter speaks
  // for (impl when null), kept without a reference.
  explicit QENTie(Impl* impl, QENBaseUnknown* outer = nullptr) noexcept : _impl(impl), _outer(outer)
  {
    if (_impl) static_cast<QENBaseUnknown*>(_impl)->AddRef();
  }
  QENTie(const QENTie&) = delete;
  QENTie& operator=(const QENTie&) = delete;
  ~QENTie() override
  {
    if (_impl) static_cast<QENBaseUnknown*>(_impl)->Release();
  }

  HRESULT QueryInterface(const QENIID& iid, void** out) override
  {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == I::InterfaceId()) {
      *out = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    if (!_impl) return E_NOINTERFACE;
    return static_cast<QENBaseUnknown*>(_impl)->QueryInterface(iid, out);
  }
  QENBaseUnknown* GetImpl(int = 0) noexcept override { return static_cast<QENBaseUnknown*>(_impl); }

  Impl* Target() const noexcept { return _impl; }
  QENBaseUnknown* Outer() const noexcept
  {
    return _outer ? _outer : static_cast<QENBaseUnknown*>(_impl);
  }

private:
  Impl* _impl;
  QENBaseUnknown* _outer;
};

// Standard factory for an adapter class Tie(Impl*, QENBaseUnknown* outer).
template <class Tie, class Impl>
QENBaseUnknown* QENMakeTie(QENBaseUnknown* impl, QENBaseUnknown* outer)
{
  Impl* typed = dynamic_cast<Impl*>(impl);
  return typed ? static_cast<QENBaseUnknown*>(new Tie(typed, outer)) : nullptr;
}

struct KORVANE_API QENTieRegistrar
{
  QENTieRegistrar(const char* className, const char* interfaceName,
                  QENTieCreateFunction factory) noexcept;
};

// At library load: QueryInterface for Interface on an Impl object makes a Tie adapter.
#define QEN_REGISTER_TIE(Tie, Impl, Interface)                                                     \
  namespace                                                                                        \
  {                                                                                                \
  const QENTieRegistrar QEN_CONCAT_(qenTieAtLoad_, __LINE__)(Impl::ClassName(),                    \
                                                             Interface::InterfaceId().name,        \
                                                             &QENMakeTie<Tie, Impl>);              \
  }
