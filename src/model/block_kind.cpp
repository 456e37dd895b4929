#include "model/block_kind.h"

#include <array>
#include <unordered_map>

namespace {

std::unordered_map<int, BlockKind>& Kinds() {
  static std::unordered_map<int, BlockKind> kinds;
  return kinds;
}

// The type codes lie below this: their descriptors are found by index (the
// map's entries stay where they are when it grows); any other code in the map.
constexpr int kIndexedTypes = 1024;

std::array<const BlockKind*, kIndexedTypes>& ByType() {
  static std::array<const BlockKind*, kIndexedTypes> byType{};
  return byType;
}

}  // namespace

void RegisterBlockKind(const BlockKind& kind) {
  BlockKind& entry = Kinds()[kind.type];
  entry = kind;
  if (kind.type >= 0 && kind.type < kIndexedTypes) ByType()[static_cast<size_t>(kind.type)] = &entry;
}

const BlockKind* FindBlockKind(int type) {
  if (type >= 0 && type < kIndexedTypes) return ByType()[static_cast<size_t>(type)];
  const auto& kinds = Kinds();
  const auto it = kinds.find(type);
  return it == kinds.end() ? nullptr : &it->second;
}

const BlockKind& BlockKindOf(int type) {
  static const BlockKind kNoKind;
  const BlockKind* kind = FindBlockKind(type);
  return kind ? *kind : kNoKind;
}
