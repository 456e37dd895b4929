// The junction dots that the wires at one pin give each other, kept for a batch of
// new wires (an uploaded program's wiring). CDiagramEditor::FindJunction compares a new
// wire with every wire at the pin, step by step from the pin: a thousand wires from
// one output cost half a million comparisons. The index keeps the wires' segments by
// their step number and starting point, so that a new wire meets only the segments
// that start where its own do, and each wire's dot is set at most once: the dots are
// exactly those of FindJunction against every wire, at a cost that grows with the
// points of the wires, not with their number squared.
//
// It holds the wires' points as they were when they joined: it is valid while no
// wire at the pin changes its path (a batch adds and removes whole wires only).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/types.h"

class CConnectLineObj;

class CJunctionIndex {
 public:
  explicit CJunctionIndex(int pin) : m_nPin(pin) {}

  // Takes in the wires of atPin that joined it since the last call, all but skip.
  // When atPin lost wires meanwhile, the index starts again from all of them.
  void CatchUp(std::span<CConnectLineObj* const> atPin, const CConnectLineObj* skip);
  // Sets the dots that FindJunction(a, wire, pin) sets, for every wire a of the index.
  void Mark(CConnectLineObj* wire);
  // Makes wire one of the wires that later ones are compared with.
  void Add(CConnectLineObj* wire);
  // The wire left the pin's list: it stood at pos, and atPin holds the others in
  // their order. The index goes on as if it had been made from them: the
  // wire's segments go, and the longest of each of their buckets is that of the
  // segments left (the dots already set stay set, as a batch never clears one).
  void Remove(const CConnectLineObj* wire, size_t pos, std::span<CConnectLineObj* const> atPin);

 private:
  // A segment's kind: no length, up or down, right or left; slanted ones meet nothing.
  enum Kind { kPoint, kUp, kDown, kRight, kLeft, kKinds, kSlanted = kKinds };
  // A segment of a wire that joined, in one pool for the whole index; the lists
  // of a bucket run through the pool by index (-1 ends them). A member that
  // leaves stays in the pool, out of every list.
  struct Member {
    CConnectLineObj* wire;
    int first;            // the index of the segment's point nearer the pin
    int next;             // and of the other
    long long length;     // the segment's length when it joined
    int nextAll = -1;     // the bucket's members, in the order they joined
    int nextLonger = -1;  // the bucket's members without a dot at next, shortest first
  };
  // The segments of one kind that start at one point, one step from the pin.
  struct Bucket {
    int head = -1, tail = -1;  // all members
    int undotted = -1;  // the first member (in the list of all) from which on none has its dot at first
    int shortest = -1, longestUndotted = -1;  // the members without a dot at next, by length
    long long longest = 0;
  };
  struct Key {
    int step;
    CPoint at;
    bool operator==(const Key& o) const { return step == o.step && at == o.at; }
  };
  // The buckets of every kind at one key, by their index (-1: none yet, as good
  // as an empty bucket).
  struct Group {
    int kinds[kKinds] = {-1, -1, -1, -1, -1};
  };

  // Whether the wire is read from its start (forward) or end at the pin; false when
  // neither of its ends is on a pin of this number.
  bool Read(const CConnectLineObj* wire, bool* forward) const;
  static Kind Classify(CPoint from, CPoint to, long long* length);
  // Calls visit(step, from, member, kind) for each segment of the wire, read from
  // the pin, that is not slanted.
  template <class Visit>
  void ForEachSegment(CConnectLineObj* wire, Visit&& visit) const;
  // The group's bucket of the kind, or null; MakeBucket makes it when there is none.
  Bucket* BucketOf(const Group& group, int kind) {
    const int b = group.kinds[kind];
    return b < 0 ? nullptr : &m_buckets[static_cast<size_t>(b)];
  }
  Bucket& MakeBucket(Group& group, int kind);
  static void Dot(CConnectLineObj* wire, int index);
  void DotAll(Bucket& bucket);
  // The group of the key, or null; Make makes it when there is none.
  Group* Find(const Key& key);
  Group* Make(const Key& key);
  void Clear();

  int m_nPin;
  // Open addressing: a slot holds a key and its group's index (-1: empty).
  struct Slot {
    Key key;
    int group = -1;
  };
  std::vector<Slot> m_slots;
  std::vector<Group> m_groups;
  std::vector<Bucket> m_buckets;
  std::vector<Member> m_members;
  size_t m_nSeen = 0;                        // wires of the pin's list taken in
  const CConnectLineObj* m_pLast = nullptr;  // the last of them
};
