// The program image decoder: compile, decode and compile again gives the same
// image; the layout in columns; the fields of single records; damaged images
// are refused and leave the document empty.
#include "image/image_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <typeinfo>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/block_factory.h"
#include "blocks/comm_blocks.h"
#include "blocks/connector_obj.h"
#include "blocks/data_log_block.h"
#include "blocks/operand_blocks.h"
#include "editor/diagram_editor.h"
#include "editor/grid_spacing.h"
#include "image/core_rule.h"
#include "image/download_image.h"
#include "image/program_decoder.h"
#include "model/block_codes.h"
#include "model/model_blocks.h"
#include "model/model_table.h"
#include "model/toolbox_lists.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/param_display_width.h"
#include "msgtext/widget.h"
#include "platform/message_sink.h"
#include "support/block_settings.h"
#include "support/diagram_builder.h"
#include "support/layout_overlaps.h"
#include "support/sample_document.h"

namespace {

SYSTEMTIME Stamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 6, t.wDay = 7, t.wHour = 8, t.wMinute = 9, t.wSecond = 10;
  return t;
}

ProgramImage Compile(CZaradDoc& doc) {
  DownloadImage out;
  EXPECT_TRUE(PrepareDownload(doc, &out, Stamp()));
  return out.image;
}

// The image of a document to patch: a fatal failure of the test, with what PC->Device said,
// where it refuses the document (the patches would write into empty buffers).
void CompileToPatch(CZaradDoc& doc, ProgramImage* image) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  DownloadImage out;
  ASSERT_TRUE(PrepareDownload(doc, &out, Stamp()))
      << "PC->Device refuses it: "
      << (sink.texts().empty() ? "(nothing said)" : sink.texts().back().ToUtf8());
  *image = std::move(out.image);
}

// The program an upload of image makes, with its notes of what it left out and its one
// message text (null, and a failure, when the upload makes none).
struct UploadedText {
  std::unique_ptr<CZaradDoc> doc;
  std::vector<CComposedText> leftOut;
  CBlockMSGTEXT* text = nullptr;
};
UploadedText UploadMessageText(const ProgramImage& image, WORD model) {
  UploadedText up;
  up.doc = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, model});
  CString error;
  EXPECT_TRUE(DecodeProgramImage(image, model, *up.doc, error, &up.leftOut)) << error.ToUtf8();
  for (CBlockObj* b : up.doc->m_blocks)
    if (b->m_nType == kTypeMessageText) up.text = static_cast<CBlockMSGTEXT*>(b);
  EXPECT_NE(up.text, nullptr);
  return up;
}

// The first byte where two buffers differ, with its area, for a readable failure.
std::string FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b, int buffer) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    std::string area = "?";
    for (const ImageAreaRow& row : ImageAreaTable()) {
      if (row.nBuffer == buffer && static_cast<int>(i) >= row.nOffset &&
          static_cast<int>(i) < row.nOffset + row.nSize) {
        area = std::string(row.pName, row.pName + std::char_traits<char16_t>::length(row.pName));
      }
    }
    return "byte " + std::to_string(i) + " (" + area + " +" +
           std::to_string(i - static_cast<size_t>(buffer == 2 ? 0 : 0)) + "): " + std::to_string(a[i]) +
           " vs " + std::to_string(b[i]);
  }
  return "";
}

void ExpectSameImage(const ProgramImage& a, const ProgramImage& b) {
  EXPECT_EQ(FirstDifference(a.table, b.table, kImageBufferTable), "") << "table image";
  EXPECT_EQ(FirstDifference(a.program, b.program, kImageBufferProgram), "") << "program area";
  EXPECT_EQ(FirstDifference(a.pages, b.pages, 2), "") << "message-text pages";
}

// Decodes an image into a new document of the model.
std::unique_ptr<CZaradDoc> Decode(const ProgramImage& image, WORD model, bool* ok, CString* error) {
  auto doc = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, model});
  *ok = DecodeProgramImage(image, model, *doc, *error);
  return doc;
}

// Every function-block type the compiler writes, each fed by an operand or by
// the previous block, with names, flags and references, plus the output-like
// operands, a high-speed input, a data log and the program settings.
//
// Documented losses (not in the fixture because the image cannot carry them):
// blocks of a type without a function code (soft key, connector halves), an
// output without a source, an input that feeds nothing and is not high speed,
// the inversion of an output element's link, the analog filter's number, the
// start-up logo file, the download stamp and the block counts of RV, the
// positions and wires themselves (rebuilt by the layout), and parameter values
// that the record does not carry for the block's current mode.
// The function-block types a model's palette offers in an FBD.
std::vector<int> PaletteTypes(WORD model) {
  if (g_ToolboxLists.basic.empty()) BuildToolboxLists();
  std::vector<int> types;
  for (int category : {PALETTE_BASIC, PALETTE_TIME, PALETTE_SPECIAL, PALETTE_DATA, PALETTE_MATH})
    for (UINT t : PaletteEntries(category, ModelSeries(model), false)) types.push_back(static_cast<int>(t));
  return types;
}

// With types, only those (in palette order); otherwise every type with a function code
// that the document's model runs. The data log where the model runs it.
void BuildEveryType(CDiagramBuilder& d, const std::vector<int>* types = nullptr) {
  CZaradDoc& doc = d.Doc();
  std::vector<CBlockObj*> blocks;
  int n = 0;
  std::vector<int> all;
  for (int t = 300; t <= 879; ++t) all.push_back(t);
  for (int t : types ? *types : all) {
    if (CodeGroupOf(t) == CodeGroup::kNone || !ModelRunsBlockType(doc.m_wModelCode, t)) continue;
    std::unique_ptr<CBlockObj> probe = MakeBlockOfType(t, BlockContext::For(&doc));
    if (!probe) continue;
    const CBlockObj& made = *probe;
    if (typeid(made) == typeid(CBlockObj)) continue;
    CBlockObj* b = d.Add(t);
    if (t != kTypeMessageText) {
      b->m_nParam1 = n % 2;
      b->m_nParam2 = (n / 2) % 2;
    }
    if (n % 3 == 0) b->m_strName.Format(u"N%d", n);
    ++n;
    blocks.push_back(b);
  }
  // Sources: alternately an input operand and the previous function block, some inverted.
  int input = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    CBlockObj* b = blocks[i];
    if (b->InputPinCount() == 0 || b->m_nSource[0] != LINK_OPEN) continue;
    if (b->m_nPinType[0] == PIN_ANALOG) {
      CBlockObj* ai = d.Add(kTypeAnalogInput);
      CDiagramBuilder::Wire(ai, b, 0);
    } else if (i % 2 == 0 || i == 0 || blocks[i - 1]->m_nPinType[kFirstOutputPin] != PIN_DIGITAL) {
      CBlockObj* in = d.Add(kTypeInput);
      ++input;
      CDiagramBuilder::Wire(in, b, 0);
    } else {
      CDiagramBuilder::Wire(blocks[i - 1], b, 0);
      b->m_bInvert[0] = i % 4 == 1 ? 1 : 0;
    }
  }
  // A reference of a counter to another counter's value.
  for (CBlockObj* b : blocks) {
    if (b->m_nType == 800) {
      b->m_bUseRef[0] = 1;
      b->m_pRef[0] = blocks[0];
    }
  }
  // Output-like operands fed by blocks.
  CBlockObj* q = d.Add(kTypeOutput);
  CDiagramBuilder::Wire(blocks[0], q, 0);
  CBlockObj* m = d.Add(kTypeFlag);
  CDiagramBuilder::Wire(blocks[1], m, 0);
  CBlockObj* x = d.Add(kTypeOpenConnector);
  CDiagramBuilder::Wire(blocks[2], x, 0);
  CBlockObj* alone = d.Add(kTypeInput);  // high speed, feeding nothing
  static_cast<CBlockIn*>(alone)->m_bHighSpeed = 1;
  CBlockObj* hs = d.Add(kTypeInput);
  static_cast<CBlockIn*>(hs)->m_bHighSpeed = 1;
  CDiagramBuilder::Wire(hs, q, 1 < q->InputPinCount() ? 1 : 0);

  // A data log of every item kind, enabled by an input.
  if (ModelRunsBlockType(doc.m_wModelCode, kTypeDataLog)) {
    auto* log = static_cast<CBlockDataLog*>(d.Add(kTypeDataLog));
    CDiagramBuilder::Wire(d.Add(kTypeInput), log, 0);
    log->m_nParam2 = 1;
    for (int operand : {140, 605, 1320, 4003, 4231, 4300})
      log->m_items.push_back(DataLogItem{DataLogItemText(operand), u"", operand, 0});
    // The second value of the first block that records two.
    const CBlockObj* logged = *std::find_if(blocks.begin(), blocks.end(), [](const CBlockObj* b) {
      return GetMsgRecordableParams(b->m_nType).size() >= 2;
    });
    log->m_items.push_back(DataLogBlockItem(*const_cast<CBlockObj*>(logged), 1));
  }

  doc.m_strProgramName = u"PUMPS";
  doc.m_strPassword = u"1234";
  doc.m_ports[1].nAddress = 7;
  doc.m_ports[2].nRole = 0;
  doc.m_ports[2].nAddress = 9;
  doc.m_nRedundancy = 1;
  doc.m_nSyncTime = 70000;
  doc.m_nTempHigh = 80;
  doc.m_nTempLow = -30;
  doc.m_nAiFilter = 2;
  doc.m_nTickerCharMs = 300;
  doc.m_nTickerLineMs = 3000;  // as the settings dialog sets it with the time character by character
  doc.m_aqRangeType[3] = 2;
  doc.m_aqFixedValue[3] = 12.34;
  doc.m_nContrast = 5;
  doc.m_nBacklight = 1;
  // A start-up logo read from a device earlier (no file of its own).
  doc.m_bHasLogoImage = 1;
  doc.m_pLogoImage = std::make_unique<BYTE[]>(kLogoImageSize);
  for (int i = 0; i < kLogoImageSize; ++i) doc.m_pLogoImage[i] = static_cast<BYTE>(i * 37 + 5);
}

// A program of every type read back: its layout puts no text over another
// block, a connector label or a wire.
TEST(ImageDecoderTest, TheLayoutKeepsTextsClear) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CDiagramBuilder d(kDocFbd, 0x5188);
  BuildEveryType(d);
  bool ok = false;
  CString error;
  std::unique_ptr<CZaradDoc> doc = Decode(Compile(d.Doc()), 0x5188, &ok, &error);
  ASSERT_TRUE(ok) << error.ToUtf8();
  CDiagramEditor view(doc.get());
  for (const std::string& overlap : LayoutOverlaps(*doc, &view)) ADD_FAILURE() << overlap;
}

// The layout measures each block's texts once; the separation of the wires
// takes them from there. For every kind of each series (names, references,
// parameter texts, operands), the boxes kept are those the block draws where
// it stands once the decode is done.
TEST(ImageDecoderTest, KeptTextBoxesAreThoseDrawnWhereTheBlocksStand) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  int halves = 0;
  // The newer series' model whose devices run every kind (the WiFi blocks too).
  for (WORD model : {WORD{0x5288}, WORD{0x2188}}) {
    SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model);
    CDiagramBuilder d(kDocFbd, model);
    const std::vector<int> types = PaletteTypes(model);
    BuildEveryType(d, model == 0x5288 ? nullptr : &types);
    const ProgramImage image = Compile(d.Doc());
    CZaradDoc doc(NewDocumentSettings{kDocFbd, model});
    CProgramDecoder decoder(image, model, doc);
    ASSERT_TRUE(decoder.Run()) << decoder.Error().ToUtf8();
    CDiagramEditor view(&doc);
    int measured = 0, moved = 0;
    for (CBlockObj* b : doc.m_blocks) {
      SCOPED_TRACE(testing::Message() << "block " << b->m_nNumber << " type " << b->m_nType);
      std::span<const CRect> kept;
      CSize by;
      if (b->m_nType == kTypeMaleConnector || b->m_nType == kTypeFemaleConnector) {
        // The halves came after the layout: their labels are where they will stand.
        EXPECT_FALSE(decoder.DrawnTextBoxes().Find(*b, &kept, &by));
        ++halves;
        continue;
      }
      ASSERT_TRUE(decoder.DrawnTextBoxes().Find(*b, &kept, &by));
      std::vector<CRect> there(kept.begin(), kept.end());
      for (CRect& r : there) r.OffsetRect(by);
      EXPECT_EQ(there, DrawnTexts(*b, &view));
      ++measured;
      if (by != CSize(0, 0)) ++moved;
    }
    EXPECT_GT(measured, 50);
    EXPECT_GT(moved, measured / 2);  // measured where they were made, not where they stand
  }
  EXPECT_GT(halves, 0);
}

TEST(ImageDecoderTest, EveryTypeRoundTrips) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CDiagramBuilder d(kDocFbd, 0x5188);
  BuildEveryType(d);
  const ProgramImage first = Compile(d.Doc());
  bool ok = false;
  CString error;
  std::unique_ptr<CZaradDoc> decoded = Decode(first, 0x5188, &ok, &error);
  ASSERT_TRUE(ok) << error.ToUtf8();
  EXPECT_TRUE(decoded->m_undo.GetFolder().IsEmpty());
  EXPECT_EQ(decoded->m_strProgramName, CString(u"PUMPS"));
  EXPECT_EQ(decoded->m_strPassword, CString(u"1234"));
  auto* log = dynamic_cast<CBlockDataLog*>(decoded->FindBlockByNumber(kDataLogNumber));
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(log->m_items.size(), 7u);
  EXPECT_EQ(log->m_items[0].m_nOperand, 140);
  EXPECT_EQ(log->m_items[0].m_strOperand, CString(u"I108-I115"));
  EXPECT_EQ(log->m_items[1].m_strOperand, CString(u"Q005-Q012"));
  EXPECT_EQ(log->m_items[2].m_strOperand, CString(u"M4-M11"));
  EXPECT_EQ(log->m_items[6].m_nParamIndex, 1);
  ASSERT_NE(log->m_items[6].m_pBlock, nullptr);
  EXPECT_EQ(log->m_items[6].m_pBlock->m_nNumber, log->m_items[6].m_nOperand);
  const CString label = FormatString(u"B%d", log->m_items[6].m_nOperand - kFirstFunctionBlockNumber);
  EXPECT_EQ(log->m_items[6].m_strOperand.Left(label.GetLength()), label);
  const ProgramImage second = Compile(*decoded);
  ExpectSameImage(first, second);
  EXPECT_TRUE(sink.texts().empty());
}

// The block records, names, data log, settings and logo of every other model,
// with the kinds its palette offers: compile, decode, compile gives the same image.
TEST(ImageDecoderTest, EveryTypeOfEveryModelRoundTrips) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (WORD model : {WORD{0x1188}, WORD{0x2188}, WORD{0x5288}, WORD{0x6188}}) {
    SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model);
    CDiagramBuilder d(kDocFbd, model);
    const std::vector<int> types = PaletteTypes(model);
    BuildEveryType(d, &types);
    const ProgramImage first = Compile(d.Doc());
    bool ok = false;
    CString error;
    std::unique_ptr<CZaradDoc> decoded = Decode(first, model, &ok, &error);
    ASSERT_TRUE(ok) << error.ToUtf8();
    ASSERT_NE(decoded->m_pLogoImage, nullptr);
    EXPECT_EQ(decoded->m_pLogoImage[100], d.Doc().m_pLogoImage[100]);
    ExpectSameImage(first, Compile(*decoded));
  }
  EXPECT_TRUE(sink.texts().empty());
}

TEST(ImageDecoderTest, SampleDocumentsOfBothSeriesRoundTrip) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    CDiagramBuilder d(kDocFbd, model);
    SampleDocumentSize size;
    size.nFunctionBlocks = 300;
    size.nOperands = 40;
    if (model == 0x1188) size.nMessageTexts = 0;
    BuildSampleDocument(d.Doc(), size);
    DropElementsShowingMessageTexts(d.Doc());
    const ProgramImage first = Compile(d.Doc());
    bool ok = false;
    CString error;
    std::unique_ptr<CZaradDoc> decoded = Decode(first, model, &ok, &error);
    ASSERT_TRUE(ok) << error.ToUtf8();
    // Crossing wires became connector pairs, and building took no undo snapshot.
    int halves = 0;
    for (const CBlockObj* b : decoded->m_blocks) halves += b->m_nType == kTypeMaleConnector ? 1 : 0;
    EXPECT_GT(halves, 0);
    EXPECT_TRUE(decoded->m_undo.GetFolder().IsEmpty());
    const ProgramImage second = Compile(*decoded);
    SCOPED_TRACE(model);
    ExpectSameImage(first, second);
    // The decoded diagram is stored and read back like any other.
    CZaradDoc loaded;
    CString loadError;
    ASSERT_TRUE(loaded.LoadFromBytes(decoded->SaveToBytes(), "decoded.bfb", &loadError))
        << loadError.ToUtf8();
    EXPECT_EQ(loaded.m_blocks.GetCount(), decoded->m_blocks.GetCount());
    EXPECT_EQ(loaded.m_connections.GetCount(), decoded->m_connections.GetCount());
    ExpectSameImage(first, Compile(loaded));
  }
  EXPECT_TRUE(sink.texts().empty());
}

// An older-series message text: a row of text, and a row with a block's value
// between two runs of text.
TEST(ImageDecoderTest, OlderMessageTextRoundTrips) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CDiagramBuilder d(kDocFbd, 0x1188);
  CBlockObj* timer = d.Add(400);
  auto* text = d.Add<CBlockMSGTEXT>(kTypeMessageText);
  text->SetPriority(3);
  CDiagramBuilder::Wire(d.Add(kTypeInput), text, 0);
  const auto put = [&](int row, int col, const char16_t* chars) {
    for (int k = 0; chars[k] != 0; ++k)
      text->m_strTextSet1[row][col + k] = CString(std::u16string(1, chars[k]));
  };
  put(1, 1, u"PUMP 1");
  const MsgParamRow* row = FindMsgParamRow(400);
  ASSERT_NE(row, nullptr);
  ASSERT_FALSE(row->display.empty());
  const int param = row->display[0];
  const int width = GetParamDisplayWidth(param);
  ASSERT_GE(width, 3);
  ASSERT_LE(width, 8);
  put(2, 1, u"T=");
  put(2, 4 + width, u"S");
  auto e = std::make_unique<CWidget>(60, 36, width * 20, 36, 0x808080);
  e->m_nRow = 2;
  e->m_nCol = 4;
  e->m_pBlock = timer;
  e->m_nNumber = timer->m_nNumber;
  e->m_nParam = param;
  e->m_nKind = 0;
  e->m_nWidth = width;
  text->m_ElementsSet1[1].push_back(std::move(e));

  const ProgramImage first = Compile(d.Doc());
  bool ok = false;
  CString error;
  std::unique_ptr<CZaradDoc> decoded = Decode(first, 0x1188, &ok, &error);
  ASSERT_TRUE(ok) << error.ToUtf8();
  auto* back = dynamic_cast<CBlockMSGTEXT*>(decoded->FindBlockByNumber(9001));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPriority(), 3);
  EXPECT_EQ(back->m_strTextSet1[1][1], CString(u"P"));
  EXPECT_EQ(back->m_strTextSet1[1][4], CString(u"P"));
  EXPECT_EQ(back->m_strTextSet1[2][2], CString(u"="));
  EXPECT_EQ(back->m_strTextSet1[2][4 + width], CString(u"S"));
  ASSERT_EQ(back->m_ElementsSet1[1].size(), 1u);
  const CWidget& element = *back->m_ElementsSet1[1].front();
  EXPECT_EQ(element.m_nCol, 4);
  EXPECT_EQ(element.m_nParam, param);
  EXPECT_EQ(element.m_nWidth, width);
  EXPECT_EQ(element.m_pBlock, decoded->FindBlockByNumber(9000));
  ExpectSameImage(first, Compile(*decoded));
  EXPECT_TRUE(sink.texts().empty());
}

// Newer-series message texts with every element kind on both character sets,
// I/O names and text rows with blanks in them: the pages come back unchanged.
TEST(ImageDecoderTest, MessageTextsOfEveryElementKindRoundTrip) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (WORD model : {WORD{0x5188}, WORD{0x6188}}) {
    SCOPED_TRACE(model);
    CDiagramBuilder d(kDocFbd, model);
    d.Doc().m_nCharSet1 = 0;
    d.Doc().m_nCharSet2 = 2;
    d.Doc().m_nScopeTime = 0x0123;
    CBlockObj* in = d.Add(kTypeInput);
    CBlockObj* counter = d.Add(800);
    CDiagramBuilder::Wire(in, counter, 1);
    CDiagramBuilder::Wire(counter, d.Add(kTypeOutput), 0);
    CBlockObj* ai = d.Add(kTypeAnalogInput);
    CBlockObj* am = d.Add(kTypeAnalogFlag);
    CBlockObj* q = d.Doc().FindBlockByNumber(kFirstOutputOperand);
    auto* text = d.Add<CBlockMSGTEXT>(kTypeMessageText);
    CDiagramBuilder::Wire(d.Add(kTypeInput), text, 0);
    auto* text2 = d.Add<CBlockMSGTEXT>(kTypeMessageText);
    CDiagramBuilder::Wire(d.Add(kTypeInput), text2, 0);
    CBlockMSGTEXT* on = text;
    const auto element = [&](int set, int row, int col, int width, int kind, CBlockObj* block) {
      auto e = std::make_unique<CWidget>();
      e->m_nRow = row, e->m_nCol = col, e->m_nWidth = width, e->m_nKind = kind;
      e->m_pBlock = block;
      e->m_nNumber = block ? block->m_nNumber : -1;
      CWidget* raw = e.get();
      on->Elements(set, row - 1)->push_back(std::move(e));
      return raw;
    };
    const auto names = [](CWidget* e, const char16_t* off, const char16_t* on) {
      for (int k = 0; k < 8; ++k) {
        e->m_strCell[1][k + 1] = CString(std::u16string(1, off[k]));
        e->m_strCell[2][k + 1] = CString(std::u16string(1, on[k]));
      }
    };
    element(0, 1, 1, 6, 1, counter)->m_nParam = 17;  // B1's second value (its on threshold)
    element(0, 1, 8, 4, MSGELEM_UNSET, ai);
    element(0, 1, 15, 7, MSGELEM_UNSET, am);
    element(0, 3, 10, 8, MSGELEM_UNSET, text)->m_nParam = 34;  // the block's own value
    names(element(0, 2, 1, 8, MSGELEM_IOSTATUS, in), u"PUMP OFF", u" RUN  1 ");
    element(0, 2, 10, 11, MSGELEM_SCALETIME, counter)->m_nOption = 0xF5;
    CWidget* bar = element(0, 3, 1, 6, MSGELEM_BARGRAPH, counter);
    bar->m_nMin = -5, bar->m_nMax = 300;
    names(element(0, 4, 1, 8, MSGELEM_IOSTATUS, q), u"  Q 1   ", u"ON      ");
    CWidget* pointer = element(1, 1, 1, 12, MSGELEM_POINTER, counter);
    pointer->m_nMin = 1, pointer->m_nMax = 2;
    CWidget* scope = element(1, 2, 13, 12, MSGELEM_SCOPE, counter);
    scope->m_nMin = 3, scope->m_nMax = 4;
    names(element(0, 4, 10, 8, MSGELEM_IOSTATUS, in), u"A B C D ", u"        ");
    // The second text: a picture over four rows, a name and a scale time beside it.
    on = text2;
    element(0, 1, 1, 12, MSGELEM_GRAPH, nullptr)->m_nOption = 9;
    names(element(0, 1, 13, 8, MSGELEM_IOSTATUS, counter), u"COUNT   ", u"  FULL  ");
    element(0, 2, 13, 11, MSGELEM_SCALETIME, counter);
    element(1, 3, 1, 8, MSGELEM_IOSTATUS, q)->m_strCell[1][1] = CString();  // an empty letter
    const std::u16string row3 = u"T = 1 2";
    for (size_t k = 0; k < row3.size(); ++k) text->m_strTextSet1[3][10 + k] = CString(row3.substr(k, 1));
    text->m_strTextSet2[4][14] = u" ";
    text->m_strTextSet2[4][15] = u"x";

    DownloadImage first;
    ASSERT_TRUE(PrepareDownload(d.Doc(), &first, Stamp()))
        << (sink.texts().empty() ? std::string() : sink.texts()[0].ToUtf8());
    bool ok = false;
    CString error;
    std::unique_ptr<CZaradDoc> decoded = Decode(first.image, model, &ok, &error);
    ASSERT_TRUE(ok) << error.ToUtf8();
    auto* back = dynamic_cast<CBlockMSGTEXT*>(decoded->FindBlockByNumber(text->m_nNumber));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->m_ElementsSet1[1].size(), 2u);
    EXPECT_EQ(back->m_ElementsSet1[1][0]->m_strCell[1][5], CString(u" "));  // the blank of "PUMP OFF"
    EXPECT_EQ(back->m_ElementsSet1[1][0]->m_strCell[2][1], CString(u" "));
    DownloadImage second;
    ASSERT_TRUE(PrepareDownload(*decoded, &second, Stamp()));
    ExpectSameImage(first.image, second.image);
    EXPECT_EQ(first.textChecksum, second.textChecksum);
    EXPECT_EQ(first.imageChecksum, second.imageChecksum);
  }
  EXPECT_TRUE(sink.texts().empty());
}

// Q0 fed by B0, whose inputs 0 and 1 come from B1 and B2.
TEST(ImageDecoderTest, LayoutInColumnsAndRows) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  CBlockObj* b0 = d.Add(kTypeAnd);
  CBlockObj* b1 = d.Add(kTypeOr);
  CBlockObj* b2 = d.Add(400);
  CBlockObj* q0 = d.Add(kTypeOutput);
  CBlockObj* i0 = d.Add(kTypeInput);
  CDiagramBuilder::Wire(b1, b0, 0);
  CDiagramBuilder::Wire(b2, b0, 1);
  CDiagramBuilder::Wire(b0, q0, 0);
  CDiagramBuilder::Wire(i0, b1, 0);
  CDiagramBuilder::Wire(i0, b2, 0);
  const ProgramImage image = Compile(d.Doc());
  bool ok = false;
  CString error;
  std::unique_ptr<CZaradDoc> doc = Decode(image, 0x5188, &ok, &error);
  ASSERT_TRUE(ok);
  const auto at = [&](int number) {
    CBlockObj* b = doc->FindBlockByNumber(number);
    return b ? b->m_ptPos : CPoint(-1, -1);
  };
  // Four columns: I0 leftmost at one pitch, then B1 and B2, B0, and Q0 on the
  // right; the pitches are the least distances, wider where texts need room.
  EXPECT_EQ(at(100), CPoint(75, 55));
  EXPECT_EQ(at(9001).x, at(9002).x);
  EXPECT_GE(at(9001).x - at(100).x, 75);
  EXPECT_GE(at(9000).x - at(9001).x, 75);
  EXPECT_GE(at(600).x - at(9000).x, 75);
  for (int number : {600, 9000, 9001}) EXPECT_EQ(at(number).y, 55) << number;
  EXPECT_GE(at(9002).y - at(9001).y, 55);
  // The wires: I0 feeds two blocks, each pin once.
  EXPECT_EQ(doc->m_connections.GetCount(), 5);
  EXPECT_EQ(doc->FindBlockByNumber(9000)->m_nSource[0], 9001);
  EXPECT_EQ(doc->FindBlockByNumber(9000)->m_nSource[1], 9002);
  // The layout fits one page, which keeps its size.
  EXPECT_EQ(doc->m_nPagesAcross, 1);
  EXPECT_EQ(doc->m_nPagesDown, 1);
}

// ---- Single fields ---------------------------------------------------------------

// An image of one compiled document, to patch (CompileToPatch).
void SmallImage(ProgramImage* image, WORD model = 0x5188) {
  CDiagramBuilder d(kDocFbd, model);
  CBlockObj* b0 = d.Add(kTypeAnd);
  CBlockObj* q0 = d.Add(kTypeOutput);
  CBlockObj* i0 = d.Add(kTypeInput);
  CDiagramBuilder::Wire(i0, b0, 0);
  CDiagramBuilder::Wire(b0, q0, 0);
  CompileToPatch(d.Doc(), image);
}

void PutWord(std::vector<BYTE>& buffer, size_t at, int word) {
  buffer[at] = static_cast<BYTE>(word & 0xFF);
  buffer[at + 1] = static_cast<BYTE>(word >> 8);
}

size_t AreaOffset(const char16_t* name) {
  return static_cast<size_t>(FindImageAreaRow(name)->nOffset);
}

TEST(ImageDecoderTest, PinWordsAndOperandIndices) {
  ProgramImage image;
  ASSERT_NO_FATAL_FAILURE(SmallImage(&image));
  // The AND record: code 01 00, then its four input words.
  PutWord(image.program, 2, 0xF400);  // open, inverted
  PutWord(image.program, 4, 0x7405);  // B5 inverted: no such record, so open
  PutWord(image.program, 6, 0x0003);  // I3
  PutWord(image.program, 8, 0x012C);  // I300: outside the inputs, open
  // Area F: two flags naming the single Low block.
  PutWord(image.table, AreaOffset(u"F"), 0x3005);
  PutWord(image.table, AreaOffset(u"F") + 2, 0x3009);
  bool ok = false;
  CString error;
  std::unique_ptr<CZaradDoc> doc = Decode(image, 0x5188, &ok, &error);
  ASSERT_TRUE(ok) << error.ToUtf8();
  CBlockObj* and0 = doc->FindBlockByNumber(9000);
  ASSERT_NE(and0, nullptr);
  EXPECT_EQ(and0->m_nSource[0], LINK_OPEN);
  EXPECT_EQ(and0->m_bInvert[0], 1);
  EXPECT_EQ(and0->m_nSource[1], LINK_OPEN);
  EXPECT_EQ(and0->m_nSource[2], 103);
  EXPECT_EQ(and0->m_nSource[3], LINK_OPEN);
  EXPECT_EQ(and0->m_nParam2, 1);  // basic logic comes back protected
  int lows = 0;
  for (const CBlockObj* b : doc->m_blocks) lows += b->m_nType == kTypeLowSignal ? 1 : 0;
  EXPECT_EQ(lows, 1);
  EXPECT_EQ(doc->FindBlockByNumber(1316)->m_nSource[0], 1870);
  EXPECT_EQ(doc->FindBlockByNumber(1317)->m_nSource[0], 1870);
}

// A value element comes back with the label the editors give its parameter, where that
// label is not the parameter's name ("Pre-warning time" for parameter 12), on both series.
TEST(ImageDecoderTest, AValueElementComesBackWithTheLabelTheEditorsGiveIt) {
  struct Case {
    int type, param;
    const char16_t* label;
  };
  const Case cases[] = {
      {kTypeSLS, 12, u"Pre-warning time"},
      {kTypeSLS, 13, u"Pre-warning period"},
      {kTypeHCOUNTER, 19, u"Maintenance..."},
      {kTypeTHTRG, 37, u"On..."},
      {kTypeTHTRG, 38, u"Off..."},
      {kTypeACOMP, 30, u"Ax(Amplified) - Ay..."},
      {kTypeAC, 77, u"Time Z"},
  };
  int checked = 0;
  for (const WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    for (const Case& c : cases) {
      if (!ModelRunsBlockType(model, c.type)) continue;  // the astronomical clock on the older series
      const std::vector<int> shown = GetMsgDisplayParams(c.type, model == 0x5188);
      const auto at = std::find(shown.begin(), shown.end(), c.param);
      if (at == shown.end()) continue;  // not shown on this series
      SCOPED_TRACE(std::to_string(model) + " type " + std::to_string(c.type) + " parameter " +
                   std::to_string(c.param));
      CDiagramBuilder d(kDocFbd, model);
      auto* msg = d.Add<CBlockMSGTEXT>(kTypeMessageText);
      CDiagramBuilder::Wire(d.Add(kTypeInput), msg, 0);
      CBlockObj* shower = d.Add(c.type);
      for (int pin = 0; pin < shower->m_nInputs && pin < kFirstOutputPin; ++pin)
        if (shower->m_nSource[pin] == LINK_OPEN)
          CDiagramBuilder::Wire(d.Add(shower->m_nPinType[pin] == PIN_ANALOG ? kTypeAnalogInput : kTypeInput),
                                shower, pin);
      auto e = std::make_unique<CWidget>();
      e->m_nRow = 1, e->m_nCol = 1, e->m_nKind = static_cast<int>(at - shown.begin()), e->m_nParam = c.param;
      e->m_nWidth = GetParamDisplayWidth(c.param);
      e->m_pBlock = shower, e->m_nNumber = shower->m_nNumber;
      e->m_strLabel = CString(c.label);
      msg->Elements(0, 0)->push_back(std::move(e));
      const UploadedText up = UploadMessageText(Compile(d.Doc()), model);
      ASSERT_NE(up.text, nullptr);
      CBlockMSGTEXT* back = up.text;
      const auto& line = *back->Elements(0, 0);
      ASSERT_EQ(line.size(), 1u);
      EXPECT_EQ(line.front()->m_nParam, c.param);
      EXPECT_EQ(line.front()->m_strLabel.ToUtf8(), CString(c.label).ToUtf8());
      ++checked;
    }
  }
  // Each of them is shown on both series whose devices run its block.
  EXPECT_EQ(checked, 13);
}

// An element of the message text's own value comes back as the editors place it: its kind
// the value's place in the message text's list (acknowledge status 34, then parameters 1 to
// 3), on both series.
TEST(ImageDecoderTest, AnElementOfTheMessageTextsOwnValueComesBackAsPlaced) {
  constexpr int kOwnValues[] = {34, 1, 2, 3};
  for (const WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::to_string(model) + " position " + std::to_string(k));
      CDiagramBuilder d(kDocFbd, model);
      auto* msg = d.Add<CBlockMSGTEXT>(kTypeMessageText);
      CDiagramBuilder::Wire(d.Add(kTypeInput), msg, 0);
      auto e = std::make_unique<CWidget>();
      e->m_nRow = 1, e->m_nCol = 2, e->m_nKind = k, e->m_nParam = kOwnValues[k];
      e->m_nWidth = GetParamDisplayWidth(e->m_nParam);
      e->m_pBlock = msg, e->m_nNumber = msg->m_nNumber;
      const int width = e->m_nWidth;
      msg->Elements(0, 0)->push_back(std::move(e));
      const UploadedText up = UploadMessageText(Compile(d.Doc()), model);
      ASSERT_NE(up.text, nullptr);
      EXPECT_TRUE(up.leftOut.empty());
      CBlockMSGTEXT* back = up.text;
      const auto& line = *back->Elements(0, 0);
      ASSERT_EQ(line.size(), 1u);
      EXPECT_EQ(line.front()->m_nKind, k);
      EXPECT_EQ(line.front()->m_nParam, kOwnValues[k]);
      EXPECT_EQ(line.front()->m_nCol, 2);
      EXPECT_EQ(line.front()->m_nWidth, width);
      EXPECT_EQ(line.front()->m_pBlock, back);
    }
  }
}

// A block's value in a message text names its parameter by its position among those the
// block's type shows on the series (the list the editors offer and PC->Device checks):
// each position comes back as that parameter, on both series, also where the two series'
// lists differ (the analog watchdog's newer list starts at its second parameter, the
// random generator's is shorter there). A position past the list comes back as no
// parameter the type does not show there: the older series leaves the element out and
// says so, the newer keeps it without a parameter (PC->Device then names its position).
TEST(ImageDecoderTest, AValueElementComesBackAsTheParameterItsTypeShowsThere) {
  for (const WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    const bool newer = model == 0x5188;
    for (const int type : {kTypeAWDOG, kTypeRG}) {
      const std::vector<int> shown = GetMsgDisplayParams(type, newer);
      ASSERT_FALSE(shown.empty()) << type;
      for (int k = 0; k <= static_cast<int>(shown.size()); ++k) {
        const bool past = k == static_cast<int>(shown.size());
        SCOPED_TRACE(std::to_string(model) + " type " + std::to_string(type) + " position " +
                     std::to_string(k));
        CDiagramBuilder d(kDocFbd, model);
        auto* msg = d.Add<CBlockMSGTEXT>(kTypeMessageText);
        CDiagramBuilder::Wire(d.Add(kTypeInput), msg, 0);
        CBlockObj* shower = d.Add(type);
        CDiagramBuilder::Wire(d.Add(kTypeInput), shower, 0);
        auto e = std::make_unique<CWidget>();
        const int sent = past ? k - 1 : k;  // a position past the list is written over the last one
        e->m_nRow = 1, e->m_nCol = 1, e->m_nKind = sent;
        e->m_nParam = shown[static_cast<size_t>(sent)];
        e->m_nWidth = GetParamDisplayWidth(e->m_nParam);
        e->m_pBlock = shower, e->m_nNumber = shower->m_nNumber;
        msg->Elements(0, 0)->push_back(std::move(e));
        ProgramImage image;
        ASSERT_NO_FATAL_FAILURE(CompileToPatch(d.Doc(), &image));
        if (past) {
          // The value record of line 1: the older series' in area C (its position in byte 5,
          // the random generator's one higher), the newer's at the start of the first page
          // (its position in the top four bits of the block's word).
          const int shift = !newer && type == kTypeRG ? 1 : 0;
          if (newer) {
            ASSERT_EQ(image.pages.at(0), 2);
            ASSERT_EQ(image.pages.at(3) >> 4, sent);
            image.pages[3] = static_cast<BYTE>((image.pages[3] & 0x0F) | (k << 4));
          } else {
            const size_t rec = AreaOffset(u"C");
            ASSERT_EQ(image.table.at(rec), 2);
            ASSERT_EQ(image.table.at(rec + 5), sent + shift);
            image.table[rec + 5] = static_cast<BYTE>(k + shift);
          }
        }
        const UploadedText up = UploadMessageText(image, model);
        ASSERT_NE(up.text, nullptr);
        const std::vector<CComposedText>& leftOut = up.leftOut;
        CBlockMSGTEXT* back = up.text;
        const auto& line = *back->Elements(0, 0);
        if (!past) {
          ASSERT_EQ(line.size(), 1u);
          EXPECT_EQ(line.front()->m_nKind, k);
          EXPECT_EQ(line.front()->m_nParam, shown[static_cast<size_t>(k)]);
          EXPECT_TRUE(leftOut.empty());
          continue;
        }
        for (const auto& element : line) EXPECT_EQ(element->m_nParam, -1) << "position " << element->m_nKind;
        if (!newer) {
          EXPECT_TRUE(line.empty());
          EXPECT_EQ(leftOut.size(), 1u);
        }
      }
    }
  }
}

TEST(ImageDecoderTest, NamesOfBothSeries) {
  for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    ProgramImage image;
    ASSERT_NO_FATAL_FAILURE(SmallImage(&image, model));
    PutWord(image.table, AreaOffset(u"A"), 0);
    const std::vector<BYTE> older = {0x41, 0x42, 0x43, 0x5B, 0x5B, 0x5B, 0x5B, 0x5B};
    const std::vector<BYTE> newer = {0x41, 0x42, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    const std::vector<BYTE>& name = model == 0x1188 ? older : newer;
    std::copy(name.begin(), name.end(), image.table.begin() + static_cast<long>(AreaOffset(u"B")));
    bool ok = false;
    CString error;
    std::unique_ptr<CZaradDoc> doc = Decode(image, model, &ok, &error);
    ASSERT_TRUE(ok) << error.ToUtf8();
    EXPECT_EQ(doc->FindBlockByNumber(9000)->m_strName, CString(model == 0x1188 ? u"ABC" : u"AB"));
  }
}

// Area A read as the device lists it: a record takes the first entry with its
// index, unless an entry of a greater index or the end mark comes first.
TEST(ImageDecoderTest, NamesFollowTheOrderOfTheNameList) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  for (int i = 0; i < 6; ++i) CDiagramBuilder::Wire(d.Add(kTypeInput), d.Add(kTypeAnd), 0);
  ProgramImage image;
  ASSERT_NO_FATAL_FAILURE(CompileToPatch(d.Doc(), &image));
  const int entries[] = {1, 3, 1, 5, 5, 2, 0xFFFF, 4};
  for (size_t p = 0; p < std::size(entries); ++p) {
    PutWord(image.table, AreaOffset(u"A") + 2 * p, entries[p]);
    const std::string name = "P" + std::to_string(p) + "      ";
    std::copy(name.begin(), name.end(), image.table.begin() + static_cast<long>(AreaOffset(u"B") + 8 * p));
  }
  bool ok = false;
  CString error;
  std::unique_ptr<CZaradDoc> doc = Decode(image, 0x5188, &ok, &error);
  ASSERT_TRUE(ok) << error.ToUtf8();
  const char16_t* expected[] = {u"", u"P0", u"", u"P1", u"", u"P3"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(doc->FindBlockByNumber(9000 + i)->m_strName, CString(expected[i])) << "B" << i;
}

TEST(ImageDecoderTest, EmptyProgramAreaStillGivesTheOutputs) {
  ProgramImage image;
  ASSERT_NO_FATAL_FAILURE(SmallImage(&image));
  std::fill(image.program.begin(), image.program.end(), 0xFF);
  PutWord(image.table, AreaOffset(u"E"), 0x0000);       // Q0 fed by I0
  PutWord(image.table, AreaOffset(u"E") + 10, 0x0001);  // Q5 fed by I1
  bool ok = false;
  CString error;
  std::unique_ptr<CZaradDoc> doc = Decode(image, 0x5188, &ok, &error);
  ASSERT_TRUE(ok) << error.ToUtf8();
  EXPECT_NE(doc->FindBlockByNumber(600), nullptr);
  EXPECT_NE(doc->FindBlockByNumber(605), nullptr);
  EXPECT_EQ(doc->FindBlockByNumber(601), nullptr);
  EXPECT_EQ(doc->m_connections.GetCount(), 2);
}

// ---- Damaged images --------------------------------------------------------------

struct DamageCase {
  const char* name;
  std::function<void(ProgramImage&)> damage;
};

class DamagedImageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedImageTest, IsRefusedAndLeavesTheDocumentEmpty) {
  ProgramImage image;
  ASSERT_NO_FATAL_FAILURE(SmallImage(&image));
  GetParam().damage(image);
  bool ok = true;
  CString error;
  std::unique_ptr<CZaradDoc> doc = Decode(image, 0x5188, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_TRUE(doc->m_blocks.IsEmpty());
  EXPECT_TRUE(doc->m_connections.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedImageTest,
    testing::Values(
        DamageCase{"ShortTable", [](ProgramImage& i) { i.table.resize(100); }},
        DamageCase{"ProgramNotInSteps", [](ProgramImage& i) { i.program.resize(130, 0xFF); }},
        DamageCase{"ProgramTooLarge", [](ProgramImage& i) { i.program.resize(kProgramAreaMax + 128, 0xFF); }},
        DamageCase{"PagesNotWhole", [](ProgramImage& i) { i.pages.resize(64, 0xFF); }},
        DamageCase{"TooManyPages", [](ProgramImage& i) { i.pages.resize(17 * kTextPageSize, 0xFF); }},
        DamageCase{"UnknownCode", [](ProgramImage& i) { i.program[0] = 0xEE; }},
        DamageCase{"RecordCutOff",
                   [](ProgramImage& i) {
                     // NOT records, then a counter record that runs past the end of J.
                     std::fill(i.program.begin(), i.program.end(), 0xFF);
                     const size_t notSize = MakeBlockOfType(kTypeNot)->m_wMemSize;
                     const size_t counterSize = MakeBlockOfType(800)->m_wMemSize;
                     size_t at = 0;
                     while (i.program.size() - at >= counterSize) {
                       i.program[at] = 0x03;
                       i.program[at + 1] = 0x00;
                       at += notSize;
                     }
                     i.program[at] = 0x2B;
                     i.program[at + 1] = 0x40;
                   }},
        DamageCase{"TooManyRecords",
                   [](ProgramImage& i) {
                     // An NOT record is the shortest; fill J with them.
                     i.program.assign(kProgramAreaMax, 0xFF);
                     CBlockObj* probe = CreateBlockOfType(kTypeNot);
                     const size_t size = probe->m_wMemSize;
                     delete probe;
                     for (size_t at = 0; at + size <= i.program.size(); at += size) {
                       i.program[at] = 0x03;
                       i.program[at + 1] = 0x00;
                     }
                   }},
        DamageCase{"OtherSeries", [](ProgramImage& i) { PutWord(i.table, AreaOffset(u"M1"), 0x1188); }},
        DamageCase{"DataLogTooLong",
                   [](ProgramImage& i) {
                     PutWord(i.table, AreaOffset(u"DL") + 2, 0);
                     PutWord(i.table, AreaOffset(u"DL") + 4, 189);
                   }},
        DamageCase{"MoreTextsThanPages",
                   [](ProgramImage& i) {
                     i.pages.assign(kTextPageSize, 0xFF);
                     std::fill(i.program.begin(), i.program.end(), 0xFF);
                     for (size_t at = 0; at < 16; at += 8) {  // two message-text records
                       i.program[at] = 0x34;
                       i.program[at + 1] = 0x40;
                     }
                   }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
