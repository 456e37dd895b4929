/*
 * Builds three ladder diagrams in memory, and holds the messages expected when two of them are
 * converted. Each builder function makes a LadderBuilder on the document, places blocks with Add
 * and joins them with Wire. Add must come first: Wire works out its end points from the blocks'
 * positions and sizes, and links them by the numbers the document gave them. Contacts are wired in
 * the direction of flow, from the power bus to a coil or relay.
 */
#include "support/ladder_samples.h"

#include <memory>
#include <vector>

#include "blocks/block_factory.h"
#include "model/block_obj.h"
#include "model/connect_line_obj.h"
#include "model/doc_queries.h"
#include "model/zarad_doc.h"

namespace {

CPoint PinCentre(const CBlockObj* b, int pin) {
  CRect r;
  GetPinRect(&r, b, pin);
  return r.CenterPoint();
}

// Builds a ladder's blocks and straight wires.
struct LadderBuilder {
  CZaradDoc& doc;
  CBlockObj* bus;
  BlockContext ctx;
  explicit LadderBuilder(CZaradDoc& d) : doc(d), bus(nullptr), ctx(BlockContext::For(&d)) {
    // A bus already in the document is kept, so a document with or without one will do.
    if (doc.m_powerBus.IsEmpty()) doc.MakePowerBus();
    bus = doc.m_powerBus.GetHead();
  }
  CBlockObj* Add(int type, int operand, CPoint at) {
    CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, ctx));
    b->m_nOperand = operand;
    b->m_ptPos = at;
    b->m_nWidth = 25;
    b->m_nHeight = b->m_nInputs == 4 ? 40 : 36;
    return b;
  }
  // From an element's output (or the bus) to an input pin.
  void Wire(CBlockObj* from, CBlockObj* to, int pin = 0) {
    const CPoint end = PinCentre(to, pin);
    // The bus has no pin here: its wire starts at the height of the input pin, so it runs level.
    const CPoint start = from == bus ? CPoint(bus->m_ptPos.x, end.y) : PinCentre(from, kFirstOutputPin);
    auto w = std::make_unique<CConnectLineObj>();
    w->m_ptStart = start;
    w->m_ptEnd = end;
    w->m_pStartBlock = from;
    w->m_pEndBlock = to;
    w->m_nStartPin = kFirstOutputPin;
    w->m_nEndPin = pin;
    w->m_nStartNumber = from->m_nNumber;
    w->m_nEndNumber = to->m_nNumber;
    w->m_points = {start, end};
    // One junction entry for each point, so the two lists must stay the same length.
    w->m_junctions.assign(w->m_points.size(), kNoJunction);
    AddConnection(doc, std::move(w));
    // A pin holds one source number, so with parallel branches into one coil the last wired stays
    // here; the connections hold them all.
    to->m_nSource[pin] = from->m_nNumber;
    // The bus feeds many elements, so no single target is noted on it.
    if (from != bus) from->m_nSource[kFirstOutputPin] = to->m_nNumber;
  }
};

}  // namespace

const char16_t* const kPastTheFunctionBlockLimitMessage =
    u"The ladder diagram is not converted: as a function block diagram it would pass these limits of the "
    u"device:\n1092 function blocks, 68 more than the limit of 1024";
const char16_t* const kPastTheConnectorPairLimitMessage =
    u"The ladder diagram is not converted: as a function block diagram it would pass these limits of the "
    u"device:\n1994 connector pairs, 94 more than the limit of 1900";

void BuildLadderPastTheFunctionBlockLimit(CZaradDoc& doc) {
  LadderBuilder l(doc);
  int branch = 0;
  for (int rung = 0; rung < 52; ++rung) {
    const int y = 60 + 60 * rung;
    const int operand = rung < 40 ? kFirstFlagOperand + rung : kFirstOutputOperand + rung - 40;
    CBlockObj* coil = l.Add(kTypeRelayCoil, operand, CPoint(900, y));
    for (int k = 0; k < 16; ++k, ++branch) {
      // Three different inputs of the sixteen of each of the eight modules,
      // another three for every branch.
      const int first = branch % 128, round = branch / 128;
      // Branch 130 has first 2 and round 1, giving channels 2, 4 and 25.
      const int channels[3] = {first, (first + 1 + round) % 128, (first + 20 + 3 * round) % 128};
      CBlockObj* previous = l.bus;
      for (int c = 0; c < 3; ++c) {
        const int channel = channels[c];
        // Modules lie 32 operands apart with 16 used: channel 25 is input 9 of module 1, offset
        // 41.
        CBlockObj* contact = l.Add(kTypeMakeContact, kFirstInputOperand + 32 * (channel / 16) + channel % 16,
                                   CPoint(100 + 60 * c + 200 * (k % 4), y));
        l.Wire(previous, contact);
        previous = contact;
      }
      l.Wire(previous, coil);
    }
  }
}

void BuildLadderPastTheConnectorPairLimit(CZaradDoc& doc) {
  LadderBuilder l(doc);
  constexpr int kRelays = 1000;
  std::vector<CBlockObj*> relays;
  // All relays come before any contact, since a contact's operand is the number of a relay that
  // may stand further down.
  for (int k = 0; k < kRelays; ++k) relays.push_back(l.Add(kTypeLR, 0, CPoint(600, 60 + 60 * k)));
  for (int k = 0; k < kRelays; ++k)
    for (int pin = 0; pin < 2; ++pin) {
      // For k = 0 the set and reset contacts read relays 1 and 14; the remainder wraps the index
      // round at the end.
      CBlockObj* reader = relays[static_cast<size_t>((k * 7 + pin * 13 + 1) % kRelays)];
      CBlockObj* contact = l.Add(kTypeMakeContact, reader->m_nNumber, CPoint(100, 60 + 60 * k + 30 * pin));
      l.Wire(l.bus, contact);
      l.Wire(contact, relays[static_cast<size_t>(k)], pin);
    }
}

void BuildLadderPastTheOutputLimit(CZaradDoc& doc) {
  LadderBuilder l(doc);
  for (int k = 0; k < 70; ++k) {
    const int y = 60 + 60 * k;
    CBlockObj* contact = l.Add(kTypeMakeContact, kFirstInputOperand + k % 16, CPoint(100, y));
    CBlockObj* coil = l.Add(kTypeRelayCoil, kFirstOutputOperand + k, CPoint(600, y));
    l.Wire(l.bus, contact);
    l.Wire(contact, coil);
  }
}
