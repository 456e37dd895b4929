// What PC->Device lets go comes back as the diagram shows it: a property over every
// stored word, not a sample. Each word a file keeps of a function block (P0 .. P16, the
// reference flags among them, X1 .. X15, and the reals kept in hundredths) is set to
// values at the edges of what the image's fields keep, on every block type of every
// series; so are the program's settings and the data log's items and count. Each diagram
// is written as a file and opened as a file made elsewhere. What the compile writes of
// it is read back as Device->PC reads it and compared with what the diagram shows
// (support/shown_back.h, not the read-back's own code): each block of its kind, what its
// inputs read, its parameter text. Wherever anything would come back otherwise,
// PC->Device refuses; where it lets a diagram go, nothing comes back otherwise.
// (The counts that lay a record out, its inputs, link slots and length, are varied in
// read_back_test.cpp.)
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/block_factory.h"
#include "blocks/data_log_block.h"
#include "image/core_rule.h"
#include "image/download_image.h"
#include "image/image_layout.h"
#include "model/block_codes.h"
#include "model/param_words.h"
#include "model/zarad_doc.h"
#include "platform/message_sink.h"
#include "support/diagram_builder.h"
#include "support/shown_back.h"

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

std::vector<Word> Words() {
  std::vector<Word> words;
  for (int n = 0; n <= 16; ++n)
    words.push_back({"P" + std::to_string(n), [n](CBlockObj& b, int v) { return (ParamP(b, n) = v, true); }});
  for (int n = 1; n <= 15; ++n)
    words.push_back({"X" + std::to_string(n), [n](CBlockObj& b, int v) { return (ParamX(b, n) = v, true); }});
  // The reals (kReals by the edge's place among kEdges).
  const auto real = [](int v) {
    size_t k = 0;
    while (k + 1 < std::size(kEdges) && kEdges[k] != v) ++k;
    return kReals[k % std::size(kReals)];
  };
  words.push_back({"real parameter", [real](CBlockObj& b, int v) { return (b.m_dParam = real(v), true); }});
  words.push_back({"gain",
                   [real](CBlockObj& b, int v) {
                     auto* a = dynamic_cast<CBlockAnalog*>(&b);
                     return a != nullptr && (a->m_dGain = real(v), true);
                   },
                   false});
  words.push_back({"Kc",
                   [real](CBlockObj& b, int v) {
                     auto* a = dynamic_cast<CBlockAnalog*>(&b);
                     return a != nullptr && (a->m_dKc = real(v), true);
                   },
                   false});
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
  if (placed != nullptr) *placed = std::move(numbers);
  return opened;
}

// Whether PC->Device refuses the diagram, or lets it go and it comes back as it shows.
struct Verdict {
  bool went = false;
  std::string otherwise;  // what comes back otherwise of what went ("" none)
};
Verdict Download(CZaradDoc& doc, RecordingMessageSink& sink) {
  sink.Clear();
  DownloadImage out;
  Verdict v;
  v.went = PrepareDownload(doc, &out, Stamp());
  if (v.went) v.otherwise = FirstShownOtherwise(doc, out.image);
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
    // A few words of every type to a diagram (the message texts a series holds among them).
    constexpr size_t kWordsTogether = 4;
    for (size_t first = 0; first < words.size(); first += kWordsTogether) {
      std::vector<Variant> together;
      for (size_t w = first; w < words.size() && w < first + kWordsTogether; ++w)
        for (int type : types) together.push_back({type, &words[w]});
      for (int value : kEdges) {
        SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model << std::dec << ", "
                                        << words[first].name << " and the words after it = " << value);
        std::map<int, Variant> placed;
        const std::unique_ptr<CZaradDoc> all = Opened(model, together, value, &placed);
        if (all == nullptr) continue;
        variants += static_cast<int>(placed.size());
        // Each variant the compile would send otherwise, alone: refused, or (when alone it
        // comes back as it shows: a record that ran into the next) it goes and comes back so.
        const std::map<int, std::string> differ =
            BlocksShownOtherwise(*all, CompiledAsItStands(*all, Stamp()));
        std::vector<Variant> alone;
        for (const auto& [number, v] : placed)
          if (differ.count(-1) != 0 || differ.count(number) != 0) alone.push_back(v);
        for (const Variant& v : alone) {
          const std::unique_ptr<CZaradDoc> one = Opened(model, {v}, value);
          if (one == nullptr) continue;
          const Verdict verdict = Download(*one, sink);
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
  for (WORD model : kModels) {
    for (const Setting& setting : settings) {
      if (setting.newerOnly && !IsNewerImageSeries(model)) continue;
      for (int value : kEdges) {
        SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model << std::dec << ", " << setting.name
                                        << " = " << value);
        CDiagramBuilder d(kDocFbd, model);
        d.AddInputGateOutput();
        setting.set(d.Doc(), value);
        CZaradDoc opened(NewDocumentSettings{kDocFbd, model});
        CString error;
        if (!opened.LoadFromBytes(d.Doc().SaveToBytes(), "settings.bfb", &error))
          continue;  // not kept by a file
        ++variants;
        const Verdict v = Download(opened, sink);
        EXPECT_EQ(v.otherwise, "");
        refused += !v.went;
      }
    }
  }
  std::printf("%d settings variants, %d refused\n", variants, refused);
  EXPECT_GT(variants, 500);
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
  for (WORD model : {WORD{0x5188}, WORD{0x5288}, WORD{0x6188}}) {
    const auto diagram = [model](const std::function<void(CBlockDataLog&, CBlockObj & counter)>& change) {
      CDiagramBuilder d(kDocFbd, model);
      d.AddInputGateOutput();
      CBlockObj* counter = d.Add(kTypeCOUNTER);
      CDiagramBuilder::Wire(d.Add(kTypeInput), counter, 1);
      auto* log = d.Add<CBlockDataLog>(kTypeDataLog);
      CDiagramBuilder::Wire(d.Add(kTypeInput), log, 0);
      change(*log, *counter);
      auto opened = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, model});
      CString error;
      EXPECT_TRUE(opened->LoadFromBytes(d.Doc().SaveToBytes(), "log.bfb", &error)) << error.ToUtf8();
      return opened;
    };
    std::vector<std::function<void(CBlockDataLog&, CBlockObj&)>> changes;
    for (const Item& item : items)
      changes.push_back([item](CBlockDataLog& log, CBlockObj& counter) {
        const int operand = item.operand != 0 ? item.operand : counter.m_nNumber;
        log.m_items.push_back(DataLogItem{u"x", u"", operand, item.position, nullptr});
      });
    for (int count : {0, 1, kMaxDataLogItems, kMaxDataLogItems + 1, 255})
      changes.push_back([count](CBlockDataLog& log, CBlockObj&) {
        for (int k = 0; k < count; ++k)
          log.m_items.push_back(DataLogItem{u"x", u"", kFirstInputOperand + k % 24, 0, nullptr});
      });
    // The count of its inputs, whose words open its area (one item to record).
    for (int inputs : {0, 1, 3, 4})
      changes.push_back([inputs](CBlockDataLog& log, CBlockObj&) {
        log.m_nInputs = inputs;
        log.m_items.push_back(DataLogItem{u"x", u"", kFirstInputOperand, 0, nullptr});
      });
    for (size_t k = 0; k < changes.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model << std::dec << ", change " << k);
      std::unique_ptr<CZaradDoc> doc = diagram(changes[k]);
      ++variants;
      const Verdict v = Download(*doc, sink);
      EXPECT_EQ(v.otherwise, "");
      refused += !v.went;
    }
  }
  std::printf("%d data log variants, %d refused\n", variants, refused);
  EXPECT_GT(refused, 0);
}

}  // namespace
