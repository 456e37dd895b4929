#include "model/owning_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Item {
  explicit Item(int v) : value(v) {}
  int value;
};

// Short lists are searched, long ones keep an index: both answer alike, and
// the index follows every way an object joins or leaves the list.
TEST(OwningListTest, LookupsFollowEveryChangeAtAnyLength) {
  for (int length : {5, 200}) {
    COwningList<Item> list;
    std::vector<Item*> items;
    for (int i = 0; i < length; ++i) items.push_back(list.AddTail(std::make_unique<Item>(i)));
    const Item outsider(-1);
    EXPECT_FALSE(list.Contains(&outsider));
    EXPECT_FALSE(list.Contains(nullptr));
    EXPECT_EQ(list.Detach(&outsider), nullptr);

    // Out of the middle, back in at the head, the tail and a position.
    std::unique_ptr<Item> middle = list.Detach(items[static_cast<size_t>(length / 2)]);
    ASSERT_EQ(middle.get(), items[static_cast<size_t>(length / 2)]);
    EXPECT_FALSE(list.Contains(middle.get()));
    EXPECT_EQ(list.Detach(middle.get()), nullptr);
    Item* head = list.AddHead(std::move(middle));
    EXPECT_TRUE(list.Contains(head));
    EXPECT_EQ(list.GetHead(), head);
    Item* inserted = list.InsertAt(2, std::make_unique<Item>(1000));
    EXPECT_EQ(list.IndexOf(inserted), 2);
    EXPECT_TRUE(list.Contains(inserted));
    std::unique_ptr<Item> first = list.DetachHead();
    EXPECT_EQ(first.get(), head);
    EXPECT_FALSE(list.Contains(head));
    EXPECT_EQ(list.GetCount(), length);

    // Every object is found and detached, tail first.
    std::vector<Item*> reversed(list.begin(), list.end());
    std::reverse(reversed.begin(), reversed.end());
    for (Item* item : reversed) {
      EXPECT_TRUE(list.Contains(item));
      EXPECT_NE(list.Detach(item), nullptr);
    }
    EXPECT_TRUE(list.IsEmpty());

    // After DeleteAll, new objects (perhaps at the old addresses) are found again.
    for (int i = 0; i < length; ++i) list.AddTail(std::make_unique<Item>(i));
    list.DeleteAll();
    Item* again = list.AddTail(std::make_unique<Item>(7));
    EXPECT_TRUE(list.Contains(again));
    EXPECT_EQ(list.Detach(again)->value, 7);
  }
}

// The index of a long list under churn: objects join and leave in a mixed
// order by the thousand (the index grows, and objects that leave shift others
// back along their probe runs), and every lookup agrees with what is in the
// list; objects that left, held elsewhere, are never found.
TEST(OwningListTest, IndexAgreesWithTheListUnderChurn) {
  COwningList<Item> list;
  std::vector<Item*> in;
  std::vector<std::unique_ptr<Item>> out;
  unsigned seed = 12345;
  auto next = [&seed](size_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<size_t>((seed >> 8) % n);
  };
  auto check = [&] {
    ASSERT_EQ(static_cast<size_t>(list.GetCount()), in.size());
    for (Item* item : in) ASSERT_TRUE(list.Contains(item)) << item->value;
    for (const auto& item : out) ASSERT_FALSE(list.Contains(item.get())) << item->value;
  };
  int value = 0;
  for (int step = 0; step < 12000; ++step) {
    const size_t what = next(10);
    if (in.size() < 40 || what < 5) {
      // Joins at the tail, the head or a position, new or back from outside.
      std::unique_ptr<Item> item;
      if (!out.empty() && what == 0) {
        const size_t k = next(out.size());
        item = std::move(out[k]);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        item = std::make_unique<Item>(value++);
      }
      Item* added = what == 1   ? list.AddHead(std::move(item))
                    : what == 2 ? list.InsertAt(static_cast<int>(next(in.size() + 1)), std::move(item))
                                : list.AddTail(std::move(item));
      in.push_back(added);
    } else if (what < 9 || step > 9000) {
      const size_t k = next(in.size());
      std::unique_ptr<Item> left = list.Detach(in[k]);
      ASSERT_EQ(left.get(), in[k]);
      in.erase(in.begin() + static_cast<std::ptrdiff_t>(k));
      out.push_back(std::move(left));
    } else {
      std::unique_ptr<Item> head = list.DetachHead();
      in.erase(std::find(in.begin(), in.end(), head.get()));
      out.push_back(std::move(head));
    }
    if (step % 1000 == 999) check();
  }
  check();
  EXPECT_EQ(list.Detach(nullptr), nullptr);
  std::vector<Item*> order(list.begin(), list.end());
  for (size_t i = 0; i < order.size(); i += 97) EXPECT_EQ(list.Detach(order[i]).get(), order[i]);
}

// A reader that kept the objects of a list in their order (the scan's index)
// can tell from the change count whether they are still the list's: every way
// an object joins or leaves the list counts, at any length; lookups and refused
// changes do not.
TEST(OwningListTest, ChangeCountFollowsEveryChangeOfObjects) {
  for (int length : {5, 200}) {
    COwningList<Item> list;
    for (int i = 0; i < length; ++i) list.AddTail(std::make_unique<Item>(i));
    const Item outsider(-1);
    std::unique_ptr<Item> held;
    struct Step {
      const char* what;
      std::function<void()> act;
      bool counts;
    };
    const Step steps[] = {
        {"add at the tail", [&] { list.AddTail(std::make_unique<Item>(100)); }, true},
        {"add at the head", [&] { list.AddHead(std::make_unique<Item>(101)); }, true},
        {"insert", [&] { list.InsertAt(3, std::make_unique<Item>(102)); }, true},
        {"detach", [&] { held = list.Detach(list.GetAt(2)); }, true},
        {"detach the head", [&] { held = list.DetachHead(); }, true},
        {"delete all", [&] { list.DeleteAll(); }, true},
        {"add again", [&] { list.AddTail(std::make_unique<Item>(103)); }, true},
        {"add nothing", [&] { list.AddTail(nullptr); }, false},
        {"detach an outsider", [&] { EXPECT_EQ(list.Detach(&outsider), nullptr); }, false},
        {"look up", [&] { EXPECT_TRUE(list.Contains(list.GetHead()) && list.IndexOf(&outsider) < 0); },
         false},
    };
    for (const Step& step : steps) {
      const unsigned long long before = list.GetChangeCount();
      step.act();
      EXPECT_EQ(list.GetChangeCount() != before, step.counts) << step.what << " at length " << length;
    }
  }
}

}  // namespace
