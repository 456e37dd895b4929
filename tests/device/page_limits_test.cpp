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
#include "device/download_prep.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "image/image_layout.h"
#include "model/model_table.h"
#include "model/toolbox_lists.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "pages/analog_sensor.h"
#include "pages/block_param_page.h"
#include "pages/memory_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/msg_text_page.h"
#include "pages/sim_page.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "properties/block_properties.h"
#include "properties/block_sheet.h"
#include "properties/program_sheet.h"
#include "support/block_settings.h"
#include "support/diagram_builder.h"
#include "support/open_sheets.h"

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

// A document and the sheet its values are edited in.
struct Subject {
  std::string name;
  WORD model = 0;
  std::function<std::unique_ptr<CDiagramBuilder>()> make;
  std::function<std::unique_ptr<OpenSheet>(CZaradDoc&)> open;
};

void FeedInputs(CDiagramBuilder& d, CBlockObj* b) {
  for (int pin = 0; pin < b->m_nInputs && pin < kFirstOutputPin; ++pin) {
    if (b->m_nSource[pin] != LINK_OPEN) continue;  // a parameter slot
    CBlockObj* source = d.Add(b->m_nPinType[pin] == PIN_ANALOG ? kTypeAnalogInput : kTypeInput);
    CDiagramBuilder::Wire(source, b, pin);
  }
}

// A block of the type with its inputs fed and its output read, as a user draws it.
Subject BlockSubject(WORD model, int type) {
  Subject s;
  s.name = std::string(model == kOlder ? "older" : "newer") + " type " + std::to_string(type);
  s.model = model;
  s.make = [model, type] {
    auto d = std::make_unique<CDiagramBuilder>(kDocFbd, model);
    CBlockObj* block = d->Add(type);
    FeedInputs(*d, block);
    // Read by an output of another type than its own (an output or a flag is read by a flag).
    if (block->m_nOutputs > 0 && block->m_nPinType[kFirstOutputPin] != PIN_NONE) {
      const bool analog = block->m_nPinType[kFirstOutputPin] == PIN_ANALOG;
      const int reader = analog ? kTypeAnalogOutput : kTypeOutput;
      CDiagramBuilder::Wire(block, d->Add(type == reader ? (analog ? kTypeAnalogFlag : kTypeFlag) : reader),
                            0);
    }
    if (type == kTypeDataLog) d->AddInputGateOutput();
    // The view gives a message text the first free priority slot.
    if (auto* text = dynamic_cast<CBlockMSGTEXT*>(block)) text->SetPriority(0);
    return d;
  };
  s.open = [type](CZaradDoc& doc) -> std::unique_ptr<OpenSheet> {
    auto sheet = std::make_unique<OpenBlockSheet>(doc, type);
    return sheet->Found() ? std::move(sheet) : nullptr;
  };
  return s;
}

std::unique_ptr<CDiagramBuilder> SmallProgram(WORD model) {
  auto d = std::make_unique<CDiagramBuilder>(kDocFbd, model);
  d->AddInputGateOutput();
  return d;
}

// ---- Typing and reading ------------------------------------------------------------------

bool ParseNumber(const CString& text, double* value = nullptr) {
  const std::string s = text.ToUtf8();
  if (s.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (value) *value = v;
  return end != s.c_str() && *end == 0;
}

// A choice made on a page before its values are typed: a radio button or check box
// clicked, or an entry of a combo box chosen.
struct Choice {
  int id = 0;      // 0: none
  int entry = -1;  // -1: a click
  std::string Said() const {
    if (id == 0) return "as it opens";
    return entry < 0 ? "after clicking " + std::to_string(id)
                     : "with entry " + std::to_string(entry) + " of " + std::to_string(id);
  }
  void Make(CMemoryHost& h) const {
    if (id == 0) return;
    if (entry < 0)
      h.Click(id);
    else
      h.Choose(id, entry);
  }
};

// One page of a subject in one state.
struct PageState {
  const Subject* subject;
  size_t page;
  Choice choice;

  std::string Said() const { return subject->name + ", page " + std::to_string(page) + " " + choice.Said(); }
  // Whether OK takes the text typed into the edit; the text it shows after typing.
  bool Takes(int id, const CString& text, CString* shown = nullptr, std::string* said = nullptr) const {
    std::unique_ptr<CDiagramBuilder> d = subject->make();
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    std::unique_ptr<OpenSheet> sheet = subject->open(d->Doc());
    CMemoryHost& h = sheet->Host(page);
    choice.Make(h);
    h.Type(id, text);
    if (shown) *shown = h.GetText(id);
    const bool ok = sheet->OK(page);
    if (said) *said = sink.texts().empty() ? std::string() : sink.texts().back().ToUtf8();
    return ok;
  }
};

std::vector<double> NumbersIn(const std::string& said) {
  std::vector<double> out;
  for (const char* q = said.c_str(); *q;) {
    if ((*q >= '0' && *q <= '9') || (*q == '-' && q[1] >= '0' && q[1] <= '9')) {
      char* end = nullptr;
      out.push_back(std::strtod(q, &end));
      q = end;
    } else {
      ++q;
    }
  }
  return out;
}

CString Written(long long v, bool hundredths) {
  char text[64];
  if (hundredths)
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v) / 100.0);
  else
    std::snprintf(text, sizeof text, "%lld", v);
  return CString::FromUtf8(text);
}

// Whether OK takes the value in the edit as it is typed (not held to another one while typing).
bool TakesAsTyped(const PageState& state, int id, long long v, bool hundredths) {
  CString shown;
  double back = 0;
  return state.Takes(id, Written(v, hundredths), &shown) && ParseNumber(shown, &back) &&
         std::llround(hundredths ? back * 100 : back) == v;
}

// The edge of what OK takes as typed in an edit, upward or downward from the value it
// shows: the value typing holds a value past it to, or the edge a refusal of such a value
// names, when the next value past it is not taken; else found by halving between a value
// taken and one that is not. A hexadecimal edit's edges are "0" and as many F as it holds.
bool FindEdge(const PageState& state, int id, const CString& start, bool digitsOnly, bool hex, bool up,
              CString* edge) {
  CString shown;
  std::string said;
  if (hex) {
    const bool taken = state.Takes(id, up ? CString(u"FFFFFFFFFFFF") : CString(u"0"), &shown);
    *edge = shown;
    return taken;
  }
  const bool hundredths = start.Find(u'.') >= 0;
  const long long step = up ? 1 : -1;
  const auto edgeAt = [&](long long v) {
    return TakesAsTyped(state, id, v, hundredths) && !TakesAsTyped(state, id, v + step, hundredths);
  };
  // The hints: what typing a value far past the edge leaves, what its refusal names.
  const CString far = up ? CString(u"99999999999") : digitsOnly ? CString(u"0") : CString(u"-99999999999");
  std::vector<double> hints;
  double held = 0;
  if (state.Takes(id, far, &shown, &said) && ParseNumber(shown, &held)) hints.push_back(held);
  for (double named : NumbersIn(said)) hints.push_back(named);
  for (double hint : hints) {
    const long long v = std::llround(hundredths ? hint * 100 : hint);
    if (edgeAt(v)) {
      *edge = Written(v, hundredths);
      return true;
    }
  }
  double first = 0;
  if (!ParseNumber(start, &first)) return false;
  long long taken = std::llround(hundredths ? first * 100 : first);
  if (!TakesAsTyped(state, id, taken, hundredths)) return false;
  long long refused = step * (hundredths ? 100LL : 4LL) * INT_MAX;
  if (digitsOnly && !up) refused = -1;
  while ((refused - taken) * step > 1) {
    const long long middle = taken + (refused - taken) / 2;
    (TakesAsTyped(state, id, middle, hundredths) ? taken : refused) = middle;
  }
  *edge = Written(taken, hundredths);
  return true;
}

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

// A control whose setting the program image has no place for, so that an upload cannot
// give it back; the page's other controls are walked as any.
bool NotInTheImage(const CParamPage& page, int id) {
  // The program's general data and the device model stay in the file.
  if (dynamic_cast<const CGeneral*>(&page) || dynamic_cast<const CSelectHardware*>(&page)) return true;
  // The logo goes as it shows on the device; whether it was inverted for that is the file's.
  if (dynamic_cast<const CStartUpBmp*>(&page) && id == CStartUpBmp::kIdInverse) return true;
  // How the simulation drives an input.
  if (dynamic_cast<const CSimulation*>(&page)) return true;
  // How the editor draws the elements.
  if (dynamic_cast<const CMessageTexts_New*>(&page) && id == CMessageTexts_New::kIdDetails) return true;
  return false;
}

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
  const Subject& subject = *state.subject;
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
}

// The page's controls of a kind that the user works, in keyboard order.
std::vector<int> Worked(CMemoryHost& h, const CParamPage& page, ControlKind kind) {
  std::vector<int> out;
  for (int id : h.TabOrder()) {
    const ControlDesc* c = h.Desc(id);
    if (c == nullptr || c->kind != kind || !h.IsVisible(id) || !h.IsEnabled(id)) continue;
    if (NotInTheImage(page, id)) continue;
    out.push_back(id);
  }
  return out;
}

void Walk(const Subject& subject, Tally& tally, const std::set<int>& apart = {}) {
  std::unique_ptr<CDiagramBuilder> first = subject.make();
  std::unique_ptr<OpenSheet> opened = subject.open(first->Doc());
  ASSERT_NE(opened, nullptr) << subject.name;
  for (size_t p = 0; p < opened->Pages().size(); ++p) {
    const CParamPage& page = *opened->Pages()[p];
    if (dynamic_cast<const CCommentPage*>(&page) != nullptr) continue;
    CMemoryHost& h = opened->Host(p);
    std::vector<Choice> choices = {{}};
    for (ControlKind kind : {ControlKind::kRadio, ControlKind::kCheck})
      for (int id : Worked(h, page, kind)) choices.push_back({id, -1});
    for (int id : Worked(h, page, ControlKind::kCombo))
      for (int k = 0; k < h.GetCount(id); ++k) choices.push_back({id, k});
    std::set<std::string> shapes;  // the edits and their tips of the states walked
    for (const Choice& choice : choices) {
      const PageState state{&subject, p, choice};
      if (choice.id != 0) {
        CarryThrough(state, choice.id, nullptr, state.Said());
        ++tally.choices;
      }
      // The numeric edits this state shows: decimal, or hexadecimal (one that takes an F).
      struct Edit {
        int id;
        CString start;
        bool digitsOnly;
        bool hex;
      };
      std::vector<Edit> edits;
      std::string shape;
      {
        std::unique_ptr<CDiagramBuilder> d = subject.make();
        std::unique_ptr<OpenSheet> sheet = subject.open(d->Doc());
        CMemoryHost& host = sheet->Host(p);
        choice.Make(host);
        for (int id : Worked(host, page, ControlKind::kEdit)) {
          const ControlDesc* c = host.Desc(id);
          if (id == kIdBlockName || apart.count(id) || (c->style & (kStyleReadOnly | kStyleMultiLine)))
            continue;
          CString typed;
          const bool hex = state.Takes(id, u"F", &typed) && typed == CString(u"F") &&
                           !(state.Takes(id, u"G", &typed) && typed == CString(u"G"));
          if (hex || ParseNumber(host.GetText(id))) {
            edits.push_back({id, host.GetText(id), (c->style & kStyleNumber) != 0, hex});
            shape += std::to_string(id) + ":" + host.GetTip(id).ToUtf8() + ";";
          }
        }
      }
      // A state whose edits announce the limits of a state walked before is walked once.
      if (!shapes.insert(shape).second) continue;
      for (const Edit& e : edits) {
        for (const bool up : {true, false}) {
          const std::string what =
              state.Said() + ", edit " + std::to_string(e.id) + (up ? " at its highest" : " at its lowest");
          CString edge;
          if (!FindEdge(state, e.id, e.start, e.digitsOnly, e.hex, up, &edge)) {
            ADD_FAILURE() << what << ": no value taken";
            continue;
          }
          CarryThrough(state, e.id, &edge, what + " (" + edge.ToUtf8() + ")");
          ++tally.edges;
        }
      }
    }
  }
}

// A program whose message text shows a counter's value in a scope (the scope time goes
// with the scope's record).
std::unique_ptr<CDiagramBuilder> ProgramWithAScope() {
  std::unique_ptr<CDiagramBuilder> d = SmallProgram(kNewer);
  CBlockObj* input = d->Doc().m_blocks.GetAt(0);
  CBlockObj* counter = d->Add(kTypeCOUNTER);
  CDiagramBuilder::Wire(input, counter, 0);
  CDiagramBuilder::Wire(counter, d->Add(kTypeFlag), 0);
  auto* text = d->Add<CBlockMSGTEXT>(kTypeMessageText);
  text->SetPriority(0);
  CDiagramBuilder::Wire(input, text, 0);
  CDiagramBuilder::Wire(text, d->Add(kTypeFlag), 0);
  auto scope = std::make_unique<CWidget>();
  scope->m_nRow = 2, scope->m_nCol = 1, scope->m_nWidth = 12, scope->m_nKind = MSGELEM_SCOPE;
  scope->m_pBlock = counter, scope->m_nNumber = counter->m_nNumber;
  scope->m_nParam = GetMsgActualParams(kTypeCOUNTER).front();
  scope->m_nMax = 1000;
  text->Elements(0, 1)->push_back(std::move(scope));
  return d;
}

}  // namespace

// Every block kind of both series (and the WiFi blocks of the models that have them): the
// function blocks and the inputs, outputs, flags and keys of the palette.
TEST(PageLimitsTest, EveryBlockPageEdgeGoesAndComesBackAsTyped) {
  Tally tally;
  if (g_ToolboxLists.basic.empty()) BuildToolboxLists();
  for (WORD model : {kOlder, kNewer}) {
    for (int type : PaletteFunctionTypes(model, false)) Walk(BlockSubject(model, type), tally);
    for (UINT type : PaletteEntries(PALETTE_IO, ModelSeries(model), false))
      Walk(BlockSubject(model, static_cast<int>(type)), tally);
  }
  for (int type = kFirstWifiType; type <= kLastWifiType; ++type) Walk(BlockSubject(kWifiModel, type), tally);
  // The walk reached the pages' edits and choices (not a page that shows none).
  EXPECT_GT(tally.edges, 1000);
  EXPECT_GT(tally.choices, 500);
}

TEST(PageLimitsTest, EveryProgramSettingEdgeGoesAndComesBackAsTyped) {
  Tally tally;
  for (WORD model : {kOlder, kNewer}) {
    Subject program{
        std::string(model == kOlder ? "older" : "newer") + " program properties", model,
        [model] { return SmallProgram(model); },
        [](CZaradDoc& doc) -> std::unique_ptr<OpenSheet> { return std::make_unique<OpenProgramSheet>(doc); }};
    Walk(program, tally);
  }
  // The line-by-line ticker is the device's, ten times the character ticker: walked apart.
  Subject settings{
      "message-text settings", kNewer, ProgramWithAScope,
      [](CZaradDoc& doc) -> std::unique_ptr<OpenSheet> { return std::make_unique<OpenSettingsSheet>(doc); }};
  Walk(settings, tally, {CMsgTxtSettingDlg::kIdTickerLine});
  EXPECT_GT(tally.edges, 50);
  EXPECT_GT(tally.choices, 100);
}
