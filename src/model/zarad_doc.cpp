/*
 * Builds a diagram document, keeps its page area in step with its contents and takes its objects
 * apart again, along with a lookup from a block to the wires at its output. The lookup counts wire
 * ends per block, turns the counts into ranges of one shared array, then fills that array; it is
 * built once, on the first query, so the wires must not change while it is in use. Deletion runs
 * blocks, wires, comments, power bus, and drops ladder operand names as their last blocks go.
 */
#include "model/zarad_doc.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "model/block_library.h"
#include "model/diagram_draw.h"
#include "model/diagram_limits.h"
#include "model/model_table.h"
#include "model/name_tables.h"
#include "model/page_margins.h"
#include "model/simulation_records.h"
#include "platform/flat_map.h"

IMPLEMENT_DYNCREATE(CZaradDoc, CObject)

COutputWireIndex::Slot* COutputWireIndex::Find(const CBlockObj* block, bool add) {
  const size_t mask = m_slots.size() - 1;
  size_t i = PointerSlot(block, m_nShift);
  while (m_slots[i].block != block) {
    if (m_slots[i].block == nullptr) {
      if (!add) return nullptr;
      m_slots[i].block = block;
      break;
    }
    i = (i + 1) & mask;
  }
  return &m_slots[i];
}

void COutputWireIndex::Build(const CZaradDoc& doc) {
  // The blocks whose output the wire leaves from or arrives at (once each).
  auto ends = [](const CConnectLineObj* w, auto visit) {
    const bool start = w->m_pStartBlock != nullptr && w->m_nStartPin == kFirstOutputPin;
    const bool end = w->m_pEndBlock != nullptr && w->m_nEndPin == kFirstOutputPin;
    if (start) visit(w->m_pStartBlock);
    if (end && !(start && w->m_pEndBlock == w->m_pStartBlock)) visit(w->m_pEndBlock);
  };
  // Length and shift move together: 16 slots go with shift 60, and each doubling takes one off.
  // Ten wires need 40 slots, which gives 64 and shift 58. A wire has at most two ends, so four
  // slots per wire leave the table at most half full.
  size_t size = 16;
  m_nShift = 60;
  while (size < 4 * static_cast<size_t>(doc.m_connections.GetCount())) {
    size *= 2;
    --m_nShift;
  }
  m_slots.assign(size, Slot{});
  size_t total = 0;
  for (const CConnectLineObj* w : doc.m_connections) {
    ends(w, [&](const CBlockObj* b) {
      ++Find(b, true)->count;
      ++total;
    });
  }
  // Counts of 2, 0 and 3 give first values 0, 2 and 2. Each count returns to zero because the next
  // pass uses it as the fill position and so restores it.
  unsigned next = 0;
  for (Slot& slot : m_slots) {
    slot.first = next;
    next += slot.count;
    slot.count = 0;
  }
  m_wires.resize(total);
  for (CConnectLineObj* w : doc.m_connections) {
    ends(w, [&](const CBlockObj* b) {
      Slot* slot = Find(b, false);
      m_wires[slot->first + slot->count++] = w;
    });
  }
  m_bBuilt = true;
}

// The span points into the index's own array and is valid only as long as the index. A null block,
// or one with no wire at its output, gives an empty span.
std::span<CConnectLineObj* const> COutputWireIndex::Of(const CZaradDoc& doc, const CBlockObj* block) {
  if (!m_bBuilt) Build(doc);
  const Slot* slot = block != nullptr ? Find(block, false) : nullptr;
  if (slot == nullptr) return {};
  return std::span<CConnectLineObj* const>(m_wires.data() + slot->first, slot->count);
}

int* ComPortSettings::Field(int index) {
  int* fields[kFieldCount] = {&nRole,     &nProtocol, &nAddress, &nBaudRate,  &nFrameFormat,   &nParity,
                              &nDataBits, &nStopBits, &nTimeout, &nPollDelay, &nRegisterOrder, &nReserved};
  return index >= 0 && index < kFieldCount ? fields[index] : nullptr;
}

CZaradDoc::CZaradDoc() : CZaradDoc(NewDocumentSettings{}) {}

CZaradDoc::CZaradDoc(const NewDocumentSettings& settings) {
  std::fill(std::begin(m_markers), std::end(m_markers), kMarkerClear);
  m_markers[kMarkerModelRecord] = m_markers[kMarkerAiRanges] = m_markers[kMarkerPinTypes] = kMarkerSet;

  m_sizePage = settings.sizePage;
  m_rcDiagram = CRect(0, 0, m_sizePage.cx, m_sizePage.cy);

  BuildBlockTypeNames();  // the kind names follow the interface language

  m_bShowPropertiesOnNew = settings.bShowProperties;
  m_nKind = settings.nKind == kDocLadder ? kDocLadder : kDocFbd;
  m_wModelCode = settings.wModelCode;
  GetModelName(m_wModelCode, &m_strModelName, &m_wFirmware);
}

CZaradDoc::~CZaradDoc() {
  // The framework empties the lists when it closes a document; a document
  // destroyed without that still deletes its objects in the same order.
  DeleteContents();
}

void CZaradDoc::KeepRecords() {
  m_pKeptRecords = std::make_unique<CSimulationRecords>(*this);
}

void CZaradDoc::GiveRecordsBack() {
  // With nothing kept this does nothing, so leaving twice is harmless.
  if (!m_pKeptRecords) return;
  m_pKeptRecords->GiveBack();
  m_pKeptRecords.reset();
}

void CZaradDoc::MakePowerBus() {
  if (!IsLadder()) return;
  if (m_powerBus.IsEmpty()) {
    const CBlockLibrary* lib = GetBlockLibrary();
    if (lib == nullptr) return;
    std::unique_ptr<CBlockObj> bus = lib->CreatePowerBus(BlockContext::For(this));
    if (!bus) return;
    m_powerBus.AddTail(std::move(bus));
  }
  // Reached for a loaded bus as well as a new one, so a size read from a file is replaced here.
  CBlockObj* bus = m_powerBus.GetHead();
  bus->m_nWidth = kPowerBusWidth;
  bus->m_nHeight = GetDiagramPageRect(*this).Height() - 4;
}

void CZaradDoc::MeasureContents() {
  // Room beyond a body for its pins, its number and its parameter text.
  constexpr int kMargin = 40;
  // Sums are taken in 64 bits so that a coordinate near the int limit cannot overflow before the
  // cap below. Starting at zero means contents at negative positions do not count.
  long long right = 0;
  long long bottom = 0;
  auto take = [&](long long x, long long y) {
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  };
  for (const CBlockObj* b : m_blocks) {
    CRect body;
    b->GetBodyRect(&body);
    take(static_cast<long long>(body.right) + kMargin, static_cast<long long>(body.bottom) + kMargin);
  }
  for (const CConnectLineObj* w : m_connections) {
    take(w->m_ptStart.x, w->m_ptStart.y);
    take(w->m_ptEnd.x, w->m_ptEnd.y);
    for (const CPoint& p : w->m_points) take(p.x, p.y);
  }
  for (const CBlockComment* c : m_comments)
    take(static_cast<long long>(c->m_ptPos.x) + c->m_size.cx,
         static_cast<long long>(c->m_ptPos.y) + c->m_size.cy);
  m_sizeContents = CSize(static_cast<int>(std::min<long long>(right, kMaxDiagramCoordinate)),
                         static_cast<int>(std::min<long long>(bottom, kMaxDiagramCoordinate)));
}

void CZaradDoc::SetPageGrid(int across, int down) {
  m_nPagesAcross = std::clamp(across, 1, kMaxDiagramPages);
  m_nPagesDown = std::clamp(down, 1, kMaxDiagramPages);
  m_rcDiagram.right = m_sizePage.cx * m_nPagesAcross;
  m_rcDiagram.bottom = m_sizePage.cy * m_nPagesDown;
}

void CZaradDoc::GrowPagesToHold(CSize reach) {
  if (m_sizePage.cx <= 0 || m_sizePage.cy <= 0) return;
  const CSize pages = PagesToHold(reach, m_sizePage);
  // Taking the larger count keeps pages already there: three across stay three when two would do.
  // SetPageGrid still caps the result, so a very distant reach may remain outside.
  SetPageGrid(std::max(m_nPagesAcross, pages.cx), std::max(m_nPagesDown, pages.cy));
}

void CZaradDoc::SetModifiedFlag(bool modified) {
  m_undo.SetMarkFromShell(this, modified);
}

void CZaradDoc::DeleteContents() {
  // When the last element addressing an operand goes, the operand's user name
  // goes too (the count covers the elements still in the list). Without names (a
  // function block diagram, a program read back) the blocks simply go.
  if (m_operandNames.empty()) {
    m_blocks.DeleteAll();
  }
  // If two blocks share an operand, the first removal leaves 1 and keeps the name; the second
  // leaves 0 and may drop it.
  std::unordered_map<int, int> remaining;
  for (const CBlockObj* block : m_blocks) ++remaining[block->m_nOperand];
  while (std::unique_ptr<CBlockObj> block = m_blocks.DetachHead()) {
    const int operand = block->m_nOperand;
    // The decrement stands first so that it runs for every block. Ownership is asked here because
    // the block is destroyed before its name is erased.
    const bool forget = --remaining[operand] == 0 && block->OwnsOperandName();
    block.reset();
    if (forget) m_operandNames.erase(static_cast<UINT>(operand));
  }
  m_connections.DeleteAll();
  m_comments.DeleteAll();
  m_powerBus.DeleteAll();
}
