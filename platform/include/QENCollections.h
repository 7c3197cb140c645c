// Platform collections. Positions count from 1; Locate gives 0 when the value is absent.
//
//   QENListVal<T>              list of values (QENListValQENUnicodeString, QENListValQENLONG32, ...)
//   QENRawCollint              list of int
//   QENRawCollPV               list of untyped pointers (not owned)
//   QENHashDico                name -> untyped pointer dictionary (not owned)
//   QENSysSimpleHashTable<T>   set of pointers hashed by a caller-given hash, compared by value
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KorvaneExport.h"
#include "QENUnicodeString.h"

template <class T>
class QENListVal
{
public:
  QENListVal() = default;
  explicit QENListVal(int reserve)
  {
    if (reserve > 0) _items.reserve(static_cast<std::size_t>(reserve));
  }

  int Size() const noexcept { return static_cast<int>(_items.size()); }
  bool IsEmpty() const noexcept { return _items.empty(); }

  // 1-based access; the position must lie in [1, Size()].
  T& operator[](int position) { return _items[static_cast<std::size_t>(position - 1)]; }
  const T& operator[](int position) const { return _items[static_cast<std::size_t>(position - 1)]; }

  void Append(const T& v) { _items.push_back(v); }
  void Append(T&& v) { _items.push_back(std::move(v)); }
  void Append(const QENListVal& other)
  {
    _items.insert(_items.end(), other._items.begin(), other._items.end());
  }
  // Inserts v so that it ends at position (1..Size()+1).
  void InsertAt(int position, const T& v)
  {
    const std::size_t at = static_cast<std::size_t>(std::clamp(position, 1, Size() + 1) - 1);
    _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(at), v);
  }

  // Position of the first element equal to v at or after from, or 0.
  int Locate(const T& v, int from = 1) const
  {
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 1) - 1); i < _items.size(); ++i)
      if (_items[i] == v) return static_cast<int>(i + 1);
    return 0;
  }

  // Removes the element at position; gives 1 when removed, 0 when out of range.
  int RemovePosition(int position)
  {
    if (position < 1 || position > Size()) return 0;
    _items.erase(_items.begin() + (position - 1));
    return 1;
  }
  // Removes the first element equal to v; gives its former position or 0.
  int RemoveValue(const T& v)
  {
    const int p = Locate(v);
    if (p) RemovePosition(p);
    return p;
  }
  void RemoveAll() noexcept { _items.clear(); }

  // Sorts with a three-way compare function (negative: a before b).
  template <class Compare>
  void QuickSort(Compare compare)
  {
    std::stable_sort(_items.begin(), _items.end(),
                     [&](const T& a, const T& b) { return compare(a, b) < 0; });
  }

  bool operator==(const QENListVal& o) const { return _items == o._items; }
  bool operator!=(const QENListVal& o) const { return _items != o._items; }

  // Standard iteration for range-for.
  auto begin() noexcept { return _items.begin(); }
  auto end() noexcept { return _items.end(); }
  auto begin() const noexcept { return _items.begin(); }
  auto end() const noexcept { return _items.end(); }

  std::vector<T>& Items() noexcept { return _items; }
  const std::vector<T>& Items() const noexcept { return _items; }

private:
  std::vector<T> _items;
};

using QENListValQENUnicodeString = QENListVal<QENUnicodeString>;
using QENListValQENString = QENListVal<QENString>;
using QENListValQENLONG32 = QENListVal<std::int32_t>;
using QENRawCollint = QENListVal<int>;
using QENRawCollPV = QENListVal<void*>;

// The platform's pointer hash, for tables keyed by object identity (the address's bits mixed so
// that aligned addresses spread over the buckets).
struct QENSimpleHashIt
{
  std::size_t operator()(const void* p) const noexcept
  {
    std::uint64_t x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
  }
};

// Dictionary from a name to a pointer it does not own.
class QENHashDico
{
public:
  // Gives 1 when inserted, 0 when the name was already present (the old value stays).
  int Insert(const QENUnicodeString& name, void* value)
  {
    return _map.emplace(name.Bytes(), value).second ? 1 : 0;
  }
  // The value stored for name, or null.
  void* Locate(const QENUnicodeString& name) const
  {
    const auto it = _map.find(name.Bytes());
    return it == _map.end() ? nullptr : it->second;
  }
  int Remove(const QENUnicodeString& name) { return static_cast<int>(_map.erase(name.Bytes())); }
  int Size() const noexcept { return static_cast<int>(_map.size()); }
  void RemoveAll() noexcept { _map.clear(); }

private:
  std::unordered_map<std::string, void*> _map;
};

// Set of pointers to T, hashed by Hash(const T&) and compared by Equal(const T&, const T&).
// Locate gives the stored pointer equal to the probe, or null (0) when absent. Not owned.
// An open-addressing table (linear probing, at most half full) whose slots keep each element's
// hash beside its pointer, so that a lookup compares an element only on an equal hash; a removal
// shifts the following run back (no tombstones). Iteration order is unspecified.
template <class T, class Hash, class Equal = std::equal_to<T>>
class QENSysSimpleHashTable
{
  struct Slot
  {
    std::size_t hash = 0;
    T* element = nullptr;
  };

public:
  // Gives 1 when inserted, 0 when an equal element is already present.
  int Insert(T* element)
  {
    if (!element) return 0;
    const std::size_t h = HashOf(*element);
    if (!_slots.empty()) {
      for (std::size_t i = h & Mask(); _slots[i].element; i = (i + 1) & Mask())
        if (_slots[i].hash == h && Equal()(*_slots[i].element, *element)) return 0;
    }
    if ((_size + 1) * 2 > _slots.size()) Grow();
    Place(h, element);
    ++_size;
    return 1;
  }
  T* Locate(const T& probe) const
  {
    const std::size_t at = Find(probe);
    return at == npos ? nullptr : _slots[at].element;
  }
  int Remove(const T& probe)
  {
    std::size_t hole = Find(probe);
    if (hole == npos) return 0;
    _slots[hole] = Slot();
    --_size;
    // Move back every element of the run that its home slot lets fill the hole.
    for (std::size_t i = (hole + 1) & Mask(); _slots[i].element; i = (i + 1) & Mask()) {
      const std::size_t home = _slots[i].hash & Mask();
      if (((i - home) & Mask()) >= ((i - hole) & Mask())) {
        _slots[hole] = _slots[i];
        _slots[i] = Slot();
        hole = i;
      }
    }
    return 1;
  }
  int Size() const noexcept { return static_cast<int>(_size); }
  void RemoveAll() noexcept
  {
    _slots.clear();
    _size = 0;
  }

  // Iteration over the stored pointers.
  class const_iterator
  {
  public:
    const_iterator(const Slot* at, const Slot* end) : _at(at), _end(end) { Skip(); }
    T* operator*() const { return _at->element; }
    const_iterator& operator++()
    {
      ++_at;
      Skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return _at == o._at; }
    bool operator!=(const const_iterator& o) const { return _at != o._at; }

  private:
    void Skip()
    {
      while (_at != _end && !_at->element) ++_at;
    }
    const Slot* _at;
    const Slot* _end;
  };
  const_iterator begin() const noexcept
  {
    return const_iterator(_slots.data(), _slots.data() + _slots.size());
  }
  const_iterator end() const noexcept
  {
    return const_iterator(_slots.data() + _slots.size(), _slots.data() + _slots.size());
  }

private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The caller's hash, spread over the bits the mask keeps (a poor hash still probes well).
  static std::size_t HashOf(const T& t)
  {
    const auto h = static_cast<std::uint64_t>(Hash()(t));
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 16);
  }
  std::size_t Mask() const noexcept { return _slots.size() - 1; }

  std::size_t Find(const T& probe) const
  {
    if (_slots.empty()) return npos;
    const std::size_t h = HashOf(probe);
    for (std::size_t i = h & Mask(); _slots[i].element; i = (i + 1) & Mask())
      if (_slots[i].hash == h && Equal()(*_slots[i].element, probe)) return i;
    return npos;
  }
  void Place(std::size_t h, T* element)
  {
    std::size_t i = h & Mask();
    while (_slots[i].element) i = (i + 1) & Mask();
    _slots[i] = Slot{h, element};
  }
  void Grow()
  {
    std::vector<Slot> old(std::max<std::size_t>(16, _slots.size() * 2));
    old.swap(_slots);
    for (const Slot& s : old)
      if (s.element) Place(s.hash, s.element);
  }

  std::vector<Slot> _slots; // size 0 or a power of two
  std::size_t _size = 0;
};
