// What PC->Device lets go comes back as its pages show it, and what a page lets a user
// enter goes: a property over every stored word and every page field, not a sample.
//
// One way: each word a file keeps of a function block (P0 .. P16, the reference flags among
// them, X1 .. X15, the reals kept in hundredths, and the members each kind keeps of its
// own: an analog function's scaling, thresholds and options, a Modbus or WiFi block's
// fields, the weekly timer's cams, a name, a mask) is set to values at the edges of what
// the image's fields keep, on every block type of every model; so are the program's
// settings and the data log's items, count and head. Each diagram is written as a file and
// opened as a file made elsewhere. What the compile writes of it is read back as Device->PC
// reads it and compared with what the diagram shows (support/shown_back.h, not the
// read-back's own code): each block of its kind, what its inputs read, its parameter text,
// and each control of its Properties sheet (and the program properties, the message-text
// settings and the data log's page), opened on the diagram and on what comes back. Wherever
// anything would come back otherwise, PC->Device refuses; where it lets a diagram go,
// nothing comes back otherwise. A setting the pages show and take as it is must go.
//
// The other way: each type's new block as it is, and every value at and next to the edges
// of what each field of its pages takes, and every choice the pages offer, entered through
// the page as a user enters it (support/page_walk.h), on every type of every model, goes
// through PC->Device and comes back as the pages show it; so do the program properties'
// and the message-text settings'. So do data logs of several items as their page adds them
// (and removes rows), every value the message-text editors offer placed at the first and the
// last column of each line, and each graphic element of the newer editor at its first and
// last cells, with every choice and edge of the dialog it opens on a double click: each
// element judged by the editor's screen (where it is drawn, what is drawn in it, what its
// dialog shows). A refusal names the model, the type, the field and the value.
// (The counts that lay a record out, its inputs, link slots and length, are varied in
// read_back_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/block_factory.h"
#include "blocks/comm_blocks.h"
#include "blocks/data_log_block.h"
#include "blocks/logic_blocks.h"
#include "blocks/time_blocks.h"
#include "controls/grid_ctrl.h"
#include "image/core_rule.h"
#include "image/download_image.h"
#include "image/image_layout.h"
#include "model/block_codes.h"
#include "model/model_blocks.h"
#include "model/model_table.h"
#include "model/param_words.h"
#include "model/toolbox_lists.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "pages/block_param_page.h"
#include "pages/data_log_page.h"
#include "pages/mem_page.h"
#include "pages/memory_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/msg_text_page.h"
#include "pages/page_harness.h"
#include "platform/message_sink.h"
#include "support/block_settings.h"
#include "support/diagram_builder.h"
#include "support/open_sheets.h"
#include "support/page_walk.h"
#include "support/shown_back.h"
#include "support/shown_pages.h"

namespace {

constexpr WORD kModels[] = {0x1188, 0x2188, 0x5188, 0x5288, 0x6188};

SYSTEMTIME Stamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wHour = 8, t.wMinute = 30;
  return t;
}

// The values a stored word is set to: around the edges of a flag, a byte, a time of 14
// bits, a signed and an unsigned word, and the int.
constexpr int kEdges[] = {-1, 2, 256, 32768, 65536, INT_MIN};
// The reals kept in hundredths: between two hundredths, whole ones, past a signed word.
constexpr double kReals[] = {0.015, -0.015, 0.29, 327.68, 1e12};

// The function-block types of the program (and the data log on the newer series).
std::vector<int> ProgramTypes(WORD model) {
  std::vector<int> types;
  for (int type = kFirstLogicType; type <= kLastMathType; ++type) {
    const std::unique_ptr<CBlockObj> b = MakeBlockOfType(type);
    if (b != nullptr && CZaradCoreRule::IsProgramFunctionBlock(*b)) types.push_back(type);
  }
  if (IsNewerImageSeries(model)) types.push_back(kTypeDataLog);
  return types;
}

// One stored word of a block: its name and how it is set (false: the block has no such
// word; every block has the generic ones).
struct Word {
  std::string name;
  std::function<bool(CBlockObj&, int edge)> set;
  bool generic = true;
};

// The place of an edge among kEdges (a real, a text or a cam is chosen by it).
size_t EdgePlace(int v) {
  size_t k = 0;
  while (k + 1 < std::size(kEdges) && kEdges[k] != v) ++k;
  return k;
}

// The texts a stored text is set to: none, one character, as long as a field keeps and
// one more, a character of no code page, hexadecimal digits past a word.
CString TextAt(int v) {
  static const CString kTexts[] = {u"", u"7", u"ABCDEFGH", u"ABCDEFGHI", u"\u00e9\u4e2d", u"1FFFF"};
  return kTexts[EdgePlace(v) % std::size(kTexts)];
}

// A word of the blocks of one class (and of the types first..last of it): set when the
// block is of it.
template <typename Block>
Word Own(const std::string& name, std::function<void(Block&, int)> set, int first = 0, int last = INT_MAX) {
  return {name,
          [set, first, last](CBlockObj& b, int v) {
            auto* own = dynamic_cast<Block*>(&b);
            return own != nullptr && b.m_nType >= first && b.m_nType <= last && (set(*own, v), true);
          },
          false};
}

std::vector<Word> Words() {
  std::vector<Word> words;
  for (int n = 0; n <= 16; ++n)
    words.push_back({"P" + std::to_string(n), [n](CBlockObj& b, int v) { return (ParamP(b, n) = v, true); }});
  for (int n = 1; n <= 15; ++n)
    words.push_back({"X" + std::to_string(n), [n](CBlockObj& b, int v) { return (ParamX(b, n) = v, true); }});
  // The reals (kReals by the edge's place among kEdges).
  const auto real = [](int v) { return kReals[EdgePlace(v) % std::size(kReals)]; };
  words.push_back({"real parameter", [real](CBlockObj& b, int v) { return (b.m_dParam = real(v), true); }});
  words.push_back({"name", [](CBlockObj& b, int v) { return (b.m_strName = TextAt(v), true); }});
  words.push_back(Own<CBlockObj>(
      "mask text", [](CBlockObj& b, int v) { b.m_strMask = TextAt(v); }, kFirstMaskType, kLastMaskType));
  // What the analog functions keep of their own: the sensor, range and scaling, the
  // thresholds, the point, the page's options and the PI group.
  using A = CBlockAnalog;
  words.push_back(Own<A>("sensor", [](A& a, int v) { a.m_nSensor = v; }));
  words.push_back(Own<A>("range minimum", [](A& a, int v) { a.m_nRangeMin = v; }));
  words.push_back(Own<A>("range maximum", [](A& a, int v) { a.m_nRangeMax = v; }));
  words.push_back(Own<A>("gain", [real](A& a, int v) { a.m_dGain = real(v); }));
  words.push_back(Own<A>("offset", [](A& a, int v) { a.m_nOffset = v; }));
  words.push_back(Own<A>("threshold 1", [](A& a, int v) { a.m_nThreshold1 = v; }));
  words.push_back(Own<A>("threshold 2", [](A& a, int v) { a.m_nThreshold2 = v; }));
  words.push_back(Own<A>("point", [](A& a, int v) { a.m_nPoint = v; }));
  words.push_back(Own<A>("option 1", [](A& a, int v) { a.m_nOption1 = v; }));
  words.push_back(Own<A>("option 2", [](A& a, int v) { a.m_nOption2 = v; }));
  words.push_back(Own<A>("option 3", [](A& a, int v) { a.m_nOption3 = v; }));
  words.push_back(Own<A>("option 4", [](A& a, int v) { a.m_nOption4 = v; }));
  words.push_back(Own<A>("Kc", [real](A& a, int v) { a.m_dKc = real(v); }));
  words.push_back(Own<A>("Ti minutes", [](A& a, int v) { a.m_nTiMinutes = v; }));
  words.push_back(Own<A>("Ti seconds", [](A& a, int v) { a.m_nTiSeconds = v; }));
  words.push_back(Own<A>("select", [](A& a, int v) { a.m_nSelect = v; }));
  // The Modbus blocks' fields, each of its width.
  using M = CBlockMR;
  words.push_back(Own<M>("slave address", [](M& m, int v) { m.m_bySlaveAddress = static_cast<BYTE>(v); }));
  words.push_back(Own<M>("command", [](M& m, int v) { m.m_byCommand = static_cast<BYTE>(v); }));
  words.push_back(Own<M>("function", [](M& m, int v) { m.m_byFunction = static_cast<BYTE>(v); }));
  words.push_back(Own<M>("data mode", [](M& m, int v) { m.m_byDataMode = static_cast<BYTE>(v); }));
  words.push_back(Own<M>("port", [](M& m, int v) { m.m_nPort = v; }));
  words.push_back(Own<M>("register", [](M& m, int v) { m.m_wRegister = static_cast<WORD>(v); }));
  words.push_back(Own<M>("count", [](M& m, int v) { m.m_wCount = static_cast<WORD>(v); }));
  words.push_back(Own<M>("data address", [](M& m, int v) { m.m_wDataAddress = static_cast<WORD>(v); }));
  words.push_back(Own<M>("data high", [](M& m, int v) { m.m_wDataHigh = static_cast<WORD>(v); }));
  words.push_back(Own<M>("data index", [](M& m, int v) { m.m_wDataIndex = static_cast<WORD>(v); }));
  words.push_back(Own<M>("data type", [](M& m, int v) { m.m_nDataType = v; }));
  words.push_back(Own<M>("first data word text", [](M& m, int v) { m.m_strDataLow = TextAt(v); }));
  words.push_back(Own<M>("second data word text", [](M& m, int v) { m.m_strDataHigh = TextAt(v); }));
  // The WiFi blocks' fields.
  using W = CBlockWIFI;
  words.push_back(Own<W>("WiFi source", [](W& w, int v) { w.m_nWifiSource = v; }));
  words.push_back(Own<W>("WiFi ID", [](W& w, int v) { w.m_nWifiId = v; }));
  words.push_back(Own<W>("WiFi block type", [](W& w, int v) { w.m_nWifiBlockType = v; }));
  words.push_back(Own<W>("WiFi block number", [](W& w, int v) { w.m_nWifiBlockNumber = v; }));
  // The weekly timer's cams: one cam for each edge, one day of it.
  using T = CBlockTime;
  const auto cam = [](int v) { return EdgePlace(v) % T::kCams; };
  const auto weekly = [](const std::string& name, std::function<void(T&, int)> set) {
    return Own<T>(name, std::move(set), kTypeWT, kTypeWT);
  };
  words.push_back(
      weekly("cam day", [cam](T& t, int v) { t.m_nCamDays[cam(v)][EdgePlace(v) % T::kWeekDays] = v; }));
  words.push_back(weekly("cam on hour", [cam](T& t, int v) { t.m_nCamOn[cam(v)][0] = v; }));
  words.push_back(weekly("cam on minute", [cam](T& t, int v) { t.m_nCamOn[cam(v)][1] = v; }));
  words.push_back(weekly("cam on unset", [cam](T& t, int v) { t.m_bCamOnUnset[cam(v)] = v; }));
  words.push_back(weekly("cam off hour", [cam](T& t, int v) { t.m_nCamOff[cam(v)][0] = v; }));
  words.push_back(weekly("cam off minute", [cam](T& t, int v) { t.m_nCamOff[cam(v)][1] = v; }));
  words.push_back(weekly("cam off unset", [cam](T& t, int v) { t.m_bCamOffUnset[cam(v)] = v; }));
  words.push_back(Own<CBlockLogic>("logic flag", [](CBlockLogic& l, int v) { l.m_nLogicFlag = v; }));
  // A message text's settings: its character sets enabled, their ticker modes and ticker
  // lines (which set the editor shows first, and whether it draws the elements' details,
  // are the editor's).
  for (int k = 1; k <= 12; ++k)
    words.push_back(Own<CBlockMSGTEXT>("message-text setting " + std::to_string(k),
                                       [k](CBlockMSGTEXT& t, int v) { *t.Setting(k) = v; }));
  return words;
}

// A block of a diagram: its type and the word set in it.
struct Variant {
  int type;
  const Word* word;
};

// A diagram of the model holding a block of each of the variants with its word set to the
// value (a variant whose type has no such word is left out), each open input fed by an
// input of its kind; written as a file and opened again as a file made elsewhere. The
// variants placed are kept in *placed by the numbers of their blocks.
std::unique_ptr<CZaradDoc> Opened(WORD model, const std::vector<Variant>& variants, int value,
                                  std::map<int, Variant>* placed = nullptr) {
  CDiagramBuilder d(kDocFbd, model);
  CBlockObj* input = d.Add(kTypeInput);
  CBlockObj* analog = d.Add(kTypeAnalogInput);
  std::map<int, Variant> numbers;
  for (const Variant& v : variants) {
    if (!v.word->generic) {
      const std::unique_ptr<CBlockObj> probe = MakeBlockOfType(v.type);
      if (probe == nullptr || !v.word->set(*probe, value)) continue;
    }
    CBlockObj* b = d.Add(v.type);
    for (int pin = 0; pin < b->InputPinCount(); ++pin)
      if (b->m_nSource[pin] == LINK_OPEN)
        CDiagramBuilder::Wire(b->m_nPinType[pin] == PIN_ANALOG ? analog : input, b, pin);
    v.word->set(*b, value);
    numbers.emplace(b->m_nNumber, v);
  }
  if (numbers.empty()) return nullptr;
  auto opened = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, model});
  CString error;
  EXPECT_TRUE(opened->LoadFromBytes(d.Doc().SaveToBytes(), "edges.bfb", &error)) << error.ToUtf8();
  opened->FitValuesToDevice();
  if (placed != nullptr) *placed = std::move(numbers);
  return opened;
}

// Whether PC->Device refuses the diagram, or lets it go and it comes back as it shows.
struct Verdict {
  bool went = false;
  std::string otherwise;  // what comes back otherwise of what went ("" none)
};
Verdict Download(CZaradDoc& doc, RecordingMessageSink& sink, JudgedBy by = JudgedBy::kPages) {
  sink.Clear();
  DownloadImage out;
  Verdict v;
  v.went = PrepareDownload(doc, &out, Stamp());
  if (v.went) v.otherwise = FirstShownOtherwise(doc, out.image, by);
  return v;
}

TEST(ReadBackPropertyTest, EveryStoredWordAtItsEdgesGoesOnlyWhereItComesBackAsTheDiagramShowsIt) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  const std::vector<Word> words = Words();
  int variants = 0;
  int otherwise = 0;  // variants the compile writes so that they would come back otherwise
  for (WORD model : kModels) {
    const std::vector<int> types = ProgramTypes(model);
    // A word of every type to a diagram (the message texts a series holds among them).
    for (const Word& word : words) {
      std::vector<Variant> together;
      for (int type : types) together.push_back({type, &word});
      for (int value : kEdges) {
        SCOPED_TRACE(testing::Message()
                     << "model 0x" << std::hex << model << std::dec << ", " << word.name << " = " << value);
        std::map<int, Variant> placed;
        const std::unique_ptr<CZaradDoc> all = Opened(model, together, value, &placed);
        if (all == nullptr) continue;
        variants += static_cast<int>(placed.size());
        // Each variant the compile would send otherwise, alone: refused, or (when alone it
        // comes back as it shows: a record that ran into the next) it goes and comes back so.
        const std::map<int, std::string> differ =
            BlocksShownOtherwise(*all, CompiledAsItStands(*all, Stamp()), JudgedBy::kBlockPages);
        std::vector<Variant> alone;
        for (const auto& [number, v] : placed)
          if (differ.count(-1) != 0 || differ.count(number) != 0) alone.push_back(v);
        for (const Variant& v : alone) {
          const std::unique_ptr<CZaradDoc> one = Opened(model, {v}, value);
          if (one == nullptr) continue;
          const Verdict verdict = Download(*one, sink, JudgedBy::kBlockPages);
          EXPECT_EQ(verdict.otherwise, "") << "type " << v.type << ", " << v.word->name;
          otherwise += !verdict.went;
        }
      }
    }
  }
  std::printf("%d block variants: %d of those the compile would send otherwise are refused alone\n", variants,
              otherwise);
  EXPECT_GT(variants, 20000);
  EXPECT_GT(otherwise, 100);
}

// The values a setting is set to: its first choices and the edges of kEdges.
constexpr int kSettingEdges[] = {-1, 0, 1, 2, 256, 32768, 65536, INT_MIN};

std::string Said(const RecordingMessageSink& sink) {
  return sink.texts().empty() ? std::string("(nothing said)") : sink.texts().back().ToUtf8();
}

// The program properties and (newer series) the message-text settings opened on a
// document, each on memory hosts.
struct SettingsSheets {
  std::unique_ptr<OpenProgramSheet> program;
  std::unique_ptr<OpenSettingsSheet> texts;
  explicit SettingsSheets(CZaradDoc& doc) : program(std::make_unique<OpenProgramSheet>(doc)) {
    if (IsNewerImageSeries(doc.m_wModelCode)) texts = std::make_unique<OpenSettingsSheet>(doc);
  }
  std::vector<OpenSheet*> All() const {
    std::vector<OpenSheet*> all{program.get()};
    if (texts) all.push_back(texts.get());
    return all;
  }
  // What they show, control by control.
  std::vector<ShownControl> Shown(const CZaradDoc& doc) const {
    std::vector<ShownControl> out;
    for (OpenSheet* sheet : All()) {
      const std::vector<ShownControl> shown = ShownBySheet(*sheet, doc);
      out.insert(out.end(), shown.begin(), shown.end());
    }
    return out;
  }
};

// Whether the settings pages show a document's value as it is and take it: each combo
// box the user can change shows an entry and each check box is on or off; at OK each page
// takes what it shows, and OK stores nothing otherwise. (The document takes what they
// store.)
bool PagesTakeAsTheyAre(CZaradDoc& doc) {
  const std::vector<BYTE> before = doc.SaveToBytes();
  {
    SettingsSheets sheets(doc);
    for (OpenSheet* sheet : sheets.All())
      for (size_t page = 0; page < sheet->Pages().size(); ++page) {
        CMemoryHost& h = sheet->Host(page);
        for (int id : h.TabOrder()) {
          const ControlDesc* c = h.Desc(id);
          if (c == nullptr || !h.IsVisible(id) || !h.IsEnabled(id)) continue;
          if (c->kind == ControlKind::kCombo && h.GetCount(id) > 0 && h.GetCurSel(id) < 0) return false;
          if ((c->kind == ControlKind::kCheck || c->kind == ControlKind::kRadio) && h.GetCheck(id) != 0 &&
              h.GetCheck(id) != 1)
            return false;
        }
        if (!sheet->OK(page)) return false;
      }
    for (OpenSheet* sheet : sheets.All()) sheet->Store();
  }
  return doc.SaveToBytes() == before;
}

// The program's settings, each set to the edges of its field, in a file made elsewhere.
TEST(ReadBackPropertyTest, EverySettingAtItsEdgesGoesOnlyWhereItComesBackAsTheDiagramShowsIt) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  struct Setting {
    std::string name;
    std::function<void(CZaradDoc&, int)> set;
    bool newerOnly = false;  // the older series' image keeps none
  };
  std::vector<Setting> settings;
  // Every field of the first port; the others are kept alike (their role and address).
  for (int k = 0; k < 3; ++k)
    for (int f = 0; f < ComPortSettings::kFieldCount; ++f)
      if (k == 0 || f <= 2)
        settings.push_back(
            {"port " + std::to_string(k) + " field " + std::to_string(f),
             [k, f](CZaradDoc& d, int v) { *d.m_ports[static_cast<size_t>(k)].Field(f) = v; }});
  const auto field = [&settings](const char* name, int CZaradDoc::*member, bool newerOnly = true) {
    settings.push_back({name, [member](CZaradDoc& d, int v) { d.*member = v; }, newerOnly});
  };
  field("copy protection", &CZaradDoc::m_bCopyProtect, false);
  field("redundancy", &CZaradDoc::m_nRedundancy, false);
  field("sync time", &CZaradDoc::m_nSyncTime, false);
  field("high temperature", &CZaradDoc::m_nTempHigh, false);
  field("low temperature", &CZaradDoc::m_nTempLow, false);
  field("keep outputs", &CZaradDoc::m_bKeepOutputs);
  field("language", &CZaradDoc::m_nLanguage);
  field("logo time", &CZaradDoc::m_nLogoTime);
  field("contrast", &CZaradDoc::m_nContrast);
  field("backlight", &CZaradDoc::m_nBacklight);
  field("AI0 range", &CZaradDoc::m_nAiRangeType0);
  field("AI1 range", &CZaradDoc::m_nAiRangeType1);
  field("AI filter", &CZaradDoc::m_nAiFilter);
  field("character set 1", &CZaradDoc::m_nCharSet1);
  field("character set 2", &CZaradDoc::m_nCharSet2);
  field("default character set", &CZaradDoc::m_nDefaultCharSet);
  settings.push_back({"ticker",
                      [](CZaradDoc& d, int v) {
                        d.m_nTickerCharMs = v;
                        d.m_nTickerLineMs = static_cast<int>(10LL * v);
                      },
                      true});
  settings.push_back({"AQ range",
                      [](CZaradDoc& d, int v) {
                        d.m_aqRangeType.assign(kAnalogOutputCount, 0);
                        d.m_aqRangeType[3] = static_cast<BYTE>(v);
                      },
                      true});
  settings.push_back({"AQ fixed value",
                      [](CZaradDoc& d, int v) {
                        d.m_aqFixedValue.assign(kAnalogOutputCount, 0.0);
                        d.m_aqFixedValue[3] = kReals[static_cast<size_t>(v & 0x7FFF) % std::size(kReals)];
                      },
                      true});
  int variants = 0;
  int refused = 0;
  int taken = 0;  // variants whose pages take them as they are
  for (WORD model : kModels) {
    std::vector<ShownControl> asNew;  // what the settings pages show of a new document
    {
      // The settings of a new document: the pages take them, and they go.
      CDiagramBuilder d(kDocFbd, model);
      d.AddInputGateOutput();
      ASSERT_TRUE(PagesTakeAsTheyAre(d.Doc())) << "model 0x" << std::hex << model;
      asNew = SettingsSheets(d.Doc()).Shown(d.Doc());
      const Verdict v = Download(d.Doc(), sink);
      EXPECT_TRUE(v.went) << "model 0x" << std::hex << model << std::dec << ": " << Said(sink);
      EXPECT_EQ(v.otherwise, "");
    }
    for (const Setting& setting : settings) {
      if (setting.newerOnly && !IsNewerImageSeries(model)) continue;
      for (int value : kSettingEdges) {
        SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model << std::dec << ", " << setting.name
                                        << " = " << value);
        CDiagramBuilder d(kDocFbd, model);
        d.AddInputGateOutput();
        setting.set(d.Doc(), value);
        const std::vector<BYTE> file = d.Doc().SaveToBytes();
        CZaradDoc opened(NewDocumentSettings{kDocFbd, model});
        CString error;
        if (!opened.LoadFromBytes(file, "settings.bfb", &error)) continue;  // not kept by a file
        opened.FitValuesToDevice();
        ++variants;
        // What the pages show and take as it is must go; what they would not, may be
        // refused. (A setting no page shows, which the sheets show alike at another value,
        // is not judged by them.)
        CZaradDoc paged(NewDocumentSettings{kDocFbd, model});
        ASSERT_TRUE(paged.LoadFromBytes(file, "settings.bfb", &error));
        paged.FitValuesToDevice();
        const bool shown = SettingsSheets(paged).Shown(paged) != asNew;
        const bool pagesTake = shown && PagesTakeAsTheyAre(paged);
        const Verdict v = Download(opened, sink);
        if (pagesTake) {
          EXPECT_TRUE(v.went) << "the pages take it, PC->Device refuses it: " << Said(sink);
        }
        EXPECT_EQ(v.otherwise, "");
        refused += !v.went;
        taken += pagesTake;
      }
    }
  }
  std::printf("%d settings variants, %d of them as the pages take them; %d refused\n", variants, taken,
              refused);
  EXPECT_GT(variants, 500);
  EXPECT_GT(taken, 200);
}

const CBlockObj* FirstOfType(const CZaradDoc& doc, int type) {
  for (const CBlockObj* b : doc.m_blocks)
    if (b->m_nType == type) return b;
  return nullptr;
}

// Whether the Properties sheet of the document's first block of a type takes the block as
// it is: at OK each of its pages takes what it shows, and OK stores nothing otherwise.
bool BlockPagesTakeAsTheyAre(CZaradDoc& doc, int type) {
  const std::vector<BYTE> before = doc.SaveToBytes();
  {
    OpenBlockSheet sheet(doc, type);
    if (!sheet.Found()) return false;
    for (size_t page = 0; page < sheet.Pages().size(); ++page)
      if (!sheet.OK(page)) return false;
    sheet.Store();
  }
  return doc.SaveToBytes() == before;
}

// Whether the data log's page shows each item as one of those it offers: an entry of its
// list (a block's with one of its recordable values, an operand's with no parameter). The
// page keeps an item as it is either way (OK changes no item the user did not change).
bool PageShowsItemsAsOffered(const CZaradDoc& doc, const CBlockDataLog& log) {
  const std::vector<CString> entries = CDataLog::LoggableEntries(&doc, log.m_nNumber);
  for (const DataLogItem& item : log.m_items) {
    const auto [entry, parameter] = CDataLog::ShownRow(&doc, item);
    if (std::find(entries.begin(), entries.end(), entry) == entries.end()) return false;
    const CBlockObj* block = item.m_pBlock;
    const std::vector<CString> names =
        block != nullptr ? CMEM::RecordableNames(block->m_nType) : std::vector<CString>{CString()};
    if (std::find(names.begin(), names.end(), parameter) == names.end()) return false;
  }
  return true;
}

// A data log item recording an operand (of a block, the parameter at a position), with the
// texts its page writes for it; an operand the page offers none for keeps a text of no
// operand.
DataLogItem Logged(int operand, int position, const CBlockObj* block = nullptr) {
  DataLogItem item{u"x", u"", operand, position, nullptr};
  if (block != nullptr && operand == block->m_nNumber) {
    item.m_strOperand.Format(u"B%d", operand - kFirstFunctionBlockNumber);
    const std::vector<CString> names = CMEM::RecordableNames(block->m_nType);
    if (position >= 0 && static_cast<size_t>(position) < names.size())
      item.m_strParameter = names[static_cast<size_t>(position)];
    return item;
  }
  static const std::vector<CString> entries = CDataLog::LoggableEntries(nullptr, -1);
  for (const CString& entry : entries)
    if (CBlockDataLog::OperandOfText(entry) == operand) item.m_strOperand = entry;
  return item;
}

// The data log's items (each kind of operand at the edges of its numbers, a block's
// parameter at the edges of its positions), how many, and how many inputs a file gives it.
TEST(ReadBackPropertyTest, TheDataLogsItemsAndCountAtTheirEdgesGoOnlyWhereTheyComeBackAsShown) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  struct Item {
    int operand;  // 0: the counter of the diagram
    int position;
  };
  std::vector<Item> items;
  for (int operand :
       {99, 100, kFirstInputOperand + kInputOperandCount - 1, kFirstInputOperand + kInputOperandCount,
        kFirstOutputOperand - 1, kFirstOutputOperand, kFirstOutputOperand + kOutputOperandCount,
        kFirstFlagOperand, kFirstFlagOperand + kFlagOperandCount - 1, kFirstAnalogInputOperand,
        kFirstAnalogOutputOperand + kAnalogOutputOperandCount - 1, kFirstAnalogFlagOperand,
        kFirstAnalogFlagOperand + kAnalogFlagOperandCount, kFirstFunctionBlockNumber + 700})
    items.push_back({operand, 0});
  for (int position : {-1, 0, 1, 15, 16}) items.push_back({0, position});
  int variants = 0;
  int refused = 0;
  int taken = 0;  // variants whose page takes them as they are
  for (WORD model : {WORD{0x5188}, WORD{0x5288}, WORD{0x6188}}) {
    // The file of a diagram whose data log is changed.
    const auto diagram = [model](const std::function<void(CBlockDataLog&, CBlockObj & counter)>& change) {
      CDiagramBuilder d(kDocFbd, model);
      d.AddInputGateOutput();
      CBlockObj* counter = d.Add(kTypeCOUNTER);
      CDiagramBuilder::Wire(d.Add(kTypeInput), counter, 1);
      auto* log = d.Add<CBlockDataLog>(kTypeDataLog);
      CDiagramBuilder::Wire(d.Add(kTypeInput), log, 0);
      change(*log, *counter);
      return d.Doc().SaveToBytes();
    };
    const auto opened = [model](const std::vector<BYTE>& file) {
      auto doc = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, model});
      CString error;
      EXPECT_TRUE(doc->LoadFromBytes(file, "log.bfb", &error)) << error.ToUtf8();
      doc->FitValuesToDevice();
      return doc;
    };
    std::vector<std::function<void(CBlockDataLog&, CBlockObj&)>> changes;
    for (const Item& item : items)
      changes.push_back([item](CBlockDataLog& log, CBlockObj& counter) {
        const int operand = item.operand != 0 ? item.operand : counter.m_nNumber;
        log.m_items.push_back(Logged(operand, item.position, &counter));
      });
    for (int count : {0, 1, kMaxDataLogItems, kMaxDataLogItems + 1, 255})
      changes.push_back([count](CBlockDataLog& log, CBlockObj&) {
        for (int k = 0; k < count; ++k) log.m_items.push_back(Logged(kFirstInputOperand + k % 4 * 8, 0));
      });
    // The count of its inputs, whose words open its area (one item to record).
    for (int inputs : {0, 1, 3, 4})
      changes.push_back([inputs](CBlockDataLog& log, CBlockObj&) {
        log.m_nInputs = inputs;
        log.m_items.push_back(Logged(kFirstInputOperand, 0));
      });
    for (size_t k = 0; k < changes.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model << std::dec << ", change " << k);
      const std::vector<BYTE> file = diagram(changes[k]);
      ++variants;
      // A data log its page shows as items it offers and takes as it is, with no more items
      // than the page lets a user add, must go.
      const std::unique_ptr<CZaradDoc> paged = opened(file);
      const auto* log = static_cast<const CBlockDataLog*>(FirstOfType(*paged, kTypeDataLog));
      const bool pageTakes =
          log != nullptr && log->m_items.size() <= static_cast<size_t>(CDataLog::kMaxItems) &&
          PageShowsItemsAsOffered(*paged, *log) && BlockPagesTakeAsTheyAre(*paged, kTypeDataLog);
      const Verdict v = Download(*opened(file), sink, JudgedBy::kBlockPages);
      if (pageTakes) {
        EXPECT_TRUE(v.went) << "its page takes it, PC->Device refuses it: " << Said(sink);
      }
      EXPECT_EQ(v.otherwise, "");
      refused += !v.went;
      taken += pageTakes;
    }
  }
  std::printf("%d data log variants, %d of them as its page takes them; %d refused\n", variants, taken,
              refused);
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 20);
}

}  // namespace

// ---- What a page lets a user enter goes ------------------------------------------------

namespace {

// The types whose pages a model's palette offers: its function blocks (the data log
// among them) and its inputs, outputs, flags and keys.
std::vector<int> PageTypes(WORD model) {
  std::vector<int> types;
  for (int type : PaletteFunctionTypes(model, false))
    if (ModelRunsBlockType(model, type)) types.push_back(type);
  for (UINT type : PaletteEntries(PALETTE_IO, ModelSeries(model), false))
    if (ModelRunsBlockType(model, static_cast<int>(type))) types.push_back(static_cast<int>(type));
  return types;
}

struct Carried {
  int entries = 0;  // entries carried through
  int refused = 0;  // of those, refused by PC->Device
};

// What the pages took of a user (said by what) goes through PC->Device and comes back as the
// pages show it. A refusal by PC->Device is a failure, saying what PC->Device said.
void GoesAndComesBackAsShown(CZaradDoc& doc, const std::string& what, JudgedBy by, Carried& carried) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  ++carried.entries;
  DownloadImage out;
  if (!PrepareDownload(doc, &out, Stamp())) {
    ++carried.refused;
    const std::string said = Said(sink);
    // What a device would give back of it as it stands, judged by the pages.
    ADD_FAILURE() << what << ": the page takes it, PC->Device refuses it: " << said
                  << "\n(compiled as it stands: "
                  << FirstShownOtherwise(doc, CompiledAsItStands(doc, Stamp()), by) << ")";
    return;
  }
  EXPECT_EQ(FirstShownOtherwise(doc, out.image, by), "") << what;
}

// What the user does on a subject's sheet (none: a new document as it is made) goes
// through OK into the document and through PC->Device, and comes back as the pages show
// it. A refusal by PC->Device is a failure, naming the subject, the page's field and the
// value.
void CarryThrough(const SheetSubject& subject, const PageEntry* entry, JudgedBy by, Carried& carried) {
  std::unique_ptr<CDiagramBuilder> d = subject.make();
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  std::string field = "its new block as it is";
  if (entry != nullptr) {
    std::unique_ptr<OpenSheet> sheet = subject.open(d->Doc());
    ASSERT_NE(sheet, nullptr) << subject.name;
    field = ControlName(*sheet, entry->state.page, entry->id) +
            (entry->typed ? " typed \"" + entry->text.ToUtf8() + "\"" : " chosen") + " (" +
            entry->state.choice.Said() + ")";
    entry->Make(*sheet);
    const bool taken = sheet->OK(entry->state.page);
    // An edge the walk found the page takes; a value next to one within may lie in a gap
    // of what the page takes (a minute past 59).
    if (!taken) {
      if (entry->edge || !entry->typed) ADD_FAILURE() << subject.name << ", " << field << ": OK refuses it";
      return;
    }
    sheet->Store();
  }
  GoesAndComesBackAsShown(d->Doc(), subject.name + ", " + field, by, carried);
}

// Whether the subject's first page has a block-name edit the user can type into.
bool NamesItsBlock(const SheetSubject& subject) {
  std::unique_ptr<CDiagramBuilder> d = subject.make();
  std::unique_ptr<OpenSheet> sheet = subject.open(d->Doc());
  return sheet != nullptr && !sheet->Pages().empty() && sheet->Host(0).Has(kIdBlockName) &&
         sheet->Host(0).IsVisible(kIdBlockName) && sheet->Host(0).IsEnabled(kIdBlockName);
}

}  // namespace

// Each type's new block as it is, its name as long as the page takes it, and each value at
// and next to the edges of what each field of its pages takes, and each choice the pages
// offer (of an operand's many numbers
// the first and last two), entered as a user enters it, on every type of every model:
// each goes through PC->Device and comes back as the pages show it.
TEST(ReadBackPropertyTest, WhatEachBlockPageTakesGoesAndComesBackAsThePageShowsIt) {
  Carried carried;
  WalkMemory memory;  // a type's pages are alike on the models of a series
  WalkWays ways;
  ways.near = ways.edgeEntries = true;
  ways.memory = &memory;
  for (WORD model : kModels)
    for (int type : PageTypes(model)) {
      const SheetSubject subject = BlockSubject(model, type);
      CarryThrough(subject, nullptr, JudgedBy::kBlockPages, carried);
      // Its name: as long as the page takes it, and one character.
      if (NamesItsBlock(subject))
        for (const char16_t* name : {u"NAME5678", u"N"}) {
          const PageEntry named{PageState{&subject, 0, Choice{}}, kIdBlockName, true, CString(name), true};
          CarryThrough(subject, &named, JudgedBy::kBlockPages, carried);
        }
      ways.sharedAs = (IsNewerImageSeries(model) ? "newer " : "older ") + std::to_string(type);
      WalkPageEntries(subject, ways,
                      [&](const PageEntry& e) { CarryThrough(subject, &e, JudgedBy::kBlockPages, carried); });
    }
  std::printf("%d block page entries carried, %d refused\n", carried.entries, carried.refused);
  EXPECT_GT(carried.entries, 5000);
}

// The program properties and the message-text settings: a new document's settings, each
// choice and each value at and next to the edges of each field, on every series.
TEST(ReadBackPropertyTest, WhatEachSettingsPageTakesGoesAndComesBackAsThePageShowsIt) {
  Carried carried;
  WalkWays ways;
  ways.near = true;
  for (WORD model : kModels) {
    char name[64];
    std::snprintf(name, sizeof name, "model 0x%04X", model);
    const SheetSubject program{
        std::string(name) + ", program properties", model, [model] { return SmallProgram(model); },
        [](CZaradDoc& doc) -> std::unique_ptr<OpenSheet> { return std::make_unique<OpenProgramSheet>(doc); }};
    CarryThrough(program, nullptr, JudgedBy::kPages, carried);
    WalkPageEntries(program, ways,
                    [&](const PageEntry& e) { CarryThrough(program, &e, JudgedBy::kPages, carried); });
    if (!IsNewerImageSeries(model)) continue;
    // The line-by-line ticker follows the character ticker (ten times it): walked with it.
    WalkWays texts = ways;
    texts.apart = {CMsgTxtSettingDlg::kIdTickerLine};
    const SheetSubject settings{std::string(name) + ", message-text settings", model,
                                [model] { return ProgramWithAScope(model); },
                                [](CZaradDoc& doc) -> std::unique_ptr<OpenSheet> {
                                  return std::make_unique<OpenSettingsSheet>(doc);
                                }};
    WalkPageEntries(settings, texts,
                    [&](const PageEntry& e) { CarryThrough(settings, &e, JudgedBy::kPages, carried); });
  }
  std::printf("%d settings page entries carried, %d refused\n", carried.entries, carried.refused);
  EXPECT_GT(carried.entries, 300);
}

// ---- What the data log's page and the message-text editors take goes ------------------

namespace {

// Adds a block of the type, its inputs fed and its output read by a flag (an analog one by
// an analog flag), as a user draws it.
CBlockObj* AddWired(CDiagramBuilder& d, int type) {
  CBlockObj* b = d.Add(type);
  FeedInputs(d, b);
  if (b->m_nOutputs > 0 && b->m_nPinType[kFirstOutputPin] != PIN_NONE)
    CDiagramBuilder::Wire(
        b, d.Add(b->m_nPinType[kFirstOutputPin] == PIN_ANALOG ? kTypeAnalogFlag : kTypeFlag), 0);
  return b;
}

// The leading letters of a list entry ("AI", "M", "B"): its kind.
std::string KindOfEntry(const CString& entry) {
  std::string kind;
  for (char c : entry.ToUtf8()) {
    if (c < 'A' || c > 'Z') break;
    kind += c;
  }
  return kind;
}

// One item as the data log's page adds it: an entry of its list and, for a block, the
// value of its value list (by their texts).
struct LoggedItem {
  CString entry;
  CString value;
};

// The data log's page on the document, worked as a user works it.
struct DataLogPageUser {
  explicit DataLogPageUser(CZaradDoc& doc) : sheet(doc, kTypeDataLog), h(sheet.Host(0)) {}

  int IndexOf(int id, const CString& text) const {
    for (int k = 0; k < h.GetCount(id); ++k)
      if (h.GetItemText(id, k) == text) return k;
    return -1;
  }
  // Chooses the entry (and the value) and clicks Add: whether a row was added.
  bool Add(const LoggedItem& item) {
    const int rows = h.GetCount(CDataLog::kIdItems);
    h.Choose(CDataLog::kIdEntries, IndexOf(CDataLog::kIdEntries, item.entry));
    if (!item.value.IsEmpty()) h.Choose(CDataLog::kIdParams, IndexOf(CDataLog::kIdParams, item.value));
    h.Click(CDataLog::kIdAdd);
    return h.GetCount(CDataLog::kIdItems) == rows + 1;
  }
  // Chooses the rows and clicks Remove.
  void Remove(const std::vector<int>& rows) {
    h.SelectItems(CDataLog::kIdItems, rows);
    h.Click(CDataLog::kIdRemove);
  }

  OpenBlockSheet sheet;
  CMemoryHost& h;
};

}  // namespace

// The data log of several items, as its page takes them: of each kind of operand its list
// offers (analog inputs, flags and outputs, the groups of inputs, flags and outputs) the
// first and the last two entries, and every value of every block the list offers, added by
// the page's Add up to the 32 items it takes, in the list's order and the other way round,
// and with rows removed; each such data log goes through PC->Device and comes back as its
// page shows it.
TEST(ReadBackPropertyTest, WhatTheDataLogsPageTakesGoesAndComesBackAsItsPageShowsIt) {
  Carried carried;
  for (WORD model : {WORD{0x5188}, WORD{0x5288}, WORD{0x6188}}) {
    SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model);
    // A program with a block of each type the model runs whose values a data log records,
    // and the data log.
    const auto make = [model] {
      std::unique_ptr<CDiagramBuilder> d = SmallProgram(model);
      for (int type : ProgramTypes(model))
        if (type != kTypeDataLog && ModelRunsBlockType(model, type) &&
            !GetMsgRecordableParams(type).empty()) {
          CBlockObj* b = AddWired(*d, type);
          if (auto* text = dynamic_cast<CBlockMSGTEXT*>(b)) text->SetPriority(0);
        }
      CDiagramBuilder::Wire(d->Doc().m_blocks.GetAt(0), d->Add(kTypeDataLog), 0);
      return d;
    };
    // What the page offers.
    std::vector<LoggedItem> items;
    {
      std::unique_ptr<CDiagramBuilder> d = make();
      DataLogPageUser page(d->Doc());
      CMemoryHost& h = page.h;
      std::map<std::string, std::vector<int>> kinds;
      for (int k = 0; k < h.GetCount(CDataLog::kIdEntries); ++k)
        kinds[KindOfEntry(h.GetItemText(CDataLog::kIdEntries, k))].push_back(k);
      for (const auto& [kind, entries] : kinds) {
        if (kind == "B") continue;
        for (size_t k = 0; k < entries.size(); ++k)
          if (k < 2 || k + 2 >= entries.size())
            items.push_back({h.GetItemText(CDataLog::kIdEntries, entries[k]), CString()});
      }
      for (int k : kinds["B"]) {
        h.Choose(CDataLog::kIdEntries, k);
        for (int v = 0; v < h.GetCount(CDataLog::kIdParams); ++v)
          items.push_back({h.GetItemText(CDataLog::kIdEntries, k), h.GetItemText(CDataLog::kIdParams, v)});
      }
      ASSERT_GE(kinds.size(), 7u) << "the list offers operands of six kinds and blocks";
    }
    // The data logs: the items in the list's order, up to 32 a log; the first 32 the other
    // way round; the first 32 with three rows removed and three other items added.
    std::vector<std::vector<LoggedItem>> logs;
    const size_t most = CDataLog::kMaxItems;
    for (size_t k = 0; k < items.size(); k += most)
      logs.emplace_back(items.begin() + static_cast<long>(k),
                        items.begin() + static_cast<long>(std::min(items.size(), k + most)));
    ASSERT_GT(items.size(), most + 3);
    logs.emplace_back(logs.front().rbegin(), logs.front().rend());
    logs.push_back(logs.front());  // (rows removed from it)
    for (size_t n = 0; n < logs.size(); ++n) {
      const bool removing = n + 1 == logs.size();
      const std::vector<LoggedItem>& log = logs[n];
      std::unique_ptr<CDiagramBuilder> d = make();
      std::string what = "data log " + std::to_string(n) + " of " + std::to_string(log.size()) + " items";
      {
        DataLogPageUser page(d->Doc());
        for (const LoggedItem& item : log)
          EXPECT_TRUE(page.Add(item)) << what << ": " << item.entry.ToUtf8() << " " << item.value.ToUtf8();
        if (removing) {
          what += ", rows 1, 16 and 32 removed, 3 others added";
          page.Remove({0, 15, static_cast<int>(most) - 1});
          for (size_t k = most; k < most + 3; ++k) EXPECT_TRUE(page.Add(items[k])) << what;
        }
        ASSERT_TRUE(page.sheet.OK(0)) << what;
        page.sheet.Store();
      }
      GoesAndComesBackAsShown(d->Doc(), what, JudgedBy::kBlockPages, carried);
    }
  }
  std::printf("%d data logs carried, %d refused\n", carried.entries, carried.refused);
  EXPECT_GE(carried.entries, 12);
}

namespace {

// A message text's editor on its Properties sheet, worked as a user works it.
struct EditorUser {
  EditorUser(CZaradDoc& doc, CBlockObj& text)
      : sheet(doc, text), page(dynamic_cast<CMessageTexts_New*>(sheet.Pages().front())), h(sheet.Host(0)) {}

  CGridCtrl& Grid() { return *sheet.Grid(0); }
  int CountShown() {
    int n = 0;
    for (int line = 0; line < kMsgDisplayLines; ++line)
      n += static_cast<int>(Grid().GetShownElements(line).size());
    return n;
  }
  // Clicks the cell and does what inserts there (a button clicked, its dialog answered by
  // the script): whether an element was placed.
  bool InsertAt(int row, int col, const std::function<void()>& insert) {
    const int before = CountShown();
    Grid().SetFocusCell(row, col);
    insert();
    return CountShown() == before + 1;
  }
  // The same at the cell of the line furthest right where the editor places it (from the
  // line's last column leftwards): the column, 0 where it places it nowhere on the line.
  int InsertRightmost(int row, const std::function<void()>& insert) {
    for (int col = page->LastColumn(); col >= 1; --col)
      if (InsertAt(row, col, insert)) return col;
    return 0;
  }

  OpenBlockSheet sheet;
  CMessageTexts_New* page;
  CMemoryHost& h;
};

// A value the editor inserts: an entry of a list (the blocks', then its value list's; or the
// message text's own values) by its place.
struct ShownValue {
  int block;  // place in the block list (-1: the message text's own values)
  int value;
};

// Chooses the value in the editor's lists and clicks Insert.
void InsertValue(EditorUser& e, const ShownValue& v) {
  using P = CMessageTexts_New;
  if (v.block >= 0) {
    e.h.Choose(P::kIdBlocks, v.block);
    e.h.Choose(P::kIdParams, v.value);
  } else {
    e.h.Choose(P::kIdGeneral, v.value);
  }
  e.h.Click(P::kIdInsert);
}

// A program with a block of each type the model runs, wired as a user draws it, and the 16
// message texts a diagram takes (each shown while an input is on).
std::unique_ptr<CDiagramBuilder> ProgramWithEveryValue(WORD model, std::vector<CBlockMSGTEXT*>* texts) {
  std::unique_ptr<CDiagramBuilder> d = SmallProgram(model);
  for (int type : ProgramTypes(model))
    if (type != kTypeDataLog && type != kTypeMessageText && ModelRunsBlockType(model, type))
      AddWired(*d, type);
  for (int k = 0; k < kMsgPrioritySlots; ++k) {
    auto* text = static_cast<CBlockMSGTEXT*>(AddWired(*d, kTypeMessageText));
    text->SetPriority(k);
    texts->push_back(text);
  }
  return d;
}

}  // namespace

// Every value the message-text editor's lists offer (each value of each block its block list
// offers, and the message text's own), inserted through the editor at the first column of a
// line and at the last column of that line where the editor places it, on every line, in the
// older and the newer editor: each goes through PC->Device and comes back as the editor
// shows it (each element where it is drawn, what is drawn in it, the lines' texts).
TEST(ReadBackPropertyTest, EveryValueTheMessageTextEditorsPlaceGoesAndComesBackAsTheyShowIt) {
  RecordingMessageSink sink;  // (the editor's refusals of a column while the last is sought)
  ScopedMessageSink scope(&sink);
  Carried carried;
  int placed = 0;
  for (WORD model : kModels) {
    const bool newer = IsNewerImageSeries(model);
    SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model);
    // What the lists offer.
    std::vector<ShownValue> values;
    {
      std::vector<CBlockMSGTEXT*> texts;
      std::unique_ptr<CDiagramBuilder> d = ProgramWithEveryValue(model, &texts);
      EditorUser e(d->Doc(), *texts.front());
      ASSERT_NE(e.page, nullptr);
      for (int b = 0; b < e.h.GetCount(CMessageTexts_New::kIdBlocks); ++b) {
        e.h.Choose(CMessageTexts_New::kIdBlocks, b);
        for (int v = 0; v < e.h.GetCount(CMessageTexts_New::kIdParams); ++v) values.push_back({b, v});
      }
      for (int v = 0; v < e.h.GetCount(CMessageTexts_New::kIdGeneral); ++v) values.push_back({-1, v});
    }
    ASSERT_GT(values.size(), 50u);
    // Diagrams of 16 message texts, each line holding a value at its first column and (the
    // newer editor, which places several a line) one at its last.
    for (size_t next = 0; next < values.size();) {
      std::vector<CBlockMSGTEXT*> texts;
      std::unique_ptr<CDiagramBuilder> d = ProgramWithEveryValue(model, &texts);
      const size_t first = next;
      for (CBlockMSGTEXT* text : texts) {
        if (next >= values.size()) break;
        EditorUser e(d->Doc(), *text);
        for (int line = 1; line <= kMsgDisplayLines && next < values.size(); ++line) {
          const ShownValue v = values[next++];
          const auto insert = [&e, v] { InsertValue(e, v); };
          // The older line takes one: at its first column and at its last, a line each.
          const bool atFirst = newer || line % 2 == 1;
          if (atFirst) {
            EXPECT_TRUE(e.InsertAt(line, 1, insert)) << "value " << v.block << "/" << v.value;
          } else {
            EXPECT_GT(e.InsertRightmost(line, insert), 0) << "value " << v.block << "/" << v.value;
          }
          if (newer && next < values.size()) {
            const ShownValue w = values[next++];
            EXPECT_GT(e.InsertRightmost(line, [&e, w] { InsertValue(e, w); }), 0)
                << "value " << w.block << "/" << w.value;
          }
        }
        ASSERT_TRUE(e.sheet.OK(0));
        e.sheet.Store();
        placed += text->CountElements();
      }
      GoesAndComesBackAsShown(
          d->Doc(), "values " + std::to_string(first) + " to " + std::to_string(next - 1) + " placed",
          JudgedBy::kBlockPages, carried);
    }
  }
  std::printf("%d values placed in %d diagrams, %d refused\n", placed, carried.entries, carried.refused);
  EXPECT_GT(placed, 900);
}

namespace {

// The newer editor's commands that place graphic elements, by their buttons.
struct GraphicCommand {
  const char* name;
  int button;
  int kind;  // of the element it places (a filter's: a value's, 0)
};
constexpr GraphicCommand kGraphicCommands[] = {
    {"bar graph", CMessageTexts_New::kIdBarGraph, MSGELEM_BARGRAPH},
    {"scope", CMessageTexts_New::kIdScope, MSGELEM_SCOPE},
    {"pointer", CMessageTexts_New::kIdPointer, MSGELEM_POINTER},
    {"scale time", CMessageTexts_New::kIdScaleTime, MSGELEM_SCALETIME},
    {"graph", CMessageTexts_New::kIdGraph, MSGELEM_GRAPH},
    {"I/O status name", CMessageTexts_New::kIdIoStatus, MSGELEM_IOSTATUS},
    {"AI filter", CMessageTexts_New::kIdAiFilter, 0},
    {"AM filter", CMessageTexts_New::kIdAmFilter, 0},
};

// A program with what the graphic elements show: blocks with actual values (a counter, an
// on-delay, two analog amplifiers reading analog inputs into analog flags), an input, an
// output, a flag, a function key and a shift register bit; and a message text.
std::unique_ptr<CDiagramBuilder> ProgramForGraphics(WORD model) {
  std::unique_ptr<CDiagramBuilder> d = SmallProgram(model);
  CBlockObj* gate = d->Doc().m_blocks.GetAt(1);
  CDiagramBuilder::Wire(d->Add(kTypeFunctionKey), gate, 1);
  CDiagramBuilder::Wire(d->Add(kTypeShiftBit), gate, 2);
  for (int type : {kTypeCOUNTER, kTypeDPR, kTypeAAMP, kTypeAAMP}) AddWired(*d, type);
  static_cast<CBlockMSGTEXT*>(AddWired(*d, kTypeMessageText))->SetPriority(0);
  return d;
}

CBlockMSGTEXT& TextOf(CZaradDoc& doc) {
  CBlockObj* text = nullptr;
  for (CBlockObj* b : doc.m_blocks)
    if (b->m_nType == kTypeMessageText && text == nullptr) text = b;
  return *static_cast<CBlockMSGTEXT*>(text);
}

// Clicks the command's button, its dialog answered with its first block and value, its first
// I/O, its first picture, or the entry of its list of analog inputs or flags.
void RunGraphicCommand(EditorUser& e, int button, int entry) {
  ScopedDialogScript script([entry](CMemoryHost& dialog) {
    if (dialog.Has(CBarGraphDlg::kIdBlock)) dialog.Choose(CBarGraphDlg::kIdBlock, 0);
    if (dialog.Has(CAIFilterDlg::kIdList) && dialog.Desc(CAIFilterDlg::kIdList)->kind == ControlKind::kList)
      dialog.Choose(CAIFilterDlg::kIdList, entry);
    return IDOK;
  });
  e.h.Click(button);
}

}  // namespace

// Each graphic element the newer editor places (a bar graph, scope, pointer, scale time,
// graph, I/O status name, AI and AM filter), in character set 1 at the first cell and in
// character set 2 at the lowest line and the last column there where the editor places it;
// and each choice and each value at and next to the edges of what the dialog a double click
// opens on it takes (its block and value, limits, length, time base, picture, I/O), through
// the editor: each goes through PC->Device and comes back as the editor shows it (where it is
// drawn, what is drawn in it and what its dialog shows).
TEST(ReadBackPropertyTest, EachGraphicElementTheEditorPlacesGoesAndComesBackAsItShowsIt) {
  Carried carried;
  WalkMemory memory;  // the dialogs are alike on the models of the newer series
  for (WORD model : kModels) {
    if (!IsNewerImageSeries(model)) continue;  // (the older editor places none)
    char modelName[32];
    std::snprintf(modelName, sizeof modelName, "model 0x%04X", model);
    for (const GraphicCommand& command : kGraphicCommands) {
      SCOPED_TRACE(testing::Message() << modelName << ", " << command.name);
      // At the first cell of set 1 and the last the editor takes in set 2.
      {
        RecordingMessageSink sink;
        ScopedMessageSink scope(&sink);
        std::unique_ptr<CDiagramBuilder> d = ProgramForGraphics(model);
        std::string what = std::string(modelName) + ", " + command.name + " at line 1, column 1";
        {
          EditorUser e(d->Doc(), TextOf(d->Doc()));
          ASSERT_TRUE(e.InsertAt(1, 1, [&] { RunGraphicCommand(e, command.button, 0); })) << Said(sink);
          e.h.Click(CMessageTexts_New::kIdEnable2);
          e.h.Click(CMessageTexts_New::kIdSet2);
          int line = kMsgDisplayLines, col = 0;
          for (; line >= 1 && col == 0; --line)
            col = e.InsertRightmost(line, [&] { RunGraphicCommand(e, command.button, 1); });
          ASSERT_GT(col, 0) << Said(sink);
          what += " of set 1, at line " + std::to_string(line + 1) + ", column " + std::to_string(col) +
                  " of set 2";
          ASSERT_TRUE(e.sheet.OK(0));
          e.sheet.Store();
        }
        GoesAndComesBackAsShown(d->Doc(), what, JudgedBy::kBlockPages, carried);
      }
      // What its dialog takes.
      const SheetSubject subject{std::string(modelName) + ", " + command.name + "'s dialog", model,
                                 [model, command] {
                                   std::unique_ptr<CDiagramBuilder> d = ProgramForGraphics(model);
                                   EditorUser e(d->Doc(), TextOf(d->Doc()));
                                   e.InsertAt(1, 1, [&] { RunGraphicCommand(e, command.button, 0); });
                                   if (e.sheet.OK(0)) e.sheet.Store();
                                   return d;
                                 },
                                 [command](CZaradDoc& doc) -> std::unique_ptr<OpenSheet> {
                                   auto sheet =
                                       std::make_unique<OpenElementDialog>(doc, command.button, command.kind);
                                   return sheet->Found() ? std::move(sheet) : nullptr;
                                 }};
      if (command.kind == 0) continue;  // a filter's list is its only choice (placed above)
      WalkWays ways;
      ways.near = ways.edgeEntries = ways.dependent = true;
      ways.buttons = command.button == CMessageTexts_New::kIdGraph;  // its pictures
      ways.memory = &memory;
      ways.sharedAs = command.name;
      WalkPageEntries(subject, ways,
                      [&](const PageEntry& e) { CarryThrough(subject, &e, JudgedBy::kBlockPages, carried); });
    }
  }
  std::printf("%d graphic elements and dialog entries carried, %d refused\n", carried.entries,
              carried.refused);
  EXPECT_GT(carried.entries, 200);
}
