// QENReportByType: the transfer counts of one entity type in the translation report, and
// QENListPtrQENReportByType, the report's list of such records.
//
// The eight counters are ok, ko geometry, ko topology, degenerated, unsupported, unsupported
// child, out of model size and invalid. The SetStat operations add to their counter (they do not
// replace it); an addition that would leave the 32-bit range stops at its limit.
//
// Threads: plain data; one thread at a time.
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENCollections.h"
#include "QENUnicodeString.h"

class KORVANE_API QENReportByType
{
public:
  QENReportByType() = default;
  QENReportByType(const QENReportByType&) = default;
  QENReportByType& operator=(const QENReportByType&) = default;
  ~QENReportByType() = default;

  void SetTyp(const QENUnicodeString& type) { _typ = type; }
  void GetTyp(QENUnicodeString& type) const { type = _typ; }
  const QENUnicodeString& GetTyp() const noexcept { return _typ; }

  void SetStatOk(std::int32_t n) noexcept { Add(_statOk, n); }
  void SetStatKoGeometry(std::int32_t n) noexcept { Add(_statKoGeometry, n); }
  void SetStatKoTopology(std::int32_t n) noexcept { Add(_statKoTopology, n); }
  void SetStatDeg(std::int32_t n) noexcept { Add(_statDeg, n); }
  void SetStatUnsupported(std::int32_t n) noexcept { Add(_statUnsupported, n); }
  void SetStatUnsupportedChild(std::int32_t n) noexcept { Add(_statUnsupportedChild, n); }
  void SetStatOutModelSize(std::int32_t n) noexcept { Add(_statOutModelSize, n); }
  void SetStatInvalide(std::int32_t n) noexcept { Add(_statInvalide, n); }

  std::int32_t GetStatOk() const noexcept { return _statOk; }
  std::int32_t GetStatKoGeometry() const noexcept { return _statKoGeometry; }
  std::int32_t GetStatKoTopology() const noexcept { return _statKoTopology; }
  std::int32_t GetStatDeg() const noexcept { return _statDeg; }
  std::int32_t GetStatUnsupported() const noexcept { return _statUnsupported; }
  std::int32_t GetStatUnsupportedChild() const noexcept { return _statUnsupportedChild; }
  std::int32_t GetStatOutModelSize() const noexcept { return _statOutModelSize; }
  std::int32_t GetStatInvalide() const noexcept { return _statInvalide; }

  // -1 when a's type orders before b's (code point order), 1 otherwise, and 1 when either is null.
  // Never 0, so sorting with it keeps records of equal type in their order (stable sort).
  static int TypeCompare(const QENReportByType* a, const QENReportByType* b) noexcept;

  bool operator==(const QENReportByType&) const = default;

private:
  static void Add(std::int32_t& counter, std::int32_t n) noexcept;

  QENUnicodeString _typ;
  std::int32_t _statOk = 0;
  std::int32_t _statKoGeometry = 0;
  std::int32_t _statKoTopology = 0;
  std::int32_t _statDeg = 0;
  std::int32_t _statUnsupported = 0;
  std::int32_t _statUnsupportedChild = 0;
  std::int32_t _statOutModelSize = 0;
  std::int32_t _statInvalide = 0;
};

// List of record pointers on the platform's raw pointer collection; positions count from 1.
// The list does not own its records: the report that holds the list deletes them.
class KORVANE_API QENListPtrQENReportByType
{
public:
  using Compare = int (*)(const QENReportByType*, const QENReportByType*);

  QENListPtrQENReportByType() = default;
  QENListPtrQENReportByType(const QENListPtrQENReportByType&) = default;
  QENListPtrQENReportByType& operator=(const QENListPtrQENReportByType&) = default;
  ~QENListPtrQENReportByType() = default;

  int Size() const noexcept { return _items.Size(); }
  void Append(QENReportByType* record) { _items.Append(record); }
  // The record at position (1..Size()); null out of range.
  QENReportByType* operator[](int position) const noexcept
  {
    return position >= 1 && position <= _items.Size()
               ? static_cast<QENReportByType*>(_items[position])
               : nullptr;
  }
  // Position of record (0 when absent).
  int Locate(const QENReportByType* record) const
  {
    return _items.Locate(const_cast<QENReportByType*>(record));
  }
  // Removes the first occurrence of record; gives its former position or 0.
  int RemoveValue(const QENReportByType* record)
  {
    return _items.RemoveValue(const_cast<QENReportByType*>(record));
  }
  int RemovePosition(int position) { return _items.RemovePosition(position); }
  void RemoveAll() noexcept { _items.RemoveAll(); }
  // Stable sort with a three-way compare (negative: a before b).
  void QuickSort(Compare compare);

  // Same pointers in the same order.
  bool operator==(const QENListPtrQENReportByType& o) const { return _items == o._items; }
  bool operator!=(const QENListPtrQENReportByType& o) const { return !(*this == o); }

private:
  QENRawCollPV _items;
};
