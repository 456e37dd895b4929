#include "platform/flat_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

// A hash that sends every key to a few slots: lookups must walk past the
// keys of other ids.
struct FewSlotsHash {
  size_t operator()(int key) const { return static_cast<size_t>(key % 3); }
};

// Keys in an order of their own, some met again, as a diagram's pins are.
std::vector<int> Keys() {
  std::vector<int> keys;
  std::uint32_t x = 12345;
  for (int i = 0; i < 2000; ++i) {
    x = x * 1103515245u + 12345u;
    keys.push_back(static_cast<int>((x >> 8) % 700) - 50);  // negative keys too
  }
  return keys;
}

template <typename Hash>
void ExpectIdsOfTheList(size_t room) {
  FlatListIndex<int, Hash> index;
  index.ClearFor(room);
  std::vector<int> list;
  std::map<int, int> ids;  // what each key's id must be: its place in the list
  for (int key : Keys()) {
    const auto before = list.size();
    const int id = index.FindOrAdd(key, list);
    const auto known = ids.find(key);
    if (known == ids.end()) {
      ASSERT_EQ(id, static_cast<int>(before)) << "a new key takes the next place, key " << key;
      list.push_back(key);
      ids.emplace(key, id);
    } else {
      ASSERT_EQ(id, known->second) << "a known key keeps its id, key " << key;
    }
  }
  for (int key = -60; key < 700; ++key) {
    const auto known = ids.find(key);
    EXPECT_EQ(index.Find(key, list), known == ids.end() ? -1 : known->second) << "key " << key;
  }
}

TEST(FlatListIndexTest, GivesEachKeyItsPlaceInTheListAsItGrows) {
  ExpectIdsOfTheList<IntHash>(0);    // grows many times
  ExpectIdsOfTheList<IntHash>(700);  // never grows
}

TEST(FlatListIndexTest, KeysOfOneSlotKeepTheirOwnIds) {
  ExpectIdsOfTheList<FewSlotsHash>(0);
}

TEST(FlatListIndexTest, AnEmptyIndexFindsNothing) {
  const FlatListIndex<int, IntHash> index;
  const std::vector<int> list;
  EXPECT_EQ(index.Find(7, list), -1);
}

}  // namespace
