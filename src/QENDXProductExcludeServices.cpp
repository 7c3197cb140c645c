/*
 * Keeps one shared set of objects that callers add and later look up. The set is created on first
 * use, which also registers the exit callback that deletes it; null objects are neither stored nor
 * found.
 */
#include "QENDXProductExcludeServices.h"

#include <cstdint>

#include "QENExitCallback.h"

QENDXProductExcludeServices* QENDXProductExcludeServices::_pInst = nullptr;

std::size_t QENDXProductExcludeServices::IdentityHash::operator()(
    const QENBaseUnknown_var& product) const noexcept
{
  const void* identity = QENObjectIdentity(product.Get());
  // Keeps the low 32 bits, so different objects may share a hash; the set's equality test tells
  // them apart.
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(identity));
}

QENDXProductExcludeServices* QENDXProductExcludeServices::GetInstance()
{
  if (!_pInst) {
    _pInst = new QENDXProductExcludeServices;
    vrm::internal::v1::exit_callback::do_register([] { OnExit(0); }, 3);
  }
  return _pInst;
}

void QENDXProductExcludeServices::AddProduct(QENBaseUnknown* product)
{
  if (!product) return;
  _products.insert(QENBaseUnknown_var(product));
}

unsigned char QENDXProductExcludeServices::Locate(const QENBaseUnknown_var& product) const
{
  if (!product) return 0;
  return _products.count(product) ? 1 : 0;
}

void QENDXProductExcludeServices::clear() { _products.clear(); }

int QENDXProductExcludeServices::OnExit(int)
{
  QENDXProductExcludeServices* instance = _pInst;
  _pInst = nullptr;
  delete instance;
  return 0;
}
