/*
 * Loads, saves, copies and simulates a message screen. Its data travels in two passes: Serialize
 * handles the character cells and settings, and a later pass (SerializeElementLists, or
 * LoadOldElementList for the old single list) handles the placed elements. The element pass needs
 * the blocks to be present already, because each element finds its block by number while it is
 * read. Damaged cells and elements are refused with an exception that names their place. In
 * simulation ScanMessage derives the output from En and the acknowledge latch, but it does not set
 * the latch; ScanMessageTexts does that after the scan.
 */
#include "msgtext/msgtext_block.h"

#include <new>
#include <string>

#include "blocks/block_factory.h"
#include "blocks/block_slots.h"
#include "blocks/palette_icons.h"
#include "controls/grid_host.h"
#include "model/block_kind.h"
#include "model/model_table.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "platform/archive.h"
#include "platform/composed_text.h"

IMPLEMENT_SERIAL(CBlockMSGTEXT, CBlockObj, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr int kMsgTextInputs = 3;  // En, P, Par
constexpr int kMsgTextLinkSlots = 4;
constexpr WORD kMsgTextMemSize = 8;
// Two sets of four lines give 8 places, the largest list LoadOldElementList can distribute.
constexpr size_t kOldListCapacity = 2 * CBlockMSGTEXT::kLines;

}  // namespace

CBlockMSGTEXT::CBlockMSGTEXT() {
  m_byCaps = kCaps;
  InitGrids();
}

CBlockMSGTEXT::CBlockMSGTEXT(int typeCode, const BlockContext& ctx)
    : CBlockObj(typeCode, kMsgTextInputs, ctx) {
  PresetSlotCodes(*this, {kKeepLink, LINK_PARAM, LINK_PARAM, LINK_EMPTY});
  m_nLinkSlots = kMsgTextLinkSlots;
  m_wMemSize = kMsgTextMemSize;
  m_byCaps = kCaps;
  SetAcknowledge(0);
  SetPriority(-1);
  InitGrids();

  const CZaradDoc* doc = ctx.doc;
  // Set 2 becomes the default only when a document is given, it is of the newer family and its
  // default character set is not 0. Otherwise, also without a document, set 1 is shown. Exactly
  // one set starts enabled, and it is the one shown.
  const int defaultSet = (doc && doc->IsNewerFamily() && doc->m_nDefaultCharSet != 0) ? 1 : 0;
  m_nCurrentSet = defaultSet;
  m_bSet1Enabled = defaultSet == 0 ? 1 : 0;
  m_bSet2Enabled = defaultSet == 0 ? 0 : 1;
}

CBlockMSGTEXT::~CBlockMSGTEXT() {
  DeleteElements();
}

void CBlockMSGTEXT::InitGrids() {
  // The header row and column hold a placeholder; the text cells start empty.
  const CString header(u"W");
  for (int c = 0; c < kCols; ++c) {
    m_strTextSet1[0][c] = header;
    m_strTextSet2[0][c] = header;
  }
  for (int r = 1; r < kRows; ++r) {
    m_strTextSet1[r][0] = header;
    m_strTextSet2[r][0] = header;
  }
}

// Returns a pointer into the block, which keeps ownership. Callers that take set and line from
// outside the ranges 0..1 and 0..3 must test for null; the loops in this class stay inside them
// and dereference directly.
CBlockMSGTEXT::ElementList* CBlockMSGTEXT::Elements(int set, int line) {
  if (line < 0 || line >= kLines) return nullptr;
  if (set == 0) return &m_ElementsSet1[line];
  if (set == 1) return &m_ElementsSet2[line];
  return nullptr;
}

int CBlockMSGTEXT::CountElements() const {
  size_t n = 0;
  for (int k = 0; k < kLines; ++k) n += m_ElementsSet1[k].size() + m_ElementsSet2[k].size();
  return static_cast<int>(n);
}

void CBlockMSGTEXT::DeleteElements() {
  for (int k = 0; k < kLines; ++k) {
    m_ElementsSet1[k].clear();
    m_ElementsSet2[k].clear();
  }
}

// The elements stay in their lists and keep their stored block number; just the pointer is
// cleared, so that it does not dangle once the block is gone.
void CBlockMSGTEXT::ForgetBlock(const CBlockObj* block) {
  for (int k = 0; k < kLines; ++k) {
    for (ElementList* list : {&m_ElementsSet1[k], &m_ElementsSet2[k]}) {
      for (const auto& element : *list) {
        if (element && element->m_pBlock == block) element->m_pBlock = nullptr;
      }
    }
  }
}

// Appends to the caller's vector without clearing it. A block shown by two elements is listed
// twice, and elements without a block are skipped.
void CBlockMSGTEXT::ListKeptBlocks(std::vector<const CBlockObj*>& out) const {
  for (int k = 0; k < kLines; ++k) {
    for (const ElementList* list : {&m_ElementsSet1[k], &m_ElementsSet2[k]}) {
      for (const auto& element : *list) {
        if (element && element->m_pBlock != nullptr) out.push_back(element->m_pBlock);
      }
    }
  }
}

// Storing and loading must walk the cells in the same order, row by row with set 1 before set 2 at
// each position, because the cells carry no index. A change in kRows, kCols or kSettings changes
// the record's layout.
void CBlockMSGTEXT::Serialize(CArchive& ar) {
  CBlockObj::Serialize(ar);
  if (ar.IsStoring()) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) ar << m_strTextSet1[r][c] << m_strTextSet2[r][c];
    }
    for (int i = 0; i < kSettings; ++i) ar << *Setting(i);
    return;
  }
  // Files of the oldest form (without the model record) may hold their texts in the
  // 8-bit form; every later form stores them in UTF-16.
  const auto* doc = dynamic_cast<const CZaradDoc*>(ar.m_pDocument);
  const bool tagged = doc == nullptr || doc->m_markers[kMarkerModelRecord] == kMarkerSet;
  // The short record has 5 rows of 13 columns. Columns 13 to 24, the whole of set 2 and the
  // settings keep the values they had before loading.
  if (m_nLoadedSchema == 0) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kOldCols; ++c) LoadCell(ar, tagged, 0, r, c);
    }
    return;
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      LoadCell(ar, tagged, 0, r, c);
      LoadCell(ar, tagged, 1, r, c);
    }
  }
  for (int i = 0; i < kSettings; ++i) ar >> *Setting(i);
  // The shown set indexes the editor's two grids.
  if (m_nCurrentSet != 0) m_nCurrentSet = 1;
}

void CBlockMSGTEXT::LoadCell(CArchive& ar, bool tagged, int set, int row, int col) {
  if (LoadMessageString(ar, tagged, (set == 0 ? m_strTextSet1 : m_strTextSet2)[row][col])) return;
  ar.ThrowException(
      CArchiveException::genericException,
      DamageInRecord(
          ar, DamagedStringAt(ar, TableText(u"the text cell of line %d, column %d of character set %d", row,
                                            col, set + 1))));
}

CComposedText CBlockMSGTEXT::DamageInRecord(const CArchive&, const CComposedText& detail) const {
  // Wide: a record read before its numbers are checked may hold any number.
  return TableText(u"message text B%d: %s", static_cast<long long>(m_nNumber) - kFirstFunctionBlockNumber,
                   detail);
}

BOOL CBlockMSGTEXT::Simulate(CViewContext* view) {
  // A TRUE from the view means it has already scanned the message texts, this block included.
  // Scanning again here would evaluate the same inputs twice in one step.
  if (view != nullptr && view->RefreshMessageTextDisplay()) return TRUE;
  return ScanMessage(view);
}

// With the latch clear, En going 0 to 1 sets the output to 1 and En going back sets it to 0. With
// the latch set, En going back leaves next at 1, so the output stays on, and the later scans with
// En unchanged leave it alone. The output's change flag is raised in ladder documents, before the
// new value is stored, since the test compares against the old one.
BOOL CBlockMSGTEXT::ScanMessage(CViewContext* view) {
  ReadInputs(view);
  CZaradDoc* doc = view ? view->GetDocument() : nullptr;
  const bool ladder = doc != nullptr && doc->IsLadder();
  int& out = m_nValue[kFirstOutputPin];
  const int en = m_nValue[0];
  if (m_bChanged[0] && en == 1) {
    if (ladder && out == 0) m_bChanged[kFirstOutputPin] = 1;
    out = 1;
    // The acknowledgement becomes pending on the rising edge of En and not again while En stays at
    // 1. An acknowledgement that is already pending is left as it is.
    if (GetAcknowledge() && GetAckPending() == 0) m_nParam1 = 1;
  } else if (m_bChanged[0]) {
    const int next = m_bAckLatch ? 1 : 0;
    if (ladder && next != out) m_bChanged[kFirstOutputPin] = 1;
    out = next;
  } else if (!m_bAckLatch) {
    // Without an edge and without a latch the output follows En, which brings the two back
    // together if the output was altered elsewhere. A set latch skips this branch, or it would
    // switch off a held message.
    if (ladder && en != out) m_bChanged[kFirstOutputPin] = 1;
    out = en;
  }
  if (m_bChanged[kFirstOutputPin]) {
    PropagateToContacts(doc);
    // Cleared after the contacts have been told, so that the next scan does not pass on the same
    // change again.
    m_bChanged[kFirstOutputPin] = 0;
  }
  return TRUE;
}

void CBlockMSGTEXT::CopyTo(CBlockObj* target, BOOL withGeometry, const CZaradDoc* doc) {
  auto* msg = DYNAMIC_DOWNCAST(CBlockMSGTEXT, target);
  // Copying onto itself has to stop here: cloneLists clears the destination list before reading
  // the source, which would delete the block's own elements.
  if (target == nullptr || target == this) return;
  CBlockObj::CopyTo(target, withGeometry, doc);
  // A target of another block class receives the common base part and nothing more.
  if (msg == nullptr) return;

  // The target's own elements go first: a copy never keeps surplus old ones.
  auto cloneLists = [](const ElementList* from, ElementList* to) {
    for (int k = 0; k < kLines; ++k) {
      to[k].clear();
      for (const auto& element : from[k]) {
        if (!element) continue;
        auto clone = std::make_unique<CWidget>();
        // The clone points to the same block as the original element. A caller that copies several
        // blocks together has to redirect these pointers itself if the clones are to show the
        // copies.
        element->CopyTo(clone.get());
        to[k].push_back(std::move(clone));
      }
    }
  };
  cloneLists(m_ElementsSet1, msg->m_ElementsSet1);

  const WORD model = doc ? doc->m_wModelCode : kDefaultModelCode;
  if (IsNewerSeries(ModelSeries(model))) {
    cloneLists(m_ElementsSet2, msg->m_ElementsSet2);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        msg->m_strTextSet1[r][c] = m_strTextSet1[r][c];
        msg->m_strTextSet2[r][c] = m_strTextSet2[r][c];
      }
    }
    for (int i = 0; i < kSettings; ++i) *msg->Setting(i) = *Setting(i);
  } else {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kOldCols; ++c) msg->m_strTextSet1[r][c] = m_strTextSet1[r][c];
    }
  }
}

// Lists are told apart by their position alone, so both directions keep the same order of sets and
// lines. Loading appends to the lists and does not empty them first.
void CBlockMSGTEXT::SerializeElementLists(CArchive& ar) {
  for (int set = 0; set < 2; ++set) {
    for (int line = 0; line < kLines; ++line) {
      ElementList& list = *Elements(set, line);
      if (ar.IsStoring()) {
        // The count includes null entries, which are written as null objects. The loader must
        // still read them to stay in step, and then drops them.
        ar.WriteCount(list.size());
        for (const auto& element : list) ar << element.get();
        continue;
      }
      const size_t count = ar.ReadCount(CArchive::kMinObjectBytes);
      for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<CWidget> element = ReadElement(ar, set, line, i);
        if (!element) continue;
        element->m_nRow = line + 1;
        list.push_back(std::move(element));
      }
    }
  }
}

// Returns the element with ownership, or null for a null entry. A read error is thrown again with
// its original cause, and index, line and set are counted from 1 in the text.
std::unique_ptr<CWidget> CBlockMSGTEXT::ReadElement(CArchive& ar, int set, int line, size_t index) {
  std::unique_ptr<CWidget> element;
  try {
    element.reset(static_cast<CWidget*>(ar.ReadNewObject(RUNTIME_CLASS(CWidget))));
  } catch (const CArchiveException& e) {
    // Said with the place of the element, as the user finds it in the editor.
    ar.ThrowException(e.m_cause, TableText(u"message text B%d, element %d of line %d of character set %d: %s",
                                           m_nNumber - kFirstFunctionBlockNumber, index + 1, line + 1,
                                           set + 1, e.m_detail));
  }
  // The older series shows a block's value as wide as its parameter's value, and only in
  // character set 1: such an element of another width is fitted to it, and the opening says
  // so as a repair (the diagram opens changed). Any other element keeps the width its file
  // gives it (PC->Device names what the device would not show of it).
  auto* doc = dynamic_cast<CZaradDoc*>(ar.m_pDocument);
  if (element && doc != nullptr && !doc->IsNewerFamily() && set == 0) {
    // Column and width are taken before the fitting changes them, so that the note can name both
    // the old and the new place.
    const int column = element->m_nCol;
    const int width = element->m_nWidth;
    if (element->FitToOlderDisplay()) {
      const int first = element->m_nCol;
      doc->NoteLoadRepair(
          TableText(u"Message text B%d, line %d: the element at column %d was %d columns wide in "
                    u"the file; it takes columns %d to %d now, the %d columns the device shows its "
                    u"value in.",
                    m_nNumber - kFirstFunctionBlockNumber, line + 1, column, width, first,
                    LastColumnOf(first, element->m_nWidth), element->m_nWidth));
    }
  }
  return element;
}

void CBlockMSGTEXT::LoadOldElementList(CArchive& ar) {
  const size_t count = ar.ReadCount(CArchive::kMinObjectBytes);
  if (count > kOldListCapacity) {
    ar.ThrowException(CArchiveException::genericException,
                      TableText(u"old message-text element list with %d elements (at most 8)", count));
  }
  for (size_t i = 0; i < count; ++i) {
    const int set = static_cast<int>(i) / kLines;
    const int line = static_cast<int>(i) % kLines;
    // The index is 0 because an entry is the sole element of its list, so an error speaks of
    // element 1.
    std::unique_ptr<CWidget> element = ReadElement(ar, set, line, 0);
    if (!element) continue;
    element->m_nRow = line + 1;
    ElementList& list = *Elements(set, line);
    list.clear();
    list.push_back(std::move(element));
  }
}

namespace {

// The message text's palette pictogram (its text, from blocks/pictograms.h).
int PaintMessageTextIcon(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, CBlockMSGTEXT::kTypeCode);
}

}  // namespace

void RegisterMessageTextKind() {
  BlockKind kind;
  kind.type = CBlockMSGTEXT::kTypeCode;
  kind.page = PageFamily::kMsgText;
  kind.helpTopic = 1060;  // "Message text.htm"
  kind.mnemonic = u"Text";
  kind.mnemonicIsWord = true;
  kind.msgIcon = MsgIcon::kFunction;
  kind.paletteIcon = PaintMessageTextIcon;
  kind.create = [](int typeCode, const BlockContext& ctx) -> CBlockObj* {
    // Yields null instead of throwing when there is no memory for the block.
    return new (std::nothrow) CBlockMSGTEXT(typeCode, ctx);
  };
  RegisterBlockKind(kind);
  // Naming the element class links its object file, and with it its registration.
  [[maybe_unused]] static const CRuntimeClass* volatile sink = RUNTIME_CLASS(CWidget);
}
