// The diagram file: layout, optional items, old forms, fix-ups after loading,
// damaged files, and the open and save paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "blocks/block_factory.h"
#include "blocks/counter_blocks.h"
#include "blocks/data_log_block.h"
#include "blocks/ladder_blocks.h"
#include "blocks/time_blocks.h"
#include "model/block_codes.h"
#include "model/block_comment.h"
#include "model/connect_line_obj.h"
#include "model/diagram_draw.h"
#include "model/diagram_limits.h"
#include "model/model_table.h"
#include "model/shell_context.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/archive.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "support/fake_contexts.h"
#include "support/fixture_bytes.h"
#include "support/fixture_files.h"
#include "support/sample_document.h"
#include "support/window_mark.h"

namespace {

namespace fs = std::filesystem;

int IntAt(const std::vector<BYTE>& b, size_t at) {
  return static_cast<int>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24);
}

// Offset of the first byte where two files differ.
size_t FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

class FileFormatTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_CurrentModelCode = 0x5188;
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  std::unique_ptr<CZaradDoc> NewDoc(int kind = kDocFbd, WORD model = 0x5188) {
    NewDocumentSettings settings;
    settings.nKind = kind;
    settings.wModelCode = model;
    return std::make_unique<CZaradDoc>(settings);
  }

  // A damaged string of a block's record (the first byte of its head made 0x00: the rest of
  // the record reads out of step) refuses the file naming the place: "(<place> at offset N
  // is damaged) File: damaged.bfb", in Chinese "内容无效。（<chinese>N<chineseEnd>）文件：damaged.bfb".
  void ExpectDamagedStringNamed(CZaradDoc& doc, CString& string, const std::string& place,
                                const std::string& chinese, const std::string& chineseEnd) {
    SCOPED_TRACE(place);
    const std::vector<BYTE> good = doc.SaveToBytes();
    // The string's head: four bytes before where one more character shows.
    const CString kept = string;
    string += u"Z";
    const size_t head = FirstDifference(good, doc.SaveToBytes()) - 3;
    string = kept;
    ASSERT_EQ(
        std::vector<BYTE>(good.begin() + static_cast<long>(head), good.begin() + static_cast<long>(head) + 3),
        (std::vector<BYTE>{0xFF, 0xFE, 0xFF}));
    std::vector<BYTE> damaged = good;
    damaged[head] = 0x00;
    const std::string at = std::to_string(head);
    CString error;
    auto loaded = NewDoc(doc.m_nKind);
    EXPECT_FALSE(loaded->LoadFromBytes(damaged, "damaged.bfb", &error));
    EXPECT_NE(error.ToUtf8().find("(" + place + " at offset " + at + " is damaged) File: damaged.bfb"),
              std::string::npos)
        << error.ToUtf8();
    g_LanguageIsChinese = 1;
    loaded = NewDoc(doc.m_nKind);
    EXPECT_FALSE(loaded->LoadFromBytes(damaged, "damaged.bfb", &error));
    g_LanguageIsChinese = 0;
    EXPECT_NE(error.ToUtf8().find("内容无效。（" + chinese + at + chineseEnd + "）文件：damaged.bfb"),
              std::string::npos)
        << error.ToUtf8();
  }

  // A ladder diagram: power bus, contact on I1, coil on Q1, wired; names and slider settings.
  static void BuildLadder(CZaradDoc& doc) {
    doc.MakePowerBus();  // sized to the base, as a new ladder document has it
    CBlockObj* bus = doc.m_powerBus.GetHead();
    CBlockObj* contact = doc.AddBlock(MakeBlockOfType(700));
    CBlockObj* coil = doc.AddBlock(MakeBlockOfType(703));
    for (auto [src, dst] : {std::pair{bus, contact}, std::pair{contact, coil}}) {
      auto wire = std::make_unique<CConnectLineObj>();
      wire->m_nStartNumber = src->m_nNumber;
      wire->m_nEndNumber = dst->m_nNumber;
      wire->m_nStartPin = kFirstOutputPin;
      wire->m_nEndPin = 0;
      wire->m_points = {CPoint(1, 2), CPoint(3, 4)};
      dst->m_nSource[0] = src->m_nNumber;
      doc.m_connections.AddTail(std::move(wire));
    }
    doc.m_operandNames[100] = CString(u"Start");
    doc.m_operandNames[600] = CString(u"Pump");
    doc.m_analogSimSettings[4000] = AnalogSimSetting{{1, 2, 3, 4, 5}};
  }

  fs::path WriteFile(const std::string& name, const std::vector<BYTE>& bytes) {
    fs::create_directories(m_dir);
    fs::path p = m_dir / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

  // Expects the load to fail and to leave an empty document whose settings
  // are those it had before.
  void ExpectCleanFailure(CZaradDoc& doc, const std::vector<BYTE>& bytes, const std::string& what) {
    ExpectCleanFailure(doc, bytes, what, doc.SaveToBytes());
  }
  // An empty `before` skips the comparison of the settings.
  void ExpectCleanFailure(CZaradDoc& doc, const std::vector<BYTE>& bytes, const std::string& what,
                          const std::vector<BYTE>& before) {
    SCOPED_TRACE(what);
    CString error;
    EXPECT_FALSE(doc.LoadFromBytes(bytes, "damaged.bfb", &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_TRUE(doc.m_blocks.IsEmpty() && doc.m_connections.IsEmpty() && doc.m_comments.IsEmpty() &&
                doc.m_powerBus.IsEmpty());
    if (!before.empty()) {
      EXPECT_EQ(doc.SaveToBytes(), before);
    }
  }

  RecordingMessageSink m_sink;
  ScopedMessageSink m_sinkScope{&m_sink};
  fs::path m_dir = fs::temp_directory_path() / ("zovuzi_file_format_" + std::to_string(::getpid()));
};

TEST_F(FileFormatTest, NewDocumentHeadAndSettingsRoundTrip) {
  auto doc = NewDoc();
  doc->m_strProgramName = CString(u"Tank");
  doc->m_strPassword = CString(u"pw");
  doc->m_fZoom = 1.5f;
  doc->m_strCustomer = CString(u"ACME \u6e29");
  doc->m_strVersion3 = CString(u"v3");
  doc->m_strComment = CString(u"line1\r\nline2");
  doc->m_nSyncTime = 7000;
  doc->m_ports[2].nBaudRate = 9;
  doc->m_ports[1].nReserved = 77;
  doc->m_bKeepOutputs = 0;
  doc->m_aqRangeType[31] = 1;
  doc->m_aqFixedValue[5] = 2.5;
  doc->m_nContrast = 3;
  doc->m_nTickerLineMs = 20000;
  doc->m_nAiRangeType1 = 1;
  doc->m_rcDiagram = CRect(0, 0, 3000, 2000);
  doc->m_nPagesAcross = 3;
  const std::vector<BYTE> bytes = doc->SaveToBytes();

  ASSERT_GE(bytes.size(), 144u);
  for (int i = 0; i < kMarkerCount; ++i) EXPECT_EQ(bytes[i], i < 3 ? 0x55 : 0xAA) << "marker " << i;
  EXPECT_EQ(IntAt(bytes, 100), 0);
  EXPECT_EQ(IntAt(bytes, 104), 3);
  EXPECT_EQ(IntAt(bytes, 108), 1);
  for (size_t at = 112; at < 144; at += 4) EXPECT_EQ(IntAt(bytes, at), 1);

  auto loaded = NewDoc();
  CString error;
  ASSERT_TRUE(loaded->LoadFromBytes(bytes, "new.bfb", &error)) << error.ToUtf8();
  EXPECT_EQ(loaded->m_strProgramName, CString(u"Tank"));
  EXPECT_EQ(loaded->m_strCustomer, doc->m_strCustomer);
  EXPECT_EQ(loaded->m_fZoom, 1.5f);
  EXPECT_EQ(loaded->m_ports[2], doc->m_ports[2]);
  EXPECT_EQ(loaded->m_ports[1].nReserved, 77);
  EXPECT_EQ(loaded->m_aqRangeType, doc->m_aqRangeType);
  EXPECT_EQ(loaded->m_aqFixedValue, doc->m_aqFixedValue);
  EXPECT_EQ(loaded->m_nTickerLineMs, 20000);
  EXPECT_EQ(loaded->m_nAiRangeType1, 1);
  EXPECT_EQ(loaded->m_rcDiagram, doc->m_rcDiagram);
  EXPECT_EQ(loaded->m_wModelCode, 0x5188);
  EXPECT_EQ(loaded->m_strModelName, doc->m_strModelName);
  EXPECT_EQ(loaded->SaveToBytes(), bytes);
}

// A diagram drawn on a larger screen opens on a base that holds all of it: every
// block, wire and comment lies where it can be scrolled to and printed. The file's
// own page counts stay (saved again, the file is the same); a smaller grid that
// would leave part of the diagram out is not offered.
TEST_F(FileFormatTest, OpeningGrowsTheBaseToHoldEveryElement) {
  auto inside = [](const CZaradDoc& doc) {
    const CRect page = GetDiagramPageRect(doc);
    for (const CBlockObj* b : doc.m_blocks) {
      CRect body;
      b->GetBodyRect(&body);
      if (body.right > page.right || body.bottom > page.bottom) return false;
    }
    for (const CConnectLineObj* w : doc.m_connections)
      for (const CPoint& p : w->m_points)
        if (p.x > page.right || p.y > page.bottom) return false;
    for (const CBlockComment* c : doc.m_comments)
      if (c->m_ptPos.x + c->m_size.cx > page.right || c->m_ptPos.y + c->m_size.cy > page.bottom) return false;
    return true;
  };
  NewDocumentSettings small;
  small.sizePage = CSize(1024, 600);
  for (const char* name : kFixtureDiagrams) {
    SCOPED_TRACE(name);
    const std::vector<BYTE> bytes = ReadFixtureBytes(name);
    CZaradDoc doc(small);
    CString error;
    ASSERT_TRUE(doc.LoadFromBytes(bytes, name, &error)) << error.ToUtf8();
    EXPECT_TRUE(inside(doc));
  }

  auto doc = NewDoc();
  doc->m_sizePage = CSize(1000, 700);
  doc->m_nPagesAcross = 2;
  doc->m_nPagesDown = 1;
  doc->AddBlock(MakeBlockOfType(300))->m_ptPos = CPoint(100, 100);
  auto comment = std::make_unique<CBlockComment>();
  comment->m_ptPos = CPoint(200, 1500);
  comment->m_size = CSize(100, 300);  // reaches 1800: three pages down
  doc->m_comments.AddTail(std::move(comment));
  const std::vector<BYTE> bytes = doc->SaveToBytes();
  auto loaded = NewDoc();
  loaded->m_sizePage = CSize(1000, 700);
  CString error;
  ASSERT_TRUE(loaded->LoadFromBytes(bytes, "x", &error)) << error.ToUtf8();
  EXPECT_EQ(DiagramPagesAcross(*loaded), 2);  // the file's, though one would do
  EXPECT_EQ(DiagramPagesDown(*loaded), 3);
  EXPECT_EQ(GetDiagramPageRect(*loaded), CRect(0, 0, 2000, 2100));
  EXPECT_TRUE(inside(*loaded));
  EXPECT_EQ(loaded->m_nPagesDown, 1);
  EXPECT_EQ(loaded->SaveToBytes(), bytes);
  // Contents beyond the largest base: the base stops at the page limit.
  loaded->AddBlock(MakeBlockOfType(300))->m_ptPos = CPoint(kMaxDiagramCoordinate - 10, 10);
  loaded->MeasureContents();
  EXPECT_EQ(DiagramPagesAcross(*loaded), kMaxDiagramPages);
}

TEST_F(FileFormatTest, DiagramsStoreAndReloadToTheSameBytes) {
  struct Case {
    const char* name;
    int kind;
    WORD model;
  };
  const Case kCases[] = {{"fbd newer", kDocFbd, 0x5188},
                         {"fbd older", kDocFbd, 0x1188},
                         {"ladder newer", kDocLadder, 0x6188},
                         {"ladder older", kDocLadder, 0x2188}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto doc = NewDoc(c.kind, c.model);
    if (c.kind == kDocLadder) {
      BuildLadder(*doc);
    } else {
      BuildSampleDocument(*doc, {40, 20, 50, 3, 2});
      // Kinds without a class of their own are plain blocks of schema 0 (the short record).
      doc->AddBlock(MakeBlockOfType(601));
      doc->AddBlock(MakeBlockOfType(811))->m_strName = CString(u"Soft");
    }
    doc->m_pLogoImage = std::make_unique<BYTE[]>(kLogoImageSize);
    doc->m_pLogoImage[959] = 0x5A;
    doc->m_bHasLogoImage = 1;
    const std::vector<BYTE> bytes = doc->SaveToBytes();

    auto loaded = NewDoc(kDocFbd, 0x5188);
    CString error;
    ASSERT_TRUE(loaded->LoadFromBytes(bytes, "x", &error)) << error.ToUtf8();
    EXPECT_TRUE(loaded->m_loadWarnings.empty());
    EXPECT_EQ(loaded->m_nKind, c.kind);
    EXPECT_EQ(loaded->m_wModelCode, c.model);
    EXPECT_EQ(loaded->m_blocks.GetCount(), doc->m_blocks.GetCount());
    EXPECT_EQ(loaded->m_connections.GetCount(), doc->m_connections.GetCount());
    EXPECT_EQ(loaded->m_comments.GetCount(), doc->m_comments.GetCount());
    EXPECT_EQ(loaded->m_powerBus.GetCount(), doc->m_powerBus.GetCount());
    EXPECT_EQ(loaded->m_operandNames, doc->m_operandNames);
    EXPECT_EQ(loaded->m_analogSimSettings, doc->m_analogSimSettings);
    ASSERT_TRUE(loaded->m_pLogoImage);
    EXPECT_EQ(loaded->m_pLogoImage[959], 0x5A);
    for (CConnectLineObj* wire : loaded->m_connections) EXPECT_EQ(wire->GetEndFaults(), WIRE_END_OK);
    EXPECT_EQ(loaded->SaveToBytes(), bytes);
    if (c.kind == kDocFbd) {
      EXPECT_EQ(loaded->m_blocks.GetTail()->m_strName, CString(u"Soft"));
    }
  }
}

TEST_F(FileFormatTest, OptionalItemsFollowKindModelAndLogo) {
  auto fbd = NewDoc(kDocFbd, 0x5188);
  auto ladder = NewDoc(kDocLadder, 0x5188);
  auto older = NewDoc(kDocFbd, 0x1188);
  const std::vector<BYTE> fbdBytes = fbd->SaveToBytes();
  // Ladder: the two map counts after the comments and the power-bus count.
  EXPECT_EQ(ladder->SaveToBytes().size(), fbdBytes.size() + 6);
  // Older family: no display and output settings (4 + 2+32 + 2+256 + 16 + 28) and no range ints (8).
  const int nameDelta = 2 * (fbd->m_strModelName.GetLength() - older->m_strModelName.GetLength());
  EXPECT_EQ(static_cast<int>(fbdBytes.size() - older->SaveToBytes().size()), 348 + nameDelta);

  // The logo flag is 0 without an image, whatever the member says, and 960 bytes follow a set flag.
  fbd->m_bHasLogoImage = 1;
  EXPECT_EQ(fbd->SaveToBytes(), fbdBytes);
  fbd->m_pLogoImage = std::make_unique<BYTE[]>(kLogoImageSize);
  EXPECT_EQ(fbd->SaveToBytes().size(), fbdBytes.size() + kLogoImageSize);

  // Marker 1 unset: the two range ints (the 8 bytes before the two list counts) are absent.
  std::vector<BYTE> noRanges = fbdBytes;
  noRanges[1] = 0xAA;
  noRanges.erase(noRanges.end() - 12, noRanges.end() - 4);
  auto loaded = NewDoc();
  loaded->m_nAiRangeType0 = 1;
  CString error;
  ASSERT_TRUE(loaded->LoadFromBytes(noRanges, "x", &error)) << error.ToUtf8();
  EXPECT_EQ(loaded->m_nAiRangeType0, 1);  // not read: the value it had
  EXPECT_EQ(loaded->m_markers[1], 0xAA);
}

// A file of the oldest form: no markers, 8-bit strings, a schema-0 comment,
// a schema-0 message-text block and the single element list with schema-0 elements.
std::vector<BYTE> OldFileFixture(int elementCount = 2, int pinType0 = 1) {
  FixtureBytes f;
  f.Fill(0xAA, kMarkerCount).Int(0).Int(1).Int(1).Ints({1, 1, 1, 1, 1, 1, 1, 1});
  f.Str8("").Str8("").Int(0).Str8("").Str8("").Str8("");
  f.Ints({0, 0, 1024, 768}).Int(kDocFbd).Str8("Old").Str8("").Float(1.0f);
  for (int i = 0; i < 10; ++i) f.Str8(i == 0 ? "Me" : "");
  f.Int(1).Str8("note").Ints({0, 0, 5000, 90, -20});
  for (int port = 0; port < 3; ++port) f.Ints({1, 0, 1, 3, 0, 0, 1, 0, 200, 0, 0, 0});
  f.Int(0).Int(0);  // logo inverse, no logo

  // Comments: one comment of schema 0 (class index 1, object 2).
  f.Word(1).NewClass("CBlockComment", 0);
  f.Ints({10, 20, 10, 20, 100, 24}).Str8("Hello").Int(1).Int(0xFF);
  f.Ints({12, 0, 0, 0, 400}).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0);
  f.Raw({'A', 'r', 'i', 'a', 'l'}).Fill(0, 27);

  // Blocks: one message text of schema 0 (class 3, object 4): rows 1-23 and 65 cells.
  CBlockObj base(810, 3);
  base.m_nNumber = 9000;
  base.m_nPinType[0] = pinType0;
  CArchive rows;
  base.Serialize(rows);
  f.Word(1).NewClass("CBlockMSGTEXT", 0).Raw(rows.GetBytes());
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 13; ++c) f.Str8(std::string(1, static_cast<char>('a' + (r * 13 + c) % 26)));
  }
  f.Word(0);  // no wires

  // The single element list (class 5; objects 6, 7, ...): width 5 on parameter 0 (display width 6).
  f.Word(elementCount);
  for (int i = 0; i < elementCount; ++i) {
    if (i == 0) {
      f.NewClass("CWidget", 0);
    } else {
      f.ClassRef(5);
    }
    const int col = i == 0 ? 10 : 2;
    f.Ints({8 * col, 8, 8 * col + 40, 32, 0xC0C0C0, i + 1, col, 9000, 0}).Str8("Time").Int(0).Int(5);
  }
  return f.m_b;
}

TEST_F(FileFormatTest, OldestFormLoadsWithDefaultsAndRefits) {
  auto doc = NewDoc();
  CString error;
  ASSERT_TRUE(doc->LoadFromBytes(OldFileFixture(), "old.bfb", &error)) << error.ToUtf8();
  EXPECT_EQ(doc->m_wModelCode, 0x1188);
  CString name;
  WORD firmware = 0;
  GetModelName(0x1188, &name, &firmware);
  EXPECT_EQ(doc->m_strModelName, name);
  EXPECT_EQ(doc->m_wFirmware, firmware);
  EXPECT_EQ(doc->m_strProgramName, CString(u"Old"));
  EXPECT_EQ(doc->m_strCreator, CString(u"Me"));
  EXPECT_EQ(doc->m_strComment, CString(u"note"));

  ASSERT_EQ(doc->m_comments.GetCount(), 1);
  const CBlockComment* comment = doc->m_comments.GetHead();
  EXPECT_EQ(comment->m_strText, CString(u"Hello"));
  EXPECT_EQ(comment->m_lf.lfFaceName, CString(u"Arial"));
  EXPECT_EQ(comment->m_lf.lfWeight, 400);

  ASSERT_EQ(doc->m_blocks.GetCount(), 1);
  auto* msg = DYNAMIC_DOWNCAST(CBlockMSGTEXT, doc->m_blocks.GetHead());
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->m_strTextSet1[1][1], CString(u"o"));
  EXPECT_EQ(msg->m_strTextSet1[4][12], CString(u"m"));
  EXPECT_EQ(msg->m_strTextSet1[1][13], CString());
  EXPECT_EQ(msg->m_strTextSet2[1][1], CString());
  EXPECT_EQ(msg->m_bSet1Enabled, 1);
  EXPECT_EQ(msg->m_bSet2Enabled, 0);

  // Entry i of the old list is the only element of line i + 1; both fitted to width 6.
  ASSERT_EQ(msg->m_ElementsSet1[0].size(), 1u);
  ASSERT_EQ(msg->m_ElementsSet1[1].size(), 1u);
  EXPECT_TRUE(msg->m_ElementsSet1[2].empty());
  const CWidget* moved = msg->m_ElementsSet1[0][0].get();
  EXPECT_EQ(moved->m_nCol, 7);
  EXPECT_EQ(moved->m_nWidth, 6);
  EXPECT_EQ(moved->m_rect.left, 80 - 3 * 8);
  EXPECT_EQ(moved->m_rect.right, 80 - 3 * 8 + 6 * 8);
  EXPECT_EQ(moved->m_pBlock, msg);
  EXPECT_EQ(moved->m_strCell[1][1], CString(u" "));
  EXPECT_EQ(moved->m_nOption, 0);
  const CWidget* widened = msg->m_ElementsSet1[1][0].get();
  EXPECT_EQ(widened->m_nCol, 2);
  EXPECT_EQ(widened->m_rect.left, 16);
  EXPECT_EQ(widened->m_rect.right, 16 + 48);
  EXPECT_EQ(widened->m_nRow, 2);
  // Both fits are said as repairs: the diagram holds otherwise than the file, nothing of
  // the file left out.
  std::vector<CString> said;
  for (const CComposedText& w : doc->m_loadWarnings) said.push_back(w.English());
  EXPECT_EQ(said, (std::vector<CString>{
                      u"Message text B0, line 1: the element at column 10 was 5 columns wide in the file; it "
                      u"takes columns 7 to 12 now, the 6 columns the device shows its value in.",
                      u"Message text B0, line 2: the element at column 2 was 5 columns wide in the file; it "
                      u"takes columns 2 to 7 now, the 6 columns the device shows its value in."}));
  EXPECT_TRUE(doc->m_bChangedOnLoad);
  EXPECT_FALSE(doc->IsOpenedWithLosses());
}

// A file whose settings lie outside the choices their pages offer (a damaged file, another
// program's): each is held to the nearest choice, said with the opening's repairs in the page's
// words, and the diagram opens changed, so that closing asks and Save writes what it shows.
TEST_F(FileFormatTest, ASettingOutsideItsChoicesIsHeldToThemSaidAndMarksTheDiagram) {
  auto doc = NewDoc(kDocFbd, 0x5188);
  doc->m_ports[1].nBaudRate = 40;
  doc->m_nCharSet2 = 5;
  doc->m_nAiFilter = -3;
  doc->m_aqRangeType[2] = 7;
  const fs::path path = WriteFile("settings.bfb", doc->SaveToBytes());
  auto opened = NewDoc();
  CString error;
  ASSERT_TRUE(opened->OnOpenDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
  EXPECT_EQ(opened->m_ports[1].nBaudRate, 12);
  EXPECT_EQ(opened->m_nCharSet2, 2);
  EXPECT_EQ(opened->m_nAiFilter, 0);
  EXPECT_EQ(opened->m_aqRangeType[2], 1);
  std::vector<CString> said;
  for (const CComposedText& w : opened->m_loadWarnings) said.push_back(w.English());
  EXPECT_EQ(said,
            (std::vector<CString>{
                u"COM1: Baudrate is 40 in the file, which is none of its choices; it is 12 now.",
                u"Character Set2 is 5 in the file, which is none of its choices; it is 2 now.",
                u"Analog input filter timer is -3 in the file, which is none of its choices; it is 0 now.",
                u"Set analog outputs value range type (AQ3) is 7 in the file, which is none of its "
                u"choices; it is 1 now."}));
  EXPECT_TRUE(opened->IsModified());
  EXPECT_FALSE(opened->IsOpenedWithLosses());
  // Saved, it opens as it is.
  ASSERT_TRUE(opened->OnSaveDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
  auto again = NewDoc();
  ASSERT_TRUE(again->OnOpenDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
  EXPECT_TRUE(again->m_loadWarnings.empty());
  EXPECT_FALSE(again->IsModified());
}

// A file made elsewhere that declares a model which does not run some of its blocks (the
// Hardware page would not change the program to it) opens whole, unmarked, and says which
// blocks, in the words PC->Device will refuse them in. A model that runs them says nothing.
TEST_F(FileFormatTest, AFileWhoseModelDoesNotRunSomeOfItsBlocksSaysSoAsItOpens) {
  for (const WORD model : {0x1188, 0x5188}) {
    SCOPED_TRACE(model);
    auto doc = NewDoc(kDocFbd, model);
    for (int type : {kTypeAnd, kTypePI, kTypeODD, kTypeCOUNTER})
      doc->AddBlock(MakeBlockOfType(type, BlockContext::For(doc.get())));
    const fs::path path = WriteFile("model.bfb", doc->SaveToBytes());
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    auto opened = NewDoc();
    CString error;
    ASSERT_TRUE(opened->OnOpenDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
    EXPECT_EQ(opened->m_blocks.GetCount(), 4);
    EXPECT_FALSE(opened->IsOpenedWithLosses());
    EXPECT_FALSE(opened->IsModified());
    if (model == 0x5188) {
      EXPECT_TRUE(sink.messages().empty());
      continue;
    }
    ASSERT_EQ(sink.messages().size(), 1u);
    EXPECT_EQ(sink.messages()[0].icon, MessageIcon::kWarning);
    EXPECT_EQ(sink.messages()[0].text.ToUtf8(),
              "\"" + path.string() +
                  "\" holds blocks that its device model, Rilo Series FW B1.00, does not run:\n"
                  "B1[PI controller] : Not supported!\nB2[Odd Number] : Not supported!\n"
                  "PC->Device refuses the program until the blocks are removed, or a device model that runs "
                  "them is chosen on the Hardware page of File > Properties.");
  }
}

// An older-series file whose parameter elements are not as wide as the device shows their
// values (6, 100 and 2147483647 columns): each is fitted as it opens and said (in the
// interface's language) as a repair, and the diagram opens changed, so that closing asks and
// Save writes what the window shows. Elements of the width the device shows, elements of
// the kinds the older display has none of (a scope, a bar graph: PC->Device names them),
// and every element of character set 2 (which the older display does not show) open as
// they are and unsaid; so does every element of a newer-series file.
TEST_F(FileFormatTest, AnOlderElementFittedToTheDeviceWidthIsSaidAndMarksTheFile) {
  struct Element {
    int line, column, width, param;
  };
  // Parameter 16 (a counter's value) is 6 columns wide, parameter 19 (its maintenance interval) 5.
  const Element elements[] = {
      {0, 3, 6, 19},
      {1, 3, 100, 16},
      {2, 10, 2147483647, 16},
      {3, 4, 6, 16},
  };
  for (const WORD model : {0x1188, 0x2188, 0x5188}) {
    SCOPED_TRACE(model);
    auto doc = NewDoc(kDocFbd, model);
    CBlockObj* counter = doc->AddBlock(MakeBlockOfType(kTypeCOUNTER, BlockContext::For(doc.get())));
    auto* text = static_cast<CBlockMSGTEXT*>(
        doc->AddBlock(MakeBlockOfType(kTypeMessageText, BlockContext::For(doc.get()))));
    for (const Element& e : elements) {
      auto element = std::make_unique<CWidget>(8 * e.column, 8 * e.line, 8 * 6, 8, 0x808080);
      element->m_nRow = e.line + 1, element->m_nCol = e.column, element->m_nWidth = e.width;
      element->m_nParam = e.param, element->m_nKind = 0;
      element->m_nNumber = counter->m_nNumber, element->m_pBlock = counter;
      text->Elements(0, e.line)->push_back(std::move(element));
    }
    // A bar graph 2147483647 wide has no parameter of the width table: it is kept (and refused
    // by PC->Device).
    auto bar = std::make_unique<CWidget>(8, 8, 8, 8, 0x808080);
    bar->m_nRow = 1, bar->m_nCol = 1, bar->m_nWidth = 2147483647, bar->m_nKind = MSGELEM_BARGRAPH;
    bar->m_nParam = -1, bar->m_nNumber = counter->m_nNumber, bar->m_pBlock = counter;
    text->Elements(1, 0)->push_back(std::move(bar));
    // A scope of the counter's value (parameter 16, 6 columns) 12 columns wide after line 4's
    // value, and a value of that parameter 9 columns wide in set 2: kept as they are.
    for (const int kind : {MSGELEM_SCOPE, 0}) {
      auto other = std::make_unique<CWidget>(8, 16, 8 * 12, 8, 0x808080);
      other->m_nRow = 2, other->m_nCol = 1, other->m_nWidth = kind == 0 ? 9 : 12, other->m_nKind = kind;
      other->m_nParam = 16, other->m_nNumber = counter->m_nNumber, other->m_pBlock = counter;
      text->Elements(kind == 0 ? 1 : 0, kind == 0 ? 2 : 3)->push_back(std::move(other));
    }
    const fs::path path = WriteFile("widths.bfb", doc->SaveToBytes());
    for (const int chinese : {0, 1}) {
      RecordingMessageSink sink;
      ScopedMessageSink scope(&sink);
      const int previous = g_LanguageIsChinese;
      g_LanguageIsChinese = chinese;
      auto opened = NewDoc();
      CString error;
      const BOOL ok = opened->OnOpenDocument(CString::FromUtf8(path.string()), &error);
      g_LanguageIsChinese = previous;
      ASSERT_TRUE(ok) << error.ToUtf8();
      const auto* loaded = static_cast<const CBlockMSGTEXT*>(opened->m_blocks.GetAt(1));
      std::vector<std::pair<int, int>> kept;  // column and width of each line's element
      for (int line = 0; line < 4; ++line) {
        ASSERT_EQ(loaded->m_ElementsSet1[line].size(), line == 3 ? 2u : 1u);
        kept.emplace_back(loaded->m_ElementsSet1[line][0]->m_nCol, loaded->m_ElementsSet1[line][0]->m_nWidth);
      }
      EXPECT_EQ(loaded->m_ElementsSet1[3][1]->m_nWidth, 12);
      EXPECT_EQ(loaded->m_ElementsSet2[0].at(0)->m_nWidth, 2147483647);
      EXPECT_EQ(loaded->m_ElementsSet2[2].at(0)->m_nWidth, 9);
      if (model == 0x5188) {
        EXPECT_EQ(kept, (std::vector<std::pair<int, int>>{{3, 6}, {3, 100}, {10, 2147483647}, {4, 6}}));
        EXPECT_TRUE(sink.messages().empty());
        EXPECT_FALSE(opened->IsOpenedWithLosses());
        EXPECT_FALSE(opened->IsModified());
        continue;
      }
      EXPECT_EQ(kept, (std::vector<std::pair<int, int>>{{3, 5}, {3, 6}, {7, 6}, {4, 6}}));
      EXPECT_FALSE(opened->IsOpenedWithLosses());
      EXPECT_TRUE(opened->IsModified());
      ASSERT_EQ(sink.messages().size(), 1u);
      EXPECT_EQ(sink.messages()[0].icon, MessageIcon::kWarning);
      const std::string expected =
          (chinese ? "“" : "\"") + path.string() +
          (chinese
               ? "”在打开时已修复：\n"
                 "文本信息 B1，第 1 行：第 3 列的元素在文件中宽 6 列；现在占第 3 至 7 列，即设备显示其值的 5 "
                 "列。\n"
                 "文本信息 B1，第 2 行：第 3 列的元素在文件中宽 100 列；现在占第 3 至 8 列，即设备显示其值的 "
                 "6 列。\n"
                 "文本信息 B1，第 3 行：第 10 列的元素在文件中宽 2147483647 列；现在占第 7 至 12 "
                 "列，即设备显示其值的 6 "
                 "列。\n\n图形已标记为已更改：“保存”按窗口所示写入；不保存而关闭则文件保持原样。"
               : "\" was repaired while it opened:\n"
                 "Message text B1, line 1: the element at column 3 was 6 columns wide in the file; it takes "
                 "columns 3 to 7 now, the 5 columns the device shows its value in.\n"
                 "Message text B1, line 2: the element at column 3 was 100 columns wide in the file; it "
                 "takes "
                 "columns 3 to 8 now, the 6 columns the device shows its value in.\n"
                 "Message text B1, line 3: the element at column 10 was 2147483647 columns wide in the file; "
                 "it "
                 "takes columns 7 to 12 now, the 6 columns the device shows its value in.\n\n"
                 "The diagram is marked as changed: Save writes it as the window shows it; closing it "
                 "without saving leaves the file as it is.");
      EXPECT_EQ(sink.messages()[0].text.ToUtf8(), expected);
    }
  }
}

// An element of the single old list that cannot be read (the file cut short in the
// second entry's width) refuses the file naming the message text and the element's
// place, as an element of the current lists is named.
TEST_F(FileFormatTest, ADamagedElementOfTheOldListIsNamedByItsPlace) {
  std::vector<BYTE> cut = OldFileFixture();
  cut.resize(cut.size() - 2);
  auto doc = NewDoc();
  CString error;
  EXPECT_FALSE(doc->LoadFromBytes(cut, "old.bfb", &error));
  EXPECT_NE(
      error.Find(FormatString(u"(message text B0, element 1 of line 2 of character set 1: needed 4 bytes at "
                              u"offset %d, 2 left)",
                              static_cast<int>(cut.size() - 2))),
      -1)
      << error.ToUtf8();
}

TEST_F(FileFormatTest, OpeningMarksTheFileFormAndRefreshesPinTypesOnce) {
  // Pin 0 of the stored block carries a stale type: it is refreshed when marker 2 is unset.
  const fs::path old = WriteFile("old.bfb", OldFileFixture(2, PIN_ANALOG));
  auto doc = NewDoc();
  CString error;
  ASSERT_TRUE(doc->OnOpenDocument(CString::FromUtf8(old.string()), &error)) << error.ToUtf8();
  EXPECT_EQ(doc->m_markers[0], 0x55);
  EXPECT_EQ(doc->m_markers[1], 0x55);
  EXPECT_EQ(doc->m_markers[2], 0x55);
  EXPECT_EQ(doc->m_blocks.GetHead()->m_nPinType[0], PIN_DIGITAL);
  EXPECT_EQ(g_CurrentModelCode, 0x1188);
  EXPECT_EQ(doc->GetModelPaneText(), doc->m_strModelName);
  EXPECT_FALSE(doc->m_undo.GetFolder().IsEmpty());  // the loaded state is the first step
  EXPECT_FALSE(doc->m_undo.CanUndo());
  // Its two elements were fitted to the device's width, that was said, and the diagram
  // opened changed.
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"was 5 columns wide in the file"), -1);
  EXPECT_TRUE(doc->IsModified());
  m_sink.Clear();

  // Saved again, the file is of the current form and keeps a changed pin type (and the
  // elements as wide as they were fitted: nothing is fitted or said again).
  doc->m_blocks.GetHead()->m_nPinType[0] = PIN_ANALOG;
  const fs::path saved = m_dir / "saved.bfb";
  ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(saved.string()), &error)) << error.ToUtf8();
  auto again = NewDoc();
  ASSERT_TRUE(again->OnOpenDocument(CString::FromUtf8(saved.string()), &error)) << error.ToUtf8();
  EXPECT_FALSE(again->IsModified());
  EXPECT_EQ(again->m_blocks.GetHead()->m_nPinType[0], PIN_ANALOG);
  auto* msg = DYNAMIC_DOWNCAST(CBlockMSGTEXT, again->m_blocks.GetHead());
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->CountElements(), 2);
  EXPECT_TRUE(m_sink.messages().empty());
}

// A document keeps the memory of its last save for the next one: a later,
// smaller save holds only what the document now is, and a larger one all of it.
TEST_F(FileFormatTest, EverySaveOfADocumentHoldsExactlyWhatItIsThen) {
  auto small = NewDoc();
  const std::vector<BYTE> smallBytes = small->SaveToBytes();
  auto large = NewDoc();
  BuildSampleDocument(*large);
  const std::vector<BYTE> largeBytes = large->SaveToBytes();
  ASSERT_GT(largeBytes.size(), smallBytes.size());

  auto doc = NewDoc();
  CString error;
  fs::create_directories(m_dir);
  const fs::path path = m_dir / "saved.bfb";
  auto savedBytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
  };
  for (const std::vector<BYTE>* bytes : {&largeBytes, &smallBytes, &largeBytes}) {
    ASSERT_TRUE(doc->LoadFromBytes(*bytes, "saved.bfb", &error)) << error.ToUtf8();
    ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
    EXPECT_TRUE(savedBytes() == *bytes);
  }
}

// Opening starts the history with the loaded state: nothing to undo, and the
// Undo of the first edit gives back exactly what the file held; Redo the edit.
TEST_F(FileFormatTest, UndoAfterOpeningGivesBackTheFile) {
  std::vector<std::pair<std::string, std::vector<BYTE>>> files;
  {
    auto sample = NewDoc(kDocFbd, 0x5188);
    SampleDocumentSize size;
    size.nFunctionBlocks = 60;
    size.nOperands = 20;
    size.nWires = 80;
    BuildSampleDocument(*sample, size);
    files.emplace_back("sample.bfb", sample->SaveToBytes());
    auto ladder = NewDoc(kDocLadder, 0x2188);
    BuildLadder(*ladder);
    files.emplace_back("ladder.bld", ladder->SaveToBytes());
  }
  for (const char* name : kFixtureDiagrams) files.emplace_back(name, ReadFixtureBytes(name));

  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const fs::path path = WriteFile(name, bytes);
    auto doc = NewDoc();
    CString error;
    ASSERT_TRUE(doc->OnOpenDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
    EXPECT_FALSE(doc->m_undo.CanUndo());
    EXPECT_FALSE(doc->m_undo.CanRedo());
    EXPECT_FALSE(doc->m_undo.Undo());
    const std::vector<BYTE> loaded = doc->SaveToBytes();
    // Our own files are stored again byte for byte.
    if (name == "sample.bfb" || name == "ladder.bld") {
      EXPECT_EQ(FirstDifference(loaded, bytes), bytes.size());
    }
    const int blocks = doc->m_blocks.GetCount();

    doc->AddBlock(MakeBlockOfType(kTypeAnd, BlockContext::For(doc.get())));
    ASSERT_TRUE(doc->m_undo.SaveSnapshot(doc.get()));
    ASSERT_TRUE(doc->m_undo.Undo());
    const std::vector<BYTE> undone = doc->SaveToBytes();
    EXPECT_EQ(undone.size(), loaded.size());
    EXPECT_EQ(FirstDifference(undone, loaded), loaded.size());
    EXPECT_EQ(doc->m_blocks.GetCount(), blocks);
    EXPECT_FALSE(doc->m_undo.CanUndo());
    ASSERT_TRUE(doc->m_undo.Redo());
    EXPECT_EQ(doc->m_blocks.GetCount(), blocks + 1);
  }
}

TEST_F(FileFormatTest, LoadingResolvesReferencesAndDropsDanglingWires) {
  for (WORD model : {WORD{0x5188}, WORD{0x1188}}) {
    SCOPED_TRACE(model);
    auto doc = NewDoc(kDocFbd, model);
    CBlockObj* counter = doc->AddBlock(MakeBlockOfType(800));
    CBlockObj* delay = doc->AddBlock(MakeBlockOfType(400));
    CBlockObj* other = doc->AddBlock(MakeBlockOfType(400));
    delay->m_pRef[0] = counter;
    delay->m_bUseRef[0] = 1;
    delay->m_pRef[1] = counter;  // an older document resolves only reference 0 of a delay
    delay->m_bUseRef[1] = 1;
    other->m_bUseRef[0] = 1;  // no block: stored as -1
    counter->m_pRef[1] = delay;
    counter->m_bUseRef[1] = 1;
    auto wire = std::make_unique<CConnectLineObj>();
    wire->m_nStartNumber = counter->m_nNumber;
    wire->m_nEndNumber = 12345;  // names no block
    wire->m_nStartPin = kFirstOutputPin;
    doc->m_connections.AddTail(std::move(wire));
    const fs::path path = WriteFile("refs.bfb", doc->SaveToBytes());

    auto loaded = NewDoc();
    m_sink.Clear();
    CString error;
    ASSERT_TRUE(loaded->OnOpenDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
    EXPECT_TRUE(loaded->m_connections.IsEmpty());
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kWarning);
    EXPECT_NE(m_sink.messages()[0].text.Find(CString(u"12345")), -1);

    CBlockObj* c = loaded->FindBlockByNumber(counter->m_nNumber);
    CBlockObj* d = loaded->FindBlockByNumber(delay->m_nNumber);
    CBlockObj* o = loaded->FindBlockByNumber(other->m_nNumber);
    EXPECT_EQ(d->m_pRef[0], c);
    EXPECT_EQ(d->m_pRef[1], model == 0x5188 ? c : nullptr);
    EXPECT_EQ(c->m_pRef[1], d);
    EXPECT_EQ(o->m_pRef[0], nullptr);
    EXPECT_EQ(o->m_bUseRef[0], 0);
  }
}

TEST_F(FileFormatTest, DamagedFilesAreRefusedAndLeaveTheDocumentAsItWas) {
  auto base = NewDoc();
  const std::vector<BYTE> empty = base->SaveToBytes();
  auto withComment = NewDoc();
  withComment->m_comments.AddTail(std::make_unique<CBlockComment>());
  const std::vector<BYTE> commented = withComment->SaveToBytes();
  const size_t commentCount = FirstDifference(empty, commented);

  std::vector<std::pair<std::string, std::vector<BYTE>>> cases;
  {
    // A null entry and a second reference to the same comment in the comment list.
    std::vector<BYTE> b = commented;
    b[commentCount] = 2;
    const std::vector<BYTE> backRef = {0x02, 0x00};
    const size_t end = commented.size() - (empty.size() - commentCount - 2);
    b.insert(b.begin() + static_cast<long>(end), backRef.begin(), backRef.end());
    cases.emplace_back("comment listed twice", b);
    std::vector<BYTE> n = empty;
    n[commentCount] = 1;
    n.insert(n.begin() + static_cast<long>(commentCount) + 2, {0x00, 0x00});
    cases.emplace_back("null comment", n);
  }
  {
    auto doc = NewDoc();
    auto logic = std::make_unique<CBlockObj>();  // a plain block claiming a class's type
    logic->m_nType = 400;
    doc->m_blocks.AddTail(std::move(logic));
    cases.emplace_back("class does not match type", doc->SaveToBytes());
  }
  {
    std::vector<BYTE> b = commented;
    // The comment's class record: tag FFFF, schema word 1 -> 2.
    const size_t schemaAt = commentCount + 4;
    ASSERT_EQ(b[schemaAt], 1);
    b[schemaAt] = 2;
    cases.emplace_back("comment schema 2", b);
  }
  cases.emplace_back("nine old elements", OldFileFixture(9));
  {
    // The diagram kind follows the 16-byte diagram rectangle after the six reserved items.
    std::vector<BYTE> b = empty;
    const size_t kindAt = 144 + 5 * 4 + 4 + 16;  // five empty strings (4 bytes each) and an int
    ASSERT_EQ(IntAt(b, kindAt), kDocFbd);
    b[kindAt] = 7;
    cases.emplace_back("unknown kind", b);
  }

  auto doc = NewDoc();
  doc->m_strProgramName = CString(u"Kept");
  doc->m_operandNames[5] = CString(u"kept");
  for (const auto& [what, bytes] : cases) ExpectCleanFailure(*doc, bytes, what);
  EXPECT_EQ(doc->m_strProgramName, CString(u"Kept"));

  // A document of the older family keeps the display and output settings it
  // does not store when a newer file fails after reading them.
  auto newer = NewDoc(kDocFbd, 0x5188);
  newer->m_bKeepOutputs = 0;
  newer->m_nContrast = 3;
  newer->m_aqRangeType[0] = 1;
  newer->AddBlock(MakeBlockOfType(400));
  std::vector<BYTE> cut = newer->SaveToBytes();
  cut.resize(cut.size() - 8);
  auto older = NewDoc(kDocFbd, 0x1188);
  older->m_markers[kMarkerAiRanges] = kMarkerClear;
  ExpectCleanFailure(*older, cut, "newer file cut short");
  EXPECT_EQ(older->m_markers[kMarkerAiRanges], kMarkerClear);
  EXPECT_EQ(older->m_wModelCode, 0x1188);
  EXPECT_EQ(older->m_bKeepOutputs, 1);
  EXPECT_EQ(older->m_nContrast, 2);
  EXPECT_EQ(older->m_aqRangeType[0], 0);
}

TEST_F(FileFormatTest, EveryTruncationFailsAndFlippedBytesNeverHalfLoad) {
  auto source = NewDoc();
  BuildSampleDocument(*source, {3, 2, 4, 1, 1});
  // One element on each character set keeps the file small.
  auto* msg = DYNAMIC_DOWNCAST(CBlockMSGTEXT, source->m_blocks.GetAt(2));
  ASSERT_NE(msg, nullptr);
  for (int line = 1; line < CBlockMSGTEXT::kLines; ++line) msg->Elements(0, line)->clear();
  for (int line = 0; line < CBlockMSGTEXT::kLines - 1; ++line) msg->Elements(1, line)->clear();
  const std::vector<BYTE> bytes = source->SaveToBytes();
  auto doc = NewDoc();
  const std::vector<BYTE> emptyDoc = doc->SaveToBytes();
  for (size_t n = 0; n < bytes.size(); ++n) {
    ExpectCleanFailure(*doc, std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(n)),
                       "truncated to " + std::to_string(n), n % 8 == 0 ? emptyDoc : std::vector<BYTE>());
    if (HasFailure()) return;
  }
  // Flips of every byte of the head and settings, and of every third byte after them.
  for (size_t at = 0; at < bytes.size(); at += at < 1024 ? 1 : 3) {
    std::vector<BYTE> flipped = bytes;
    flipped[at] ^= 0xFF;
    CString error;
    if (doc->LoadFromBytes(flipped, "flipped", &error)) {
      // A load that succeeds gives a document that stores and reloads.
      const std::vector<BYTE> again = doc->SaveToBytes();
      auto other = NewDoc();
      EXPECT_TRUE(other->LoadFromBytes(again, "again", &error)) << "flip at " << at << ": " << error.ToUtf8();
      doc = NewDoc();
    } else {
      EXPECT_TRUE(doc->m_blocks.IsEmpty() && doc->m_connections.IsEmpty() && doc->m_comments.IsEmpty())
          << "flip at " << at;
      if (at % 4 == 0) {
        EXPECT_EQ(doc->SaveToBytes(), emptyDoc) << "flip at " << at;
      }
    }
    if (HasFailure()) return;
  }
}

// Every byte of a realistic diagram one up and one down: a copy that opens either holds
// every block, wire and comment of the original, or says that it was opened without
// something (and Save then asks before it writes over the file).
TEST_F(FileFormatTest, DamagedRealisticDiagramsNeverOpenShorterWithoutSayingSo) {
  for (const char* name : {"ladder_simple.bld"}) {
    const std::vector<BYTE> bytes = ReadFixtureBytes(name);
    auto original = NewDoc();
    CString error;
    ASSERT_TRUE(original->LoadFromBytes(bytes, name, &error)) << error.ToUtf8();
    const int blocks = original->m_blocks.GetCount();
    const int wires = original->m_connections.GetCount();
    const int comments = original->m_comments.GetCount();
    int opened = 0, openedWithLosses = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
      for (const int change : {1, -1}) {
        std::vector<BYTE> damaged = bytes;
        damaged[at] = static_cast<BYTE>(damaged[at] + change);
        auto doc = NewDoc();
        if (!doc->LoadFromBytes(damaged, name, &error)) continue;
        ++opened;
        if (doc->IsOpenedWithLosses()) {
          ++openedWithLosses;
          EXPECT_FALSE(doc->m_loadWarnings.empty());
          continue;
        }
        EXPECT_TRUE(doc->m_blocks.GetCount() == blocks && doc->m_connections.GetCount() == wires &&
                    doc->m_comments.GetCount() == comments)
            << name << ": byte " << at << " changed by " << change << " opens with "
            << doc->m_blocks.GetCount() << " blocks, " << doc->m_connections.GetCount() << " wires, "
            << doc->m_comments.GetCount() << " comments and no warning";
        if (HasFailure()) return;
      }
    }
    EXPECT_GT(opened, 0) << name;
    EXPECT_GT(openedWithLosses, 0) << name;
  }
}

// The map keys of a ladder file: the offsets of the 4 bytes of every key of the operand
// names and of the analog simulation settings, read after their counts (the first at
// namesAt); *settingsAt is where the second map's count lies.
std::set<size_t> MapKeyBytes(const std::vector<BYTE>& file, size_t namesAt, size_t* settingsAt) {
  std::set<size_t> at;
  CArchive ar(file.data() + namesAt, file.size() - namesAt);
  size_t count = ar.ReadCount();
  for (size_t i = 0; i < count; ++i) {
    for (size_t k = 0; k < 4; ++k) at.insert(namesAt + ar.GetPosition() + k);
    DWORD key = 0;
    CString name;
    ar >> key >> name;
  }
  *settingsAt = namesAt + ar.GetPosition();
  count = ar.ReadCount();
  for (size_t i = 0; i < count; ++i) {
    for (size_t k = 0; k < 4; ++k) at.insert(namesAt + ar.GetPosition() + k);
    DWORD key = 0;
    int value = 0;
    ar >> key;
    for (int v = 0; v < 5; ++v) ar >> value;
  }
  return at;
}

// Where the counts of a document's lists and the keys of its maps lie in the bytes the
// document stores (SaveToBytes): the document is stored once with one entry fewer (or
// more, for an empty list) in each list, and the first byte that differs is that list's
// count; the map entries are read after their counts. *namesAt: the operand names' count.
std::set<size_t> CountAndKeyBytes(CZaradDoc& doc, size_t* namesAt) {
  const std::vector<BYTE> base = doc.SaveToBytes();
  std::set<size_t> at;
  // The first byte that differs once change has run; undo puts the document back.
  const auto countAt = [&](const std::function<void()>& change, const std::function<void()>& undo,
                           size_t width = 2) {
    change();
    const std::vector<BYTE> changed = doc.SaveToBytes();
    undo();
    const size_t d = FirstDifference(base, changed);
    EXPECT_LT(d, base.size()) << "a list whose length does not show in the file";
    for (size_t i = 0; i < width; ++i) at.insert(d + i);
    return d;
  };
  const auto list = [&](auto& objects, auto make) {
    using Object = std::remove_pointer_t<decltype(objects.GetTail())>;
    std::unique_ptr<Object> held;
    if (objects.IsEmpty()) {
      countAt([&] { objects.AddTail(make()); }, [&] { objects.Detach(objects.GetTail()).reset(); });
    } else {
      countAt([&] { held = objects.Detach(objects.GetTail()); }, [&] { objects.AddTail(std::move(held)); });
    }
  };
  const auto vector = [&](auto& values, size_t width = 2) {
    if (values.empty()) {
      countAt([&] { values.emplace_back(); }, [&] { values.pop_back(); }, width);
    } else {
      auto last = std::move(values.back());
      countAt([&] { values.pop_back(); }, [&] { values.push_back(std::move(last)); }, width);
    }
  };
  list(doc.m_comments, [] { return std::make_unique<CBlockComment>(); });
  list(doc.m_blocks, [] { return std::unique_ptr<CBlockObj>(); });
  list(doc.m_connections, [] { return std::make_unique<CConnectLineObj>(); });
  if (doc.IsLadder()) list(doc.m_powerBus, [] { return std::unique_ptr<CBlockObj>(); });
  if (doc.IsNewerFamily()) {  // the analog output lists are stored for the newer devices only
    vector(doc.m_aqRangeType);
    vector(doc.m_aqFixedValue);
  }
  for (CConnectLineObj* wire : doc.m_connections) {
    vector(wire->m_points);
    vector(wire->m_junctions);
  }
  for (CBlockObj* block : doc.m_blocks) {
    if (auto* msg = DYNAMIC_DOWNCAST(CBlockMSGTEXT, block)) {
      for (int set = 0; set < 2; ++set) {
        for (int line = 0; line < CBlockMSGTEXT::kLines; ++line) {
          CBlockMSGTEXT::ElementList& elements = *msg->Elements(set, line);
          if (elements.empty()) {
            countAt([&] { elements.push_back(std::make_unique<CWidget>()); }, [&] { elements.pop_back(); });
          } else {
            std::unique_ptr<CWidget> last = std::move(elements.back());
            countAt([&] { elements.pop_back(); }, [&] { elements.push_back(std::move(last)); });
          }
        }
      }
    }
    if (auto* log = DYNAMIC_DOWNCAST(CBlockDataLog, block)) vector(log->m_items, 4);
  }
  *namesAt = 0;
  if (doc.IsLadder()) {
    std::map<UINT, CString>& names = doc.m_operandNames;
    const auto last = *std::prev(names.end());
    *namesAt = countAt([&] { names.erase(last.first); }, [&] { names.insert(last); });
    size_t settingsAt = 0;
    const std::set<size_t> keys = MapKeyBytes(base, *namesAt, &settingsAt);
    at.insert(keys.begin(), keys.end());
    at.insert(settingsAt);
    at.insert(settingsAt + 1);
  }
  return at;
}

// The head (the UTF-16 tag FF FE FF) and the length byte of every text cell of every
// message text of a document, in the bytes the document stores (SaveToBytes): a cell
// changed in the header row shows where a block's cells start, and its 250 cells are
// read from there.
std::set<size_t> TextCellBytes(CZaradDoc& doc) {
  const std::vector<BYTE> base = doc.SaveToBytes();
  std::set<size_t> at;
  for (CBlockObj* block : doc.m_blocks) {
    auto* msg = DYNAMIC_DOWNCAST(CBlockMSGTEXT, block);
    if (msg == nullptr) continue;
    CString& first = msg->m_strTextSet1[0][0];
    const CString kept = first;
    first = kept.IsEmpty() ? CString(u"W") : CString(kept.GetLength() == 1 && kept[0] == u'X' ? u"Y" : u"X");
    const std::vector<BYTE> changed = doc.SaveToBytes();
    first = kept;
    // The length byte differs for an empty cell, else the first character's.
    const size_t cells = FirstDifference(base, changed) - (kept.IsEmpty() ? 3 : 4);
    CArchive ar(base.data() + cells, base.size() - cells);
    for (int cell = 0; cell < 2 * CBlockMSGTEXT::kRows * CBlockMSGTEXT::kCols; ++cell) {
      for (size_t k = 0; k < 4; ++k) at.insert(cells + ar.GetPosition() + k);
      CString text;
      ar >> text;
      EXPECT_LE(text.GetLength(), 1) << "cell " << cell << " of a message text read out of step";
    }
  }
  return at;
}

// Where the message-text elements of a copy differ from the original's, element by
// element (each stored alone); empty when every list holds the same elements.
std::string ElementDifference(CZaradDoc& original, CZaradDoc& copy) {
  const auto texts = [](CZaradDoc& doc) {
    std::vector<CBlockMSGTEXT*> out;
    for (CBlockObj* block : doc.m_blocks)
      if (auto* msg = DYNAMIC_DOWNCAST(CBlockMSGTEXT, block)) out.push_back(msg);
    return out;
  };
  const auto stored = [](const CWidget& element) {
    CArchive ar;
    ar << &element;
    return ar.TakeBytes();
  };
  const std::vector<CBlockMSGTEXT*> want = texts(original), got = texts(copy);
  if (want.size() != got.size()) return std::to_string(got.size()) + " message texts";
  for (size_t b = 0; b < want.size(); ++b) {
    for (int set = 0; set < 2; ++set) {
      for (int line = 0; line < CBlockMSGTEXT::kLines; ++line) {
        const CBlockMSGTEXT::ElementList& w = *want[b]->Elements(set, line);
        const CBlockMSGTEXT::ElementList& g = *got[b]->Elements(set, line);
        const std::string where = "message text " + std::to_string(b) + ", set " + std::to_string(set + 1) +
                                  ", line " + std::to_string(line + 1);
        if (w.size() != g.size())
          return where + ": " + std::to_string(g.size()) + " of " + std::to_string(w.size());
        for (size_t e = 0; e < w.size(); ++e) {
          if (stored(*w[e]) != stored(*g[e])) return where + ", element " + std::to_string(e) + " differs";
        }
      }
    }
  }
  return {};
}

// Every byte of every list count and map key of a ladder and an FBD fixture (as the
// program stores them, and the keys of the ladder's own file), and the head and length
// of every text cell of the message texts of the FBD fixture and of a newer diagram with
// elements on both character sets, one up, one down, 0 and 0xFF: a copy either does not
// open, or says it was opened without something (and Save then asks), or holds
// everything its bytes hold (storing it again gives as many bytes, and the message texts
// hold the same elements, element by element).
TEST_F(FileFormatTest, DamagedCountsKeysAndTextCellsNeverOpenWholeWithSomethingLeftOut) {
  int refused = 0, said = 0, whole = 0;
  size_t textCellBytes = 0;
  auto sample = NewDoc(kDocFbd, 0x5188);
  BuildSampleDocument(*sample, {6, 4, 6, 2, 1});
  const std::vector<BYTE> sampleBytes = sample->SaveToBytes();
  for (const char* name : {"ladder_simple.bld", "pump_station.bfb", "sample"}) {
    SCOPED_TRACE(name);
    const bool built = std::string(name) == "sample";
    const std::vector<BYTE> fixture = built ? sampleBytes : ReadFixtureBytes(name);
    auto original = NewDoc();
    CString error;
    ASSERT_TRUE(original->LoadFromBytes(fixture, name, &error)) << error.ToUtf8();
    ASSERT_FALSE(original->IsOpenedWithLosses());
    size_t namesAt = 0;
    std::set<size_t> stored = built ? std::set<size_t>() : CountAndKeyBytes(*original, &namesAt);
    const std::set<size_t> cells = TextCellBytes(*original);
    textCellBytes += cells.size();
    stored.insert(cells.begin(), cells.end());
    struct Sweep {
      std::vector<BYTE> file;
      std::set<size_t> bytes;
    };
    std::vector<Sweep> sweeps = {{original->SaveToBytes(), stored}};
    if (namesAt > 0) {
      // The ladder's own file (its names in the order it holds them) up to its maps as stored.
      ASSERT_GT(FirstDifference(fixture, sweeps[0].file), namesAt + 1);
      size_t settingsAt = 0;
      sweeps.push_back({fixture, MapKeyBytes(fixture, namesAt, &settingsAt)});
      EXPECT_EQ(sweeps.back().bytes.size(), original->m_operandNames.size() * 4);
    }
    for (const Sweep& sweep : sweeps) {
      EXPECT_GT(sweep.bytes.size(), 20u);
      for (const size_t at : sweep.bytes) {
        ASSERT_LT(at, sweep.file.size());
        for (const int change : {1, -1, 0, 0xFF}) {
          std::vector<BYTE> damaged = sweep.file;
          damaged[at] = change == 0 || change == 0xFF ? static_cast<BYTE>(change)
                                                      : static_cast<BYTE>(sweep.file[at] + change);
          if (damaged[at] == sweep.file[at]) continue;
          auto doc = NewDoc();
          if (!doc->LoadFromBytes(damaged, name, &error)) {
            ++refused;
            continue;
          }
          if (doc->IsOpenedWithLosses()) {
            ++said;
            EXPECT_FALSE(doc->m_loadWarnings.empty());
            continue;
          }
          ++whole;
          EXPECT_GE(doc->SaveToBytes().size(), damaged.size())
              << "byte " << at << " set to " << static_cast<int>(damaged[at]) << " (was "
              << static_cast<int>(sweep.file[at]) << ") opens whole with less than its file holds";
          const std::string left = ElementDifference(*original, *doc);
          EXPECT_TRUE(left.empty()) << "byte " << at << " set to " << static_cast<int>(damaged[at])
                                    << " (was " << static_cast<int>(sweep.file[at]) << ") opens whole with "
                                    << left;
          if (HasFailure()) return;
        }
      }
    }
  }
  // Three message texts, 250 cells each, 4 bytes of each cell.
  EXPECT_EQ(textCellBytes, 3u * 250 * 4);
  // Each way shows up: the sweep reaches copies that open.
  EXPECT_GT(refused, 0);
  EXPECT_GT(said, 0);
  EXPECT_GT(whole, 0);
}

// Text cells are stored in the UTF-16 form, whatever they hold (a character, a surrogate
// pair, a field pasted from a table into one cell): they open as they were stored. A cell
// head that is not the UTF-16 tag (the damage: its first byte 0xFF made 0x00,
// which turned the next 254 bytes into text) refuses the file, naming the cell.
TEST_F(FileFormatTest, AMessageTextCellWithoutItsTagRefusesTheFileNamingTheCell) {
  auto doc = NewDoc();
  BuildSampleDocument(*doc, {4, 2, 2, 1, 0});
  CBlockMSGTEXT* msg = nullptr;
  for (CBlockObj* block : doc->m_blocks)
    if (!msg) msg = DYNAMIC_DOWNCAST(CBlockMSGTEXT, block);
  ASSERT_NE(msg, nullptr);
  const CString label = FormatString(u"B%d", msg->m_nNumber - kFirstFunctionBlockNumber);
  msg->m_strTextSet2[3][7] = CString(u"\U0001F600");
  msg->m_strTextSet1[4][24] = CString(u"Pump 1");
  const std::vector<BYTE> good = doc->SaveToBytes();
  auto loaded = NewDoc();
  CString error;
  ASSERT_TRUE(loaded->LoadFromBytes(good, "good", &error)) << error.ToUtf8();
  EXPECT_FALSE(loaded->IsOpenedWithLosses());
  EXPECT_EQ(loaded->SaveToBytes(), good);

  // The cell of line 2, column 5 of set 1 (empty): found where its length byte shows.
  msg->m_strTextSet1[2][5] = CString(u"Z");
  const size_t head = FirstDifference(good, doc->SaveToBytes()) - 3;
  msg->m_strTextSet1[2][5] = CString();
  ASSERT_EQ(
      std::vector<BYTE>(good.begin() + static_cast<long>(head), good.begin() + static_cast<long>(head) + 4),
      (std::vector<BYTE>{0xFF, 0xFE, 0xFF, 0x00}));
  for (const auto& [at, value] :
       {std::pair{0, 0x00}, std::pair{0, 0xFE}, std::pair{1, 0xFD}, std::pair{2, 0xFE}}) {
    std::vector<BYTE> damaged = good;
    damaged[head + static_cast<size_t>(at)] = static_cast<BYTE>(value);
    ExpectCleanFailure(*loaded, damaged, "head byte " + std::to_string(at) + " made " + std::to_string(value),
                       {});
    loaded->LoadFromBytes(damaged, "damaged.bfb", &error);
    EXPECT_NE(error.Find(label + u": the text cell of line 2, column 5 of character set 1"), -1)
        << error.ToUtf8();
  }
}

// A damaged string of a block's own record (the first byte of its head made 0x00: the
// rest of the record reads out of step) refuses the file naming the block and the string,
// as a damaged text cell does: the label, name, mask and reserved text of
// pump_station.bfb's message text B13, and the label of its B0. In the Chinese interface
// the whole message reads in Chinese, its punctuation full-width throughout.
TEST_F(FileFormatTest, ADamagedStringOfABlockRefusesTheFileNamingTheBlockAndTheString) {
  auto doc = NewDoc();
  CString error;
  ASSERT_TRUE(doc->LoadFromBytes(ReadFixtureBytes("pump_station.bfb"), "pump_station.bfb", &error))
      << error.ToUtf8();
  CBlockObj* text = doc->FindBlockByNumber(kFirstFunctionBlockNumber + 13);
  CBlockObj* first = doc->FindBlockByNumber(kFirstFunctionBlockNumber);
  ASSERT_NE(dynamic_cast<CBlockMSGTEXT*>(text), nullptr);
  ASSERT_NE(first, nullptr);
  const struct {
    CString* string;
    const char* english;  // the place, then " at offset N is damaged"
    const char* chinese;  // the same in Chinese, around N
    const char* chineseEnd;
  } cases[] = {
      {&text->m_strLabel, "message text B13: its label", "文本信息 B13：偏移 ", " 处的标签已损坏"},
      {&text->m_strName, "message text B13: its name", "文本信息 B13：偏移 ", " 处的名称已损坏"},
      {&text->m_strMask, "message text B13: its mask", "文本信息 B13：偏移 ", " 处的掩码已损坏"},
      {&text->m_strReserved, "message text B13: its reserved text", "文本信息 B13：偏移 ",
       " 处的保留文本已损坏"},
      {&first->m_strLabel, "block B0: its label", "块 B0：偏移 ", " 处的标签已损坏"},
  };
  for (const auto& c : cases) ExpectDamagedStringNamed(*doc, *c.string, c.english, c.chinese, c.chineseEnd);
}

// A damaged string of an operand block's or a ladder element's record, and a name or a
// label too long for the editor, name the block as the diagram names it: the analog flag
// by its operand ("AM1"), the contact by the input it reads ("I002"), with its label where
// it was read before the damage (its first 24 characters, "…" where it goes on); never by
// the number the diagram keeps inside (4289, 12000). In Chinese as in English.
TEST_F(FileFormatTest, DamagedAndCutStringsNameTheBlockAsTheDiagramNamesIt) {
  auto fbd = NewDoc();
  fbd->AddBlock(MakeBlockOfType(kTypeAnalogFlag));
  CBlockObj* flag = fbd->AddBlock(MakeBlockOfType(kTypeAnalogFlag));
  ASSERT_EQ(flag->m_nNumber, 4289);
  flag->m_strLabel = u"Tank level";
  auto ladder = NewDoc(kDocLadder);
  BuildLadder(*ladder);
  CBlockObj* contact = ladder->m_blocks.GetHead();
  ASSERT_EQ(contact->m_nType, kTypeMakeContact);
  contact->m_nOperand = 102;
  ASSERT_EQ(contact->m_nNumber, 12000);

  ExpectDamagedStringNamed(*fbd, flag->m_strLabel, "block AM1: its label", "块 AM1：偏移 ",
                           " 处的标签已损坏");
  ExpectDamagedStringNamed(*fbd, flag->m_strMask, "block AM1 \"Tank level\": its mask",
                           "块 AM1“Tank level”：偏移 ", " 处的掩码已损坏");
  ExpectDamagedStringNamed(*ladder, contact->m_strName, "block I002: its name", "块 I002：偏移 ",
                           " 处的名称已损坏");

  // Too long: the flag's label (its first line cut short as shown) and the contact's name.
  flag->m_strLabel = CString(u"Tank level of the east basin\r\nsecond line") + CString(u'x', kMaxLabelChars);
  const int labelLength = flag->m_strLabel.GetLength();
  contact->m_strName = CString(u'n', kMaxBlockNameChars + 1);
  contact->m_strLabel = CString();
  CString error;
  auto loaded = NewDoc();
  ASSERT_TRUE(loaded->LoadFromBytes(fbd->SaveToBytes(), "long.bfb", &error)) << error.ToUtf8();
  ASSERT_EQ(loaded->m_loadWarnings.size(), 1u);
  const CString labelCut = FormatString(
      u"The label of block AM1 \"Tank level of the east b\u2026\" (%d characters) was cut to %d characters.",
      labelLength, kMaxLabelChars);
  EXPECT_EQ(loaded->m_loadWarnings[0].English().ToUtf8(), labelCut.ToUtf8());
  g_LanguageIsChinese = 1;
  EXPECT_EQ(loaded->m_loadWarnings[0].Shown().ToUtf8(),
            FormatString(u"块 AM1“Tank level of the east b\u2026”的标签（%d 个字符）已截短为 %d 个字符。",
                         labelLength, kMaxLabelChars)
                .ToUtf8());
  g_LanguageIsChinese = 0;
  loaded = NewDoc(kDocLadder);
  ASSERT_TRUE(loaded->LoadFromBytes(ladder->SaveToBytes(), "long.bld", &error)) << error.ToUtf8();
  ASSERT_EQ(loaded->m_loadWarnings.size(), 1u);
  EXPECT_EQ(loaded->m_loadWarnings[0].English().ToUtf8(),
            FormatString(u"The name of block I002 (%d characters) was cut to %d characters.",
                         kMaxBlockNameChars + 1, kMaxBlockNameChars)
                .ToUtf8());
}

// A record whose string is damaged may hold any number, since its numbers are checked
// after its strings: the refusal names the block by the number it holds, whatever its
// type (an operand's, a data log's or a connector's name would be worked out from it).
TEST_F(FileFormatTest, ADamagedStringOfARecordWithAnyNumberNamesIt) {
  for (const int type : {kTypeAnalogFlag, kTypeShiftBit, kTypeDataLog, kTypeFemaleConnector, kTypeInput}) {
    for (const int number : {INT_MIN, INT_MIN + 1, -kMaxStoredNumber - 1, kMaxStoredNumber + 1, INT_MAX}) {
      SCOPED_TRACE(std::to_string(type) + " " + std::to_string(number));
      auto doc = NewDoc();
      CBlockObj* block = doc->AddBlock(MakeBlockOfType(type));
      ASSERT_NE(block, nullptr);
      block->m_nNumber = number;
      const std::string name = std::to_string(number);
      ExpectDamagedStringNamed(*doc, block->m_strLabel, "block " + name + ": its label",
                               "块 " + name + "：偏移 ", " 处的标签已损坏");
    }
  }
  // A message text names itself by its function-block number, whatever that is.
  for (const int number : {INT_MIN, INT_MAX}) {
    auto doc = NewDoc();
    CBlockObj* text = doc->AddBlock(MakeBlockOfType(kTypeMessageText));
    ASSERT_NE(dynamic_cast<CBlockMSGTEXT*>(text), nullptr);
    text->m_nNumber = number;
    const std::string name = "B" + std::to_string(static_cast<long long>(number) - kFirstFunctionBlockNumber);
    ExpectDamagedStringNamed(*doc, text->m_strLabel, "message text " + name + ": its label",
                             "文本信息 " + name + "：偏移 ", " 处的标签已损坏");
  }
}

// A key that stands twice in a map of the file (one byte of a key damaged: 102 made 101)
// cannot be kept twice: the second entry is left out, said, and the document counts as
// opened without it, so Save asks before it writes over the file.
TEST_F(FileFormatTest, AKeyTwiceInAMapIsSaidAsALoss) {
  const std::vector<BYTE> fixture = ReadFixtureBytes("ladder_simple.bld");
  auto original = NewDoc();
  CString error;
  ASSERT_TRUE(original->LoadFromBytes(fixture, "ladder_simple.bld", &error)) << error.ToUtf8();
  ASSERT_EQ(original->m_operandNames.size(), 8u);
  size_t namesAt = 0;
  CountAndKeyBytes(*original, &namesAt);
  size_t settingsAt = 0;
  std::vector<BYTE> damaged = fixture;
  bool changed = false;
  for (const size_t at : MapKeyBytes(fixture, namesAt, &settingsAt)) {
    if (!changed && IntAt(fixture, at) == 102) {
      damaged[at] = 101;
      changed = true;
    }
  }
  ASSERT_TRUE(changed);
  const fs::path path = WriteFile("twice.bld", damaged);
  auto doc = NewDoc(kDocLadder);
  m_sink.Clear();
  ASSERT_TRUE(doc->OnOpenDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
  EXPECT_TRUE(doc->IsOpenedWithLosses());
  EXPECT_EQ(doc->m_operandNames.size(), 7u);
  EXPECT_EQ(doc->m_operandNames[101], CString(u"Porch sw"));
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"operand 101 twice"), -1) << m_sink.messages()[0].text.ToUtf8();
  EXPECT_NE(m_sink.messages()[0].text.Find(u"Bell btn"), -1);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"Save will ask"), -1);

  // The same for the analog simulation settings.
  auto ladder = NewDoc(kDocLadder);
  BuildLadder(*ladder);
  ladder->m_analogSimSettings[4001] = AnalogSimSetting{{6, 7, 8, 9, 10}};
  std::vector<BYTE> bytes = ladder->SaveToBytes();
  size_t ladderNames = 0;
  CountAndKeyBytes(*ladder, &ladderNames);
  bool found = false;
  for (const size_t at : MapKeyBytes(bytes, ladderNames, &settingsAt)) {
    if (!found && IntAt(bytes, at) == 4001) {
      bytes[at] = 0xA0;  // 4001 made 4000
      found = true;
    }
  }
  ASSERT_TRUE(found);
  auto loaded = NewDoc(kDocLadder);
  ASSERT_TRUE(loaded->LoadFromBytes(bytes, "settings.bld", &error)) << error.ToUtf8();
  EXPECT_TRUE(loaded->IsOpenedWithLosses());
  EXPECT_EQ(loaded->m_analogSimSettings.size(), 1u);
  EXPECT_EQ(loaded->m_analogSimSettings[4000].nValues[0], 1);
  ASSERT_EQ(loaded->m_loadWarnings.size(), 1u);
  EXPECT_NE(loaded->m_loadWarnings[0].English().Find(u"operand 4000 twice"), -1);
}

// A block name, label or operand name longer than the editor lets one be typed (a
// damaged or foreign file) is cut as the file is read, with a warning, and the document
// counts as opened without something; a block numbered far outside every number range
// is a damaged record.
TEST_F(FileFormatTest, OverlongTextsAreCutAndFarOutNumbersRefused) {
  auto doc = NewDoc(kDocLadder);
  BuildLadder(*doc);
  CBlockObj* contact = doc->m_blocks.GetHead();
  contact->m_strName = CString(u'n', kMaxBlockNameChars + 5);
  contact->m_strLabel = CString(u'l', kMaxLabelChars + 1);
  doc->m_operandNames[100] = CString(u'o', kMaxLabelChars + 2);
  const std::vector<BYTE> bytes = doc->SaveToBytes();
  auto loaded = NewDoc();
  CString error;
  ASSERT_TRUE(loaded->LoadFromBytes(bytes, "long.bld", &error)) << error.ToUtf8();
  EXPECT_TRUE(loaded->IsOpenedWithLosses());
  ASSERT_EQ(loaded->m_loadWarnings.size(), 3u);
  EXPECT_NE(loaded->m_loadWarnings[0].English().Find(u"name of operand 100"), -1);
  EXPECT_NE(loaded->m_loadWarnings[1].English().Find(u"was cut to 255 characters"), -1);
  EXPECT_EQ(loaded->m_blocks.GetHead()->m_strName, CString(u'n', kMaxBlockNameChars));
  EXPECT_EQ(loaded->m_blocks.GetHead()->m_strLabel.GetLength(), kMaxLabelChars);
  EXPECT_EQ(loaded->m_operandNames[100].GetLength(), kMaxLabelChars);
  // The clipboard brings no such block in.
  COwningList<CBlockComment> noComments;
  EXPECT_THROW(loaded->CheckForeignObjects(doc->m_blocks, noComments), CArchiveException);

  struct Row {
    const char* what;
    std::function<void(CBlockObj&)> set;
  };
  const Row rows[] = {
      {"number", [](CBlockObj& b) { b.m_nNumber = INT_MIN; }},
      {"operand", [](CBlockObj& b) { b.m_nOperand = INT_MAX; }},
      {"pin source", [](CBlockObj& b) { b.m_nSource[3] = -kMaxStoredNumber - 1; }},
  };
  for (const Row& row : rows) {
    auto far = NewDoc();
    CBlockObj* shift = far->AddBlock(MakeBlockOfType(kTypeShiftRegister));
    row.set(*shift);
    auto target = NewDoc();
    ExpectCleanFailure(*target, far->SaveToBytes(), row.what);
  }
}

TEST_F(FileFormatTest, FailedSaveKeepsTheOldFileAndSaysWhy) {
  auto doc = NewDoc();
  const fs::path target = WriteFile("keep.bfb", {1, 2, 3});
  // A folder in the place of the temporary file's rename target cannot be replaced.
  const fs::path folder = m_dir / "folder.bfb";
  fs::create_directories(folder / "inside");
  CString error;
  EXPECT_FALSE(doc->OnSaveDocument(CString::FromUtf8(folder.string()), &error));
  // The text names the file once, with the cause.
  const std::string shown = error.ToUtf8();
  const size_t named = shown.find("folder.bfb");
  ASSERT_NE(named, std::string::npos);
  EXPECT_EQ(shown.find("folder.bfb", named + 1), std::string::npos) << shown;
  EXPECT_TRUE(fs::is_directory(folder / "inside"));

  const fs::path missing = m_dir / "no" / "such" / "x.bfb";
  EXPECT_FALSE(doc->OnSaveDocument(CString::FromUtf8(missing.string()), &error));
  EXPECT_FALSE(error.IsEmpty());

  // A good save replaces the old bytes and clears the modified flag.
  SetWindowMark(*doc, true);
  ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(target.string()), &error));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(fs::file_size(target), doc->SaveToBytes().size());
  for (const auto& entry : fs::directory_iterator(m_dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(FileFormatTest, OpeningAMissingOrForeignFileReportsIt) {
  std::vector<BYTE> cut = NewDoc()->SaveToBytes();
  cut.resize(cut.size() - 3);
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;  // none: the file does not exist
    const char16_t* says;
    bool detailed;  // the details go to the information window
  };
  const Case cases[] = {
      {"none.bfb", {}, u"No such file", false},
      {"text.bfb", {'h', 'e', 'l', 'l', 'o'}, u"is not a diagram file.", true},
      {"cut.bfb", cut, u"is damaged and cannot be opened.", true},
      {"head.bfb", std::vector<BYTE>(cut.begin(), cut.begin() + 200), u"is damaged and cannot be opened.",
       true},
      {"zeros.bfb", std::vector<BYTE>(1 << 20, 0), u"is not a diagram file.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = c.bytes.empty() ? m_dir / c.name : WriteFile(c.name, c.bytes);
    auto doc = NewDoc();
    m_sink.Clear();
    CString error;
    EXPECT_FALSE(doc->OnOpenDocument(CString::FromUtf8(path.string()), &error));
    // One sentence: the file, named once, and what is wrong; no internals.
    const std::string text = error.ToUtf8();
    const size_t named = text.find(c.name);
    ASSERT_NE(named, std::string::npos) << text;
    EXPECT_EQ(text.find(c.name, named + 1), std::string::npos) << text;
    EXPECT_NE(error.Find(CString(c.says)), -1) << text;
    for (const char* internal : {"offset", "CArchive", "CBlock", "needed"}) {
      EXPECT_EQ(text.find(internal), std::string::npos) << text;
    }
    EXPECT_EQ(m_sink.information().IsEmpty(), !c.detailed);
  }
}

// The head of a file tells a diagram file before the rest is read; bytes after the end
// of the diagram are said in a message, not kept, and mark the document as opened
// without them.
TEST_F(FileFormatTest, TheHeadIsCheckedFirstAndDataAfterTheEndIsLeftOut) {
  const std::vector<BYTE> file = NewDoc()->SaveToBytes();
  const std::vector<BYTE> zeros(64 * 1024, 0);
  EXPECT_EQ(CZaradDoc::CheckHead(zeros, false), CZaradDoc::HeadCheck::kNotDiagram);
  EXPECT_EQ(CZaradDoc::CheckHead(std::span(file).first(120), false), CZaradDoc::HeadCheck::kDiagram);
  std::vector<BYTE> unmarked = file;
  unmarked[5] = 0;  // markers that are not markers, but a head and settings that read
  EXPECT_EQ(CZaradDoc::CheckHead(unmarked, true), CZaradDoc::HeadCheck::kDiagram);
  EXPECT_EQ(CZaradDoc::CheckHead(std::span(unmarked).first(150), false), CZaradDoc::HeadCheck::kUndecided);
  EXPECT_EQ(CZaradDoc::CheckHead(std::span(unmarked).first(150), true), CZaradDoc::HeadCheck::kNotDiagram);

  std::vector<BYTE> followed = file;
  followed.insert(followed.end(), 100000, 0x5A);
  const fs::path path = WriteFile("followed.bfb", followed);
  auto doc = NewDoc();
  m_sink.Clear();
  CString error;
  ASSERT_TRUE(doc->OnOpenDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"100000 bytes at the end of the file could not be read"), -1);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"Save will ask"), -1);
  EXPECT_TRUE(doc->IsOpenedWithLosses());
  EXPECT_EQ(doc->SaveToBytes(), file);
  ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8((m_dir / "other.bfb").string()), &error));
  EXPECT_FALSE(doc->IsOpenedWithLosses());
}

// Values far out in a file are bounded as they are read, before any arithmetic.
TEST_F(FileFormatTest, FarOutValuesAreBoundedAsTheyAreRead) {
  auto doc = NewDoc();
  doc->m_fZoom = 1e30f;
  doc->m_rcDiagram = CRect(INT_MIN, 0, INT_MAX, INT_MAX);
  CBlockObj* gate = doc->AddBlock(MakeBlockOfType(300));
  gate->m_ptPos = CPoint(INT_MAX, INT_MIN);
  gate->m_nWidth = INT_MAX;
  auto comment = std::make_unique<CBlockComment>();
  comment->m_ptPos = CPoint(INT_MIN, INT_MAX);
  comment->m_size = CSize(INT_MAX, INT_MIN);
  doc->m_comments.AddTail(std::move(comment));
  auto loaded = NewDoc();
  CString error;
  ASSERT_TRUE(loaded->LoadFromBytes(doc->SaveToBytes(), "far.bfb", &error)) << error.ToUtf8();
  EXPECT_EQ(loaded->m_fZoom, kMaxZoomFactor);
  EXPECT_EQ(loaded->m_rcDiagram,
            CRect(-kMaxDiagramCoordinate, 0, kMaxDiagramCoordinate, kMaxDiagramCoordinate));
  const CBlockObj* b = loaded->m_blocks.GetHead();
  EXPECT_EQ(b->m_ptPos, CPoint(kMaxDiagramCoordinate, -kMaxDiagramCoordinate));
  EXPECT_EQ(b->m_nWidth, kMaxDiagramCoordinate);
  const CBlockComment* c = loaded->m_comments.GetHead();
  EXPECT_EQ(c->m_ptPos, CPoint(-kMaxDiagramCoordinate, kMaxDiagramCoordinate));
  EXPECT_EQ(c->m_size, CSize(kMaxDiagramCoordinate, -kMaxDiagramCoordinate));
}

// A diagram whose file would be larger than the program reads is not written.
TEST_F(FileFormatTest, NoFileIsWrittenThatIsTooLargeToRead) {
  EXPECT_TRUE(CZaradDoc::CheckFileSize(kMaxDiagramFileBytes).IsEmpty());
  EXPECT_NE(CZaradDoc::CheckFileSize(kMaxDiagramFileBytes + 1).English().Find(u"256 MB"), -1);
}

TEST_F(FileFormatTest, MendableFaultsOpenWithOneGatheredWarning) {
  struct Case {
    const char* what;
    std::function<std::vector<BYTE>()> make;
    std::function<void(CZaradDoc&)> check;
  };
  constexpr int kBroken = 3000;
  const std::vector<Case> cases = {
      {"three power buses",
       [this] {
         auto doc = NewDoc(kDocLadder);
         doc->m_powerBus.DeleteAll();
         for (int i = 0; i < 3; ++i) doc->m_powerBus.AddTail(std::make_unique<CPowerBusObj>(951));
         return doc->SaveToBytes();
       },
       [](CZaradDoc& doc) { EXPECT_EQ(doc.m_powerBus.GetCount(), 1); }},
      {"unknown model",
       [this] {
         auto doc = NewDoc(kDocFbd, 0x9988);
         doc->m_strModelName = CString(u"Stored name");
         return doc->SaveToBytes();
       },
       [](CZaradDoc& doc) {
         EXPECT_EQ(doc.m_wModelCode, 0x9988);
         EXPECT_EQ(doc.m_strModelName, CString(u"Stored name"));
         EXPECT_EQ(doc.GetModelPaneText(), CString(u"Unknown model (0x9988)"));
         EXPECT_NE(g_CurrentModelCode, 0x9988);
       }},
      {"a comment longer than a comment may be",
       [this] {
         auto doc = NewDoc();
         auto comment = std::make_unique<CBlockComment>();
         comment->m_strText = CString(u'x', kMaxCommentChars + 5);
         doc->m_comments.AddTail(std::move(comment));
         return doc->SaveToBytes();
       },
       [](CZaradDoc& doc) {
         ASSERT_EQ(doc.m_comments.GetCount(), 1);
         EXPECT_EQ(doc.m_comments.GetHead()->m_strText.GetLength(), kMaxCommentChars);
       }},
      {"many broken wires",
       [this] {
         auto doc = NewDoc();
         CBlockObj* gate = doc->AddBlock(MakeBlockOfType(300));
         for (int i = 0; i < kBroken; ++i) {
           auto wire = std::make_unique<CConnectLineObj>();
           wire->m_nStartNumber = gate->m_nNumber;
           wire->m_nStartPin = kFirstOutputPin;
           wire->m_nEndNumber = 20000 + i;  // names no block
           doc->m_connections.AddTail(std::move(wire));
         }
         return doc->SaveToBytes();
       },
       [](CZaradDoc& doc) { EXPECT_TRUE(doc.m_connections.IsEmpty()); }},
  };
  CString information;  // the information window after the last first open
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = WriteFile("mended.bfb", c.make());
    auto doc = NewDoc();
    m_sink.Clear();
    m_sink.Clear();
    CString error;
    ASSERT_TRUE(doc->OnOpenDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
    c.check(*doc);
    ASSERT_EQ(m_sink.messages().size(), 1u);  // one message for the whole load
    EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kWarning);
    EXPECT_NE(m_sink.messages()[0].text.Find(u"mended.bfb"), -1);
    EXPECT_LT(m_sink.messages()[0].text.GetLength(), 2000);
    EXPECT_FALSE(m_sink.information().IsEmpty());
    information = m_sink.information();
    // The file stores sound now: it loads again without a word.
    const fs::path again = WriteFile("again.bfb", doc->SaveToBytes());
    auto reloaded = NewDoc();
    m_sink.Clear();
    ASSERT_TRUE(reloaded->OnOpenDocument(CString::FromUtf8(again.string()), &error));
    EXPECT_EQ(m_sink.messages().size(), std::string(c.what) == "unknown model" ? 1u : 0u);
  }
  // The last case, counted in the information window: every dropped wire is listed there.
  EXPECT_NE(information.Find(CString::FromUtf8(std::to_string(20000 + kBroken - 1))), -1);
}

}  // namespace

namespace {

// Position of a block in the document's block list; -1 when it is not there.
int IndexOf(const CZaradDoc& doc, const CBlockObj* block) {
  int i = 0;
  for (const CBlockObj* b : doc.m_blocks) {
    if (b == block) return i;
    ++i;
  }
  return -1;
}

// Every block of the list has a number of its own, and none is 0.
void ExpectUniqueNumbers(const CZaradDoc& doc) {
  std::set<int> numbers;
  for (const CBlockObj* b : doc.m_blocks) {
    EXPECT_NE(b->m_nNumber, 0) << "type " << b->m_nType;
    EXPECT_TRUE(numbers.insert(b->m_nNumber).second) << "number " << b->m_nNumber << " twice";
  }
}

}  // namespace

TEST_F(FileFormatTest, TheMaximalSampleIsValidAndReloadsWithTheSameBlocksAndWires) {
  auto doc = NewDoc(kDocFbd, 0x5188);
  BuildSampleDocument(*doc);
  const SampleDocumentSize size;
  ASSERT_EQ(doc->m_blocks.GetCount(), size.nFunctionBlocks + size.nOperands);
  ASSERT_EQ(doc->m_connections.GetCount(), size.nWires);
  ExpectUniqueNumbers(*doc);
  for (const CBlockObj* b : doc->m_blocks) {
    const int limit = doc->GetTypeLimit(b->m_nType);
    if (limit == 0) continue;
    const int count =
        static_cast<int>(std::count_if(doc->m_blocks.begin(), doc->m_blocks.end(),
                                       [b](const CBlockObj* o) { return o->m_nType == b->m_nType; }));
    EXPECT_LE(count, limit) << "type " << b->m_nType;
  }

  auto loaded = NewDoc(kDocFbd, 0x5188);
  CString error;
  ASSERT_TRUE(loaded->LoadFromBytes(doc->SaveToBytes(), "sample", &error)) << error.ToUtf8();
  EXPECT_TRUE(loaded->m_loadWarnings.empty());
  ExpectUniqueNumbers(*loaded);
  // ZOVUZI_SAMPLE_FILE names a file that takes the sample (to look at it in the program).
  if (const char* out = std::getenv("ZOVUZI_SAMPLE_FILE")) {
    doc->m_sizePage = CSize(1920, 1080);
    doc->m_nPagesAcross = 3;
    doc->m_nPagesDown = 5;
    EXPECT_TRUE(doc->OnSaveDocument(CString(std::string(out)), &error)) << error.ToUtf8();
  }
  ASSERT_EQ(loaded->m_connections.GetCount(), doc->m_connections.GetCount());
  auto before = doc->m_connections.begin();
  for (const CConnectLineObj* wire : loaded->m_connections) {
    const CConnectLineObj* original = *before++;
    ASSERT_NE(wire->m_pStartBlock, nullptr);
    ASSERT_NE(wire->m_pEndBlock, nullptr);
    EXPECT_EQ(IndexOf(*loaded, wire->m_pStartBlock), IndexOf(*doc, original->m_pStartBlock));
    EXPECT_EQ(IndexOf(*loaded, wire->m_pEndBlock), IndexOf(*doc, original->m_pEndBlock));
    EXPECT_EQ(wire->m_pStartBlock->m_nNumber, original->m_pStartBlock->m_nNumber);
    EXPECT_EQ(wire->m_pEndBlock->m_nNumber, original->m_pEndBlock->m_nNumber);
  }
}
