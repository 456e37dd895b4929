// Small open-addressing tables for lookups made by the thousand: no allocation
// per key.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

// An address mixed so that its low bits (aligned, hence mostly zero) spread
// over a table.
inline size_t MixPointer(const void* p) {
  const std::uint64_t h =
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

// The slot of an address in a table of 2^(64 - shift) slots: the high bits of
// the product mix every bit of the address.
inline size_t PointerSlot(const void* p, int shift) {
  return static_cast<size_t>(
      (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull) >> shift);
}

struct PointerHash {
  size_t operator()(const void* p) const { return MixPointer(p); }
};

// An int mixed likewise: the numbers of a diagram come in runs (inputs from
// 100, function blocks from 9000, ...) that would otherwise pile up in one
// stretch of a table and make long probes.
struct IntHash {
  size_t operator()(int key) const {
    const std::uint64_t h =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// A map of keys to ids (linear probing, the table at most half full). Nothing
// is erased (an id's owner tells whether it is still live).
template <typename Key, typename Hash>
class FlatIdMap {
 public:
  void Clear() { ClearFor(0); }
  // Room for n keys without growing: emptied, at the size n keys need.
  void ClearFor(size_t n) {
    size_t size = 64;
    while ((n + 1) * 2 > size) size *= 2;
    m_slots.assign(size, Slot{});
    m_count = 0;
  }
  // The key's id, or -1.
  int Find(const Key& key) const {
    if (m_slots.empty()) return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Hash()(key) & mask;; i = (i + 1) & mask) {
      if (m_slots[i].id < 0) return -1;
      if (m_slots[i].key == key) return m_slots[i].id;
    }
  }
  // The key's id; a key without one takes id (one probe either way).
  int FindOrAdd(const Key& key, int id) { return Enter(key, id).id; }
  // Sets the key's id, whether it had one or not.
  void Set(const Key& key, int id) { Enter(key, id).id = id; }

 private:
  struct Slot {
    Key key{};
    int id = -1;
  };
  // The key's slot; a key not in yet is entered with id.
  Slot& Enter(const Key& key, int id) {
    if (m_slots.empty() || (m_count + 1) * 2 > m_slots.size()) Grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Hash()(key) & mask;; i = (i + 1) & mask) {
      if (m_slots[i].id < 0) {
        m_slots[i] = Slot{key, id};
        ++m_count;
        return m_slots[i];
      }
      if (m_slots[i].key == key) return m_slots[i];
    }
  }
  void Grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    m_count = 0;
    for (const Slot& s : old)
      if (s.id >= 0) Set(s.key, s.id);
  }
  std::vector<Slot> m_slots;
  size_t m_count = 0;
};

// A map of keys to ids where each id indexes a list that holds its key
// (list[id] == key): the table holds the ids alone, 4 bytes a slot, so that
// the table of a large diagram stays small beside its list (linear probing,
// at most half full). Nothing is erased.
template <typename Key, typename Hash>
class FlatListIndex {
 public:
  // Room for n keys without growing: emptied, at the size n keys need.
  void ClearFor(size_t n) {
    size_t size = 64;
    while ((n + 1) * 2 > size) size *= 2;
    m_slots.assign(size, -1);
    m_count = 0;
  }
  // The key's id in list, or -1.
  template <typename List>
  int Find(const Key& key, const List& list) const {
    if (m_slots.empty()) return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Hash()(key) & mask;; i = (i + 1) & mask) {
      const int id = m_slots[i];
      if (id < 0 || list[static_cast<size_t>(id)] == key) return id;
    }
  }
  // The key's id in list; a key not in it yet takes id list.size(), and the
  // caller then appends it to list.
  template <typename List>
  int FindOrAdd(const Key& key, const List& list) {
    if ((m_count + 1) * 2 > m_slots.size()) Grow(list);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Hash()(key) & mask;; i = (i + 1) & mask) {
      const int id = m_slots[i];
      if (id < 0) {
        m_slots[i] = static_cast<int>(list.size());
        ++m_count;
        return m_slots[i];
      }
      if (list[static_cast<size_t>(id)] == key) return id;
    }
  }

 private:
  template <typename List>
  void Grow(const List& list) {
    m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), -1);
    const size_t mask = m_slots.size() - 1;
    for (size_t id = 0; id < list.size(); ++id) {
      size_t i = Hash()(list[id]) & mask;
      while (m_slots[i] >= 0) i = (i + 1) & mask;
      m_slots[i] = static_cast<int>(id);
    }
  }
  std::vector<int> m_slots;
  size_t m_count = 0;
};

// Something worked out from an object's class alone, kept per class: the
// classes are told apart by their type_info (a class has one; another of the
// same class found elsewhere only takes a slot of its own). Past N classes the
// answer is worked out each time.
template <typename Value, size_t N = 64>
class CPerClassCache {
  static_assert(N >= 2 && (N & (N - 1)) == 0, "a power of two");

 public:
  template <typename Object, typename F>
  Value Get(const Object& object, F compute) {
    const std::type_info* cls = &typeid(object);
    size_t i = PointerSlot(cls, 64 - std::countr_zero(N));
    for (size_t n = 0; n < N; ++n, i = (i + 1) % N) {
      if (m_slots[i].first == cls) return m_slots[i].second;
      if (m_slots[i].first == nullptr) {
        m_slots[i] = {cls, compute()};
        return m_slots[i].second;
      }
    }
    return compute();
  }

 private:
  std::array<std::pair<const std::type_info*, Value>, N> m_slots{};
};
