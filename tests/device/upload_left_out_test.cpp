// What an upload brings back of the program a device holds, through the
// simulator and the link's real upload: all of it (compiled again, the
// diagram gives the device's bytes), or the parts it could not take are
// named. A message-text element or data-log item that names something the
// image cannot carry is refused by PC->Device before anything is sent; a
// device that holds one anyway (sent by an earlier version, or made
// elsewhere) gets it named on the way back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "blocks/block_factory.h"
#include "blocks/data_log_block.h"
#include "device/download_prep.h"
#include "device/link_fixture.h"
#include "editor/diagram_editor.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "image/image_layout.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/param_display_width.h"
#include "msgtext/widget.h"
#include "platform/string_table.h"
#include "support/block_settings.h"
#include "support/fixture_files.h"

namespace {

SYSTEMTIME Stamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wHour = 8, t.wMinute = 30;
  return t;
}

std::unique_ptr<CZaradDoc> OpenFixture(const std::string& name, CString* error) {
  auto doc = std::make_unique<CZaradDoc>(NewDocumentSettings{});
  if (!doc->OnOpenDocument(CString::FromUtf8(FixturePath(name)), error)) return nullptr;
  if (!doc->IsLadder()) return doc;
  // A ladder goes to the device as its conversion.
  auto fbd = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, doc->m_wModelCode});
  CDiagramEditor core(fbd.get());
  core.SetClientSize(CSize(800, 600));
  core.OnInitialUpdate();
  core.ConvertLadderToFbd(*doc);
  return fbd;
}

// The first block of the document that passes the test.
CBlockObj* FirstBlock(CZaradDoc& doc, const std::function<bool(const CBlockObj&)>& test) {
  for (CBlockObj* b : doc.m_blocks)
    if (test(*b)) return b;
  return nullptr;
}

// A message-text element as the editors make it.
std::unique_ptr<CWidget> Element(CZaradDoc& doc, int line, int col, int kind, CBlockObj* block, int param,
                                 int width) {
  auto e = std::make_unique<CWidget>((col - 1) * 20, (line - 1) * 37, width * 20, 37, MsgElementColor(kind));
  e->m_nRow = line;
  e->m_nCol = col;
  e->m_nKind = kind;
  e->m_pBlock = block;
  e->m_nNumber = block != nullptr ? block->m_nNumber : -1;
  e->m_nParam = param;
  e->m_strLabel = MsgElementLabel(param);
  e->m_nWidth = width;
  e->m_pDoc = &doc;
  return e;
}

// Adds to a fixture what the sweep retargets: a message text with the elements
// its series takes (each naming a block of the fixture as the editors would),
// and on the newer series a data log with an item of each kind.
void AddTextAndLog(CZaradDoc& doc) {
  const bool newer = doc.IsNewerFamily();
  auto* text =
      static_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(kTypeMessageText, BlockContext::For(&doc))));
  ASSERT_NE(text, nullptr);
  CBlockObj* flag = doc.AddBlock(MakeBlockOfType(kTypeFlag, BlockContext::For(&doc)));
  ASSERT_NE(flag, nullptr);
  flag->m_nSource[0] = text->m_nNumber;
  text->m_nSource[kFirstOutputPin] = flag->m_nNumber;
  const auto displayed = [newer](const CBlockObj& b) {
    const MsgParamRow* row = FindMsgParamRow(b.m_nType);
    return b.m_nType != kTypeMessageText && row != nullptr && (newer ? row->nCount : row->nCountOld) > 0 &&
           b.m_nNumber >= kFirstFunctionBlockNumber;
  };
  CBlockObj* shown = FirstBlock(doc, displayed);
  // Its own current time in line 1, a block's first value in line 2.
  text->Elements(0, 0)->push_back(Element(doc, 1, 1, 0, text, 34, GetParamDisplayWidth(34)));
  if (shown != nullptr) {
    const int param = GetMsgDisplayParams(shown->m_nType, newer).front();
    text->Elements(0, 1)->push_back(Element(doc, 2, 1, 0, shown, param, GetParamDisplayWidth(param)));
  }
  if (!newer) return;
  CBlockObj* measured = FirstBlock(doc, [](const CBlockObj& b) {
    const MsgParamRow* row = FindMsgParamRow(b.m_nType);
    return HasActualValue(b) && row != nullptr && !row->actual.empty();
  });
  CBlockObj* input = FirstBlock(doc, [](const CBlockObj& b) { return b.m_nType == kTypeInput; });
  ASSERT_NE(measured, nullptr);
  ASSERT_NE(input, nullptr);
  const int actual = FindMsgParamRow(measured->m_nType)->actual.front();
  auto bar = Element(doc, 3, 1, MSGELEM_BARGRAPH, measured, actual, 6);
  bar->m_nOption = 6, bar->m_nMax = 1000;
  text->Elements(0, 2)->push_back(std::move(bar));
  auto scale = Element(doc, 3, 10, MSGELEM_SCALETIME, measured, actual, 11);
  text->Elements(0, 2)->push_back(std::move(scale));
  text->Elements(0, 3)->push_back(
      Element(doc, 4, 1, MSGELEM_IOSTATUS, input, GetMsgDisplayParams(kTypeInput, true)[0], 8));
  auto pointer = Element(doc, 1, 1, MSGELEM_POINTER, measured, actual, 12);
  pointer->m_nMax = 500, pointer->m_nOption = 2;
  text->Elements(1, 0)->push_back(std::move(pointer));

  auto* log =
      static_cast<CBlockDataLog*>(doc.AddBlock(MakeBlockOfType(kTypeDataLog, BlockContext::For(&doc))));
  ASSERT_NE(log, nullptr);
  CBlockObj* logged = FirstBlock(doc, [](const CBlockObj& b) {
    const MsgParamRow* row = FindMsgParamRow(b.m_nType);
    return b.m_nNumber >= kFirstFunctionBlockNumber && row != nullptr && !row->recordable.empty();
  });
  ASSERT_NE(logged, nullptr);
  log->m_items = {
      {CString(u"I000-I007"), CString(), kFirstInputOperand, 0, nullptr},
      {CString(u"Q000-Q007"), CString(), kFirstOutputOperand, 0, nullptr},
      DataLogBlockItem(*logged, 0),
  };
  log->m_nParam10 = static_cast<int>(log->m_items.size());
}

// One thing the sweep retargets: a message-text element or a data-log item, by
// its place, and how it is named in what the upload reports.
struct Target {
  std::string what;
  std::function<void(CZaradDoc&, int number)> retarget;
  std::string named;  // the start of the report's text about it
};

std::vector<Target> TargetsOf(CZaradDoc& doc) {
  std::vector<Target> out;
  for (const CBlockObj* b : doc.m_blocks) {
    if (const auto* text = dynamic_cast<const CBlockMSGTEXT*>(b)) {
      const int textNumber = text->m_nNumber;
      for (int set = 0; set < 2; ++set) {
        for (int line = 0; line < 4; ++line) {
          const auto* list = const_cast<CBlockMSGTEXT*>(text)->Elements(set, line);
          for (size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i]->m_nKind == MSGELEM_GRAPH) continue;
            Target t;
            t.what = "B" + std::to_string(textNumber - kFirstFunctionBlockNumber) + " set " +
                     std::to_string(set) + " line " + std::to_string(line + 1) + " element " +
                     std::to_string(i);
            t.retarget = [textNumber, set, line, i](CZaradDoc& d, int number) {
              auto* t2 = static_cast<CBlockMSGTEXT*>(d.FindBlockByNumber(textNumber));
              CWidget& e = *(*t2->Elements(set, line))[i];
              // As a file that names the number loads it.
              e.m_nNumber = number;
              e.m_pBlock = d.FindBlockByNumber(number);
            };
            // The newer series names the character set the line stands in.
            t.named =
                "Message text B" + std::to_string(textNumber - kFirstFunctionBlockNumber) +
                (IsNewerImageSeries(doc.m_wModelCode) ? ", character set " + std::to_string(set + 1) : "") +
                ", line " + std::to_string(line + 1) + ":";
            out.push_back(std::move(t));
          }
        }
      }
    }
    if (const auto* log = dynamic_cast<const CBlockDataLog*>(b)) {
      for (size_t i = 0; i < log->m_items.size(); ++i) {
        Target t;
        t.what = "data log item " + std::to_string(i + 1);
        t.retarget = [i](CZaradDoc& d, int number) {
          auto* l = static_cast<CBlockDataLog*>(d.FindBlockByNumber(kDataLogNumber));
          DataLogItem& item = l->m_items[i];
          // As the page shows it: a function block's with its caption and its value's name.
          CBlockObj* block = d.FindBlockByNumber(number);
          if (block != nullptr && CZaradDoc::GetTypeClass(static_cast<UINT>(block->m_nType)) == 2) {
            item = DataLogBlockItem(*block, item.m_nParamIndex);
            return;
          }
          item.m_nOperand = number;
          item.m_strOperand = DataLogItemText(number);
          item.m_strParameter.Empty();
          item.m_pBlock = block;
        };
        t.named = "Data log item " + std::to_string(i + 1) + " ";
        out.push_back(std::move(t));
      }
    }
  }
  return out;
}

class UploadLeftOutTest : public LinkTest {
 protected:
  // The device holds the compiled program as a download leaves it.
  void Hold(const CZaradDoc& doc, const DownloadImage& image) {
    std::vector<BYTE> area = image.image.table;
    area.insert(area.end(), image.image.program.begin(), image.image.program.end());
    m_sim.SetIdentity(static_cast<BYTE>(doc.m_wModelCode >> 8), static_cast<BYTE>(doc.m_wModelCode & 0xFF),
                      doc.m_wFirmware);
    m_sim.HoldProgram(ToRegisterOrder(area), ToRegisterOrder(image.image.pages), "");
  }
  // Device->PC through the link, then the decode into a new diagram; what it left out in
  // English.
  bool Upload(CZaradDoc& into, std::vector<CString>* leftOut,
              std::vector<CComposedText>* composed = nullptr) {
    m_host.uploaded.clear();
    m_link.OnDeviceOperation(kOpUpload);
    if (m_host.uploaded.size() != 1u) return false;
    CString error;
    std::vector<CComposedText> parts;
    const bool decoded =
        DecodeProgramImage(m_host.uploaded[0].image, m_host.uploaded[0].modelCode, into, error, &parts);
    leftOut->clear();
    for (const CComposedText& part : parts) leftOut->push_back(part.English());
    if (composed) *composed = parts;
    return decoded;
  }
};

std::string Joined(const std::vector<CString>& texts) {
  std::string out;
  for (const CString& t : texts) out += t.ToUtf8() + "\n";
  return out;
}

}  // namespace

// The element of pump_station's message text in line 2 made to show its own
// message text (number 9014 at byte 23466 changed to 9013): the file opens as
// it was written, PC->Device names the element and sends nothing; a device that
// holds it (an earlier version sent it) gives it back named, not silently lost.
TEST_F(UploadLeftOutTest, AnElementShowingItsOwnMessageTextIsRefusedAndNamedOnTheWayBack) {
  std::vector<BYTE> bytes = ReadFixtureBytes("pump_station.bfb");
  ASSERT_EQ(bytes[23466] | bytes[23467] << 8, 9014);
  bytes[23466] = 9013 & 0xFF;
  CZaradDoc doc;
  CString error;
  ASSERT_TRUE(doc.LoadFromBytes(bytes, "pump_station.bfb", &error)) << error.ToUtf8();
  EXPECT_FALSE(doc.IsOpenedWithLosses());
  EXPECT_TRUE(doc.m_loadWarnings.empty());

  EXPECT_FALSE(CheckDocumentForDownload(doc));
  DownloadImage refused;
  EXPECT_FALSE(PrepareDownload(doc, &refused, Stamp()));
  const std::string named =
      "Message text B13, line 2:\nThe element in columns 7 to 11 cannot be shown: of a message text the "
      "device "
      "shows only the current time and date and the enable time and date, each only in that message text "
      "itself.\nCorrect it in the message text, then download again.";
  EXPECT_EQ(Messages(), (std::vector<std::string>{named, named}));

  // What an earlier version sent for it: the row record of a block's value
  // (kind 2) naming B13 by its place and its function code, kind 1.
  std::unique_ptr<CZaradDoc> original = OpenFixture("pump_station.bfb", &error);
  ASSERT_NE(original, nullptr) << error.ToUtf8();
  DownloadImage held;
  ASSERT_TRUE(PrepareDownload(*original, &held, Stamp()));
  const ImageAreaRow* c = FindImageAreaRow(u"C");
  BYTE* record = held.image.table.data() + c->nOffset + 16;  // message 0, line 2
  ASSERT_EQ(record[0], 2);
  ASSERT_EQ(record[2], 14);
  record[2] = 13;
  record[4] = static_cast<BYTE>(TypeCodeOf(kTypeMessageText) >> 8);
  Hold(doc, held);

  CZaradDoc back(NewDocumentSettings{kDocFbd, doc.m_wModelCode});
  std::vector<CString> leftOut;
  ASSERT_TRUE(Upload(back, &leftOut)) << m_host.log;
  EXPECT_TRUE(Logged("UpLoad Succeeds\n"));
  ASSERT_EQ(leftOut.size(), 1u) << Joined(leftOut);
  EXPECT_EQ(
      leftOut[0].ToUtf8(),
      "Message text B13, line 2:\nThe element in column 7 shows a value of message text B13 that a message "
      "text does not have; the element and the line's text were left out.");
  const auto* text = dynamic_cast<const CBlockMSGTEXT*>(back.FindBlockByNumber(9013));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->m_ElementsSet1[1].empty());
  EXPECT_EQ(text->m_ElementsSet1[2].size(), 1u);
}

// Every message-text element and data-log item of the fixtures (with a message
// text and a data log added that hold each kind the series takes), made to name
// what the image cannot carry: its own message text, a number no block has, a
// logic gate (no value to show or log) and an input. Each case is refused by
// PC->Device before anything is sent, or the device takes it and Device->PC
// gives back the device's bytes exactly (were a part named as left out, it
// would have been sent changed).
TEST_F(UploadLeftOutTest, WhatTheImageCannotCarryIsRefusedOrComesBackOrIsNamed) {
  int refused = 0, exact = 0, named = 0;
  for (const char* fixture : kFixtureDiagrams) {
    SCOPED_TRACE(fixture);
    CString error;
    std::unique_ptr<CZaradDoc> baseline = OpenFixture(fixture, &error);
    ASSERT_NE(baseline, nullptr) << error.ToUtf8();
    AddTextAndLog(*baseline);
    const std::vector<BYTE> saved = baseline->SaveToBytes();
    // As built, everything comes back.
    {
      DownloadImage image;
      ASSERT_TRUE(CheckDocumentForDownload(*baseline)) << Messages().back();
      ASSERT_TRUE(PrepareDownload(*baseline, &image, Stamp()));
      Hold(*baseline, image);
      CZaradDoc back(NewDocumentSettings{kDocFbd, baseline->m_wModelCode});
      std::vector<CString> leftOut;
      ASSERT_TRUE(Upload(back, &leftOut)) << m_host.log;
      EXPECT_TRUE(leftOut.empty()) << Joined(leftOut);
      DownloadImage again;
      ASSERT_TRUE(PrepareDownload(back, &again, Stamp()));
      EXPECT_EQ(again.image.table, image.image.table);
      EXPECT_EQ(again.image.program, image.image.program);
      EXPECT_EQ(again.image.pages, image.image.pages);
    }
    const int textNumber = [&] {
      for (const CBlockObj* b : baseline->m_blocks)
        if (b->m_nType == kTypeMessageText) return b->m_nNumber;
      return 0;
    }();
    const CBlockObj* gate = FirstBlock(*baseline, [](const CBlockObj& b) { return IsLogicType(b.m_nType); });
    std::vector<std::pair<std::string, int>> numbers = {
        {"its own message text", textNumber},
        {"a number no block has", kFirstFunctionBlockNumber + 1000},
        {"an input", kFirstInputOperand}};
    if (gate != nullptr) numbers.push_back({"a logic gate", gate->m_nNumber});
    const std::vector<Target> targets = TargetsOf(*baseline);
    ASSERT_FALSE(targets.empty());
    for (const Target& target : targets) {
      for (const auto& [name, number] : numbers) {
        SCOPED_TRACE(target.what + " names " + name);
        CZaradDoc doc;
        ASSERT_TRUE(doc.LoadFromBytes(saved, fixture, &error)) << error.ToUtf8();
        target.retarget(doc, number);
        m_messages.Clear();
        DownloadImage image;
        if (!CheckDocumentForDownload(doc) || !PrepareDownload(doc, &image, Stamp())) {
          // Refused before the port opens: the message names the part.
          ASSERT_EQ(Messages().size(), 1u);
          EXPECT_EQ(Messages()[0].rfind(target.named.substr(0, 14), 0), 0u) << Messages()[0];
          ++refused;
          continue;
        }
        Hold(doc, image);
        CZaradDoc back(NewDocumentSettings{kDocFbd, doc.m_wModelCode});
        std::vector<CString> leftOut;
        ASSERT_TRUE(Upload(back, &leftOut)) << m_host.log;
        if (!leftOut.empty()) {
          bool found = false;
          for (const CString& part : leftOut) found = found || part.ToUtf8().rfind(target.named, 0) == 0;
          EXPECT_TRUE(found) << Joined(leftOut);
          ++named;
          continue;
        }
        DownloadImage again;
        ASSERT_TRUE(PrepareDownload(back, &again, Stamp()));
        EXPECT_EQ(again.image.table, image.image.table);
        EXPECT_EQ(again.image.program, image.image.program);
        EXPECT_EQ(again.image.pages, image.image.pages);
        ++exact;
      }
    }
  }
  // What PC->Device sends comes back whole: a part the upload names comes only from a
  // device whose program was made elsewhere (EachPartTheUploadCannotTakeSaysWhatBecameOfIt).
  EXPECT_GT(refused, 0);
  EXPECT_EQ(named, 0);
  EXPECT_GT(exact, 0);
}

namespace {

// Element k of a line list of the document's message text.
CWidget& ElementOf(CZaradDoc& doc, int set, int line, size_t k = 0) {
  for (CBlockObj* b : doc.m_blocks)
    if (auto* text = dynamic_cast<CBlockMSGTEXT*>(b)) return *text->Elements(set, line)->at(k);
  throw std::logic_error("no message text");
}

CBlockDataLog& LogOf(CZaradDoc& doc) {
  auto* log = dynamic_cast<CBlockDataLog*>(doc.FindBlockByNumber(kDataLogNumber));
  if (log == nullptr) throw std::logic_error("no data log");
  return *log;
}

// One value a message-text element or data-log item holds: how it is set and read,
// the last value its record carries and the first it does not, and the refusal.
struct HeldValue {
  std::string what;
  std::function<void(CZaradDoc&, int)> set;
  std::function<int(CZaradDoc&)> get;
  int carried;
  int beyond;
  std::string refusal;  // the first line(s) of the refusal, before "Correct it ..." if any
};

}  // namespace

// tank_heater.bfb (the newer series) with a message text and a data log that hold each
// kind of element and item. Every value whose record in the program image keeps fewer
// bits than the diagram holds, at the last value the record carries and at the first it
// does not: the last goes to the device and comes back as it was (the upload compiles to
// the same bytes and holds the same value); the first is refused by the checks of
// PC->Device before the port opens, naming the message text or data log, the element or
// item and the value, and the compile refuses it too.
TEST_F(UploadLeftOutTest, ValuesTheImageCannotCarryAreRefusedNamingThemAndTheRestComeBack) {
  CString error;
  std::unique_ptr<CZaradDoc> baseline = OpenFixture("tank_heater.bfb", &error);
  ASSERT_NE(baseline, nullptr) << error.ToUtf8();
  ASSERT_TRUE(baseline->IsNewerFamily());
  AddTextAndLog(*baseline);
  // A graph of pictures beside the pointer of character set 2.
  auto* text = static_cast<CBlockMSGTEXT*>(
      FirstBlock(*baseline, [](const CBlockObj& b) { return b.m_nType == kTypeMessageText; }));
  ASSERT_NE(text, nullptr);
  text->Elements(1, 0)->push_back(Element(*baseline, 1, 13, MSGELEM_GRAPH, nullptr, -1, 12));
  const std::vector<BYTE> saved = baseline->SaveToBytes();
  const std::string textName = "Message text B" + std::to_string(text->m_nNumber - kFirstFunctionBlockNumber);
  const CWidget& shownElement = ElementOf(*baseline, 0, 1);
  const std::string shown = "B" + std::to_string(shownElement.m_nNumber - kFirstFunctionBlockNumber);
  const std::string shownColumns = "columns 1 to " + std::to_string(shownElement.m_nWidth);
  const CWidget& barElement = ElementOf(*baseline, 0, 2);
  const std::string measured = "B" + std::to_string(barElement.m_nNumber - kFirstFunctionBlockNumber);
  // The measured block: the analog multiplexer, whose one actual value is the output.
  ASSERT_EQ(barElement.m_pBlock->m_nType, kTypeAMUX);
  const DataLogItem& blockItem = LogOf(*baseline).m_items[2];
  const std::string logged = "B" + std::to_string(blockItem.m_nOperand - kFirstFunctionBlockNumber);
  // The parameters the device records of the logged block and shows of the shown one:
  // an item and an element name one by its position among them.
  const int recorded = static_cast<int>(
      GetMsgRecordableParams(baseline->FindBlockByNumber(blockItem.m_nOperand)->m_nType).size());
  const std::vector<int> displayed = GetMsgDisplayParams(shownElement.m_pBlock->m_nType, true);
  const int offered = static_cast<int>(displayed.size());
  ASSERT_GT(recorded, 0);
  ASSERT_GT(offered, 1);

  const auto at = [](int set, int line, size_t k) {
    return [=](CZaradDoc& d) -> CWidget& { return ElementOf(d, set, line, k); };
  };
  const auto line2 = at(0, 1, 0), bar = at(0, 2, 0), scale = at(0, 2, 1), status = at(0, 3, 0),
             pointer = at(1, 0, 0), graph = at(1, 0, 1);
  // A newer text's line stands in either character set: the refusal names it.
  const std::string line2Head = textName + ", character set 1, line 2:\n",
                    line3Head = textName + ", character set 1, line 3:\n",
                    line4Head = textName + ", character set 1, line 4:\n",
                    set2Head = textName + ", character set 2, line 1:\n";
  const std::string takes = "; the device takes ";
  const std::vector<HeldValue> values = {
      {"a data-log item's parameter position",
       [](CZaradDoc& d, int v) { LogOf(d).m_items[2].m_nParamIndex = v; },
       [](CZaradDoc& d) { return LogOf(d).m_items[2].m_nParamIndex; }, recorded - 1, recorded,
       "Data log item 3 records the parameter at position " + std::to_string(recorded) + " of " + logged +
           takes + "positions 0 to " + std::to_string(recorded - 1) + " only."},
      {"a data-log item's parameter position below 0",
       [](CZaradDoc& d, int v) { LogOf(d).m_items[2].m_nParamIndex = v; },
       [](CZaradDoc& d) { return LogOf(d).m_items[2].m_nParamIndex; }, 0, -1,
       "Data log item 3 records the parameter at position -1 of " + logged + takes + "positions 0 to " +
           std::to_string(recorded - 1) + " only."},
      {"the data log's items",
       [](CZaradDoc& d, int v) { LogOf(d).m_items.resize(static_cast<size_t>(v), LogOf(d).m_items[0]); },
       [](CZaradDoc& d) { return static_cast<int>(LogOf(d).m_items.size()); }, 188, 189,
       "The data log holds 189 items; the device's data log has room for 188. Remove 1 of them, then "
       "download "
       "again."},
      // The position as the editor sets it, with the parameter there (and its width).
      {"a block value's parameter position",
       [&](CZaradDoc& d, int v) {
         CWidget& e = line2(d);
         e.m_nKind = v;
         if (v < offered) {
           e.m_nParam = displayed[static_cast<size_t>(v)];
           e.m_nWidth = GetParamDisplayWidth(e.m_nParam);
         }
       },
       [&](CZaradDoc& d) { return line2(d).m_nKind; }, offered - 1, offered,
       line2Head + "The element in " + shownColumns + " shows the parameter at position " +
           std::to_string(offered) + " of " + shown + takes + "positions 0 to " +
           std::to_string(offered - 1) + " only."},
      {"a block value of no kind", [&](CZaradDoc& d, int v) { line2(d).m_nKind = v; },
       [&](CZaradDoc& d) { return line2(d).m_nKind; }, 0, -1,
       line2Head + "The element in " + shownColumns + " is of a kind the device does not know (-1)."},
      {"a bar graph's maximum", [&](CZaradDoc& d, int v) { bar(d).m_nMax = v; },
       [&](CZaradDoc& d) { return bar(d).m_nMax; }, 32767, 32768,
       line3Head + "The element in columns 1 to 6 has the maximum value 32768" + takes +
           "-32768 to 32767 only."},
      {"a bar graph's minimum", [&](CZaradDoc& d, int v) { bar(d).m_nMin = v; },
       [&](CZaradDoc& d) { return bar(d).m_nMin; }, -32768, -32769,
       line3Head + "The element in columns 1 to 6 has the minimum value -32769" + takes +
           "-32768 to 32767 only."},
      {"a bar graph's actual value", [&](CZaradDoc& d, int v) { bar(d).m_nValueIndex = v; },
       [&](CZaradDoc& d) { return bar(d).m_nValueIndex; }, 0, 1,
       line3Head + "The element in columns 1 to 6 shows the actual value at position 1 of " + measured +
           takes + "positions 0 to 0 of its actual values only."},
      {"a scale time's time base", [&](CZaradDoc& d, int v) { scale(d).m_nOption = v; },
       [&](CZaradDoc& d) { return scale(d).m_nOption; }, 255, 256,
       line3Head + "The scale time in columns 10 to 20 has the time base 256" + takes + "0 to 255 only."},
      {"a scale time's time base below 0", [&](CZaradDoc& d, int v) { scale(d).m_nOption = v; },
       [&](CZaradDoc& d) { return scale(d).m_nOption; }, 0, -1,
       line3Head + "The scale time in columns 10 to 20 has the time base -1" + takes + "0 to 255 only."},
      {"a letter of an I/O status name",
       [&](CZaradDoc& d, int v) { status(d).m_strCell[2][3] = CString(static_cast<char16_t>(v)); },
       [&](CZaradDoc& d) { return static_cast<int>(status(d).m_strCell[2][3][0]); }, 0xFF, 0x100,
       line4Head +
           "The I/O status name in columns 1 to 8 has \"\u0100\" (code 256) as letter 3 of its name for "
           "status "
           "TRUE" +
           takes + "one character of the codes 1 to 255 there."},
      // A letter of code 0 is named by its code, not written into the message (it would end it).
      {"a letter of an I/O status name below code 1",
       [&](CZaradDoc& d, int v) { status(d).m_strCell[2][3] = CString(static_cast<char16_t>(v)); },
       [&](CZaradDoc& d) { return static_cast<int>(status(d).m_strCell[2][3][0]); }, 1, 0,
       line4Head +
           "The I/O status name in columns 1 to 8 has the character of code 0 as letter 3 of its name for "
           "status TRUE" +
           takes + "one character of the codes 1 to 255 there."},
      {"a pointer's minimum", [&](CZaradDoc& d, int v) { pointer(d).m_nMin = v; },
       [&](CZaradDoc& d) { return pointer(d).m_nMin; }, -32768, -32769,
       set2Head + "The element in columns 1 to 12 has the minimum value -32769" + takes +
           "-32768 to 32767 only."},
      {"a pointer's maximum", [&](CZaradDoc& d, int v) { pointer(d).m_nMax = v; },
       [&](CZaradDoc& d) { return pointer(d).m_nMax; }, 32767, 40000,
       set2Head + "The element in columns 1 to 12 has the maximum value 40000" + takes +
           "-32768 to 32767 only."},
      {"a graph's picture", [&](CZaradDoc& d, int v) { graph(d).m_nOption = v; },
       [&](CZaradDoc& d) { return graph(d).m_nOption; }, 255, 256,
       set2Head + "The graph in columns 13 to 24 shows picture 256" + takes + "pictures 0 to 255 only."},
      // A graph's record names no block: 1 names the measured block, 0 none.
      {"a graph that names a block",
       [&](CZaradDoc& d, int v) {
         graph(d).m_pBlock = v != 0 ? bar(d).m_pBlock : nullptr;
         graph(d).m_nNumber = v != 0 ? bar(d).m_nNumber : -1;
       },
       [&](CZaradDoc& d) { return graph(d).m_pBlock != nullptr ? 1 : 0; }, 0, 1,
       set2Head + "The graph in columns 13 to 24 names " + measured +
           "; the device shows a graph only when it names no block."},
  };
  for (const HeldValue& v : values) {
    for (const bool past : {false, true}) {
      SCOPED_TRACE(v.what + (past ? ": past what the image carries" : ": the last value it carries"));
      CZaradDoc doc;
      ASSERT_TRUE(doc.LoadFromBytes(saved, "tank_heater.bfb", &error)) << error.ToUtf8();
      v.set(doc, past ? v.beyond : v.carried);
      m_messages.Clear();
      DownloadImage image;
      if (past) {
        EXPECT_FALSE(CheckDocumentForDownload(doc));
        EXPECT_FALSE(PrepareDownload(doc, &image, Stamp()));
        // With the line that says where to correct it.
        const bool isText = v.refusal.rfind("Message text", 0) == 0;
        const bool isItem = v.refusal.rfind("Data log item", 0) == 0;
        const std::string said =
            v.refusal + (isText   ? "\nCorrect it in the message text, then download again."
                         : isItem ? "\nCorrect it in the data log's properties, then download again."
                                  : "");
        EXPECT_EQ(Messages(), (std::vector<std::string>{said, said}));
        EXPECT_TRUE(image.image.table.empty());
        continue;
      }
      ASSERT_TRUE(CheckDocumentForDownload(doc)) << Messages().back();
      ASSERT_TRUE(PrepareDownload(doc, &image, Stamp())) << Messages().back();
      Hold(doc, image);
      CZaradDoc back(NewDocumentSettings{kDocFbd, doc.m_wModelCode});
      std::vector<CString> leftOut;
      ASSERT_TRUE(Upload(back, &leftOut)) << m_host.log;
      EXPECT_TRUE(leftOut.empty()) << Joined(leftOut);
      EXPECT_EQ(v.get(back), v.carried);
      DownloadImage again;
      ASSERT_TRUE(PrepareDownload(back, &again, Stamp()));
      EXPECT_EQ(again.image.table, image.image.table);
      EXPECT_EQ(again.image.program, image.image.program);
      EXPECT_EQ(again.image.pages, image.image.pages);
    }
  }
}

// A letter of code 0 in an I/O status name, as a file made elsewhere may hold it: the
// file keeps it, and PC->Device names it by its code; the message goes on after it
// whole (a raw code 0 would end it there) and nothing is sent.
TEST_F(UploadLeftOutTest, AStatusLetterOfCodeZeroFromAFileIsNamedByItsCode) {
  CString error;
  std::unique_ptr<CZaradDoc> made = OpenFixture("tank_heater.bfb", &error);
  ASSERT_NE(made, nullptr) << error.ToUtf8();
  AddTextAndLog(*made);
  ElementOf(*made, 0, 3).m_strCell[1][5] = CString(u'\0');
  const std::vector<BYTE> bytes = made->SaveToBytes();
  CZaradDoc doc;
  ASSERT_TRUE(doc.LoadFromBytes(bytes, "tank_heater.bfb", &error)) << error.ToUtf8();
  ASSERT_EQ(ElementOf(doc, 0, 3).m_strCell[1][5], CString(u'\0'));
  m_messages.Clear();
  EXPECT_FALSE(CheckDocumentForDownload(doc));
  DownloadImage refused;
  EXPECT_FALSE(PrepareDownload(doc, &refused, Stamp()));
  EXPECT_TRUE(refused.image.table.empty());
  const CBlockObj* text = FirstBlock(doc, [](const CBlockObj& b) { return b.m_nType == kTypeMessageText; });
  ASSERT_NE(text, nullptr);
  const std::string named =
      "Message text B" + std::to_string(text->m_nNumber - kFirstFunctionBlockNumber) +
      ", character set 1, line 4:\nThe I/O status name in columns 1 to 8 has the character of code 0 as "
      "letter 5 of its name for status FALSE; the device takes one character of the codes 1 to 255 "
      "there.\nCorrect it in the message text, then download again.";
  EXPECT_EQ(Messages(), (std::vector<std::string>{named, named}));
}

// A program on the device that the diagram cannot take whole: what the upload says of
// each part is what the diagram holds. tank_heater.bfb with a message text and a data
// log, compiled, then a record changed as a device made elsewhere may hold it: an element
// naming a block the program lacks stays in the diagram showing no value; an element
// past the line's end is left out; a data-log item naming a block the program lacks stays
// in the data log, naming none.
TEST_F(UploadLeftOutTest, EachPartTheUploadCannotTakeSaysWhatBecameOfIt) {
  CString error;
  std::unique_ptr<CZaradDoc> doc = OpenFixture("tank_heater.bfb", &error);
  ASSERT_NE(doc, nullptr) << error.ToUtf8();
  AddTextAndLog(*doc);
  const CWidget& value = ElementOf(*doc, 0, 1);
  const int width = value.m_nWidth;
  ASSERT_GE(width, 2);
  DownloadImage compiled;
  ASSERT_TRUE(PrepareDownload(*doc, &compiled, Stamp()));
  const int textNumber = [&] {
    for (const CBlockObj* b : doc->m_blocks)
      if (b->m_nType == kTypeMessageText) return b->m_nNumber - kFirstFunctionBlockNumber;
    return -1;
  }();
  // The value element's record in line 2 of character set 1: marker 2, the code's
  // high byte, the place with the kind in its top 4 bits.
  constexpr size_t kLine2 = 32;
  ASSERT_EQ(compiled.image.pages[kLine2], 2);
  const size_t item3 = static_cast<size_t>(FindImageAreaRow(u"DL")->nOffset) + 16 + 2 * 4;
  ASSERT_EQ(compiled.image.table[item3] & 0xFF, 7);  // a block item
  // The newer series names the character set the line stands in.
  const std::string head = "Message text B" + std::to_string(textNumber) + ", character set 1, line 2:\n";
  const std::string headZh = "文本信息 B" + std::to_string(textNumber) + "，字符集 1，第 2 行：\n";
  const struct {
    const char* what;
    std::function<void(ProgramImage&)> change;
    std::string said;
    std::string saidZh;  // the same in the Chinese interface
    std::function<void(CZaradDoc&)> holds;
  } cases[] = {
      {"an element naming a block the program lacks",
       [](ProgramImage& image) {
         image.pages[kLine2 + 2] = 1000 & 0xFF;
         image.pages[kLine2 + 3] = static_cast<BYTE>((image.pages[kLine2 + 3] & 0xF0) | (1000 >> 8));
       },
       head + "The element in column 1 names B1000, which the program read from the device does not hold; it "
              "shows no value.",
       headZh + "第 1 列的元素指向 B1000，而从设备读取的程序中没有该块；它不显示数值。",
       [](CZaradDoc& back) {
         const CWidget& kept = ElementOf(back, 0, 1);
         EXPECT_EQ(kept.m_nCol, 1);
         EXPECT_EQ(kept.m_pBlock, nullptr);
         EXPECT_EQ(kept.m_nNumber, kFirstFunctionBlockNumber + 1000);
       }},
      {"an element past the line's end",
       [](ProgramImage& image) {
         std::copy_n(image.pages.begin() + kLine2, 4, image.pages.begin() + kLine2 + 23);
         std::fill_n(image.pages.begin() + kLine2, 4, BYTE{1});
       },
       head + "The element in columns 24 to " + std::to_string(23 + width) +
           " lies outside the line (columns 1 to 24). It was left out.",
       headZh + "第 24 至 " + std::to_string(23 + width) +
           " 列的元素超出了该行（第 1 至 24 列）。该元素被略去。",
       [](CZaradDoc& back) {
         for (CBlockObj* b : back.m_blocks) {
           if (auto* t = dynamic_cast<CBlockMSGTEXT*>(b)) {
             EXPECT_TRUE(t->Elements(0, 1)->empty());
           }
         }
       }},
      {"a data-log item naming a block the program lacks",
       [item3](ProgramImage& image) {
         image.table[item3 + 2] = 999 & 0xFF;
         image.table[item3 + 3] = static_cast<BYTE>((image.table[item3 + 3] & 0xF0) | (999 >> 8));
       },
       "Data log item 3 names B999, which the program read from the device does not hold; the item stays in "
       "the data log, naming no block.",
       "数据记录项 3 指向 B999，而从设备读取的程序中没有该块；该项保留在数据记录中，但不指向任何块。",
       [](CZaradDoc& back) {
         const CBlockDataLog& log = LogOf(back);
         ASSERT_EQ(log.m_items.size(), 3u);
         EXPECT_EQ(log.m_items[2].m_pBlock, nullptr);
         EXPECT_EQ(log.m_items[2].m_nOperand, kFirstFunctionBlockNumber + 999);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DownloadImage held = compiled;
    c.change(held.image);
    Hold(*doc, held);
    CZaradDoc back(NewDocumentSettings{kDocFbd, doc->m_wModelCode});
    std::vector<CString> leftOut;
    std::vector<CComposedText> parts;
    ASSERT_TRUE(Upload(back, &leftOut, &parts)) << m_host.log;
    EXPECT_EQ(Joined(leftOut), c.said + "\n");
    ASSERT_EQ(parts.size(), 1u);
    g_LanguageIsChinese = 1;
    const std::string chinese = parts[0].Shown().ToUtf8();
    g_LanguageIsChinese = 0;
    EXPECT_EQ(chinese, c.saidZh);
    c.holds(back);
  }
}

// A graphic element whose block the device's program lacks: the upload keeps it,
// showing no value, with every field of its record read where the device holds it
// (the value code of the block it was written for is passed over). tank_heater.bfb
// with a pointer of range 0 to 1000 and a scale time of time base 1, their
// records made to name B1000.
TEST_F(UploadLeftOutTest, AnElementNamingABlockTheImageLacksKeepsTheRangeAndTimeBaseTheDeviceHolds) {
  CString error;
  std::unique_ptr<CZaradDoc> doc = OpenFixture("tank_heater.bfb", &error);
  ASSERT_NE(doc, nullptr) << error.ToUtf8();
  AddTextAndLog(*doc);
  CWidget& scale = ElementOf(*doc, 0, 2, 1);
  CWidget& pointer = ElementOf(*doc, 1, 0);
  ASSERT_EQ(scale.m_nKind, MSGELEM_SCALETIME);
  ASSERT_EQ(pointer.m_nKind, MSGELEM_POINTER);
  scale.m_nOption = 1;
  pointer.m_nMin = 0, pointer.m_nMax = 1000;
  DownloadImage held;
  ASSERT_TRUE(PrepareDownload(*doc, &held, Stamp()));
  // The scale time in line 3 from column 10 of set 1, the pointer's three rows in
  // lines 1 to 3 from column 1 of set 2: marker, a byte, the block's place.
  std::vector<BYTE>& page = held.image.pages;
  const size_t scaleAt = 2 * 32 + 9;
  ASSERT_EQ(page[scaleAt], 10);
  for (int row = 0; row < 3; ++row) {
    const size_t at = 128 + static_cast<size_t>(row) * 32;
    ASSERT_EQ(page[at], 12 + 16 * row);
    page[at + 2] = 1000 & 0xFF, page[at + 3] = 1000 >> 8;
  }
  page[scaleAt + 2] = 1000 & 0xFF, page[scaleAt + 3] = 1000 >> 8;
  Hold(*doc, held);
  CZaradDoc back(NewDocumentSettings{kDocFbd, doc->m_wModelCode});
  std::vector<CString> leftOut;
  ASSERT_TRUE(Upload(back, &leftOut)) << m_host.log;
  EXPECT_EQ(leftOut.size(), 2u) << Joined(leftOut);
  const CWidget& scaleBack = ElementOf(back, 0, 2, 1);
  const CWidget& pointerBack = ElementOf(back, 1, 0);
  EXPECT_EQ(scaleBack.m_nKind, MSGELEM_SCALETIME);
  EXPECT_EQ(scaleBack.m_pBlock, nullptr);
  EXPECT_EQ(scaleBack.m_nNumber, kFirstFunctionBlockNumber + 1000);
  EXPECT_EQ(scaleBack.m_nOption, 1);
  EXPECT_EQ(pointerBack.m_nKind, MSGELEM_POINTER);
  EXPECT_EQ(pointerBack.m_pBlock, nullptr);
  EXPECT_EQ(pointerBack.m_nMin, 0);
  EXPECT_EQ(pointerBack.m_nMax, 1000);
}
