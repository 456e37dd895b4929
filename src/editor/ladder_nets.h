// CLadderNets: the electrical nodes of a ladder diagram's rungs. In a ladder
// an input of a contact, coil or function block may hold several wires
// (parallel branches): it reads the OR of every output joined to it through
// wires, outputs that share an input forming one node, a connector pair
// joining the node on to its partner's. Convert to FBD builds its OR blocks
// from the same nodes, so the simulation of a ladder and of its conversion
// agree. Only the power bus and the contacts drive a node (a coil and a
// function block have no wired output in a ladder).
//
// The nodes rest on the wires and the blocks as they are when built: build
// them again when either changes.
#pragma once

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/block_obj.h"

class CBlockObj;
class CZaradDoc;

class CLadderNets {
 public:
  // The nodes of doc's wires; none for a function-block diagram.
  void Build(const CZaradDoc& doc);
  void Clear() { m_feeders.clear(); }
  bool IsEmpty() const { return m_feeders.empty(); }

  // The outputs joined to the input pin, when the pin reads more (or other)
  // than the one block its link names; null when the link says it all.
  const std::vector<const CBlockObj*>* Feeders(const CBlockObj* block, int pin) const;

  // The contacts of a ladder diagram's operand group (each with its number,
  // in ascending number) reordered so that every contact comes after the
  // contacts that feed it, in the order of their numbers where the rungs
  // leave a choice. A loop of contacts (only a damaged file has one) keeps
  // number order for the rest.
  static void OrderContactsByRung(const CZaradDoc& doc, std::vector<std::pair<int, CBlockObj*>>* group);

 private:
  using PinFeeders = std::array<std::vector<const CBlockObj*>, kMaxInputPins>;
  // Every input pin's feeders, also those the link names alone.
  static std::unordered_map<const CBlockObj*, PinFeeders> AllFeeders(const CZaradDoc& doc);

  std::unordered_map<const CBlockObj*, PinFeeders> m_feeders;
};
