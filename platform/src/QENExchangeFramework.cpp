// The host-installed framework services: applicative-data mapping and versioning table.
#include <atomic>

#include "QENDXApplicativeDataMapping.h"
#include "QENZUZIVersioningMapping.h"

namespace
{
// Raw pointers that nothing in these functions deletes: the slots only record which instance is
// installed.
std::atomic<QENDXApplicativeDataMapping*> g_mapping{nullptr};
std::atomic<QENDXApplicativeDataMapping* (*)()> g_mappingFactory{nullptr};
std::atomic<QENZUZIVersioningMapping*> g_versioning{nullptr};
} // namespace

QENDXApplicativeDataMapping::~QENDXApplicativeDataMapping()
{
  // The exchange needs a variable it may overwrite, hence the copy of this. It clears the slot
  // only if it still holds this object, so destroying a replaced mapping leaves its successor
  // installed.
  QENDXApplicativeDataMapping* self = this;
  g_mapping.compare_exchange_strong(self, nullptr); // never leave a dangling instance
}

QENDXApplicativeDataMapping* QENDXApplicativeDataMapping::GetInstance() noexcept
{
  return g_mapping.load();
}

QENDXApplicativeDataMapping* QENDXApplicativeDataMapping::CreateInstance()
{
  if (QENDXApplicativeDataMapping* m = g_mapping.load()) return m;
  if (auto factory = g_mappingFactory.load()) {
    QENDXApplicativeDataMapping* made = factory();
    QENDXApplicativeDataMapping* expected = nullptr;
    // If another thread installed a mapping while the factory ran, the exchange fails and fills
    // expected with that one, which is returned. A null from the factory is not stored, so the
    // next call asks again.
    if (made && !g_mapping.compare_exchange_strong(expected, made)) return expected;
    return made;
  }
  return nullptr;
}

void QENDXApplicativeDataMapping::SetInstance(QENDXApplicativeDataMapping* mapping) noexcept
{
  g_mapping.store(mapping);
}
void QENDXApplicativeDataMapping::SetFactory(QENDXApplicativeDataMapping* (*factory)()) noexcept
{
  g_mappingFactory.store(factory);
}

QENZUZIVersioningMapping::~QENZUZIVersioningMapping()
{
  QENZUZIVersioningMapping* self = this;
  g_versioning.compare_exchange_strong(self, nullptr);
}

QENZUZIVersioningMapping* QENZUZIVersioningMapping::GetInstance() noexcept
{
  return g_versioning.load();
}
void QENZUZIVersioningMapping::SetInstance(QENZUZIVersioningMapping* mapping) noexcept
{
  g_versioning.store(mapping);
}
