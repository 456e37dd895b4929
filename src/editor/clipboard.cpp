// Copy, cut and paste of the selection. The payload is the selection in the
// archive format of the diagram file (blocks, connections, comments), after a
// head that names the source document's kind, model, firmware and message
// character sets, so that a paste never has to read the source document.
#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "blocks/counter_blocks.h"
#include "blocks/data_blocks.h"
#include "blocks/data_log_block.h"
#include "blocks/extended_blocks.h"
#include "blocks/math_blocks.h"
#include "blocks/operand_blocks.h"
#include "blocks/relay_blocks.h"
#include "blocks/time_blocks.h"
#include "editor/diagram_editor.h"
#include "model/block_comment.h"
#include "model/block_kind.h"
#include "model/block_registry.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/diagram_limits.h"
#include "model/doc_queries.h"
#include "model/model_blocks.h"
#include "model/owning_list.h"
#include "model/param_words.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "platform/archive.h"
#include "platform/composed_text.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"

namespace {

constexpr int kClipMagic = 0x5A56434C;  // "ZVCL"
// Compared for equality on paste, so a payload with another number is refused. Any change to the
// head or to the order of the lists needs a new number.
constexpr int kClipVersion = 1;
// Tested once the payload is loaded, before the finer limits of CheckPasteLimits.
constexpr size_t kMaxPastedBlocks = 3840;
constexpr UINT IDS_TOO_MANY_BLOCKS = 336;
constexpr UINT IDS_NO_RESOURCES = 612;

bool IsHalf(const CBlockObj* b) {
  return b && IsConnectorType(b->m_nType);
}

// Matches the exact class: an object of a class derived from T does not count. StripRowOf relies
// on this to tell related blocks apart.
template <typename T>
bool Is(const CBlockObj* b) {
  return b && b->GetRuntimeClass() == T::GetThisClass();
}

// Parameter word w of a block's record (0..40); null for the words that are
// not plain numbers (the references) or out of range.
int* Word(CBlockObj& b, int w) {
  // Words 0 to 12 are reached through ParamWordP and words 25 to 40 through ParamWordX with an
  // index from 0, so word 27 is index 2 there. The negative words of a RefReset end in null.
  if (w >= 0 && w <= 12) return ParamWordP(b, w);
  if (w >= 25 && w <= 40) return ParamWordX(b, w - 25);
  return nullptr;
}

// The words a switched-off reference resets: (word, value); word -1 and -2
// are an analog block's settings 1 and 2.
using RefReset = std::vector<std::pair<int, int>>;
// Entry k holds the resets for reference k, the same index as in m_bUseRef, m_pRef and
// m_nRefNumber.
struct StripRow {
  std::array<RefReset, 4> refs;
};

// Picks the reset table by the block's class. The rows are static and shared, so the pointer stays
// valid; null means that StripReferences leaves the block as it is. The block must not be null.
const StripRow* StripRowOf(const CBlockObj* b) {
  static const StripRow counter{{RefReset{{9, 0}}, RefReset{{27, 0}}, {}, {}}};
  static const StripRow array{{RefReset{{9, 0}}, RefReset{{27, 1}}, {}, {}}};
  static const StripRow hours{{RefReset{{8, 0}, {9, 0}}, {}, {}, {}}};
  static const StripRow threshold{{RefReset{{26, 0}, {27, 0}}, {}, {}, {}}};
  static const StripRow oneTime{{RefReset{{8, 0}, {9, 0}, {11, 0}, {10, 2}}, {}, {}, {}}};
  static const StripRow mux{{RefReset{{9, 0}}, RefReset{{27, 0}}, RefReset{{32, 0}}, RefReset{{34, 0}}}};
  static const StripRow maxmin{{RefReset{{9, 0}}, RefReset{{-2, 0}}, RefReset{{32, 0}}, RefReset{{34, 0}}}};
  static const StripRow analog{{RefReset{{-1, 0}}, RefReset{{-2, 0}}, RefReset{{32, 0}}, RefReset{{34, 0}}}};
  static const StripRow twoTimes{
      {RefReset{{8, 0}, {9, 0}, {11, 0}, {10, 2}}, RefReset{{12, 0}, {26, 0}, {27, 0}, {28, 2}}, {}, {}}};
  // The empty first entry still lets reference 0 be switched off; no word is reset along with it.
  static const StripRow stairway{{RefReset{}, RefReset{{12, 0}, {26, 0}, {27, 0}, {28, 2}},
                                  RefReset{{31, 0}, {32, 0}}, RefReset{{33, 0}, {34, 0}}}};
  static const StripRow multiFunction{{RefReset{{8, 0}, {9, 0}, {11, 0}, {10, 2}},
                                       RefReset{{12, 0}, {26, 0}, {27, 0}, {28, 2}},
                                       RefReset{{31, 0}, {32, 0}}, RefReset{{33, 0}, {34, 0}}}};
  static const StripRow twoWords{{RefReset{{8, 0}, {9, 0}}, {}, {}, {}}};
  static const StripRow rotate{{RefReset{{9, 1}}, {}, {}, {}}};
  static const StripRow word9{{RefReset{{9, 0}}, {}, {}, {}}};
  static const StripRow word10{{RefReset{{10, 0}}, {}, {}, {}}};
  static const StripRow pulses{{RefReset{{32, 0}}, RefReset{{27, 0}}, {}, {}}};
  static const StripRow stepper{{RefReset{{32, 0}}, RefReset{{27, 20}}, {}, {}}};
  if (Is<CBlockCOUNTER>(b)) return &counter;
  if (Is<CBlockARRMXIV>(b) || Is<CBlockENCODER>(b)) return &array;
  if (Is<CBlockHCOUNTER>(b)) return &hours;
  if (Is<CBlockTHTRG>(b)) return &threshold;
  if (Is<CBlockPWM>(b) || Is<CBlockDPR>(b) || Is<CBlockDDR>(b) || Is<CBlockPLR>(b) || Is<CBlockCPG>(b))
    return &oneTime;
  if (Is<CBlockAMUX>(b) || Is<CBlockAMATH>(b)) return &mux;
  if (Is<CBlockMAXMIN>(b)) return &maxmin;
  // This test accepts derived classes too, so it must stay behind the exact tests for blocks with
  // a row of their own. Moved up, it would take any of them that derive from CBlockAnalog.
  if (b->IsKindOf(RUNTIME_CLASS(CBlockAnalog))) return &analog;
  if (Is<CBlockMPLR>(b) || Is<CBlockRPR>(b) || Is<CBlockAPG>(b) || Is<CBlockRG>(b)) return &twoTimes;
  if (Is<CBlockSLS>(b)) return &stairway;
  if (Is<CBlockMFS>(b)) return &multiFunction;
  if (Is<CBlockMATHERR>(b) || Is<CBlockMEM>(b)) return &twoWords;
  if (Is<CBlockROL>(b) || Is<CBlockROR>(b) || Is<CBlockSHL>(b) || Is<CBlockSHR>(b) || Is<CBlockRAND>(b))
    return &rotate;
  if (Is<CBlockANDM>(b) || Is<CBlockORM>(b) || Is<CBlockNOTM>(b) || Is<CBlockNANDM>(b) || Is<CBlockNORM>(b) ||
      Is<CBlockXORM>(b) || Is<CBlockACMXIV>(b) || Is<CBlockMOD>(b) || Is<CBlockREM>(b) ||
      Is<CBlockWORD2BIT>(b))
    return &word9;
  if (Is<CBlockLOG>(b) || Is<CBlockFIX>(b) || Is<CBlockROUND>(b)) return &word10;
  if (Is<CBlockPTO>(b) || Is<CBlockPTOE>(b)) return &pulses;
  if (Is<CBlockSMC>(b) || Is<CBlockSMCE>(b)) return &stepper;
  return nullptr;
}

// Switches off the references of a block that is about to join another document, and puts the
// values they supplied back to fixed numbers. For a CBlockCOUNTER with reference 1 on, the
// reference is cleared and word 27 becomes 0.
void StripReferences(CBlockObj& b) {
  const StripRow* row = StripRowOf(&b);
  if (!row) return;
  auto* analog = dynamic_cast<CBlockAnalog*>(&b);
  for (int k = 0; k < kRefCount; ++k) {
    // A reference that is already off keeps its words, since they hold values set in the block
    // itself.
    if (!b.m_bUseRef[k]) continue;
    b.m_bUseRef[k] = 0;
    b.m_pRef[k] = nullptr;
    b.m_nRefNumber[k] = -1;
    for (const auto& [w, value] : row->refs[static_cast<size_t>(k)]) {
      // The pseudo words -1 and -2 act on analog blocks alone; Word gives null for them, so the
      // last test below does nothing.
      if (w == -1 && analog) analog->m_nThreshold1 = value;
      if (w == -2 && analog) analog->m_nThreshold2 = value;
      if (int* word = Word(b, w)) *word = value;
    }
  }
}

}  // namespace

// The content of a payload, loaded into objects no document owns yet.
struct PastePayload {
  int kind = kDocFbd;
  WORD model = 0x5188;
  WORD firmware = 0;
  int charSet1 = 0, charSet2 = 0;
  // InsertPastedContent detaches the objects one by one and passes them on to the document. Until
  // then the payload holds them, so a refused paste leaves nothing behind in the diagram.
  COwningList<CBlockObj> blocks;
  COwningList<CConnectLineObj> connections;
  COwningList<CBlockComment> comments;
};

// ---- Copy -----------------------------------------------------------------------------------

namespace {

// A selection list while pairs are completed: membership in constant time,
// objects added at the end and taken out where they stand, as on the list itself.
template <typename T>
class CSelectionEdit {
 public:
  // Works on a copy of the list and maps each object to its position. The caller's list keeps its
  // old content until the destructor writes the result back.
  explicit CSelectionEdit(std::vector<T*>& list) : m_list(list), m_items(list.begin(), list.end()) {
    for (size_t i = 0; i < m_items.size(); ++i) m_at.emplace(m_items[i], i);
  }
  // Writes the list back in its order.
  ~CSelectionEdit() { m_list = Items(); }
  // A copy would write to the same list a second time when it is destroyed.
  CSelectionEdit(const CSelectionEdit&) = delete;
  CSelectionEdit& operator=(const CSelectionEdit&) = delete;

  // The objects on the list now, in its order.
  std::vector<T*> Items() const {
    std::vector<T*> out;
    for (T* obj : m_items)
      if (obj) out.push_back(obj);
    return out;
  }
  bool Contains(const T* obj) const { return m_at.contains(obj); }
  bool Empty() const { return m_at.empty(); }
  void Add(T* obj) {
    // Null and objects already present are ignored. The position is taken before the push, so it
    // is the index of the slot about to be added.
    if (!obj || !m_at.emplace(obj, m_items.size()).second) return;
    m_items.push_back(obj);
  }
  void Remove(T* obj) {
    auto it = m_at.find(obj);
    if (it == m_at.end()) return;
    // The slot is emptied, not erased: erasing would shift the later objects and make their
    // positions in m_at wrong. An object added again afterwards goes to the end.
    m_items[it->second] = nullptr;
    m_at.erase(it);
  }

 private:
  std::vector<T*>& m_list;
  std::vector<T*> m_items;  // null where an object was taken out
  std::unordered_map<const T*, size_t> m_at;
};

}  // namespace

void CDiagramEditor::CompletePairsForCopy() {
  // The diagram stays as it is: its pairs are asked of an index.
  CConnectorPairLoan pairs(*m_pDoc);
  // The first loop runs over the blocks as the user selected them, so partners added on the way
  // are not visited again.
  const std::vector<CBlockObj*> blocks = m_selBlocks;
  // Both edits write back at the end of the method. Until then the current state must be asked of
  // them, not of m_selBlocks or m_selConnections.
  CSelectionEdit<CBlockObj> selBlocks(m_selBlocks);
  CSelectionEdit<CConnectLineObj> selConnections(m_selConnections);
  // IsConnectorPairComplete on the lists being completed.
  auto complete = [&](const CConnectLineObj* own, const CConnectLineObj* other) {
    // A pair counts as complete when both of its connections exist and the start block of each is
    // selected.
    return !selBlocks.Empty() && own && other && own->m_pStartBlock &&
           selBlocks.Contains(own->m_pStartBlock) && other->m_pStartBlock &&
           selBlocks.Contains(other->m_pStartBlock);
  };
  for (CBlockObj* b : blocks) {
    if (!IsHalf(b)) continue;
    // A connector is kept only with its partner and the connections of both. If one of these is
    // missing, or a start block is not selected, the connector leaves the selection.
    CBlockObj* partner = FindPartner(b);
    CConnectLineObj* own = FindConnectorConnection(*m_pDoc, b);
    CConnectLineObj* other = partner ? FindConnectorConnection(*m_pDoc, partner) : nullptr;
    if (own && other && complete(own, other)) {
      selBlocks.Add(partner);
      selConnections.Add(own);
      selConnections.Add(other);
    } else {
      selBlocks.Remove(b);
      // The flag on the object must agree with its place in the list, so both are cleared
      // together.
      b->m_bSelected = 0;
    }
  }
  // Items returns a copy, so adding and removing inside the loop does not disturb it. The copy
  // includes the connections added by the first loop.
  for (CConnectLineObj* w : selConnections.Items()) {
    CBlockObj* half = w->m_pEndBlock;
    // A connection that does not end at a connector is left alone here.
    if (!IsHalf(half)) continue;
    CBlockObj* partner = FindPartner(half);
    CConnectLineObj* other = partner ? FindConnectorConnection(*m_pDoc, partner) : nullptr;
    if (other && complete(FindConnectorConnection(*m_pDoc, half), other)) {
      // A connection selected without its connectors brings in both connectors and the partner's
      // connection, so that the pasted pair can be numbered together.
      selConnections.Add(other);
      selBlocks.Add(half);
      selBlocks.Add(partner);
    } else {
      // Without a complete pair the connection would end at a connector whose other side is not
      // copied.
      selConnections.Remove(w);
      w->m_bSelected = 0;
    }
  }
}

// Writes the selection as bytes that ReadPastePayload can load. Completing the pairs can change
// the selection that the user sees, not just the payload.
std::vector<BYTE> CDiagramEditor::CopySelection() {
  // Connections alone make no payload, since on paste each needs pasted blocks at both ends.
  if (m_selBlocks.empty() && m_selComments.empty()) return {};
  CompletePairsForCopy();
  CArchive ar;
  // Set before any object is written, as the reader sets its own document before loading the
  // records.
  ar.m_pDocument = m_pDoc;
  // The order and the int width of these fields must match the reads in ReadPastePayload. The
  // model and firmware codes are widened here and narrowed back to WORD there.
  ar << kClipMagic << kClipVersion << m_pDoc->m_nKind << static_cast<int>(m_pDoc->m_wModelCode)
     << static_cast<int>(m_pDoc->m_wFirmware) << m_pDoc->m_nCharSet1 << m_pDoc->m_nCharSet2;
  // Each list is a count followed by its objects, in the order blocks, connections, comments; the
  // reader loads them in that same order.
  ar.WriteCount(m_selBlocks.size());
  for (const CBlockObj* b : m_selBlocks) ar.WriteObject(b);
  ar.WriteCount(m_selConnections.size());
  for (const CConnectLineObj* w : m_selConnections) ar.WriteObject(w);
  ar.WriteCount(m_selComments.size());
  for (const CBlockComment* c : m_selComments) ar.WriteObject(c);
  return ar.TakeBytes();
}

// ---- Paste: reading and checks --------------------------------------------------------------

namespace {

// The limit in whole megabytes, and a size in megabytes that never reads as the limit
// when it is above it.
constexpr int kPayloadLimitMegabytes = static_cast<int>(kMaxClipboardPayloadBytes >> 20);

// A negative size is shown as 0, because the conversion to unsigned would turn it into a huge
// number.
CString PayloadSize(long long bytes) {
  return MegabytesText(static_cast<unsigned long long>(std::max(bytes, 0LL)), kMaxClipboardPayloadBytes);
}

// What is wrong with a damaged payload, said of the clipboard's content (an archive's
// own texts speak of a file), with where it was found.
CComposedText PayloadDamage(const CArchiveException& e) {
  switch (e.m_cause) {
    case CArchiveException::endOfFile:
      return e.Text(
          TableText(u"It ends unexpectedly; the program that copied it may have sent it cut short."));
    case CArchiveException::badIndex:
      return e.Text(TableText(u"It refers to an object that it does not contain."));
    case CArchiveException::badClass:
      return e.Text(TableText(u"It contains an object of an unknown or unexpected kind."));
    case CArchiveException::badSchema:
      return e.Text(TableText(u"It contains an object of a version that this program cannot read."));
    case CArchiveException::badCount:
      return e.Text(TableText(u"It gives a count larger than the data that follows."));
    // Other causes keep the text that the exception itself carries.
    default:
      return e.Text();
  }
}

}  // namespace

CComposedText CDiagramEditor::PasteTooLargeText(long long bytes) {
  // A negative count stands for an unknown size, so the text gives the limit alone.
  if (bytes < 0)
    return TableText(
        u"The clipboard content is too large to paste: more than the %d MB a diagram selection may take.",
        kPayloadLimitMegabytes);
  return TableText(
      u"The clipboard content is too large to paste: %ls, more than the %d MB a diagram "
      u"selection may take.",
      AsIs(PayloadSize(bytes)), kPayloadLimitMegabytes);
}

CComposedText CDiagramEditor::CopyTooLargeText(long long bytes) {
  return TableText(u"The selection is too large to copy: %ls, more than the %d MB the clipboard may take.",
                   AsIs(PayloadSize(bytes)), kPayloadLimitMegabytes);
}

// Loads a payload into p and checks what can be judged without inserting anything. On false,
// *error holds the text for the user and p may be partly filled, so it must not be used. Archive
// errors arrive as exceptions and become that text in the handler below.
bool CDiagramEditor::ReadPastePayload(const std::vector<BYTE>& bytes, PastePayload* p,
                                      CComposedText* error) const {
  // Nothing larger is a selection of this program: refused before it is read.
  if (bytes.size() > kMaxClipboardPayloadBytes) {
    *error = PasteTooLargeText(static_cast<long long>(bytes.size()));
    return false;
  }
  try {
    CArchive ar(bytes);
    int magic = 0, version = 0, model = 0, firmware = 0;
    ar >> magic >> version;
    // Tested before the rest of the head is read, because the fields that follow have a meaning
    // only in this format.
    if (magic != kClipMagic || version != kClipVersion) {
      *error = TableText(u"The clipboard holds no diagram selection of this program.");
      return false;
    }
    ar >> p->kind >> model >> firmware >> p->charSet1 >> p->charSet2;
    p->model = static_cast<WORD>(model);
    p->firmware = static_cast<WORD>(firmware);
    // The records are read as their source document wrote them.
    CZaradDoc source(NewDocumentSettings{p->kind == kDocLadder ? kDocLadder : kDocFbd, p->model});
    ar.m_pDocument = &source;
    // Loads one counted list. The class passed in must belong to the element type of the list,
    // since the pointer is cast to that type without a further test.
    auto load = [&ar](auto& list, const CRuntimeClass* cls) {
      const size_t count = ar.ReadCount(CArchive::kMinObjectBytes);
      for (size_t i = 0; i < count; ++i) {
        // Held by a smart pointer until the list takes it, so an exception in between does not
        // leak the object.
        std::unique_ptr<CObject> obj(ar.ReadNewObject(cls));
        // A null object would be dereferenced by the checks that follow, so it is treated as
        // damage.
        if (!obj) ar.ThrowException(CArchiveException::badIndex, TableText(u"empty entry"));
        using T = std::remove_pointer_t<decltype(*list.begin())>;
        list.AddTail(std::unique_ptr<T>(static_cast<T*>(obj.release())));
      }
    };
    load(p->blocks, RUNTIME_CLASS(CBlockObj));
    load(p->connections, RUNTIME_CLASS(CConnectLineObj));
    load(p->comments, RUNTIME_CLASS(CBlockComment));
    // No block pointer from a record is kept. InsertPastedContent finds both ends again through
    // m_nStartNumber and m_nEndNumber.
    for (CConnectLineObj* w : p->connections) w->m_pStartBlock = w->m_pEndBlock = nullptr;
    // The references lose their pointers too, so no pasted block points at an object outside the
    // document it joins.
    for (CBlockObj* b : p->blocks)
      for (CBlockObj*& ref : b->m_pRef) ref = nullptr;
    for (const CBlockComment* c : p->comments) {
      if (c->m_strText.GetLength() <= kMaxCommentChars) continue;
      *error =
          TableText(u"A comment of %d characters cannot be pasted: a comment holds at most %d characters.",
                    c->m_strText.GetLength(), kMaxCommentChars);
      return false;
    }
    // Whatever a file of this document could not hold is refused here, before
    // anything joins the document: the paste never makes a file that does not open.
    m_pDoc->CheckForeignObjects(p->blocks, p->comments);
  } catch (const CArchiveException& e) {
    *error =
        TableText(u"The clipboard content is damaged and cannot be pasted.") + AsIs(u"\n") + PayloadDamage(e);
    return false;
  }
  if (static_cast<size_t>(p->blocks.GetCount()) > kMaxPastedBlocks) {
    *error = TableText(u"Insufficient Resources to paste the blocks.");
    return false;
  }
  // The group must fit in the largest diagram (its positions are bounded as they are read).
  long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
  // The sums are made in 64 bits, so a position plus a size cannot overflow an int. A negative
  // size counts as 0 and does not shrink the group.
  auto extend = [&](CPoint pt, CSize size) {
    left = std::min<long long>(left, pt.x);
    top = std::min<long long>(top, pt.y);
    right = std::max<long long>(right, static_cast<long long>(pt.x) + std::max(size.cx, 0));
    bottom = std::max<long long>(bottom, static_cast<long long>(pt.y) + std::max(size.cy, 0));
  };
  for (const CBlockObj* b : p->blocks) extend(b->m_ptPos, CSize(b->m_nWidth, b->m_nHeight));
  for (const CBlockComment* c : p->comments) extend(c->m_ptPos, c->m_size);
  const CSize page = m_pDoc->m_sizePage;
  // With neither blocks nor comments the bounds keep their start values. The first test skips the
  // subtraction, which would overflow on them.
  if (left != LLONG_MAX && (right - left > static_cast<long long>(page.cx) * kMaxDiagramPages ||
                            bottom - top > static_cast<long long>(page.cy) * kMaxDiagramPages)) {
    *error = TableText(u"The clipboard content is damaged and cannot be pasted.") + AsIs(u"\n") +
             TableText(u"It is larger than the largest diagram.");
    return false;
  }
  return true;
}

// Decides whether the target's language, model and firmware can take the blocks, without changing
// the document. On false *message says why, or is empty when the user declined in the question
// box. *withConnections is written only when it becomes 0, so the caller must set it to 1 first.
bool CDiagramEditor::CheckPasteCompatibility(const PastePayload& p, CComposedText* message,
                                             int* withConnections) {
  CComposedText details;
  int availability = 0, resources = 0;
  // The finer rules apply only when the target's firmware is lower than the source's; with equal
  // or higher firmware they are passed over.
  const bool firmwareTest = m_pDoc->m_wFirmware < p.firmware;
  std::optional<CZaradDoc> source;  // the labels as the source document wrote them
  auto unavailable = [&](const CBlockObj* b) {
    // Built when the first unavailable block turns up, so a paste without any does not pay for it.
    if (!source) source.emplace(NewDocumentSettings{p.kind, p.model});
    details += AsIs(u"\n-" + GetOperandLabel(*source, b)) + KindName(b->m_nType);
    ++availability;
  };
  // Tests one block against what older firmware can hold. At most one text results for a block,
  // because the first matching rule ends the chain.
  auto resourceRule = [&](const CBlockObj* b) {
    const int n = b->m_nNumber, o = b->m_nOperand, t = b->m_nType;
    const CComposedText suffix = KindName(t);
    CComposedText text;
    if (t == kTypeShiftBit && n - kFirstShiftBitOperand >= kShiftBitOperandCount) {
      // The operand is split for display: 19 is shown as S1.3, from 19 / 16 and 19 % 16.
      text = TableText(u"S%d.%d %s : Block number too high!", o / 16, o % 16, suffix);
    } else if (t == kTypeInput && (n - kFirstInputOperand) % 32 >= 16) {
      // Of each group of 32 input numbers the first 16 pass: offset 20 is refused, while offset 35
      // passes because 35 % 32 is 3.
      text = TableText(u"%s%d%d %s : Block number too high!", AsIs(u"I"), o / 32, o % 32, suffix);
    } else if (t == kTypeOutput && (n - kFirstOutputOperand) % 16 >= 8) {
      // Of each group of 16 output numbers the first 8 pass: offset 10 is refused, while offset 17
      // passes because 17 % 16 is 1.
      text = TableText(u"%s%d%d %s : Block number too high!", AsIs(u"Q"), o / 16, o % 16, suffix);
    } else if (t == kTypeWT && b->m_nParam4 != 0) {
      text = TableText(u"B%d : The pulse function is not available", n - kFirstFunctionBlockNumber);
    } else if (t == kTypeYT) {
      // The year range is tested first, then the yearly mode, then the pulse function, and the
      // text names the first of these that does not suit.
      if (b->m_nParam7 != 2000 || b->m_nParam6 != 2099) {
        text = TableText(
            u"B%d:Year range function is not available. On year must be  %d and Off year must be %d.",
            n - kFirstFunctionBlockNumber, 2000, 2099);
      } else if (b->m_nParam5 == 0) {
        text = TableText(u"B%d : Yearly mode must be selected.", n - kFirstFunctionBlockNumber);
      } else if (b->m_nParam4 != 0) {
        text = TableText(u"B%d : The pulse function is not available", n - kFirstFunctionBlockNumber);
      }
    } else if (t == kTypeCOUNTER && b->m_nParam8 != 0) {
      text = TableText(u"B%d%s : The start value cannot be used", n - kFirstFunctionBlockNumber, suffix);
    } else if (t == kTypeHCOUNTER && (b->m_nParam9 > 0 || b->m_nParam14 > 0)) {
      text = TableText(u"B%d%s : Cannot convert time to hours", n - kFirstFunctionBlockNumber, suffix);
    } else if (const auto* wd = dynamic_cast<const CBlockAWDOG*>(b);
               wd && wd->m_nThreshold1 != wd->m_nThreshold2) {
      text = TableText(u"B%d%s : The two threshold settings must be equal", n - kFirstFunctionBlockNumber,
                       suffix);
    } else if (t == kTypeShiftRegister && b->m_nParam24 != 0) {
      text = TableText(u"B%d%s : Only the first shift register can be used.", n - kFirstFunctionBlockNumber,
                       suffix);
    }
    if (text.IsEmpty()) return;
    details = text;
    ++resources;
  };
  // A kind the target's model has not, whatever the source's firmware (a block of a file made
  // elsewhere may come from a document of the same model).
  auto kindNotRun = [&](const CBlockObj* b) { return !ModelRunsBlockType(m_pDoc->m_wModelCode, b->m_nType); };
  // A message text of a newer firmware's form does not become one of an older firmware's.
  auto laterText = [&](const CBlockObj* b) { return firmwareTest && b->m_nType == kTypeMessageText; };
  // True when either end of a pasted connection is the power bus. The bus is no pasted block, so
  // such a connection could not find its end again.
  auto touchesBus = [&] {
    for (const CConnectLineObj* w : p.connections)
      if (w->m_nStartNumber == kPowerBusNumber || w->m_nEndNumber == kPowerBusNumber) return true;
    return false;
  };
  if (!m_pDoc->IsLadder()) {
    if (!p.connections.IsEmpty() && p.kind == kDocLadder && touchesBus()) {
      *message = TableText(u"Only texts can be copied");
      return false;
    }
    for (const CBlockObj* b : p.blocks) {
      // The kind is tested before the firmware rules, so a block is reported as unavailable or as
      // lacking resources, not as both.
      if (IsLadderType(b->m_nType) || kindNotRun(b) || laterText(b)) {
        unavailable(b);
      } else if (firmwareTest) {
        resourceRule(b);
      }
    }
  } else {
    if (!p.connections.IsEmpty()) {
      if (p.kind != kDocLadder) {
        if (AfxMessageBox(
                TableText(u"Cannot transfer connections from FBD to LAD.\nPaste the clipboard content "
                          u"without connections?"),
                MB_YESNO) != IDYES) {
          *message = {};
          // The user has already answered, so the empty message tells PasteSelection to stop
          // without another box.
          return false;
        }
        *withConnections = 0;
      } else if (touchesBus()) {
        *message = TableText(u"Only texts can be copied(Line connects with Power Bus cannot be copied!)");
        return false;
      }
    }
    // The contacts' elements, looked up among the pasted blocks and in the diagram's index.
    std::unordered_set<int> loadedNumbers;
    // Collected in full before the main loop, because a contact may come before the block it
    // names.
    for (const CBlockObj* b : p.blocks) loadedNumbers.insert(b->m_nNumber);
    // Serves the FindBlockByNumber calls of the loop below.
    CBlockNumberIndexScope numbers(*m_pDoc);
    for (const CBlockObj* b : p.blocks) {
      const int t = b->m_nType;
      // The range test relies on the order of the type constants: a type placed between kTypeInput
      // and kTypeAnalogFlag is refused in a ladder diagram as well.
      if ((t >= kTypeInput && t <= kTypeAnalogFlag) || t == kTypeAnd || t == kTypeNand || t == kTypeOr ||
          t == kTypeNor || t == kTypeXor || t == kTypeNot) {
        unavailable(b);
      } else if (IsLadderContact(t)) {
        const int operand = b->m_nOperand;
        // The operand is compared with the numbers in the payload, before any renumbering.
        // InsertPastedContent later moves the contact to the new number of that block.
        const bool loaded = loadedNumbers.contains(operand);
        // A function block, a coil or a ladder analog output: the contact
        // needs that element in the target or in the pasted content.
        const bool namesBlock =
            IsFunctionBlockNumber(operand) || (operand >= kFirstCoilNumber && operand <= kLastCoilNumber) ||
            (operand >= kFirstLadderAnalogOutputNumber && operand <= kLastLadderAnalogOutputNumber);
        if (namesBlock && !loaded && !m_pDoc->FindBlockByNumber(operand)) unavailable(b);
      } else if (kindNotRun(b) || laterText(b)) {
        unavailable(b);
      } else if (firmwareTest) {
        resourceRule(b);
      }
    }
  }
  // Unavailable kinds are reported ahead of missing resources, as removing them from the selection
  // may settle both.
  if (availability > 0) {
    *message = TableText(u"Insertion is not allowed.") + AsIs(u"\n") +
               TableText(u"The following Blocks are not available in the current programming language:") +
               AsIs(u"\n") + details;
    return false;
  }
  if (resources > 0) {
    *message = TableText(u"Insufficient Resources to paste the blocks.") + AsIs(u"\n") + details;
    return false;
  }
  return true;
}

// Adds the payload's needs to what the document already uses and compares the sums with its
// limits. It shows its own message box, unlike CheckPasteCompatibility, and changes nothing in the
// document.
bool CDiagramEditor::CheckPasteLimits(const PastePayload& p) {
  int functionBlocks = 0, named = 0, memory = 0;
  for (const CBlockObj* b : p.blocks) {
    if (IsFunctionBlockNumber(b->m_nNumber)) ++functionBlocks;
    if (CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) == 2) {
      if (!b->m_strName.IsEmpty()) ++named;
      // Sums the sizes as they stand in the blocks, so PasteSelection must have set the model's
      // costs before this call.
      memory += b->m_wMemSize;
    }
  }
  if (functionBlocks + m_pDoc->CountFunctionBlocks() > kMaxFunctionBlocks) {
    CString text;
    text.Format(LoadString(IDS_TOO_MANY_BLOCKS).GetString(), kMaxFunctionBlocks);  // the string table's own
    AfxMessageBox(AsIs(text), MB_ICONSTOP);
    return false;
  }
  // The number of named blocks may reach its limit, but the memory must stay below
  // kProgramAreaMax: a sum equal to it is refused.
  if (named + m_pDoc->CountNamedBlocks() > kMaxNamedBlocks ||
      memory + m_pDoc->GetProgramMemorySize() >= kProgramAreaMax) {
    AfxMessageBox(IDS_NO_RESOURCES, MB_ICONSTOP);
    return false;
  }
  static constexpr int kTypes[] = {
      kTypeInput,        kTypeCursorKey,          kTypeShiftBit,     kTypeLowSignal,     kTypeHighSignal,
      kTypeOutput,       kTypeOpenConnector,      kTypeFlag,         kTypeAnalogInput,   kTypeAnalogOutput,
      kTypeAnalogFlag,   kTypeFunctionKey,        kTypeBreakContact, kTypeAnalogContact, kTypeRelayCoil,
      kTypeInvertedCoil, kTypeLadderAnalogOutput, kTypeMessageText,  kTypeShiftRegister, kTypeAnalogFilter,
      kTypeDataLog};
  for (int type : kTypes) {
    // The query carries the number of pasted blocks in; its counts by range are used further down,
    // after CheckTypeLimit has run.
    TypeLimitQuery query;
    query.nType = type;
    for (const CBlockObj* b : p.blocks) query.nAdding += b->m_nType == type ? 1 : 0;
    // A type that is not pasted cannot block the paste, even when the document already stands at
    // the limit for it.
    if (query.nAdding == 0) continue;
    bool fits = m_pDoc->CheckTypeLimit(static_cast<UINT>(type), &query) != FALSE;
    if (fits && (type == kTypeRelayCoil || type == kTypeInvertedCoil || type == kTypeLadderAnalogOutput)) {
      // The coils and ladder analog outputs of the document by the range they
      // drive, plus every loaded block whose operand lies in that range.
      auto loaded = [&p](int first, int last) {
        // The operand alone decides, so pasted contacts that read the range count along with the
        // coils that drive it.
        int n = 0;
        for (const CBlockObj* b : p.blocks) n += b->m_nOperand >= first && b->m_nOperand <= last ? 1 : 0;
        return n;
      };
      if (type == kTypeLadderAnalogOutput) {
        // Both ranges must fit. With 30 in the first range of the document and 3 loaded, the sum
        // of 33 exceeds 32 and the paste is refused.
        fits = query.nInRange1 + loaded(kFirstAnalogOutputOperand, kLastAnalogOutputOperand) <= 32 &&
               query.nInRange2 + loaded(kFirstAnalogFlagOperand, kLastAnalogFlagOperand) <= 512;
      } else {
        // Outputs, flags and open connectors are counted separately, so room in one range does not
        // make up for a full one.
        fits = query.nInRange1 + loaded(kFirstOutputOperand, kLastOutputOperand) <= 128 &&
               query.nInRange2 + loaded(kFirstFlagOperand, kLastFlagOperand) <= 512 &&
               query.nInRange3 + loaded(kFirstOpenConnectorOperand, kLastOpenConnectorOperand) <= 128;
      }
    }
    if (!fits) {
      // A message number of 0 shows no box, but the paste is refused all the same.
      if (const UINT id = type == kTypeCursorKey ? 579 : TypeLimitMessage(type))
        AfxMessageBox(id, MB_ICONSTOP);
      return false;
    }
  }
  return true;
}

// ---- Paste: insertion -----------------------------------------------------------------------

int CDiagramEditor::InsertPastedContent(PastePayload& p, bool withConnections) {
  // The order of the steps below matters: blocks join first, then contacts and connector pairs
  // settle their numbers, and only then are connections attached, as they store those numbers.
  // Comments and the move to the target position follow. This count of connections that could not
  // be attached is the return value.
  int leftOut = 0;
  // The current objects and the old selection are dropped, so that the move at the end shifts
  // nothing but the pasted content.
  m_pCurBlock = nullptr;
  m_pCurConnection = nullptr;
  m_pCurComment = nullptr;
  for (CBlockObj* b : m_pDoc->m_blocks) b->m_bSelected = 0;
  for (CConnectLineObj* w : m_pDoc->m_connections) w->m_bSelected = 0;
  for (CBlockComment* c : m_pDoc->m_comments) c->m_bSelected = 0;
  ClearSelection(SEL_ALL);
  const bool ladder = m_pDoc->IsLadder();
  // Contacts that read a pasted coil, analog output or function block follow its new number.
  std::vector<std::pair<CBlockObj*, CBlockObj*>> contacts;
  // The matches are made now, while the blocks still carry the numbers that the contacts' operands
  // name. Once a block has joined the document, its number may be another one.
  if (ladder) {
    std::unordered_map<int, std::vector<CBlockObj*>> byNumber;  // the pasted blocks, in their order
    // Several pasted blocks may share a number. Each gives a pair with the contact, and when the
    // operands are set the last pair decides.
    for (CBlockObj* target : p.blocks) byNumber[target->m_nNumber].push_back(target);
    for (CBlockObj* c : p.blocks) {
      const int t = c->m_nType, o = c->m_nOperand;
      if (!IsLadderContact(t)) continue;
      if ((o >= kFirstCoilNumber && o <= kLastCoilNumber) ||
          (o >= kFirstLadderAnalogOutputNumber && o <= kLastLadderAnalogOutputNumber) ||
          IsFunctionBlockNumber(o)) {
        if (auto it = byNumber.find(o); it != byNumber.end())
          for (CBlockObj* target : it->second) contacts.emplace_back(c, target);
      }
    }
  }
  // Must run before the loop over the blocks, which hands out message numbers by
  // m_bMessageNumberUsed.
  RefreshMessageNumbers();
  // Becomes the top left corner of the pasted content; INT_MAX means that nothing has been
  // measured yet.
  CPoint origin(INT_MAX, INT_MAX);
  auto extend = [&origin](CPoint pt) {
    origin.x = std::min(origin.x, pt.x);
    origin.y = std::min(origin.y, pt.y);
  };
  std::vector<std::pair<int, CBlockObj*>> renumbered;  // old number, pasted block
  std::vector<CBlockObj*> pasted;
  // Numbered from tables built once, not from a pass over the diagram per block.
  std::optional<CBlockNumberingBatch> numbering(std::in_place, *m_pDoc);
  // The message numbers and shift-register slots the diagram's blocks hold,
  // kept up to date as the pasted blocks join.
  std::unordered_map<int, int> priorities;
  bool shiftUsed[4] = {};
  // Run over the document's blocks first and then on each pasted block once it has joined, so two
  // pasted blocks do not get the same free slot.
  auto holdSlots = [&priorities, &shiftUsed](const CBlockObj* other) {
    if (auto* t = dynamic_cast<const CBlockMSGTEXT*>(other)) ++priorities[t->GetPriority()];
    if (other->m_nType == kTypeShiftRegister && other->m_nParam24 >= 0 && other->m_nParam24 < 4)
      shiftUsed[other->m_nParam24] = true;
  };
  for (const CBlockObj* other : m_pDoc->m_blocks) holdSlots(other);
  while (!p.blocks.IsEmpty()) {
    std::unique_ptr<CBlockObj> owned = p.blocks.Detach(p.blocks.GetHead());
    CBlockObj* b = owned.get();
    extend(b->m_ptPos);
    // Saved before the block joins the document. The contacts, connector pairs and connections of
    // the payload all speak of this number.
    const int oldNumber = b->m_nNumber;
    if (auto* text = dynamic_cast<CBlockMSGTEXT*>(b)) {
      const int n = text->GetPriority();
      // When the message number is already held, the lowest unused one is taken. If no number is
      // free, the text keeps its own.
      if (priorities[n] > 0) {
        for (int k = 0; k < kMessageNumberCount; ++k) {
          if (m_bMessageNumberUsed[k]) continue;
          m_bMessageNumberUsed[k] = 1;
          text->SetPriority(k);
          break;
        }
      } else if (n >= 0 && n < kMessageNumberCount) {
        // Marked as used, so that a later pasted text looking for a free number does not take it.
        m_bMessageNumberUsed[n] = 1;
      }
    } else if (b->m_nType == kTypeShiftRegister) {
      for (int k = 0; k < 4; ++k) {
        // Takes the lowest free slot of the four: with 0 and 2 in use the block gets 1. With none
        // free, its slot stays as it was.
        if (shiftUsed[k]) continue;
        b->m_nParam24 = k;
        break;
      }
    } else {
      // The references name blocks by their numbers in the source document, where the same number
      // may belong to something else.
      StripReferences(*b);
    }
    b->m_bSelected = 1;
    CBlockObj* added = nullptr;
    if (CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) == 1) {
      added = m_pDoc->AddPastedBlock(std::move(owned));
    } else {
      // In a function block diagram, blocks other than these two are given an output pin if they
      // have none. These two keep PIN_NONE.
      const bool wifiOut = Is<CBlockWIFIOut>(b) || Is<CBlockWIFIAOut>(b);
      if (ladder) {
        b->m_nPinType[kFirstOutputPin] = PIN_NONE;
      } else if (b->m_nPinType[kFirstOutputPin] == PIN_NONE && !wifiOut) {
        // A block that comes from a ladder diagram may carry no output pin type; without one it
        // could not be connected here.
        b->m_nPinType[kFirstOutputPin] = PIN_DIGITAL;
      }
      added = m_pDoc->AddBlock(std::move(owned));
    }
    // The pins still hold links of the source document. Input sources from 100 up are opened and
    // the outputs are set to 0; the connection loop below fills in the pins whose connections come
    // along.
    for (int i = 0; i < added->m_nInputs && i < kFirstOutputPin; ++i)
      if (added->m_nSource[i] >= 100) added->m_nSource[i] = LINK_OPEN;
    for (int i = kFirstOutputPin; i < kFirstOutputPin + added->m_nOutputs && i < kPinCount; ++i)
      added->m_nSource[i] = 0;
    // Message texts of the newer series drop the characters of a set whose
    // character set differs between the two documents.
    if (auto* text = dynamic_cast<CBlockMSGTEXT*>(added); text && m_pDoc->IsNewerFamily()) {
      const bool differ[2] = {p.charSet1 != m_pDoc->m_nCharSet1, p.charSet2 != m_pDoc->m_nCharSet2};
      for (int set = 0; set < 2; ++set) {
        if (!differ[set]) continue;
        // Each character set has its own grid, so a difference in one set leaves the texts of the
        // other untouched.
        auto& grid = set == 0 ? text->m_strTextSet1 : text->m_strTextSet2;
        // Rows 1 to 4 and columns 0 to 23 are visited, with the grid's own size as a second bound.
        // Characters below 0x80 stay, since they are the same in the usual character sets.
        for (int r = 1; r <= 4 && r < CBlockMSGTEXT::kRows; ++r)
          for (int c = 0; c <= 23 && c < CBlockMSGTEXT::kCols; ++c)
            if (!grid[r][c].IsEmpty() && grid[r][c][0] >= 0x80) grid[r][c].Empty();
      }
    }
    // The block's final message number or slot is recorded only now, after it has been chosen.
    holdSlots(added);
    renumbered.emplace_back(oldNumber, added);
    pasted.push_back(added);
    // The selection was emptied above and holds each pasted block once.
    added->m_bSelected = 1;
    m_selBlocks.push_back(added);
  }
  for (auto& [contact, target] : contacts)
    if (contact->m_nOperand != target->m_nNumber) contact->m_nOperand = target->m_nNumber;
  // Connector pairs are numbered together: the female is the male + 2000.
  // Each pair takes the lowest male number where neither its male's nor its
  // female's number holds another block: a number that no block holds, or
  // one that its own male or female holds already.
  std::unordered_map<int, CBlockObj*> femaleWithOld;  // the last pasted female of each old number
  for (const auto& [old, block] : renumbered)
    if (block->m_nType == kTypeFemaleConnector) femaleWithOld[old] = block;
  std::set<int> freeMales;  // male numbers whose pair of numbers no block holds
  // Brings the free set up to date for one male number. Numbers outside the male range are
  // ignored, so callers may pass a number worked out from any block.
  auto refreshFree = [this, &freeMales](int m) {
    if (m < kFirstMaleNumber || m >= kFirstMaleNumber + kConnectorNumberCount) return;
    if (!m_pDoc->FindBlockByNumber(m) && !m_pDoc->FindBlockByNumber(m + kFemaleNumberOffset)) {
      freeMales.insert(m);
    } else {
      freeMales.erase(m);
    }
  };
  for (int m = kFirstMaleNumber; m < kFirstMaleNumber + kConnectorNumberCount; ++m) refreshFree(m);
  for (const auto& entry : renumbered) {
    CBlockObj* male = entry.second;
    if (male->m_nType != kTypeMaleConnector) continue;
    // The partners are matched by their old numbers, because on joining each block may have been
    // numbered without regard to the other. A male whose female was not pasted keeps the number it
    // has.
    const auto found = femaleWithOld.find(entry.first + kFemaleNumberOffset);
    if (found == femaleWithOld.end()) continue;
    CBlockObj* female = found->second;
    // Also accepts numbers held by this very pair, which freeMales leaves out. If the female
    // already sits at m + 2000 and nothing holds m, then m fits although it is not in the set.
    auto fits = [&](int m) {
      if (m < kFirstMaleNumber || m >= kFirstMaleNumber + kConnectorNumberCount) return false;
      const CBlockObj* atM = m_pDoc->FindBlockByNumber(m);
      const CBlockObj* atF = m_pDoc->FindBlockByNumber(m + kFemaleNumberOffset);
      return (!atM || atM == male) && (!atF || atF == female);
    };
    int best = freeMales.empty() ? INT_MAX : *freeMales.begin();
    // Besides the lowest free number, only the two numbers the pair holds now can qualify, so
    // these two tests replace a search over the whole range.
    for (int own : {male->m_nNumber, female->m_nNumber - kFemaleNumberOffset})
      if (own < best && fits(own)) best = own;
    // With no suitable number the pair keeps the numbers it was given on joining.
    if (best == INT_MAX) continue;
    // Remembered because renumbering may free them for the pairs that follow.
    const int oldM = male->m_nNumber, oldF = female->m_nNumber;
    m_pDoc->SetBlockNumber(male, best);
    m_pDoc->SetBlockNumber(female, best + kFemaleNumberOffset);
    for (int m : {best, oldM, oldF - kFemaleNumberOffset}) refreshFree(m);
  }
  // The batch ends once the last block number is set; the connections below only read the numbers.
  numbering.reset();
  std::unordered_map<int, CBlockObj*> withOld;  // the first pasted block of each old number
  for (const auto& [old, block] : renumbered) withOld.emplace(old, block);
  // Looks up a pasted block by its number in the source document, and gives null when no such
  // block came along. Blocks already in the diagram are left out on purpose: an equal number there
  // means another block.
  auto pastedWithNumber = [&withOld](int number) -> CBlockObj* {
    const auto it = withOld.find(number);
    return it == withOld.end() ? nullptr : it->second;
  };
  // When the user chose to paste without connections, they stay in the payload and are not counted
  // as left out.
  if (!pasted.empty() && withConnections) {
    while (!p.connections.IsEmpty()) {
      std::unique_ptr<CConnectLineObj> w = p.connections.Detach(p.connections.GetHead());
      CBlockObj* start = pastedWithNumber(w->m_nStartNumber);
      CBlockObj* end = pastedWithNumber(w->m_nEndNumber);
      // An end outside the selection cannot be attached. The connection is dropped and counted for
      // the notice in PasteSelection.
      if (!start || !end) {
        ++leftOut;
        continue;
      }
      CRect a, b;
      // The block is there, but it has no such pin to give a position for.
      if (!GetPinRect(&a, start, w->m_nStartPin) || !GetPinRect(&b, end, w->m_nEndPin)) {
        ++leftOut;
        continue;
      }
      w->m_pStartBlock = start;
      w->m_pEndBlock = end;
      // From here on the connection carries the new numbers, so the lookup by old number must come
      // first.
      w->m_nStartNumber = start->m_nNumber;
      w->m_nEndNumber = end->m_nNumber;
      w->m_ptStart = CPoint((a.left + a.right) / 2, (a.top + a.bottom) / 2);
      w->m_ptEnd = CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
      // The path is drawn anew with its bend halfway between the pins. From (10,20) to (50,80) it
      // runs through (30,20) and (30,80).
      const int mx = (w->m_ptStart.x + w->m_ptEnd.x) / 2;
      w->m_points = {w->m_ptStart, CPoint(mx, w->m_ptStart.y), CPoint(mx, w->m_ptEnd.y), w->m_ptEnd};
      // One entry for each path point; the junctions of the old path do not apply to the new one.
      w->m_junctions.assign(w->m_points.size(), kNoJunction);
      for (const CPoint& pt : w->m_points) extend(pt);
      // Both blocks record the connection: the end pin stores the number of the start block, and
      // the start pin that of the end block.
      end->m_nSource[w->m_nEndPin] = start->m_nNumber;
      start->m_nSource[w->m_nStartPin] = end->m_nNumber;
      w->m_bSelected = 1;
      // The selection holds each pasted wire once.
      if (CConnectLineObj* added = AddConnection(*m_pDoc, std::move(w))) m_selConnections.push_back(added);
    }
  }
  while (!p.comments.IsEmpty()) {
    std::unique_ptr<CBlockComment> c = p.comments.Detach(p.comments.GetHead());
    extend(c->m_ptPos);
    c->m_bSelected = 1;
    SelectComment(AddComment(*m_pDoc, std::move(c)));
  }
  // Nothing was measured, so the start value must not enter the subtraction below.
  if (origin.x == INT_MAX) origin = CPoint(0, 0);
  m_ptPasteOrigin = origin;
  // A last click at (0,0) counts as no click, and the content then stays at its own position.
  m_ptLastMouse = m_ptLastClick == CPoint(0, 0) ? m_ptPasteOrigin : m_ptLastClick;
  const CPoint target = m_ptLastClick == CPoint(0, 0) ? m_ptPasteOrigin : m_ptLastClick;
  // Moves the whole group by one offset. With its corner at (100,50) and a click at (300,90),
  // everything shifts by (200,40).
  MoveSelection(CSize(target.x - m_ptPasteOrigin.x, target.y - m_ptPasteOrigin.y));
  KeepSelectionInPage(m_ptLastMouse);
  // The pages grow to hold what was pasted.
  int right = 0, bottom = 0;
  // Measured after the move and the page correction, since the final position decides how many
  // pages are needed.
  for (const CBlockObj* b : m_selBlocks) {
    right = std::max(right, b->m_ptPos.x + b->m_nWidth);
    bottom = std::max(bottom, b->m_ptPos.y + b->m_nHeight);
  }
  for (const CBlockComment* c : m_selComments) {
    right = std::max(right, c->m_ptPos.x + c->m_size.cx);
    bottom = std::max(bottom, c->m_ptPos.y + c->m_size.cy);
  }
  for (const CConnectLineObj* w : m_selConnections)
    for (const CPoint& pt : w->m_points) {
      right = std::max(right, pt.x);
      bottom = std::max(bottom, pt.y);
    }
  const CSize page = m_pDoc->m_sizePage;
  // The tests for a positive page size also protect the divisions below.
  if (page.cx > 0 && page.cy > 0 && (right > page.cx || bottom > page.cy)) {
    // With a page 1000 wide and content reaching 2500, 2500 / 1000 + 1 gives 3 pages across.
    // Taking the larger value keeps the grid from shrinking.
    m_pDoc->SetPageGrid(std::max(m_pDoc->m_nPagesAcross, right / page.cx + 1),
                        std::max(m_pDoc->m_nPagesDown, bottom / page.cy + 1));
    UpdateScrollSizes();
  }
  // Taken last, so that the snapshot holds the finished paste, including its position and the page
  // grid.
  SaveSnapshot();
  return leftOut;
}

// Runs the whole paste: load, set the memory costs, check the compatibility, check the limits,
// then insert. The steps before the insertion work on the payload alone, so a refusal leaves the
// document as it was. True means that the content was inserted, even if some connections were left
// out.
bool CDiagramEditor::PasteSelection(const std::vector<BYTE>& bytes) {
  PastePayload p;
  CComposedText error;
  // Loaded into lists of its own: a damaged payload leaves the document and
  // the selection as they were.
  if (!ReadPastePayload(bytes, &p, &error)) {
    AfxMessageBox(error, MB_ICONSTOP);
    return false;
  }
  for (CBlockObj* b : p.blocks) {
    const int t = b->m_nType;
    if (t == kTypeYT || t == kTypeShiftRegister || t == kTypeMW) {
      // The memory cost of these three types depends on the target's model, not on the source's. A
      // shift register costs 12 below 0x5188 and 16 from there on. It is set before
      // CheckPasteLimits adds up the sizes.
      const bool older = m_pDoc->m_wModelCode < 0x5188;
      const int cost = t == kTypeYT              ? (older ? 8 : 14)
                       : t == kTypeShiftRegister ? (older ? 12 : 16)
                                                 : (older ? 18 : 22);
      b->m_wMemSize = static_cast<WORD>(cost);
    }
  }
  CComposedText message;
  int withConnections = 1;
  if (!CheckPasteCompatibility(p, &message, &withConnections)) {
    // An empty message means that the user declined to paste without connections, so there is
    // nothing more to say.
    if (!message.IsEmpty()) AfxMessageBox(message, MB_ICONINFORMATION);
    return false;
  }
  if (!CheckPasteLimits(p)) return false;
  const int leftOut = InsertPastedContent(p, withConnections != 0);
  InvalidateDiagram();
  // Reported after the content is in place, as a notice: the blocks and the remaining connections
  // stay pasted.
  if (leftOut > 0) {
    AfxMessageBox(TableText(leftOut == 1 ? u"%d connection of the clipboard content was not pasted: an end "
                                           u"of it names no pasted block or pin."
                                         : u"%d connections of the clipboard content were not pasted: an end "
                                           u"of each names no pasted block or pin.",
                            leftOut),
                  MB_ICONINFORMATION);
  }
  return true;
}
