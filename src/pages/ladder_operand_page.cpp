/*
 * Lets the user choose what a ladder element addresses, from a list that depends on the element's
 * type. Fill writes the entries as text, OperandPrefixText turns the current operand into the
 * start of such an entry so that OnInitDialog can select it, and ParseOperandName turns the chosen
 * text back into a number on OnOK. These three hold the same numbering and must be changed
 * together. Coils and analog outputs keep an operand address, whereas a contact that reads one
 * keeps the block number of that coil or output.
 */
#include "pages/ladder_operand_page.h"

#include <bitset>
#include <map>

#include "model/block_codes.h"
#include "model/block_kind.h"
#include "model/block_obj.h"
#include "model/name_tables.h"
#include "model/zarad_doc.h"

namespace {

CString Name(int type) {
  return LookupBlockName(g_BlockTypeNames, static_cast<UINT>(type));
}

// Takes its argument by value, so MakeUpper, which works in place, leaves the caller's string as
// it was.
CString Upper(CString s) {
  return s.MakeUpper();
}

// The operands a coil's or an analog output's list may offer, by number (they lie below the
// open connectors' end).
using OperandTable = std::bitset<kLastOpenConnectorOperand + 1>;

// Notes in used the operands the diagram's blocks address, in one walk; whether a make or
// break contact reads the coil numbered coilNumber.
bool NoteOperandsInUse(const CZaradDoc& doc, int coilNumber, OperandTable& used) {
  // Walks on after a reading contact is found, because the table needs the operands of every
  // block.
  bool read = false;
  for (const auto& b : doc.m_blocks) {
    const int op = b->m_nOperand;
    // The bounds matter: a bitset throws when asked to set a bit outside its size, and a block's
    // operand may lie outside the table.
    if (op >= 0 && op <= kLastOpenConnectorOperand) used.set(static_cast<size_t>(op));
    if (op == coilNumber && (b->m_nType == kTypeMakeContact || b->m_nType == kTypeBreakContact)) read = true;
  }
  return read;
}

// Whether a list offers the operand: no block addresses it, or it is the element's own.
bool IsFree(const OperandTable& used, int operand, int own) {
  // The element's own operand is marked as used by the element itself, so it is let through first.
  // There is no bounds check here: callers probe up to 4800 + 127 = 4927, which the table has to
  // cover.
  return operand == own || !used.test(static_cast<size_t>(operand));
}

}  // namespace

CPropPageLadIO::CPropPageLadIO() {
  m_strTitle = Describe().caption;
}

const PageDesc& CPropPageLadIO::Describe() const {
  using K = ControlKind;
  static const PageDesc desc = {kTemplate,
                                u"Parameter",
                                CSize(276, 160),
                                {
                                    {kIdListLabel, K::kStatic, u"Available Blocks", CRect(7, 5, 200, 14)},
                                    {kIdList, K::kList, u"", CRect(7, 16, 269, 130)},
                                    {kIdNumberLabel, K::kStatic, u"Block Number", CRect(7, 140, 70, 150)},
                                    {kIdNumber, K::kEdit, u"", CRect(74, 138, 160, 151)},
                                }};
  return desc;
}

// The cast restricts the copy to the LadderValues part of the page, and StoreValues hands back the
// same part.
void CPropPageLadIO::LoadValues(const BlockPageValues& values) {
  static_cast<LadderValues&>(*this) = values.ladder;
}
void CPropPageLadIO::StoreValues(BlockPageValues& values) const {
  values.ladder = *this;
}

void CPropPageLadIO::Fill() {
  CControlHost& host = Host();
  // Emptied before the document is looked at, so a page without one shows an empty list and a
  // second filling adds no duplicates.
  host.ResetContent(kIdList);
  const CZaradDoc* doc = Document();
  if (!doc) return;
  const bool newer = doc->IsNewerFamily();
  const int t = m_nElementType;
  // A coil's and an analog output's list offer the operands no block addresses (the
  // element's own too): several hundred of them, looked up in a table of the operands in use,
  // by number, made in one walk of the diagram, which also notes whether a contact reads the
  // coil. A contact's list offers every operand of its kinds: no table.
  // Entries sorted by key; equal keys keep the document's order.
  std::multimap<int, CString> sorted;
  auto add = [&](const CString& text) { host.AddString(kIdList, text); };
  if (t == kTypeMakeContact || t == kTypeBreakContact) {
    // Inputs are numbered in groups of 32 of which the first 16 are offered: I000 to I015, then
    // I100, up to I715. For example, i = 37 gives I105.
    for (int i = 0; i < 256; ++i)
      if (i % 32 < 16) add(FormatString(u"I%d%02d%s", i / 32, i % 32, Name(600).GetString()));
    if (newer)
      for (int i = 0; i < 5; ++i) add(FormatString(u"F%d%s", i, Name(611).GetString()));
    add(FormatString(u"High%s", Name(604).GetString()));
    add(FormatString(u"Low%s", Name(603).GetString()));
    // S0.0 to S3.15 on the newer family, S0.0 to S0.15 on the older.
    const int bits = newer ? 64 : 16;
    for (int i = 0; i < bits; ++i) add(FormatString(u"S%d.%d%s", i / 16, i % 16, Name(602).GetString()));
    // A contact can read only coils that stand in the diagram, so these entries come from its
    // blocks. They are collected by key first: coils by operand, which puts Q (from 600) before M
    // (from 1316), and function blocks by block number.
    for (const auto& b : doc->m_blocks) {
      const int op = b->m_nOperand;
      if (b->m_nType == kTypeRelayCoil || b->m_nType == kTypeInvertedCoil) {
        if (op >= 1316 && op <= 1827)
          sorted.emplace(op, FormatString(u"M%d%s", op - 1316, Name(607).GetString()));
        else if (op >= 600 && op <= 727)
          sorted.emplace(op,
                         FormatString(u"Q%d%02d%s", (op - 600) / 16, (op - 600) % 16, Name(605).GetString()));
      } else if (CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) == 2 && !(b->m_byCaps & 0x20)) {
        // Capability bit 0x20 splits the class 2 blocks: those without it are offered here, those
        // with it in the analog contact's list.
        sorted.emplace(b->m_nNumber, FormatString(u"B%d%s", b->m_nNumber - kFirstFunctionBlockNumber,
                                                  Name(b->m_nType).GetString()));
      }
    }
  } else if (t == kTypeAnalogContact) {
    // Eight channels to a group: i = 10 gives AI102.
    for (int i = 0; i < 64; ++i) add(FormatString(u"AI%d%02d%s", i / 8, i % 8, Name(608).GetString()));
    for (const auto& b : doc->m_blocks) {
      const int op = b->m_nOperand;
      // Here the operand is that of an analog output in the diagram: 4288 to 4799 reads as AM,
      // 4230 to 4261 as AQ with four channels to a group. An output addressing neither range is
      // not listed.
      if (b->m_nType == kTypeLadderAnalogOutput) {
        if (op >= 4288 && op <= 4799)
          sorted.emplace(op, FormatString(u"AM%d%s", op - 4288, Name(610).GetString()));
        else if (op >= 4230 && op <= 4261)
          sorted.emplace(
              op, FormatString(u"AQ%d%02d%s", (op - 4230) / 4, (op - 4230) % 4, Name(609).GetString()));
      } else if ((b->m_byCaps & 0x20) && CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) == 2) {
        sorted.emplace(b->m_nNumber, FormatString(u"B%d%s", b->m_nNumber - kFirstFunctionBlockNumber,
                                                  Name(b->m_nType).GetString()));
      }
    }
  } else if (t == kTypeRelayCoil || t == kTypeInvertedCoil) {
    OperandTable used;
    // One walk both fills the table and tells whether a contact reads this coil, which decides
    // about the X entries below.
    const bool read = NoteOperandsInUse(*doc, m_nCoilNumber, used);
    auto free = [&](int operand) { return IsFree(used, operand, m_nOperand); };
    for (int i = 0; i < 512; ++i)
      if (free(1316 + i)) add(FormatString(u"M%d%s", i, Name(607).GetString()));
    // Q numbers run in groups of 16, but only the first eight of each are offered: Q007 is
    // followed by Q100, which is operand 616.
    for (int i = 0; i < 128; ++i)
      if (i % 16 <= 7 && free(600 + i))
        add(FormatString(u"Q%d%02d%s", i / 16, i % 16, Name(605).GetString()));
    // A coil that a contact reads may not move to an X operand: the contacts' list has no X
    // entries, and ParseOperandName knows none for a contact.
    if (!read)
      for (int i = 0; i < 128; ++i)
        if (free(4800 + i)) add(FormatString(u"X%d%s", i, Name(606).GetString()));
  } else if (t == kTypeLadderAnalogOutput) {
    OperandTable used;
    // Only the table is wanted here; the result is dropped, and -1 merely fills the place of the
    // coil number.
    NoteOperandsInUse(*doc, -1, used);
    auto free = [&](int operand) { return IsFree(used, operand, m_nOperand); };
    for (int i = 0; i < 512; ++i)
      if (free(4288 + i)) add(FormatString(u"AM%d%s", i, Name(610).GetString()));
    for (int i = 0; i < 32; ++i)
      if (free(4230 + i)) add(FormatString(u"AQ%d%02d%s", i / 4, i % 4, Name(609).GetString()));
  }
  // Only the two contact branches collect into sorted, so their diagram entries follow the fixed
  // ones and the other lists gain nothing here.
  for (const auto& [key, text] : sorted) add(text);
}

// Gives the start of the list entry for an operand, without the type name that Fill appends. An
// empty result means that there is nothing to look for, as for an operand below 100.
CString CPropPageLadIO::OperandPrefixText(int op) const {
  auto two = [](const char16_t* p, int a, int b) { return FormatString(u"%s%d%02d", p, a, b); };
  auto one = [](const char16_t* p, int a) { return FormatString(u"%s%d", p, a); };
  const CZaradDoc* doc = Document();
  // Numbers this high are block numbers, as kept by a contact that reads a coil or analog output.
  // The name comes from that block's own operand, so it is looked up in the document; a block that
  // is gone or has no operand in range yields an empty text.
  if (op >= kFirstLadderAnalogOutputNumber || op >= kFirstCoilNumber) {
    const CBlockObj* element = doc ? doc->FindBlockByNumber(op) : nullptr;
    if (!element) return CString();
    const int o = element->m_nOperand;
    if (op >= kFirstLadderAnalogOutputNumber) {
      if (o >= 4230 && o <= 4261) return two(u"AQ", (o - 4230) / 4, (o - 4230) % 4);
      if (o >= 4288 && o <= 4799) return one(u"AM", o - 4288);
      return CString();
    }
    if (o >= 600 && o <= 727) return two(u"Q", (o - 600) / 16, (o - 600) % 16);
    if (o >= 1316 && o <= 1827) return one(u"M", o - 1316);
    return CString();
  }
  // From here down the thresholds fall, and each test relies on the ones above having taken the
  // higher numbers, so their order must be kept. For example, 4237 passes 4288 and stops at 4230,
  // giving AQ103; 1021 gives S1.5.
  if (op >= kFirstFunctionBlockNumber) return one(u"B", op - kFirstFunctionBlockNumber);
  if (op >= 4800) return one(u"X", op - 4800);
  if (op >= 4288) return one(u"AM", op - 4288);
  if (op >= 4230) return two(u"AQ", (op - 4230) / 4, (op - 4230) % 4);
  if (op >= 4000) return two(u"AI", (op - 4000) / 8, (op - 4000) % 8);
  if (op >= 2900) return u"High";
  if (op >= 1870) return u"Low";
  if (op >= 1316) return one(u"M", op - 1316);
  if (op >= 1300 && op <= 1304) return one(u"F", op - 1300);
  if (op >= 1000) return FormatString(u"S%d.%d", (op - 1000) / 16, (op - 1000) % 16);
  if (op >= 600) return two(u"Q", (op - 600) / 16, (op - 600) % 16);
  if (op >= 100) return two(u"I", (op - 100) / 32, (op - 100) % 32);
  return CString();
}

// Selects the first entry that begins with the text, ignoring case, and leaves the selection alone
// when none does. Since numbers of a kind are listed in rising order, m1 finds M1 before M10, and
// finds M10 only if M1 is not offered. An empty text matches the first entry, which is why the
// callers test for it.
bool CPropPageLadIO::SelectStartingWith(const CString& text) {
  CControlHost& host = Host();
  const CString wanted = Upper(text);
  for (int i = 0; i < host.GetCount(kIdList); ++i)
    if (Upper(host.GetItemText(kIdList, i)).Left(wanted.GetLength()) == wanted) {
      host.SetCurSel(kIdList, i);
      return true;
    }
  return false;
}

void CPropPageLadIO::OnInitDialog() {
  CParamPage::OnInitDialog();
  Fill();
  const CString own = OperandPrefixText(m_nOperand);
  // Falls back to the first entry when the operand has no name or is not listed, and to no
  // selection when the list is empty.
  if (own.IsEmpty() || !SelectStartingWith(own))
    Host().SetCurSel(kIdList, Host().GetCount(kIdList) > 0 ? 0 : -1);
}

// Compares with case, against the list's current text as Fill wrote it, unlike the search.
bool CPropPageLadIO::StartsWith(const CString& prefix) const {
  return Host().GetText(kIdList).Left(prefix.GetLength()) == prefix;
}

// Reads the chosen entry back into m_nOperand, using the reverse of the numbering in
// OperandPrefixText. When the text fits no branch or its number cannot be read, the operand keeps
// its old value.
void CPropPageLadIO::ParseOperandName() {
  const CString text = Host().GetText(kIdList);
  const CZaradDoc* doc = Document();
  // Finds the number of the block that drives an operand, trying the types in the order given. The
  // -1 for no such block, or for no document, is ignored by set.
  auto coilOf = [doc](int o, std::initializer_list<int> types) {
    for (int type : types)
      if (const CBlockObj* e = doc ? doc->FindBlockByOperand(o, type) : nullptr) return e->m_nNumber;
    return -1;
  };
  auto set = [this](int op) {
    if (op >= 0) m_nOperand = op;
  };
  if (IsLadderContact(m_nElementType)) {
    if (StartsWith(u"I") && !StartsWith(u"IM")) {
      const int n = ReadDecimal(text, 1, 3);
      // The hundreds are the group and the rest the place in it: I105 is read as 105 and becomes
      // 100 + 32 + 5 = 137.
      if (n >= 0) set(100 + 32 * (n / 100) + n % 100);
    } else if (StartsWith(u"F")) {
      const int n = ReadDecimal(text, 1, 2);
      if (n >= 0) set(1300 + n);
    } else if (StartsWith(u"High")) {
      set(2900);
    } else if (StartsWith(u"Low")) {
      set(1870);
    } else if (StartsWith(u"S")) {
      const int a = ReadDecimal(text, 1, 1);
      // The second number starts after the point, at index 3, which holds because the first has a
      // single digit: S3.15 becomes 1000 + 48 + 15 = 1063.
      const int b = ReadDecimal(text, 3, 2);
      if (a >= 0 && b >= 0) set(1000 + 16 * a + b);
    } else if (StartsWith(u"AI")) {
      const int n = ReadDecimal(text, 2, 3);
      if (n >= 0) set(4000 + 8 * (n / 100) + n % 100);
    } else if (StartsWith(u"Q")) {
      const int n = ReadDecimal(text, 1, 3);
      // Q105 is operand 600 + 16 + 5 = 621, but the contact stores the number of the coil that
      // addresses 621, not 621 itself. M, AQ and AM below work the same way.
      if (n >= 0) set(coilOf(600 + 16 * (n / 100) + n % 100, {703, 704}));
    } else if (StartsWith(u"M")) {
      const int n = ReadDecimal(text, 1, 3);
      if (n >= 0) set(coilOf(1316 + n, {703, 704}));
    } else if (StartsWith(u"AQ")) {
      const int n = ReadDecimal(text, 2, 3);
      if (n >= 0) set(coilOf(4230 + 4 * (n / 100) + n % 100, {705}));
    } else if (StartsWith(u"AM")) {
      const int n = ReadDecimal(text, 2, 3);
      if (n >= 0) set(coilOf(4288 + n, {705}));
    } else if (StartsWith(u"B")) {
      const int n = ReadDecimal(text, 1, 4);
      if (n >= 0) set(kFirstFunctionBlockNumber + n);
    }
    return;
  }
  // Coils and analog outputs store the address itself, so Q105 gives 621 here with no lookup of a
  // block.
  if (StartsWith(u"Q")) {
    const int n = ReadDecimal(text, 1, 3);
    if (n >= 0) set(600 + 16 * (n / 100) + n % 100);
  } else if (StartsWith(u"M")) {
    const int n = ReadDecimal(text, 1, 3);
    if (n >= 0) set(1316 + n);
  } else if (StartsWith(u"X")) {
    const int n = ReadDecimal(text, 1, 3);
    if (n >= 0) set(4800 + n);
  } else if (StartsWith(u"AQ")) {
    const int n = ReadDecimal(text, 2, 3);
    if (n >= 0) set(4230 + 4 * (n / 100) + n % 100);
  } else if (StartsWith(u"AM")) {
    const int n = ReadDecimal(text, 2, 3);
    if (n >= 0) set(4288 + n);
  }
}

// The operand changes only here; moving through the list marks the page as modified but leaves
// m_nOperand as loaded.
void CPropPageLadIO::OnOK() {
  ParseOperandName();
}

void CPropPageLadIO::OnNotify(int id, Notify code) {
  if (id == kIdList && code == Notify::kSelChange) return SetModified();
  if (id == kIdList && code == Notify::kDblClick) {
    // A double click accepts the entry by asking the page's owner to confirm; without a callback
    // it does nothing.
    if (m_requestOK) m_requestOK();
    return;
  }
  // The search begins entries with what it holds; emptied, it searches for nothing, and the
  // entry chosen stays chosen (every entry begins with no text).
  if (id == kIdNumber && code == Notify::kChange) {
    const CString text = Host().GetText(kIdNumber);
    if (!text.IsEmpty()) SelectStartingWith(text);
  }
}
