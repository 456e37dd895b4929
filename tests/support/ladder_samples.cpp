#include "support/ladder_samples.h"

#include <memory>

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

}  // namespace

void BuildLadderPastTheFunctionBlockLimit(CZaradDoc& doc) {
  if (doc.m_powerBus.IsEmpty()) doc.MakePowerBus();
  CBlockObj* bus = doc.m_powerBus.GetHead();
  const BlockContext ctx = BlockContext::For(&doc);
  auto add = [&](int type, int operand, CPoint at) {
    CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, ctx));
    b->m_nOperand = operand;
    b->m_ptPos = at;
    b->m_nWidth = 25;
    b->m_nHeight = 36;
    return b;
  };
  auto wire = [&](CBlockObj* from, CBlockObj* to) {
    const CPoint end = PinCentre(to, 0);
    const CPoint start = from == bus ? CPoint(bus->m_ptPos.x, end.y) : PinCentre(from, kFirstOutputPin);
    auto w = std::make_unique<CConnectLineObj>();
    w->m_ptStart = start;
    w->m_ptEnd = end;
    w->m_pStartBlock = from;
    w->m_pEndBlock = to;
    w->m_nStartPin = kFirstOutputPin;
    w->m_nEndPin = 0;
    w->m_nStartNumber = from->m_nNumber;
    w->m_nEndNumber = to->m_nNumber;
    w->m_points = {start, end};
    w->m_junctions.assign(w->m_points.size(), kNoJunction);
    AddConnection(doc, std::move(w));
    to->m_nSource[0] = from->m_nNumber;
    if (from != bus) from->m_nSource[kFirstOutputPin] = to->m_nNumber;
  };
  int branch = 0;
  for (int rung = 0; rung < 52; ++rung) {
    const int y = 60 + 60 * rung;
    const int operand = rung < 40 ? kFirstFlagOperand + rung : kFirstOutputOperand + rung - 40;
    CBlockObj* coil = add(kTypeRelayCoil, operand, CPoint(900, y));
    for (int k = 0; k < 16; ++k, ++branch) {
      // Three different inputs of the sixteen of each of the eight modules,
      // another three for every branch.
      const int first = branch % 128, round = branch / 128;
      const int channels[3] = {first, (first + 1 + round) % 128, (first + 20 + 3 * round) % 128};
      CBlockObj* previous = bus;
      for (int c = 0; c < 3; ++c) {
        const int channel = channels[c];
        CBlockObj* contact = add(kTypeMakeContact, kFirstInputOperand + 32 * (channel / 16) + channel % 16,
                                 CPoint(100 + 60 * c + 200 * (k % 4), y));
        wire(previous, contact);
        previous = contact;
      }
      wire(previous, coil);
    }
  }
}
