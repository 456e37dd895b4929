/*
 * Edits a Modbus transfer and turns what the user chose into a function code and up to two data
 * words. OnInitDialog fills the lists from the block's values, and the change handlers then keep
 * the count, the operand number and the enabled fields in step with the selected command. That
 * command's position, together with Writes(), decides the areas, the limits and whether bits or
 * registers move. On OK the function code is settled first, because the data words depend on it.
 * The coil dialog class converts between two hexadecimal words and single coil flags.
 */
#include "pages/modbus_page.h"

#include "blocks/comm_blocks.h"
#include "model/zarad_doc.h"
#include "platform/composed_text.h"
#include "platform/string_table.h"

namespace {

// Serves both as the tip of the two word fields and as the message when their text is not
// hexadecimal.
const char16_t* const kWordTip = u"Number(Hex) between 0x0000 and 0xFFFF";

}  // namespace

// Can set a bit but not clear one, so callers start from a zero word. Bits 16 to 31 are cut off
// and leave the word as it was.
WORD* OrBit16(WORD* word, int bit, int value) {
  *word = static_cast<WORD>((*word | (static_cast<unsigned>(value) << (bit % 32))) & 0xFFFF);
  return word;
}

bool ParseHexWord(const CString& text, int* value) {
  return ParseHex(text, 4, value);
}

// ---- CCoilStateDlg -------------------------------------------------------------------

bool CCoilStateDlg::CoilEnabled(int n) const {
  return m_nCommand == 0 ? n == 0 : n < m_nCount;
}

// Text that cannot be read counts as 0. All 32 flags are filled whatever the count is; PackCoils
// applies the count.
void CCoilStateDlg::UnpackCoils() {
  int w1 = 0, w2 = 0;
  if (!ParseHexWord(m_strWord1, &w1)) w1 = 0;
  if (!ParseHexWord(m_strWord2, &w2)) w2 = 0;
  for (int n = 0; n < 16; ++n) {
    m_bCoil[n] = TestBit16(static_cast<WORD>(w1), n) != 0;
    m_bCoil[16 + n] = TestBit16(static_cast<WORD>(w2), n) != 0;
  }
}

// Builds the words from zero, so flags at or past the count are lost. With count 18 and coils 0, 3
// and 17 set, the first word is 1 + 8, written "9", and the second has bit 1, written "2".
void CCoilStateDlg::PackCoils() {
  WORD w1 = 0, w2 = 0;
  for (int n = 0; n < m_nCount && n < kCoils; ++n) {
    if (n < 16)
      OrBit16(&w1, n, m_bCoil[n] ? 1 : 0);
    else
      OrBit16(&w2, n - 16, m_bCoil[n] ? 1 : 0);
  }
  m_strWord1 = FormatString(u"%X", w1);
  m_strWord2 = FormatString(u"%X", w2);
}

// ---- CModbusPropPage -------------------------------------------------------------------

std::function<bool(CCoilStateDlg&)> CModbusPropPage::s_runCoilDialog;

bool CModbusPropPage::IsBitCommand(int command) const {
  // Read: 01 and 02 at positions 0 and 1; write: 05 and 15 at positions 0 and 2.
  return Writes() ? command == 0 || command == 2 : command == 0 || command == 1;
}

CModbusPropPage::CModbusPropPage() {
  m_strTitle = u"Parameter";
}

// A write carries its data in two 16-bit words, hence at most 32 coils or 2 registers; the two
// single writes take exactly 1.
int CModbusPropPage::CountMaximum(int command) const {
  if (!Writes()) return IsBitCommand(command) ? 128 : 32;
  switch (command) {
    case 2:
      return 32;
    case 3:
      return 2;
    default:
      return 1;
  }
}

// The position in this list is what the area combo and m_nDataType hold, so the order must stay.
// The inputs come last, at position 2, so that leaving them out does not shift the others.
std::vector<CModbusPropPage::Area> CModbusPropPage::AreasOf(int command) const {
  std::vector<Area> areas;
  if (IsBitCommand(command))
    areas = {{u"M", 511, 384}, {u"Q", 127, 256}};
  else
    areas = {{u"AM", 511, 596}, {u"AQ", 31, 564}};
  if (Writes() || m_bReadsInputs)
    areas.push_back(IsBitCommand(command) ? Area{u"I", 255, 0} : Area{u"AI", 63, 500});
  return areas;
}

const PageDesc& CModbusPropPage::Describe() const {
  using K = ControlKind;
  // Built once and shared by all pages of this class. The command list starts empty, and the areas
  // given here are replaced when the dialog opens.
  static const PageDesc desc = {
      kTemplate,
      u"Parameter",
      CSize(250, 200),
      {
          {kIdBlockNameLabel, K::kStatic, u"Block name", CRect(7, 10, 70, 20), kStyleRight},
          {kIdBlockName, K::kEdit, u"", CRect(74, 8, 150, 21)},
          {1326, K::kStatic, u"Cycle", CRect(7, 28, 70, 38), kStyleRight},
          {kIdCycle, K::kEdit, u"", CRect(74, 26, 110, 39), kStyleNumber | kStyleRight},
          {1327, K::kStatic, u"(0:successive)", CRect(114, 28, 190, 38)},
          {1355, K::kStatic, u"Slave Address", CRect(7, 46, 70, 56), kStyleRight},
          {kIdSlave, K::kEdit, u"", CRect(74, 44, 110, 57), kStyleNumber | kStyleRight},
          {1356, K::kStatic, u"Port(Master)", CRect(7, 64, 70, 74), kStyleRight},
          {kIdPort,
           K::kCombo,
           u"",
           CRect(74, 62, 160, 120),
           0,
           {u"COM0(RS232)", u"COM1(RS485)", u"COM2(RS485)"}},
          {1357, K::kStatic, u"Command", CRect(7, 82, 70, 92), kStyleRight},
          {kIdCommand, K::kCombo, u"", CRect(74, 80, 230, 140)},
          {1358, K::kStatic, u"Register Address", CRect(7, 100, 70, 110), kStyleRight},
          {kIdRegister, K::kEdit, u"", CRect(74, 98, 120, 111), kStyleNumber | kStyleRight},
          {1359, K::kStatic, u"Count", CRect(130, 100, 160, 110), kStyleRight},
          {kIdCount, K::kEdit, u"", CRect(164, 98, 200, 111), kStyleNumber | kStyleRight},
          {1360, K::kGroup, u"Writing Mode", CRect(7, 118, 243, 172)},
          {kIdAuto, K::kRadio, u"Auto", CRect(14, 132, 60, 142), kStyleGroup},
          {1361, K::kStatic, u"Data Address", CRect(62, 132, 118, 142)},
          {kIdDataType, K::kCombo, u"", CRect(120, 130, 160, 190), 0, {u"M", u"Q", u"I"}},
          {kIdDataAddress, K::kEdit, u"", CRect(164, 130, 200, 143), kStyleNumber | kStyleRight},
          {kIdManual, K::kRadio, u"Manual", CRect(14, 152, 60, 162)},
          {kIdWord1, K::kEdit, u"", CRect(62, 150, 98, 163)},
          {kIdWord2, K::kEdit, u"", CRect(102, 150, 138, 163)},
          {kIdConfig, K::kButton, u"Config", CRect(142, 149, 182, 163)},
          {1330, K::kStatic, u"(Hex)", CRect(186, 152, 220, 162)},
      }};
  return desc;
}

// Runs in both directions. The count and the data address have no range check here, because
// OnCountUpdate and OnDataAddressUpdate hold those fields to the selected command and area.
void CModbusPropPage::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kIdBlockName, m_strName);
  DDV_MaxChars(dx, m_strName, kBlockNameChars);
  DDX_Text(dx, kIdCycle, m_nCycle);
  DDV_MinMaxInt(dx, m_nCycle, 0, 9999);
  DDX_Text(dx, kIdSlave, m_nSlaveAddress);
  DDV_MinMaxInt(dx, m_nSlaveAddress, 0, 255);
  DDX_CBIndex(dx, kIdPort, m_nPort);
  DDX_CBIndex(dx, kIdCommand, m_nCommand);
  DDX_Text(dx, kIdRegister, m_nRegister);
  DDV_MinMaxInt(dx, m_nRegister, 0, 65535);
  DDX_Text(dx, kIdCount, m_nCount);
  DDX_CBIndex(dx, kIdDataType, m_nDataType);
  DDX_Text(dx, kIdDataAddress, m_nDataIndex);
  int word = 0;
  DDX_Text(dx, kIdWord1, m_strManualLow);
  DDV_MaxChars(dx, m_strManualLow, 4);
  // An empty word passes, since it reads as 0.
  if (dx.IsSaving() && !ParseHexWord(m_strManualLow, &word)) dx.Fail(TableText(kWordTip));
  DDX_Text(dx, kIdWord2, m_strManualHigh);
  DDV_MaxChars(dx, m_strManualHigh, 4);
  if (dx.IsSaving() && !ParseHexWord(m_strManualHigh, &word)) dx.Fail(TableText(kWordTip));
  DDX_Radio(dx, {kIdAuto, kIdManual}, m_nAddressMode);
  // A read's mode, or a write's that the user left as neither, is kept as it was.
  if (dx.IsSaving() && (!Writes() || m_nAddressMode < 0)) m_nAddressMode = m_nOpenedMode;
}

void CModbusPropPage::OnInitDialog() {
  // The opened values are noted before anything else, because a saving exchange overwrites the
  // members and later falls back on these.
  m_nOpenedMode = m_nAddressMode;
  m_strOpenedLow = m_strManualLow;
  m_strOpenedHigh = m_strManualHigh;
  CBlockParamPage::OnInitDialog();
  ApplyNameRule();
  CControlHost& host = Host();
  host.LimitText(kIdSlave, 3);
  host.LimitText(kIdCount, 3);
  host.LimitText(kIdDataAddress, 3);
  host.LimitText(kIdRegister, 5);
  host.LimitText(kIdWord1, 4);
  host.LimitText(kIdWord2, 4);
  // A known function code decides the command position, overriding the stored one.
  if (const int command = CBlockMR::CommandOfFunction(m_nFunction); command >= 0) m_nCommand = command;
  host.ResetContent(kIdCommand);
  for (int i = 0; i < 4; ++i) host.AddString(kIdCommand, CBlockMR::CommandName(i, Writes()));
  host.SetCurSel(kIdCommand, m_nCommand >= 0 && m_nCommand < 4 ? m_nCommand : 0);
  // The command's areas with the block's area selected.
  const int area = m_nDataType;
  // Must be set before OnCommandChange, which lists the areas through AreasOf. Otherwise a read
  // stored at area 2 would find only two entries and fall back to the first.
  m_bReadsInputs = !Writes() && area == 2;
  OnCommandChange();
  const int areas = host.GetCount(kIdDataType);
  host.SetCurSel(kIdDataType, area >= 0 && area < areas ? area : 0);
  // OnCommandChange may already have cut the number to the limit of the area it selected, so the
  // block's own number is written again now that its area is selected, then held to that area's
  // limit.
  host.SetInt(kIdDataAddress, m_nDataIndex);
  OnDataAddressUpdate();
  // A read takes its data into the device's operands: its page shows Auto.
  const int mode = Writes() ? m_nOpenedMode : 0;
  // Any mode other than 0 or 1 leaves both buttons clear. The Auto fields are enabled then, since
  // only 1 counts as manual.
  host.SetCheck(kIdAuto, mode == 0);
  host.SetCheck(kIdManual, mode == 1);
  const bool manual = mode == 1;
  host.Enable(kIdDataType, !manual);
  host.Enable(kIdDataAddress, !manual);
  host.Enable(kIdWord1, manual);
  host.Enable(kIdWord2, manual);
  host.Enable(kIdConfig, Writes() && manual && IsBitCommand(m_nCommand));
  host.Enable(kIdAuto, Writes());
  host.Enable(kIdManual, Writes());
  // Without a document the cycle is shown. Hiding it does not take it out of DoDataExchange, so
  // its value is still exchanged and checked.
  const bool cycle = !Document() || Document()->GetModelFamily() >= 0x51;
  for (int id : {1326, kIdCycle, 1327}) host.Show(id, cycle);
  if (cycle) AddRangeTip(kIdCycle, 0, 9999);
  AddRangeTip(kIdSlave, 0, 255);
  AddRangeTip(kIdRegister, 0, 65535);
  host.SetTip(kIdWord1, kWordTip);
  host.SetTip(kIdWord2, kWordTip);
  // The tip is made when asked for, so it follows the command selected at that moment: 1 to 32 for
  // a write at position 2, 1 to 2 at position 3.
  host.SetTipProvider(kIdCount, [this] {
    return FormatString(LoadString(376).GetString(), 1, CountMaximum(Host().GetCurSel(kIdCommand)));
  });
  host.SetTipProvider(kIdDataAddress, [this] {
    const std::vector<Area> areas = AreasOf(Host().GetCurSel(kIdCommand));
    const int sel = Host().GetCurSel(kIdDataType);
    return FormatString(
        LoadString(376).GetString(), 0,
        sel >= 0 && sel < static_cast<int>(areas.size()) ? areas[static_cast<size_t>(sel)].largest : 0);
  });
  // Read only after the fields are filled, since OnNotify may have rewritten them: a block's "ff"
  // is shown as "FF". KeptWordText needs the text as shown to tell whether the user changed it.
  m_strShownLow = host.GetText(kIdWord1);
  m_strShownHigh = host.GetText(kIdWord2);
  // Comes last because the handlers called above mark the page as modified.
  SetModified(false);
}

void CModbusPropPage::OnCommandChange() {
  CControlHost& host = Host();
  const int c = std::max(0, host.GetCurSel(kIdCommand));
  // Still the previous command; it is replaced further down, after the two kinds have been
  // compared.
  const int p = m_nCommand;
  // Has to be read before the list is reset, which loses the selection.
  const int remembered = std::max(0, host.GetCurSel(kIdDataType));
  host.ResetContent(kIdDataType);
  for (const Area& a : AreasOf(c)) host.AddString(kIdDataType, a.name);
  if (Writes()) {
    const bool manual = host.GetCheck(kIdManual) != 0;
    host.Enable(kIdConfig, IsBitCommand(c) && manual);
    // The single writes always move one item, so the count is fixed at 1 and locked.
    if (c == 0 || c == 1) {
      host.SetInt(kIdCount, 1);
      host.Enable(kIdCount, false);
    } else {
      host.Enable(kIdCount, true);
    }
  }
  // Commands of the same kind list the same areas, so the selection carries over: Q stays Q
  // between two bit commands. Between bits and registers it returns to the first entry.
  const bool sameKind = IsBitCommand(c) == IsBitCommand(p);
  host.SetCurSel(kIdDataType, sameKind && remembered < host.GetCount(kIdDataType) ? remembered : 0);
  m_nCommand = c;
  // The new command may allow less than the old one: a read of 100 bits switched to registers is
  // cut to 32. The data address is checked likewise against the area now selected.
  OnCountUpdate();
  OnDataAddressUpdate();
  SetModified();
}

void CModbusPropPage::OnCountUpdate() {
  CControlHost& host = Host();
  const int c = host.GetCurSel(kIdCommand);
  if (c < 0) return;  // the commands are not listed yet
  if (!(Writes() && (c == 0 || c == 1))) {
    bool ok = false;
    const int n = host.GetInt(kIdCount, &ok);
    // Only a number that could be read is corrected. Should writing the field notify again, the
    // second pass finds the number in range and writes nothing.
    if (ok && n > CountMaximum(c)) host.SetInt(kIdCount, CountMaximum(c));
    if (ok && n < 1) host.SetInt(kIdCount, 1);
  }
  SetModified();
}

// Also runs when the area changes, so 400 in M becomes 127 when the user switches to Q.
void CModbusPropPage::OnDataAddressUpdate() {
  CControlHost& host = Host();
  if (host.GetCurSel(kIdCommand) < 0) return;  // the commands are not listed yet
  const std::vector<Area> areas = AreasOf(host.GetCurSel(kIdCommand));
  const int sel = host.GetCurSel(kIdDataType);
  bool ok = false;
  const int v = host.GetInt(kIdDataAddress, &ok);
  if (ok && sel >= 0 && sel < static_cast<int>(areas.size()) && v > areas[static_cast<size_t>(sel)].largest)
    host.SetInt(kIdDataAddress, areas[static_cast<size_t>(sel)].largest);
  SetModified();
}

// Reached only by clicking a radio button. Those are disabled for reads, which is why Writes() is
// not tested for the Config button here.
void CModbusPropPage::OnWritingMode(int mode) {
  CControlHost& host = Host();
  m_nAddressMode = mode;
  const bool manual = mode == 1;
  host.Enable(kIdDataType, !manual);
  host.Enable(kIdDataAddress, !manual);
  host.Enable(kIdWord1, manual);
  host.Enable(kIdWord2, manual);
  host.Enable(kIdConfig, manual && IsBitCommand(host.GetCurSel(kIdCommand)));
  OnCountUpdate();
}

// The dialog works on a copy of what the fields show now, not on the members, which may be older.
// On Cancel the fields stay untouched.
void CModbusPropPage::OnConfig() {
  if (!s_runCoilDialog) return;
  CControlHost& host = Host();
  CCoilStateDlg dlg;
  dlg.m_nCommand = host.GetCurSel(kIdCommand);
  bool ok = false;
  dlg.m_nCount = host.GetInt(kIdCount, &ok);
  dlg.m_strWord1 = host.GetText(kIdWord1);
  dlg.m_strWord2 = host.GetText(kIdWord2);
  if (!s_runCoilDialog(dlg)) return;
  host.SetText(kIdWord1, dlg.m_strWord1);
  host.SetText(kIdWord2, dlg.m_strWord2);
  SetModified();
}

// The first match wins and returns. The word fields are handled twice, cleaned on kUpdate and
// reported as a value change on kChange; whatever matches nothing goes to the base page.
void CModbusPropPage::OnNotify(int id, Notify code) {
  if (code == Notify::kSelChange && id == kIdCommand) return OnCommandChange();
  if (code == Notify::kSelChange && id == kIdDataType) return OnDataAddressUpdate();
  if (code == Notify::kUpdate && id == kIdCount) return OnCountUpdate();
  if (code == Notify::kUpdate && id == kIdDataAddress) return OnDataAddressUpdate();
  if (code == Notify::kUpdate && (id == kIdWord1 || id == kIdWord2)) {
    // Hexadecimal digits only, in upper case, whatever way the text came in.
    const CString text = Host().GetText(id);
    const CString clean = KeepHexDigits(text);
    // Writing only when the text differs ends the recursion, since SetText on an edit sends
    // kUpdate again.
    if (clean != text) Host().SetText(id, clean);
    return;
  }
  if (code == Notify::kClicked && id == kIdAuto) return OnWritingMode(0);
  if (code == Notify::kClicked && id == kIdManual) return OnWritingMode(1);
  if (code == Notify::kClicked && id == kIdConfig) return OnConfig();
  if ((code == Notify::kChange &&
       (id == kIdCycle || id == kIdSlave || id == kIdRegister || id == kIdWord1 || id == kIdWord2)) ||
      (code == Notify::kSelChange && id == kIdPort))
    return OnValueChange(id);
  CBlockParamPage::OnNotify(id, code);
}

// A position without a function gives a negative result and leaves the block's code as it was.
void CModbusPropPage::UpdateFunctionCode() {
  if (const int function = CBlockMR::FunctionOfCommand(Host().GetCurSel(kIdCommand), Writes()); function >= 0)
    m_nFunction = function;
}

// Without a written value this returns either the opened text or the word member, so the fields
// must have been exchanged into the members beforehand; otherwise an edited word would come back
// in its old form.
CString CModbusPropPage::KeptWordText(int field, int written) const {
  const bool first = field == kIdWord1;
  const CString& opened = first ? m_strOpenedLow : m_strOpenedHigh;
  if (written >= 0)
    return CBlockMR::NamesWord(opened, static_cast<WORD>(written)) ? opened : FormatString(u"%X", written);
  const CString& exchanged = first ? m_strManualLow : m_strManualHigh;
  int typed = -1;
  // The field is compared with the text it showed, not with the opened text, whose spelling may
  // differ. For an opened "ff" shown as "FF", an untouched field gives "ff" back, and typing "12"
  // gives "12".
  const bool same =
      Host().GetText(field) == (first ? m_strShownLow : m_strShownHigh) ||
      (ParseHexWord(exchanged, &typed) && CBlockMR::NamesWord(opened, static_cast<WORD>(typed)));
  return same ? opened : exchanged;
}

// Expects m_nFunction to be current, as the manual branch chooses by it. The mode is taken from
// the Manual button, so a page with neither button checked is treated as Auto.
void CModbusPropPage::UpdateDataAddress() {
  CControlHost& host = Host();
  bool ok = false;
  if (host.GetCheck(kIdManual) == 0) {
    // The words are not written: their texts as the user left them.
    m_strManualLow = KeptWordText(kIdWord1, -1);
    m_strManualHigh = KeptWordText(kIdWord2, -1);
    const std::vector<Area> areas = AreasOf(host.GetCurSel(kIdCommand));
    const int sel = host.GetCurSel(kIdDataType);
    const int offset =
        sel >= 0 && sel < static_cast<int>(areas.size()) ? areas[static_cast<size_t>(sel)].offset : 0;
    m_nDataHigh = 0;
    // The address is the operand's number plus its area's offset: AM 10 gives 10 + 596 = 606, and
    // Q 5 gives 5 + 256 = 261.
    m_nDataLow = (host.GetInt(kIdDataAddress, &ok) + offset) & 0xFFFF;
    return;
  }
  const int n = host.GetInt(kIdCount, &ok);
  int w1 = 0, w2 = 0;
  if (!ParseHexWord(host.GetText(kIdWord1), &w1)) w1 = 0;
  if (!ParseHexWord(host.GetText(kIdWord2), &w2)) w2 = 0;
  // Keeps the lowest bits of a word: 10 bits of 0xFFFF leave 0x3FF. From 16 bits on the word is
  // returned whole, and a negative number of bits counts as 0 so that the shift stays defined.
  auto low = [](int word, int bits) {
    return bits >= 16 ? word & 0xFFFF : word & ((1 << std::max(0, bits)) - 1);
  };
  switch (m_nFunction) {
    case 5:
    case 15:
      // For coils the count runs across both words. With 20 coils the first word is kept whole and
      // the second cut to 4 bits, so 0xABCD becomes 0xD.
      if (n > 16) {
        m_nDataLow = w1;
        m_nDataHigh = low(w2, n - 16);
      } else {
        m_nDataLow = low(w1, n);
        m_nDataHigh = 0;
      }
      break;
    case 6:
      m_nDataLow = w1;
      m_nDataHigh = 0;
      break;
    case 16:
      m_nDataLow = w1;
      // The second word belongs to the second register, so it is 0 when only one is written.
      m_nDataHigh = n >= 2 ? w2 : 0;
      break;
    // Any other function leaves the data words and their texts unchanged.
    default:
      return;
  }
  // The words keep what is written: the bits of the coils the count names; a word the block's
  // text names already keeps that text.
  m_strManualLow = KeptWordText(kIdWord1, m_nDataLow);
  m_strManualHigh = KeptWordText(kIdWord2, m_nDataHigh);
}

// The order matters: UpdateDataAddress picks its case by the function code that UpdateFunctionCode
// has just set, and both finish before the base page's OK handling.
void CModbusPropPage::OnOK() {
  UpdateFunctionCode();
  UpdateDataAddress();
  CBlockParamPage::OnOK();
}

void CModbusPropPage::LoadValues(const BlockPageValues& values) {
  CBlockParamPage::LoadValues(values);
  // Assigns just the ModbusValues part of the page. The opened and shown texts are not loaded here
  // but set in OnInitDialog.
  static_cast<ModbusValues&>(*this) = values.modbus;
}

void CModbusPropPage::StoreValues(BlockPageValues& values) const {
  CBlockParamPage::StoreValues(values);
  // Copies the ModbusValues part back, including the function code and data words worked out on
  // OK.
  values.modbus = *this;
}
