// The large diagrams of the editing benchmarks and of the test that keeps
// their results byte for byte: the program of the image benchmarks (inputs,
// function blocks of many families, outputs and flags, all wired), the same
// program as Device->PC gives it back (its crossing wires separated into
// connector pairs), a ladder of rungs built wire by wire, and its Convert to
// FBD result. Each is scaled: the same size gives the same diagram.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "blocks/block_factory.h"
#include "editor/diagram_editor.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "model/block_codes.h"
#include "model/block_context.h"
#include "model/block_obj.h"
#include "model/connect_line_obj.h"
#include "model/zarad_doc.h"
#include "platform/resource_ids.h"
#include "platform/virtual_keys.h"

namespace large_diagrams {

inline void Wire(CBlockObj* src, CBlockObj* dst, int pin) {
  dst->m_nSource[pin] = src->m_nNumber;
  src->m_nSource[kFirstOutputPin] = dst->m_nNumber;
}

// A drawn wire from from's output to to's first input, from start to end with a step between,
// and the pins linked as a compile reads them (from's output only with linkOutput: not the
// power bus's).
inline void AddDrawnWire(CZaradDoc& doc, CBlockObj* from, CBlockObj* to, CPoint start, CPoint end,
                         bool linkOutput = true) {
  auto w = std::make_unique<CConnectLineObj>();
  w->m_ptStart = start;
  w->m_ptEnd = end;
  w->m_points = {start, CPoint(end.x - 10, start.y), CPoint(end.x - 10, end.y), end};
  w->m_pStartBlock = from;
  w->m_pEndBlock = to;
  w->m_nStartNumber = from->m_nNumber;
  w->m_nEndNumber = to->m_nNumber;
  w->m_nStartPin = kFirstOutputPin;
  w->m_nEndPin = 0;
  to->m_nSource[0] = from->m_nNumber;
  if (linkOutput) from->m_nSource[kFirstOutputPin] = to->m_nNumber;
  doc.m_connections.AddTail(std::move(w));
}

// inputs inputs, functionBlocks function blocks (every input wired to an
// earlier signal, every fourth block named), outputs outputs and flags flags,
// linked by their pins alone (as a compile reads them).
inline void AddLargeProgram(CZaradDoc& doc, int functionBlocks = 1024, int inputs = 128, int outputs = 64,
                            int flags = 512) {
  static constexpr int kTypes[] = {300, 301, 304, 306, 307, 400, 401, 402, 408, 410, 411, 800, 801, 802,
                                   803, 805, 808, 812, 815, 817, 818, 820, 830, 834, 847, 862, 864, 879};
  std::vector<CBlockObj*> available, blocks;  // (not "signals": Qt takes that word)
  for (int i = 0; i < inputs; ++i) available.push_back(doc.AddBlock(MakeBlockOfType(600)));
  unsigned seed = 12345;
  auto next = [&seed](size_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<size_t>((seed >> 8) % n);
  };
  for (int i = 0; i < functionBlocks; ++i) {
    CBlockObj* b = doc.AddBlock(MakeBlockOfType(kTypes[i % std::size(kTypes)]));
    for (int pin = 0; pin < b->m_nInputs; ++pin) {
      if (b->m_nSource[pin] == LINK_OPEN) Wire(available[next(available.size())], b, pin);
    }
    if (i % 4 == 0) b->m_strName = u"PUMP";
    blocks.push_back(b);
    available.push_back(b);
  }
  for (int i = 0; i < outputs; ++i) Wire(blocks[next(blocks.size())], doc.AddBlock(MakeBlockOfType(605)), 0);
  for (int i = 0; i < flags; ++i) Wire(blocks[next(blocks.size())], doc.AddBlock(MakeBlockOfType(607)), 0);
}

// The program above at scale 1..8 (8: 1,024 function blocks, 128 inputs, 64
// outputs, 512 flags), compiled and decoded into doc (a new FBD document) as
// Device->PC does. False when the compile or the decode refused it.
inline bool BuildUpload(CZaradDoc& doc, int scale) {
  CZaradDoc original(NewDocumentSettings{kDocFbd, 0x5188});
  AddLargeProgram(original, 128 * scale, 16 * scale, 8 * scale, 64 * scale);
  DownloadImage image;
  if (!PrepareDownload(original, &image)) return false;
  CString error;
  return DecodeProgramImage(image.image, 0x5188, doc, error);
}

// A ladder built wire by wire without the wire tool (its routing is no part
// of what is measured): blocks numbered by the document, each wire written
// into both ends.
class CLadderBuilder {
 public:
  explicit CLadderBuilder(CZaradDoc& doc) : m_doc(doc) {
    m_doc.m_sizePage = CSize(2000, 1400);
    m_doc.MakePowerBus();
    m_pBus = m_doc.m_powerBus.GetHead();
  }
  CZaradDoc& Doc() { return m_doc; }
  CBlockObj* Bus() const { return m_pBus; }

  CBlockObj* Element(int type, int operand, int row, int column) {
    CBlockObj* b = m_doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&m_doc)));
    b->m_nOperand = operand;
    b->m_ptPos = b->m_ptDragStart = CPoint(100 + 60 * column, 40 + 50 * row);
    return b;
  }
  void Wire(CBlockObj* from, CBlockObj* to) {
    const CPoint start = from == m_pBus ? CPoint(m_pBus->m_ptPos.x + 2, to->m_ptPos.y + to->m_nHeight / 2)
                                        : CPoint(from->m_ptPos.x + from->m_nWidth + 5, from->m_ptPos.y + 10);
    AddDrawnWire(m_doc, from, to, start, CPoint(to->m_ptPos.x - 5, to->m_ptPos.y + to->m_nHeight / 2),
                 from != m_pBus);
  }

  // Rung r: an input contact and a contact of another rung's coil in
  // parallel, in series with a break contact of the rung before, into the
  // coil of flag M(r) (output Q for the last rungs past the flags).
  // (No numbering batch: an element's operand is set after the document numbered it.)
  void AddRungs(int rungs, std::vector<CBlockObj*>* coils) {
    for (int r = 0; r < rungs; ++r) {
      const int operand = r < 512 ? kFirstFlagOperand + r : kFirstOutputOperand + (r - 512) % 64;
      coils->push_back(Element(kTypeRelayCoil, operand, 2 * r, 4));
    }
    for (int r = 0; r < rungs; ++r) {
      CBlockObj* in = Element(kTypeMakeContact, kFirstInputOperand + r % 24, 2 * r, 0);
      CBlockObj* other = Element(kTypeMakeContact,
                                 (*coils)[static_cast<size_t>((r * 7 + 3) % rungs)]->m_nNumber, 2 * r + 1, 0);
      CBlockObj* stop = Element(kTypeBreakContact,
                                (*coils)[static_cast<size_t>((r + rungs - 1) % rungs)]->m_nNumber, 2 * r, 1);
      CBlockObj* hold = Element(kTypeMakeContact, kFirstInputOperand + (r + 5) % 24, 2 * r, 2);
      Wire(m_pBus, in);
      Wire(m_pBus, other);
      Wire(in, stop);
      Wire(other, stop);
      Wire(stop, hold);
      Wire(hold, (*coils)[static_cast<size_t>(r)]);
    }
  }

 private:
  CZaradDoc& m_doc;
  CBlockObj* m_pBus = nullptr;
};

// A ladder of rungs rungs (at most 640) into doc (a new ladder document).
inline void BuildLadder(CZaradDoc& doc, int rungs) {
  CLadderBuilder ladder(doc);
  std::vector<CBlockObj*> coils;
  ladder.AddRungs(rungs, &coils);
}

// The Convert to FBD result of that ladder, into doc (a new FBD document).
// False when the conversion refused it.
inline bool BuildConvertedLadder(CZaradDoc& doc, int rungs) {
  CZaradDoc ladder(NewDocumentSettings{kDocLadder, 0x5188});
  BuildLadder(ladder, rungs);
  doc.m_sizePage = CSize(2000, 1400);
  CDiagramEditor core(&doc);
  return core.ConvertLadderToFbd(ladder);
}

// ---- The editing commands on a diagram and what they leave ----------------------------------

// The system clipboard of the editing commands.
class CClipboardHost : public CDiagramEditorHost {
 public:
  std::vector<BYTE> m_clip;
  void SetClipboardPayload(const std::vector<BYTE>& bytes) override { m_clip = bytes; }
  ClipboardPayload GetClipboardPayload(size_t /*limit*/) const override {
    if (m_clip.empty()) return {};
    return {ClipboardPayload::Outcome::kData, m_clip, static_cast<long long>(m_clip.size())};
  }
  bool HasClipboardPayload() const override { return !m_clip.empty(); }
};

// The editor core on a document as the diagram window has it: a client
// area, the first undo step taken, the clipboard host.
class CEditorOn {
 public:
  explicit CEditorOn(CZaradDoc& doc) : m_doc(doc), m_core(&doc) {
    // A document opened in a window has the page of its screen.
    if (m_doc.m_sizePage.cx <= 0 || m_doc.m_sizePage.cy <= 0) m_doc.m_sizePage = CSize(2000, 1400);
    m_core.SetHost(&m_host);
    m_core.SetClientSize(CSize(1200, 800));
    m_core.OnInitialUpdate();
    m_doc.m_undo.RestartWith(&m_doc, CUndoBuffer::Baseline::kFileHolds);
  }
  CDiagramEditor& Core() { return m_core; }
  CClipboardHost& Host() { return m_host; }
  CZaradDoc& Doc() { return m_doc; }

 private:
  CZaradDoc& m_doc;
  CClipboardHost m_host;
  CDiagramEditor m_core;
};

// 64-bit FNV-1a, continued from h.
inline uint64_t Fnv1a(const std::vector<BYTE>& bytes, uint64_t h = 14695981039346656037ull) {
  for (BYTE b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The compiled program image (table, program area, text pages) under a fixed
// time stamp; 0 when the compile refuses the diagram.
inline uint64_t ImageFingerprint(CZaradDoc& doc) {
  DownloadImage image;
  const SYSTEMTIME stamp{2026, 1, 1, 5, 8, 0, 0, 0};
  if (!PrepareDownload(doc, &image, stamp)) return 0;
  return Fnv1a(image.image.pages, Fnv1a(image.image.program, Fnv1a(image.image.table)));
}

// A rubber band for a paste: around the upper half of a function-block
// diagram (the blocks that stand no lower than the middle one), around every
// element of a ladder but its power bus; with the wires between the blocks
// it holds. Without the kinds of which a diagram holds a few only (the
// program of the image benchmarks holds more of them than a diagram may: a
// paste of them is refused).
inline void SelectForPaste(CDiagramEditor& core, CZaradDoc& doc) {
  std::vector<int> ys;
  for (const CBlockObj* b : doc.m_blocks) ys.push_back(b->m_ptPos.y);
  if (ys.empty()) return;
  std::nth_element(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(ys.size() / 2), ys.end());
  const int middle = doc.IsLadder() ? INT_MAX : ys[ys.size() / 2];
  core.ClearSelection(SEL_ALL);
  for (CBlockObj* b : doc.m_blocks) {
    const int t = b->m_nType;
    const bool few =
        t == kTypeShiftRegister || t == kTypeAnalogFilter || t == kTypeMessageText || t == kTypeDataLog;
    if (b->m_ptPos.y <= middle && !few) core.SelectBlock(b);
  }
  for (CConnectLineObj* w : doc.m_connections)
    if (w->m_pStartBlock && w->m_pStartBlock->m_bSelected && w->m_pEndBlock && w->m_pEndBlock->m_bSelected)
      core.SelectConnection(w);
}

// A new document of doc's kind and model with its page (and a ladder's power
// bus), as File New makes it.
inline std::unique_ptr<CZaradDoc> NewDocumentLike(const CZaradDoc& doc) {
  auto target = std::make_unique<CZaradDoc>(NewDocumentSettings{doc.m_nKind, doc.m_wModelCode});
  target->m_sizePage = doc.m_sizePage;
  if (target->IsLadder()) target->MakePowerBus();
  return target;
}

struct EditStep {
  const char* name;
  uint64_t hash;
};

// Runs the editing commands on doc one after another and fingerprints what
// each leaves: the compiled image, the clipboard of a copy of a third of the
// blocks and a fifth of the wires, of Select All and Copy, the diagram file
// after an arrow key moved everything and after its Undo, after Delete of
// everything and its Undo, the clipboard and the diagram after Cut and its
// Undo, a paste of that clipboard into a new document of the same kind, and
// a paste there of the copy of a rubber band (SelectForPaste), and the
// diagram after Select All and Align Vertically.
inline std::vector<EditStep> EditingFingerprints(CZaradDoc& doc) {
  std::vector<EditStep> out;
  CEditorOn on(doc);
  CDiagramEditor& core = on.Core();
  auto file = [&doc] { return Fnv1a(doc.SaveToBytes()); };
  out.push_back({"compile", ImageFingerprint(doc)});
  int i = 0;
  for (CBlockObj* b : doc.m_blocks)
    if (i++ % 3 == 0) core.SelectBlock(b);
  i = 0;
  for (CConnectLineObj* w : doc.m_connections)
    if (i++ % 5 == 0) core.SelectConnection(w);
  out.push_back({"copy-part", Fnv1a(core.CopySelection())});
  core.OnCmdMsg(ID_EDIT_SELECT_ALL);
  core.OnCmdMsg(ID_EDIT_COPY);
  out.push_back({"copy-all", Fnv1a(on.Host().m_clip)});
  core.OnKeyDown(VK_RIGHT, false);
  out.push_back({"move", file()});
  core.OnCmdMsg(ID_EDIT_UNDO);
  out.push_back({"move-undo", file()});
  core.OnCmdMsg(ID_EDIT_SELECT_ALL);
  core.OnCmdMsg(ID_EDIT_CLEAR);
  out.push_back({"delete", file()});
  core.OnCmdMsg(ID_EDIT_UNDO);
  out.push_back({"delete-undo", file()});
  on.Host().m_clip.clear();
  core.OnCmdMsg(ID_EDIT_SELECT_ALL);
  core.OnCmdMsg(ID_EDIT_CUT);
  out.push_back({"cut", Fnv1a(doc.SaveToBytes(), Fnv1a(on.Host().m_clip))});
  core.OnCmdMsg(ID_EDIT_UNDO);
  out.push_back({"cut-undo", file()});
  auto paste = [&](const char* name) {
    auto target = NewDocumentLike(doc);
    CEditorOn into(*target);
    into.Host().m_clip = on.Host().m_clip;
    into.Core().OnCmdMsg(ID_EDIT_PASTE);
    out.push_back({name, Fnv1a(target->SaveToBytes())});
  };
  paste("paste");
  SelectForPaste(core, doc);
  core.OnCmdMsg(ID_EDIT_COPY);
  paste("paste-band");
  core.OnCmdMsg(ID_EDIT_SELECT_ALL);
  core.OnCmdMsg(ID_ALIGN_VERTICALLY);
  out.push_back({"align", file()});
  return out;
}

}  // namespace large_diagrams
