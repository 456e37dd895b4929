// What a page accepts at OK, PC->Device takes and an upload gives back as it was typed.
//
// Each parameter page of each block kind (both series), the program properties and the
// message-text settings are worked as a user works them, on memory hosts: for every
// numeric edit the page shows, in the page's first state and after each choice the page
// offers (a radio button, a check box, an entry of a combo box), the walk finds the
// lowest and the highest value the page takes at OK (typing past them is held or
// refused), types that value, presses OK and lets the sheet write the document. The
// document then passes the checks before the port opens, compiles, and the upload of its
// image opens in the same page showing the value typed. The edges come from the pages
// themselves, so that a page and the checks of what the device takes cannot drift apart.
// The dialogs of the message-text elements are walked the same way, in an element the
// editor places; the element the upload gives back is compared field by field with the
// one placed and with what was typed and chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "controls/grid_ctrl.h"
#include "controls/grid_fake_window.h"
#include "device/download_prep.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "image/image_layout.h"
#include "model/model_table.h"
#include "model/toolbox_lists.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "pages/analog_sensor.h"
#include "pages/block_param_page.h"
#include "pages/memory_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/msg_text_page.h"
#include "pages/page_dialog.h"
#include "pages/sim_page.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "properties/block_properties.h"
#include "properties/block_sheet.h"
#include "properties/program_sheet.h"
#include "support/block_settings.h"
#include "support/diagram_builder.h"
#include "support/open_sheets.h"
#include "support/page_walk.h"

namespace {

constexpr WORD kOlder = 0x2188;
constexpr WORD kNewer = 0x5188;
constexpr WORD kWifiModel = 0x5288;  // the newer series with WiFi

SYSTEMTIME Stamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wHour = 8, t.wMinute = 30;
  return t;
}

// ---- What is walked ---------------------------------------------------------------------

// A document and the sheet its values are edited in, and how what its upload gives back
// is compared field by field with what the document holds after OK and with the value
// typed or the choice made (none: what the page shows is all).
struct Subject : SheetSubject {
  std::function<void(CZaradDoc& stored, CZaradDoc& back, const PageState& state, int id,
                     const CString* typed)>
      compare;
};

Subject BlockSheetSubject(WORD model, int type) {
  Subject s{BlockSubject(model, type), nullptr};
  s.name = std::string(model == kOlder ? "older" : "newer") + " type " + std::to_string(type);
  return s;
}

// ---- Typing and reading ------------------------------------------------------------------

// What a control shows: an edit's text, a box's check, a combo's entry.
std::string Shown(CMemoryHost& h, int id) {
  const ControlDesc* c = h.Desc(id);
  if (c == nullptr) return "";
  switch (c->kind) {
    case ControlKind::kCheck:
    case ControlKind::kRadio:
      return h.GetCheck(id) ? "checked" : "clear";
    case ControlKind::kCombo:
      return h.GetCurSel(id) < 0 ? "no entry" : h.GetItemText(id, h.GetCurSel(id)).ToUtf8();
    default: {
      const CString text = h.GetText(id);
      double v = 0;
      if (!ParseNumber(text, &v)) return text.ToUtf8();
      char number[64];
      std::snprintf(number, sizeof number, "%.4f", v);
      return number;
    }
  }
}

// ---- What the device does not keep -------------------------------------------------------

// Whether the device keeps a value of the page as the page shows it: not an analog
// input's sensor (but the PWM's) and the range, gain and offset the page shows for it.
// The device keeps the gain and offset the range makes (an upload shows them as a sensor
// of its own choice, with the range they make).
bool KeptAsShown(OpenSheet& sheet, size_t page, int id) {
  if (dynamic_cast<const CAnalogSensorPage*>(sheet.Pages()[page]) == nullptr || sheet.Block() == nullptr)
    return true;
  using P = CAnalogSensorPage;
  if (id == P::kIdSensor && sheet.Block()->m_nType == kTypePWM) return true;  // the PWM's record keeps it
  return id != P::kIdSensor && id != P::kIdMin && id != P::kIdMax && id != P::kIdGain && id != P::kIdOffset;
}

std::string Kept(OpenSheet& sheet, size_t page, int id, bool asShown) {
  if (asShown) return Shown(sheet.Host(page), id);
  const auto& a = static_cast<const CBlockAnalog&>(*sheet.Block());
  return "gain " + std::to_string(Times100(a.m_dGain)) + " hundredths, offset " + std::to_string(a.m_nOffset);
}

// ---- The walk ----------------------------------------------------------------------------

struct Tally {
  int edges = 0;    // values typed at an edge and carried
  int choices = 0;  // choices carried
};

// The value typed (none: the choice alone) goes through OK into the document, passes the
// checks before the port opens, compiles, and comes back from an upload as the page shows it.
void CarryThrough(const PageState& state, int id, const CString* typed, const std::string& what) {
  SCOPED_TRACE(what);
  const Subject& subject = static_cast<const Subject&>(*state.subject);
  std::unique_ptr<CDiagramBuilder> d = subject.make();
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  {
    std::unique_ptr<OpenSheet> sheet = subject.open(d->Doc());
    state.choice.Make(sheet->Host(state.page));
    if (typed) sheet->Host(state.page).Type(id, *typed);
    ASSERT_TRUE(sheet->OK(state.page)) << (sink.texts().empty() ? "" : sink.texts().back().ToUtf8());
    sheet->Store();
  }
  std::string kept;
  bool asShown = true;
  {
    std::unique_ptr<OpenSheet> sheet = subject.open(d->Doc());
    asShown = KeptAsShown(*sheet, state.page, id);
    kept = Kept(*sheet, state.page, id, asShown);
  }
  sink.Clear();
  ASSERT_TRUE(CheckDocumentForDownload(d->Doc()))
      << "refused: " << (sink.texts().empty() ? "" : sink.texts().back().ToUtf8());
  DownloadImage image;
  ASSERT_TRUE(PrepareDownload(d->Doc(), &image, Stamp()));
  CZaradDoc back(NewDocumentSettings{kDocFbd, subject.model});
  CString error;
  ASSERT_TRUE(DecodeProgramImage(image.image, subject.model, back, error)) << error.ToUtf8();
  std::unique_ptr<OpenSheet> again = subject.open(back);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Kept(*again, state.page, id, asShown), kept) << "typed " << (typed ? typed->ToUtf8() : "nothing");
  if (subject.compare) subject.compare(d->Doc(), back, state, id, typed);
}

// Every entry of the subject's pages carried through (the edits of apart left out).
void Walk(const Subject& subject, Tally& tally, const std::set<int>& apart = {}, WalkWays ways = {}) {
  ways.apart = apart;
  WalkPageEntries(subject, ways, [&tally](const PageEntry& e) {
    CarryThrough(e.state, e.id, e.typed ? &e.text : nullptr, e.Said());
    ++(e.typed ? tally.edges : tally.choices);
  });
}

// ---- The message-text element dialogs -------------------------------------------------------

using Editor = CMessageTexts_New;

// The function block types of the newer series whose actual value an element can show.
const std::vector<int>& ValueBlockTypes() {
  static const std::vector<int> types = [] {
    if (g_ToolboxLists.basic.empty()) BuildToolboxLists();
    std::vector<int> out;
    CDiagramBuilder scratch(kDocFbd, kNewer);
    for (int type : PaletteFunctionTypes(kNewer, false))
      if (HasActualValue(*scratch.Add(type))) out.push_back(type);
    return out;
  }();
  return types;
}

// A small program of the newer series with a block of each type that has an actual value,
// the operands an I/O status name or a filter element watches (an input, an output, a
// flag, a function key, a shift register bit, an analog input and an analog flag), and
// a message text without elements.
std::unique_ptr<CDiagramBuilder> ElementProgram() {
  std::unique_ptr<CDiagramBuilder> d = SmallProgram(kNewer);
  CBlockObj* input = d->Doc().m_blocks.GetAt(0);
  CBlockObj* analog = d->Add(kTypeAnalogInput);
  // Each output is read by the next block's input of its kind, the last ones by flags.
  std::vector<CBlockObj*> unread[2] = {{input}, {analog}};
  for (int type : ValueBlockTypes()) {
    CBlockObj* b = d->Add(type);
    for (int pin = 0; pin < b->m_nInputs && pin < kFirstOutputPin; ++pin) {
      if (b->m_nSource[pin] != LINK_OPEN) continue;
      std::vector<CBlockObj*>& sources = unread[b->m_nPinType[pin] == PIN_ANALOG ? 1 : 0];
      CBlockObj* source = sources.size() > 1 ? sources.back() : sources.front();
      if (sources.size() > 1) sources.pop_back();
      CDiagramBuilder::Wire(source, b, pin);
    }
    if (b->m_nOutputs > 0 && b->m_nPinType[kFirstOutputPin] != PIN_NONE)
      unread[b->m_nPinType[kFirstOutputPin] == PIN_ANALOG ? 1 : 0].push_back(b);
  }
  unread[0].push_back(input);
  unread[1].push_back(analog);
  for (size_t k = 1; k < unread[0].size(); ++k) CDiagramBuilder::Wire(unread[0][k], d->Add(kTypeFlag), 0);
  for (size_t k = 1; k < unread[1].size(); ++k)
    CDiagramBuilder::Wire(unread[1][k], d->Add(kTypeAnalogFlag), 0);
  CDiagramBuilder::Wire(d->Add(kTypeFunctionKey), d->Add(kTypeOutput), 0);
  CDiagramBuilder::Wire(d->Add(kTypeShiftBit), d->Add(kTypeOutput), 0);
  auto* text = d->Add<CBlockMSGTEXT>(kTypeMessageText);
  text->SetPriority(0);
  CDiagramBuilder::Wire(input, text, 0);
  CDiagramBuilder::Wire(text, d->Add(kTypeFlag), 0);
  return d;
}

// The element of a kind in the first message text of a document.
const CWidget* ElementIn(CZaradDoc& doc, int kind) {
  for (CBlockObj* b : doc.m_blocks)
    if (auto* text = dynamic_cast<CBlockMSGTEXT*>(b))
      for (int line = 0; line < kMsgDisplayLines; ++line)
        for (const auto& e : *text->Elements(0, line))
          if (e->m_nKind == kind) return e.get();
  return nullptr;
}

// What the device keeps of an element: its place, size, block, value, range and option,
// and an I/O status name's names.
std::string Fields(const CWidget& e) {
  char text[256];
  std::snprintf(text, sizeof text,
                "kind %d at line %d column %d, %d wide: number %d parameter %d value %d, range %d..%d, "
                "option %d",
                e.m_nKind, e.m_nRow, e.m_nCol, e.m_nWidth, e.m_nNumber, e.m_nParam, e.m_nValueIndex, e.m_nMin,
                e.m_nMax, e.m_nOption);
  std::string out = text;
  if (e.m_nKind == MSGELEM_IOSTATUS)
    for (int r = 1; r <= 2; ++r) {
      out += r == 1 ? ", names '" : "' and '";
      for (int c = 1; c <= 8; ++c) out += e.m_strCell[r][c].ToUtf8();
      if (r == 2) out += "'";
    }
  return out;
}

// The n-th block of the document that passes a test, in document order.
const CBlockObj* NthBlock(CZaradDoc& doc, int n, const std::function<bool(const CBlockObj&)>& test) {
  for (const CBlockObj* b : doc.m_blocks)
    if (test(*b) && n-- == 0) return b;
  return nullptr;
}

// The element the upload gives back holds what the editor placed, and that is what was
// typed or chosen.
void CompareElement(int kind, CZaradDoc& stored, CZaradDoc& back, const PageState& state, int id,
                    const CString* typed) {
  const CWidget* placed = ElementIn(stored, kind);
  const CWidget* uploaded = ElementIn(back, kind);
  ASSERT_NE(placed, nullptr);
  ASSERT_NE(uploaded, nullptr) << "the upload lost the element " << Fields(*placed);
  EXPECT_EQ(Fields(*uploaded), Fields(*placed));
  const CWidget& e = *uploaded;
  EXPECT_EQ(e.m_nRow, 1);
  EXPECT_EQ(e.m_nCol, 1);
  if (typed) {
    const int v = std::atoi(typed->ToUtf8().c_str());
    if (id == CBarGraphDlg::kIdMin) {
      EXPECT_EQ(e.m_nMin, v);
    } else if (id == CBarGraphDlg::kIdMax) {
      EXPECT_EQ(e.m_nMax, v);
    } else if (id == CBarGraphDlg::kIdSize) {
      EXPECT_EQ(e.m_nWidth, v);
    }
  }
  const Choice& c = state.choice;
  const auto chose = [&c](int which) {
    return c.id == which ? c.entry : c.firstId == which ? c.firstEntry : -1;
  };
  // The blocks offered: those with an actual value (capability bit 0x10).
  const auto hasValue = [](const CBlockObj& b) { return (b.m_byCaps & 0x10) != 0; };
  switch (kind) {
    case MSGELEM_BARGRAPH:
    case MSGELEM_SCOPE:
    case MSGELEM_POINTER:
    case MSGELEM_SCALETIME: {
      // The block chosen (the first one unless another was), and its value chosen (its first unless another
      // was).
      const CBlockObj* block = NthBlock(stored, std::max(chose(CBarGraphDlg::kIdBlock), 0), hasValue);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(e.m_nNumber, block->m_nNumber);
      const int value = std::max(chose(CBarGraphDlg::kIdValue), 0);
      EXPECT_EQ(e.m_nValueIndex, value);
      const std::vector<int> values = ActualValuesOf(FindMsgParamRow(block->m_nType));
      ASSERT_LT(value, static_cast<int>(values.size()));
      EXPECT_EQ(e.m_nParam, values[static_cast<size_t>(value)]);
      // A scale time's time base (10 ms unless another was chosen), a bar's length in
      // cells, a scope's time (the program's), a pointer's size (left at 2).
      const int base = chose(CScaleTimeDlg::kIdTimeBase);
      const int option = kind == MSGELEM_SCALETIME  ? (base < 0 ? 3 : base)
                         : kind == MSGELEM_BARGRAPH ? e.m_nWidth
                         : kind == MSGELEM_SCOPE    ? back.m_nScopeTime
                                                    : 2;
      EXPECT_EQ(e.m_nOption, option);
      break;
    }
    case MSGELEM_GRAPH:
      EXPECT_EQ(e.m_nOption, c.id == 0 ? 0 : c.id - CGraphDlg::kIdFirstPicture);
      break;
    case MSGELEM_IOSTATUS: {
      // The operand of the kind chosen (inputs unless another was), the first unless another was.
      static constexpr int kTypes[] = {kTypeInput,       kTypeOutput,   kTypeFlag,
                                       kTypeFunctionKey, kTypeShiftBit, 0};
      const int type = kTypes[std::max(chose(CIOSN::kIdKind), 0)];
      const auto ofKind = [type](const CBlockObj& b) {
        return type != 0 ? b.m_nType == type
                         // a function block with a status (capability bit 0x20 clear)
                         : CZaradDoc::GetTypeClass(static_cast<UINT>(b.m_nType)) == 2 && !(b.m_byCaps & 0x20);
      };
      const CBlockObj* block = NthBlock(stored, std::max(chose(CIOSN::kIdNumber), 0), ofKind);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(e.m_nNumber, block->m_nNumber);
      ASSERT_NE(e.m_pBlock, nullptr);
      EXPECT_EQ(e.m_pBlock->m_nType, block->m_nType);
      EXPECT_NE(Fields(e).find("names 'OFF     ' and 'ON      '"), std::string::npos);
      break;
    }
    default: {
      // A filter element: the analog input or analog flag chosen, the first unless another was.
      const int type =
          state.subject->name.find("AM") != std::string::npos ? kTypeAnalogFlag : kTypeAnalogInput;
      const CBlockObj* block = NthBlock(stored, std::max(chose(CAIFilterDlg::kIdList), 0),
                                        [type](const CBlockObj& b) { return b.m_nType == type; });
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(e.m_nNumber, block->m_nNumber);
      break;
    }
  }
}

}  // namespace

// Every block kind of both series (and the WiFi blocks of the models that have them): the
// function blocks and the inputs, outputs, flags and keys of the palette.
TEST(PageLimitsTest, EveryBlockPageEdgeGoesAndComesBackAsTyped) {
  Tally tally;
  if (g_ToolboxLists.basic.empty()) BuildToolboxLists();
  for (WORD model : {kOlder, kNewer}) {
    for (int type : PaletteFunctionTypes(model, false)) Walk(BlockSheetSubject(model, type), tally);
    for (UINT type : PaletteEntries(PALETTE_IO, ModelSeries(model), false))
      Walk(BlockSheetSubject(model, static_cast<int>(type)), tally);
  }
  for (int type = kFirstWifiType; type <= kLastWifiType; ++type)
    Walk(BlockSheetSubject(kWifiModel, type), tally);
  // The walk reached the pages' edits and choices (not a page that shows none).
  EXPECT_GT(tally.edges, 1000);
  EXPECT_GT(tally.choices, 500);
}

TEST(PageLimitsTest, EveryProgramSettingEdgeGoesAndComesBackAsTyped) {
  Tally tally;
  for (WORD model : {kOlder, kNewer}) {
    Subject program{{std::string(model == kOlder ? "older" : "newer") + " program properties", model,
                     [model] { return SmallProgram(model); },
                     [](CZaradDoc& doc) -> std::unique_ptr<OpenSheet> {
                       return std::make_unique<OpenProgramSheet>(doc);
                     }},
                    nullptr};
    Walk(program, tally);
  }
  // The line-by-line ticker is the device's, ten times the character ticker: walked apart.
  Subject settings{
      {"message-text settings", kNewer, [] { return ProgramWithAScope(kNewer); },
       [](CZaradDoc& doc) -> std::unique_ptr<OpenSheet> { return std::make_unique<OpenSettingsSheet>(doc); }},
      nullptr};
  Walk(settings, tally, {CMsgTxtSettingDlg::kIdTickerLine});
  EXPECT_GT(tally.edges, 50);
  EXPECT_GT(tally.choices, 100);
}

// Every element dialog of the newer editor (the older series' editor places value
// elements only, which take no dialog): each edge of its edits and each of its choices,
// the values of each block after that block is chosen included, in a new element that the
// editor places at the start of a message text. The element goes, and the upload gives it
// back as placed, holding what was typed and chosen.
TEST(PageLimitsTest, EveryMessageTextElementDialogEdgeGoesAndComesBackAsTyped) {
  struct Kind {
    const char* name;
    int button;
    int kind;
  };
  static constexpr Kind kKinds[] = {
      {"bar graph", Editor::kIdBarGraph, MSGELEM_BARGRAPH},
      {"scope", Editor::kIdScope, MSGELEM_SCOPE},
      {"pointer", Editor::kIdPointer, MSGELEM_POINTER},
      {"scale time", Editor::kIdScaleTime, MSGELEM_SCALETIME},
      {"graph", Editor::kIdGraph, MSGELEM_GRAPH},
      {"I/O status name", Editor::kIdIoStatus, MSGELEM_IOSTATUS},
      {"AI filter", Editor::kIdAiFilter, 0},
      {"AM filter", Editor::kIdAmFilter, 0},
  };
  Tally tally;
  for (const Kind& k : kKinds) {
    Subject subject{{std::string(k.name) + " element", kNewer, ElementProgram,
                     [k](CZaradDoc& doc) -> std::unique_ptr<OpenSheet> {
                       auto dialog = std::make_unique<OpenElementDialog>(doc, k.button, k.kind);
                       return dialog->Found() ? std::move(dialog) : nullptr;
                     }},
                    [k](CZaradDoc& stored, CZaradDoc& back, const PageState& state, int id,
                        const CString* typed) { CompareElement(k.kind, stored, back, state, id, typed); }};
    WalkWays ways;
    ways.buttons = ways.dependent = true;
    Walk(subject, tally, {}, ways);
  }
  // The edits of the bar graph (range and length), the scope and the pointer (range); the
  // blocks, values, time bases, pictures, operands and filters.
  EXPECT_GE(tally.edges, 14);
  EXPECT_GT(tally.choices, 250);
}
