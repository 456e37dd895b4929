// CLadderNets: the electrical nodes of a ladder diagram's rungs. In a ladder
// an input of a contact, coil or function block may hold several wires
// (parallel branches): it reads the OR of every output joined to it through
// wires, outputs that share an input forming one node, a connector pair
// joining the node on to its partner's. Convert to FBD builds its OR blocks
// from the same nodes, so the simulation of a ladder and of its conversion
// agree. Only the power bus and the contacts drive a node (a coil and a
// function block have no wired output in a ladder).
//
// Power flows through a node from the drivers that pass it (the power bus, a
// contact whose output is on) along the wires, through the pins they meet and
// the connector pairs, to the inputs that read the node; the wires it flows
// along are the ones that carry power (WirePower).
//
// Built in time linear in the wires and blocks: each node keeps its drivers
// once, however many inputs it has. The nodes rest on the wires, the blocks
// and the connector pairs as they are when built: build them again when any
// of them changes.
#pragma once

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "model/block_obj.h"
#include "platform/flat_map.h"

class CBlockObj;
class CConnectLineObj;
class CConnectorPairIndex;
class CZaradDoc;

class CLadderNets {
 public:
  // The nodes of doc's wires, pairs taken from the index of doc's connector
  // pairs; none for a function-block diagram.
  void Build(const CZaradDoc& doc, const CConnectorPairIndex& pairs);
  void Clear();
  // True when no input pin reads its node (a function-block diagram).
  bool IsEmpty() const { return m_nReadingPins == 0; }

  // The outputs joined to the input pin, when the pin reads more (or other)
  // than the one block its link names; empty when the link says it all.
  std::span<const CBlockObj* const> Feeders(const CBlockObj* block, int pin) const;

  // The contacts of a ladder diagram's operand group (each with its number,
  // in ascending number) reordered so that every contact comes after the
  // contacts that feed it, in the order of their numbers where the rungs
  // leave a choice. A loop of contacts (only a damaged file has one) keeps
  // number order for the rest. Nothing changes when the nodes are not built.
  void OrderContactsByRung(std::vector<std::pair<int, CBlockObj*>>* group) const;

  // Which of the wires carry power, from the drivers' states as they are now:
  // (*power)[k] is 1 for the k-th wire of the list when the wire lies on a way
  // of wires from a driver passing power to an input that reads the node, else
  // 0. So a wire from an open contact into a pin carries none, though it may
  // share its last stretch with one that does; and where another branch
  // powers the pin at a contact's output, the power goes on along the
  // contact's other wires to the inputs they reach, as the node feeds every
  // input it joins. (A wire on a loop of wires counts as on a way when power
  // reaches the loop.) False, and power untouched, unless every wire of the
  // list is one of the nodes'. The power of a node's wires is worked out when
  // the state of one of the node's drivers differs from the last time (time
  // linear in the node's wires) and kept: a repaint costs the wires of its
  // list, a look at their nodes' drivers and the nodes whose drivers changed.
  bool WirePower(std::span<const CConnectLineObj* const> wires, std::vector<char>* power) const;

 private:
  // The nodes at a block's input pins.
  struct Inputs {
    const CBlockObj* block = nullptr;
    std::array<int, kMaxInputPins> node{};  // -1: no node with a driver
    unsigned reads = 0;                     // bit i: pin i reads its node's drivers
  };
  std::span<const CBlockObj* const> Drivers(int node) const;

  bool m_bBuilt = false;
  std::vector<const CBlockObj*> m_drivers;  // node n's: [m_nodeFirst[n], m_nodeFirst[n + 1])
  std::vector<size_t> m_nodeFirst;
  std::vector<Inputs> m_inputs;
  FlatIdMap<const CBlockObj*, PointerHash> m_inputIds;  // block -> m_inputs
  size_t m_nReadingPins = 0;

  // The wires as a graph of the pins they join: the wire ends are its
  // vertices (a connector pair's two ends joined by an edge of its own).
  struct Pin {
    const CBlockObj* driver = nullptr;  // the bus or the contact whose output the pin is
    bool reads = false;                 // an input that reads the node
    int node = -1;
  };
  std::vector<Pin> m_pins;
  std::vector<std::pair<int, int>> m_edges;  // the wires' first, then the pairs'
  std::vector<size_t> m_edgesAtFirst;        // pin p's edges: m_edgesAt[m_edgesAtFirst[p] ..]
  std::vector<int> m_edgesAt;
  FlatIdMap<const CConnectLineObj*, PointerHash> m_wireIds;  // wire -> its edge
  int m_nNodes = 0;

  // Each node's pins, the pins that drive it and its edges: node n's pins are
  // m_nodePins[m_nodePinsFirst[n] .. m_nodePinsFirst[n + 1]), likewise the others.
  std::vector<size_t> m_nodePinsFirst, m_nodeDrivingFirst, m_nodeEdgesFirst;
  std::vector<int> m_nodePins, m_nodeDriving, m_nodeEdges;
  std::vector<char> m_nodeReads;  // the node has an input that reads it

  // Whether each edge carries power, kept per node: worked out from the states
  // of the node's driving pins that m_pinLive holds, and again when one of
  // them differs (UpdateNode).
  void UpdateNode(size_t node) const;
  void WorkOutNode(size_t node) const;
  mutable std::vector<char> m_pinLive;
  mutable std::vector<char> m_nodeWorked;
  mutable std::vector<char> m_edgePower;
  // The nodes WirePower met in its current call: m_nodeMet[n] == m_nCall.
  mutable std::vector<unsigned> m_nodeMet;
  mutable unsigned m_nCall = 0;
  // Room for WorkOutNode: by pin and by edge, left zero after each use.
  mutable std::vector<int> m_degree;
  mutable std::vector<char> m_peeled, m_edgePeeled;
  mutable std::vector<size_t> m_ends;
};
