// Transfer counts of one entity type and the report's list of them.
#include "QENReportByType.h"

#include <limits>

// Adds to 32-bit counters that stop at their limits, and sorts the list of per-type entries
// through an adapter from untyped to typed pointers.
void QENReportByType::Add(std::int32_t& counter, std::int32_t n) noexcept
{
  // Adding in 64 bits keeps the sum exact: 2147483647 + 1 gives 2147483648 here and is stored as
  // 2147483647.
  const std::int64_t sum = static_cast<std::int64_t>(counter) + n;
  if (sum > std::numeric_limits<std::int32_t>::max())
    counter = std::numeric_limits<std::int32_t>::max();
  else if (sum < std::numeric_limits<std::int32_t>::min())
    counter = std::numeric_limits<std::int32_t>::min();
  else
    counter = static_cast<std::int32_t>(sum);
}

int QENReportByType::TypeCompare(const QENReportByType* a, const QENReportByType* b) noexcept
{
  if (!a || !b) return 1;
  return a->_typ < b->_typ ? -1 : 1;
}

void QENListPtrQENReportByType::QuickSort(Compare compare)
{
  if (!compare) return;
  _items.QuickSort([compare](void* a, void* b) {
    return compare(static_cast<const QENReportByType*>(a), static_cast<const QENReportByType*>(b));
  });
}
