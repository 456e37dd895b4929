/*
 * Shows the device models as a two-level tree and decides whether the document may move to the one
 * selected. Even positions are series nodes and odd ones their firmware items, and this parity
 * drives the texts, the checks and the final choice. OnInitDialog builds the tree and selects the
 * document's model; each later selection goes through OnSelChanged, which runs the rules of
 * hardware_rules, switches the sheet's OK and fills the Resources box. OnOK only records the
 * chosen code in m_wNewModel, and the document is not changed here.
 */
#include "properties/hardware_page.h"

#include <iterator>

#include "model/model_table.h"
#include "model/zarad_doc.h"
#include "pages/block_param_page.h"
#include "platform/composed_text.h"
#include "platform/string_table.h"
#include "properties/hardware_rules.h"

namespace {

// The series of the tree, in its order; the tree spells the last one Pomri
// (the model name keeps its own spelling).
struct TreeSeries {
  int series;
  const char16_t* name;
};
// Row n gives tree positions 2n and 2n + 1, so the order must agree with ModelCodeOfPosition: 0x52
// in row 3 has its node at 6 and its item at 7, which maps to 0x5288.
constexpr TreeSeries kTreeSeries[] = {
    {0x11, u"Rilo"}, {0x21, u"Semka"}, {0x51, u"Dunri"}, {0x52, u"Velka"}, {0x61, u"Pomri"}};

CString ResourceList() {
  const char16_t* const kLines[] = {
      u"Known Blocks:",
      u"Constants/Connectors:\t\tInput,Shift register bit,Analog input,Output,Analog output,Open "
      u"connector,Flag,"
      u"Analog flag,Status 1 (high),Status 0 (low)",
      u"Basic Functions:\t\t\tAND,AND (Edge),NAND,NAND (Edge),OR,NOR,XOR,NOT",
      u"Special Functions:\t\t\tOn-Delay,Off-Delay,On-/Off-Delay,Analog Amplifier,Analog watchdog,Shift "
      u"register,"
      u"Retentive On-Delay,Latching Relay,Pulse Relay,Wiping relay (pulse output),Edge triggered wiping "
      u"relay,"
      u"Weekly Timer,Yearly Timer,Up/Down counter,Hours Counter,Asynchronous Pulse Generator,Random "
      u"Generator,"
      u"Threshold trigger,Analog threshold trigger,Analog differential trigger,Analog Comparator,"
      u"Stairway lighting switch,Multiple function switch,Message texts,Modbus Read,Modbus Write",
      u"",
      u"Maximum Resources:",
      u"Function Blocks\t\t\t1024",
      u"REM\t\t\t\tUnlimited",
      u"Digital Inputs\t\t\t256",
      u"Digital Outputs\t\t\t128",
      u"Flag\t\t\t\t512",
      u"Analog Inputs\t\t\t64",
      u"Text Box\t\t\t\t16",
      u"Analog outputs\t\t\t32",
      u"Program memory\t\t\t24576",
      u"Block names\t\t\t256",
      u"Analog flags\t\t\t512",
      u"Shift register\t\t\t1",
      u"Shift register bits\t\t\t16",
      u"128",
      u"",
  };
  // A line's tabs separate its label from its value; the box stands the values in one
  // column. The Chinese interface has each line in its own words, a list after its label's
  // colon, one tab before each number.
  CString text;
  for (size_t i = 0; i < std::size(kLines); ++i) {
    if (i > 0) text += u"\r\n";
    // Each line is looked up in the string table by itself, so its text here is also its key, tabs
    // included.
    text += TableText(kLines[i]).Shown();
  }
  return text;
}

}  // namespace

CSelectHardware::CSelectHardware() {
  m_strTitle = Describe().caption;
}

const PageDesc& CSelectHardware::Describe() const {
  using K = ControlKind;
  // The resources, or why the diagram cannot run on the chosen model: read only, in columns.
  constexpr UINT kResourcesStyle = kStyleMultiLine | kStyleReadOnly | kStyleColumns;
  static const PageDesc desc = {kTemplate,
                                u"Hardware",
                                CSize(276, 196),
                                {
                                    {kIdTreeGroup, K::kGroup, u"Select Hardware:", CRect(7, 7, 110, 189)},
                                    {kIdTree, K::kTree, u"", CRect(13, 19, 104, 183)},
                                    {kIdResourcesGroup, K::kGroup, u"Resources", CRect(116, 7, 269, 189)},
                                    {kIdResources, K::kEdit, u"", CRect(122, 19, 263, 183), kResourcesStyle},
                                }};
  return desc;
}

CString CSelectHardware::ResourcesText(int position) {
  // Odd positions 1 to 9 get the list; series nodes, -1 and anything from 10 up get an empty text.
  return position >= 1 && position < kPositions && position % 2 == 1 ? ResourceList() : CString();
}

void CSelectHardware::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kIdResources, m_strResources);
}

void CSelectHardware::OnInitDialog() {
  CParamPage::OnInitDialog();
  CControlHost& host = Host();
  host.SetText(kIdTreeGroup, UiText(kIdTreeGroup, u"Select Hardware:"));
  host.SetText(kIdResourcesGroup, UiText(kIdResourcesGroup, u"Resources"));
  host.ResetContent(kIdTree);
  for (const TreeSeries& s : kTreeSeries) {
    const int node = host.AddTreeItem(kIdTree, CString(s.name) + u" Series", -1);
    host.AddTreeItem(kIdTree, GetFirmwareLabel(IsNewerSeries(s.series)), node);
  }
  const CZaradDoc* doc = Context().doc;
  // Without a document, or with a model the table does not know, this is -1: nothing is selected
  // and no check runs later.
  m_nCurrentPosition = doc ? GetModelName(doc->m_wModelCode, nullptr, nullptr) : -1;
  // Position 0 stands in for an earlier selection, so a document at position 5 counts as a change
  // and OnSelChanged turns OK on. The document's own model is never checked against itself.
  m_nPrevious = 0;
  if (m_nCurrentPosition >= 0) {
    host.SetCurSel(kIdTree, m_nCurrentPosition);
    OnSelChanged();
  }
}

void CSelectHardware::OnNotify(int id, Notify code) {
  if (id == kIdTree && code == Notify::kSelChange) return OnSelChanged();
  if (id == kIdTree && code == Notify::kDblClick) {
    const int position = Host().GetCurSel(kIdTree);
    const bool firmwareItem = position >= 0 && position % 2 == 1;
    // Without a callback from the sheet, the state last set through EnableSheetOK decides.
    const bool okEnabled = m_isSheetOKEnabled ? m_isSheetOKEnabled() : m_bOkEnabled;
    if (firmwareItem && okEnabled && m_endSheetWithOK) m_endSheetWithOK();
    return;
  }
  CProgramPage::OnNotify(id, code);
}

void CSelectHardware::EnableSheetOK(bool enable) {
  m_bOkEnabled = enable;
  if (m_enableSheetOK) m_enableSheetOK(enable);
}

// Judges the new selection, then sets OK and the Resources text from the result. A missing
// selection is treated as node 0.
void CSelectHardware::OnSelChanged() {
  CControlHost& host = Host();
  const int selected = host.GetCurSel(kIdTree);
  const int next = selected < 0 ? 0 : selected;
  const int old = m_nPrevious;
  m_nPrevious = next;
  const CZaradDoc* doc = Context().doc;
  CComposedText problem;
  // This is the move from the models at 5, 7 or 9 down to the first two series. For example, node
  // 2 is checked as 2 | 1 = 3, model 0x2188. Documents at 1 or 3 skip both checks.
  if (doc && (m_nCurrentPosition == 5 || m_nCurrentPosition == 7 || m_nCurrentPosition == 9) && next < 4) {
    // A series node is checked as its firmware item.
    problem = CheckDowngrade(*doc, ModelCodeOfPosition(next | 1), host.GetItemText(kIdTree, next));
  } else if (doc && m_nCurrentPosition == 7 && next != 7) {
    // Reached from 0x5288 for positions 4 and up except 7, where only the kinds of the blocks
    // matter, not their settings.
    problem = CheckWifiRule(*doc);
  }
  if (!problem.IsEmpty()) {
    EnableSheetOK(false);
  } else if (old != next) {
    // Selecting the same position again leaves OK as it was.
    EnableSheetOK(true);
  }
  // A series node shows its (empty) entry even after a failed check; a
  // firmware item shows the resources only when no check failed.
  if (next % 2 == 0 || problem.IsEmpty()) {
    m_strResources = ResourcesText(next);
  } else {
    m_strResources = problem.Shown();
  }
  // The member and the control get the same text, so a later data exchange does not bring back an
  // old one.
  host.SetText(kIdResources, m_strResources);
}

void CSelectHardware::OnOK() {
  const int position = Host().GetCurSel(kIdTree);
  m_wNewModel = 0;
  // A series node is no model, and the document's own model is no change; both leave 0, which
  // keeps the model.
  if (position < 0 || position % 2 == 0 || position == m_nCurrentPosition) return;
  m_wNewModel = static_cast<WORD>(ModelCodeOfPosition(position));
}
