// Download preparation: the checks, whole images of small documents of both
// series, both checksums, the register order and the failure messages.
#include "image/download_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "blocks/comm_blocks.h"
#include "blocks/connector_obj.h"
#include "blocks/operand_blocks.h"
#include "image/block_fit.h"
#include "image/core_rule.h"
#include "image/image_decoder.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/message_sink.h"
#include "support/diagram_builder.h"
#include "support/sample_document.h"

namespace {

// The texts of the messages shown, readable in a failure.
std::vector<std::string> Texts(const RecordingMessageSink& sink) {
  std::vector<std::string> out;
  for (const CString& text : sink.texts()) out.push_back(text.ToUtf8());
  return out;
}

SYSTEMTIME Stamp() {
  SYSTEMTIME t;
  t.wYear = 2024, t.wMonth = 3, t.wDay = 5, t.wHour = 7, t.wMinute = 8, t.wSecond = 9;
  return t;
}

// A fresh table image of a download, with patches laid over it by area name.
class ExpectedTable {
 public:
  ExpectedTable() : m_bytes(kTableImageSize, 0xFF) {
    for (int i = 0; i < 0x400; ++i) m_bytes[i] = 0;
    for (int i = 0x2040; i < 0x2140; ++i) m_bytes[i] = 0;
    for (int i = 0x0E00; i < 0x1600; ++i) m_bytes[i] = (i - 0x0E00) % 16 == 0 ? 0xFF : 0;
  }
  ExpectedTable& Put(const char16_t* area, int offset, const std::vector<int>& bytes) {
    const ImageAreaRow* row = FindImageAreaRow(area);
    for (size_t i = 0; i < bytes.size(); ++i)
      m_bytes[static_cast<size_t>(row->nOffset + offset) + i] = static_cast<BYTE>(bytes[i]);
    return *this;
  }
  // The settings every document here shares: default ports, redundancy, stamp, temperatures.
  ExpectedTable& CommonSettings(int model, int firmware) {
    std::vector<int> port = {1, 0, 0, 0, 1, 0, 3, 0, 0, 0, 1, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0};
    for (int p = 0; p < 3; ++p) Put(u"CM", 22 * p, port);
    Put(u"PR", 0, {0, 0}).Put(u"RD", 0, {0, 0, 0x88, 0x13, 0, 0});
    const std::string text = "DL20240305070809";
    std::vector<int> id;
    for (size_t k = 0; k < text.size(); k += 2) id.insert(id.end(), {text[k + 1], text[k]});
    Put(u"ID", 0, id).Put(u"HT", 0, {90, 0}).Put(u"LT", 0, {0xEC, 0xFF});
    return Put(u"M1", 0, {model & 0xFF, model >> 8, 0, 0, firmware & 0xFF, firmware >> 8, 0, 0});
  }
  std::vector<BYTE>& Bytes() { return m_bytes; }

 private:
  std::vector<BYTE> m_bytes;
};

TEST(DownloadImageTest, ChecksumsAndRegisterOrder) {
  std::vector<BYTE> table(kTableImageSize, 0xFF);
  std::fill(table.begin(), table.begin() + kLcSize, 0x5A);  // LC is not summed
  std::vector<BYTE> program(128, 0xFF);
  // 2304 + 32 DWORDs of all ones and 6112 more for the rest of a 0x6000 area.
  EXPECT_EQ(ImageChecksum(table, program), 0xFFFFDF00u);
  EXPECT_EQ(ImageChecksum(table, std::vector<BYTE>(kProgramAreaMax, 0xFF)), 0xFFFFDF00u);
  table[1024] = 0x12;
  table[1025] = 0x34;
  EXPECT_EQ(ImageChecksum(table, program), 0xFFFF1313u);
  EXPECT_EQ(ToRegisterOrder({0x12, 0x34, 0x56, 0x78}), (std::vector<BYTE>{0x34, 0x12, 0x78, 0x56}));
  EXPECT_EQ(FromRegisterOrder({0x34, 0x12}), (std::vector<BYTE>{0x12, 0x34}));

  // A fresh page: 96 DWORDs of two blanks, eight attribute rows with one 0 byte, the rest ones.
  CDiagramBuilder d(kDocFbd, 0x5188);
  CZaradCoreRule codec(&d.Doc());
  codec.AllocateBuffers(kImageModeDownload, 1);
  EXPECT_EQ(TextChecksum(codec.TextPages()), 0x0C000328u);
}

TEST(DownloadImageTest, OlderSeriesWholeImage) {
  CDiagramBuilder d(kDocFbd, 0x1188);
  d.Doc().m_wFirmware = 0xB100;
  CBlockObj* gate = d.Add(300);
  gate->m_strName = u"ON";
  CBlockObj* i0 = d.Add(600);
  CBlockObj* i1 = d.Add(600);
  CBlockObj* q0 = d.Add(605);
  CDiagramBuilder::Wire(i0, gate, 0);
  CDiagramBuilder::Wire(i1, gate, 1);
  CDiagramBuilder::Wire(gate, q0, 0);
  ASSERT_TRUE(CheckUnconnectedBlocks(d.Doc()));

  DownloadImage out;
  ASSERT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
  ExpectedTable t;
  t.CommonSettings(0x1188, 0xB100);
  t.Put(u"LC", 0, {0x40, 0x14}).Put(u"PS", 0, {0x40, 0x14});
  t.Put(u"A", 0, {0, 0}).Put(u"B", 0, {0x4F, 0x4E, 0x5B, 0x5B, 0x5B, 0x5B, 0x5B, 0x5B});
  t.Put(u"E", 0, {0x00, 0x70});
  std::vector<BYTE> program(128, 0xFF);
  const BYTE record[] = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::copy(std::begin(record), std::end(record), program.begin());
  const DWORD sum = ImageChecksum(t.Bytes(), program);
  t.Put(u"LC", kLcImageChecksum,
        {int(sum & 0xFF), int((sum >> 8) & 0xFF), int((sum >> 16) & 0xFF), int(sum >> 24)});

  EXPECT_EQ(out.image.program, program);
  EXPECT_EQ(out.image.table, t.Bytes());
  EXPECT_TRUE(out.image.pages.empty());
  EXPECT_EQ(out.imageChecksum, sum);
  EXPECT_EQ(out.imageWords, 5184);
  EXPECT_EQ(out.tableRegisters, ToRegisterOrder(t.Bytes()));
  EXPECT_EQ(out.programRegisters[0], 0x00);  // 01 00 goes out as 00 01
  EXPECT_EQ(out.programRegisters[1], 0x01);
  EXPECT_TRUE(out.textRegisters.empty());
}

TEST(DownloadImageTest, NewerSeriesWholeImageWithAMessageText) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  CBlockObj* timer = d.Add(400);
  auto* msg = d.Add<CBlockMSGTEXT>(810);
  CBlockObj* i0 = d.Add(600);
  CBlockObj* q0 = d.Add(605);
  timer->m_nParam1 = 0, timer->m_nParam2 = 0;
  timer->m_nParam10 = 2, timer->m_nParam9 = 50, timer->m_nParam11 = 2;
  msg->m_nParam1 = 0, msg->m_nParam2 = 0;
  CDiagramBuilder::Wire(i0, timer, 0);
  CDiagramBuilder::Wire(timer, q0, 0);
  static_cast<CBlockIn*>(i0)->m_bHighSpeed = 1;

  DownloadImage out;
  ASSERT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
  EXPECT_EQ(d.Doc().m_nCapCounts[0], 2);  // the timer (0x0F) and the message text (0x04)
  EXPECT_EQ(d.Doc().m_nCapCounts[1], 1);
  EXPECT_EQ(d.Doc().m_nCapCounts[2], 1);

  ExpectedTable t;
  t.CommonSettings(0x5188, 0xC100);
  t.Put(u"LC", 0, {0x40, 0x14}).Put(u"PS", 0, {0x40, 0x14});
  t.Put(u"E", 0, {0x00, 0x70});
  t.Put(u"PW", 0, {1});
  t.Put(u"C", 0, {100, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0});
  t.Put(u"KV", 0, {1, 0}).Put(u"QT", 0, std::vector<int>(32, 0)).Put(u"FV", 0, std::vector<int>(64, 0));
  t.Put(u"RV", 0, {2, 0, 1, 0, 1, 0, 0, 0, 38, 0}).Put(u"RV", 16, {0, 0});
  std::vector<BYTE> program(128, 0xFF);
  const BYTE records[] = {0x21, 0x40, 0x00, 0x00, 0xFA, 0x40, 0x00, 0x00,   // B0 on-delay 2.50 s
                          0x34, 0x40, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00};  // B1 message text, slot 0
  std::copy(std::begin(records), std::end(records), program.begin());
  EXPECT_EQ(out.image.program, program);

  ASSERT_EQ(out.image.pages.size(), size_t(kTextPageSize));
  EXPECT_EQ(out.textPages, 1);
  EXPECT_EQ(out.textChecksum, TextChecksum(out.image.pages));
  const DWORD text = out.textChecksum;
  t.Put(u"LC", kLcTextWords,
        {0x80, 0x02, int(text & 0xFF), int((text >> 8) & 0xFF), int((text >> 16) & 0xFF), int(text >> 24)});
  const DWORD sum = ImageChecksum(t.Bytes(), program);
  t.Put(u"LC", kLcImageChecksum,
        {int(sum & 0xFF), int((sum >> 8) & 0xFF), int((sum >> 16) & 0xFF), int(sum >> 24)});
  EXPECT_EQ(out.image.table, t.Bytes());
  EXPECT_EQ(out.textRegisters, ToRegisterOrder(out.image.pages));
  // Every cell of the empty screen is a blank of attribute 1.
  EXPECT_EQ(out.image.pages[0], 1);
  EXPECT_EQ(out.image.pages[256], 0x20);
}

TEST(DownloadImageTest, TheLogoGoesIntoTheHeader) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  CBlockObj* i0 = d.Add(600);
  CBlockObj* q0 = d.Add(605);
  CDiagramBuilder::Wire(i0, q0, 0);
  // A logo read back from a device and no file: sent as it is.
  d.Doc().m_bHasLogoImage = 1;
  d.Doc().m_pLogoImage = std::make_unique<BYTE[]>(kLogoBytes);
  for (int i = 0; i < kLogoBytes; ++i) d.Doc().m_pLogoImage[i] = static_cast<BYTE>(i);
  d.Doc().m_bLogoInverse = 1;
  DownloadImage out;
  ASSERT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
  EXPECT_EQ(out.image.table[kLcHasLogo], 1);
  EXPECT_EQ(out.image.table[kLcLogo + 5], 5);
  EXPECT_EQ(out.image.table[kLcLogo + kLogoBytes - 1], static_cast<BYTE>(kLogoBytes - 1));
  // A logo file named but missing: the uploaded one is not used either.
  d.Doc().m_strLogoFile = u"/nonexistent/logo.bmp";
  ASSERT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
  EXPECT_EQ(out.image.table[kLcHasLogo], 0);
  EXPECT_EQ(out.image.table[kLcLogo + 5], 0);
}

TEST(DownloadImageTest, PreDownloadCheckMessages) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  const std::string noBlocks = "There is not any Block(s) for DownLoading!";
  const std::string noOutput = "Blocks without connection to an Output!";

  CDiagramBuilder halves;
  halves.Doc().m_blocks.AddTail(std::make_unique<CBlockMale>(900));
  halves.Doc().m_blocks.AddTail(std::make_unique<CBlockFemale>(901));
  EXPECT_FALSE(CheckUnconnectedBlocks(halves.Doc()));

  CDiagramBuilder inputs;
  inputs.Add(600);
  EXPECT_FALSE(CheckUnconnectedBlocks(inputs.Doc()));

  CDiagramBuilder dangling;
  CBlockObj* gate = dangling.Add(300);
  CBlockObj* q = dangling.Add(605);
  CDiagramBuilder::Wire(dangling.Add(600), q, 0);
  (void)gate;  // its output leads nowhere
  EXPECT_FALSE(CheckUnconnectedBlocks(dangling.Doc()));

  // Each block the check faults is named, with what it lacks.
  EXPECT_EQ(Texts(sink),
            (std::vector<std::string>{
                noBlocks, noOutput + "\nThe diagram has no output.\nI000: its output is not connected.",
                noOutput + "\nB0: its output is not connected."}));
  EXPECT_EQ(sink.messages()[0].icon, MessageIcon::kError);

  // The first ten by number, then how many more.
  CDiagramBuilder many;
  for (int k = 0; k < 12; ++k) many.Add(300);
  CDiagramBuilder::Wire(many.Add(600), many.Add(605), 0);
  sink.Clear();
  EXPECT_FALSE(CheckUnconnectedBlocks(many.Doc()));
  std::string named = noOutput;
  for (int k = 0; k < 10; ++k) named += "\nB" + std::to_string(k) + ": its output is not connected.";
  EXPECT_EQ(Texts(sink), std::vector<std::string>{named + "\n... and 2 more."});
}

TEST(DownloadImageTest, LadderCheckFollowsTheContactsOfFunctionBlocks) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CDiagramBuilder d(kDocLadder);
  CBlockObj* contact = d.Add(700);  // on I1
  CBlockObj* coil = d.Add(703);
  CDiagramBuilder::Wire(contact, coil, 0);
  EXPECT_TRUE(CheckUnconnectedBlocks(d.Doc()));

  // A function block that no element uses fails the check ...
  CBlockObj* timer = d.Add(400);
  EXPECT_FALSE(CheckUnconnectedBlocks(d.Doc()));
  // ... until a contact on it, fed and wired on, uses it.
  CBlockObj* onTimer = d.Add(700);
  onTimer->m_nOperand = timer->m_nNumber;
  onTimer->m_nSource[0] = contact->m_nNumber;
  CDiagramBuilder::Wire(onTimer, coil, 0);
  EXPECT_TRUE(CheckUnconnectedBlocks(d.Doc()));
  // A contact on a function block with neither input nor output wired fails.
  d.Add(700)->m_nOperand = timer->m_nNumber;
  EXPECT_FALSE(CheckUnconnectedBlocks(d.Doc()));
  // Both refusals name what they fault.
  EXPECT_EQ(Texts(sink),
            (std::vector<std::string>{"Blocks without connection to an Output!\nB0: no contact reads it.",
                                      "Blocks without connection to an Output!\nContact B0: neither its "
                                      "input nor its output is connected."}));
}

TEST(DownloadImageTest, CompileFailuresAreReportedAndNothingIsPrepared) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);

  // A Modbus block on a port that is not a Master (or on no port at all).
  for (int port : {0, 7}) {
    CDiagramBuilder d(kDocFbd, 0x5188);
    d.Add(300);
    auto* modbus = d.Add<CBlockMW>(814);
    modbus->m_nPort = port;
    d.Doc().m_ports[0].nRole = 0;
    DownloadImage out;
    out.imageWords = 77;
    EXPECT_FALSE(PrepareDownload(d.Doc(), &out));
    EXPECT_EQ(out.imageWords, 77);
  }
  // A port numbered past the three is named as a value first, as the checks before the port name it.
  const CString modbus = u"Error!, Modbus Block B1's Port Setting Should be Master, Please Check!";
  const CString port =
      u"B1: Port(Master) is 7; the device takes 0 to 2 only.\nCorrect it in the block's properties, then "
      u"download again.";
  EXPECT_EQ(sink.texts(), (std::vector<CString>{modbus, port}));
}

// The device keeps the names of 256 function blocks: a 257th name is refused before
// anything is compiled, naming the first block past them in the order of numbers (the
// order the compile writes them), on both series; 256 names go.
TEST(DownloadImageTest, NamesPastTheDevicesLastAreRefusedNamingTheFirstBlockPastThem) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    SCOPED_TRACE(model);
    sink.Clear();
    CDiagramBuilder d(kDocFbd, model);
    std::vector<CBlockObj*> gates;
    for (int i = 0; i < 258; ++i) gates.push_back(d.Add(300));
    // B0 stays unnamed; B1 to B257 are named, and B1 stands last in the list: the first
    // past them is found by its number, not by its place in the list.
    for (size_t i = 1; i <= 257; ++i) gates[i]->m_strName = u"G";
    d.Doc().m_blocks.AddTail(d.Doc().m_blocks.Detach(gates[1]));
    DownloadImage out;
    EXPECT_FALSE(PrepareDownload(d.Doc(), &out, Stamp()));
    EXPECT_EQ(Texts(sink),
              (std::vector<std::string>{
                  "257 blocks of the program have a name; the device keeps the names of 256 blocks "
                  "only, and B257 is the first past them.\nClear the names of blocks that need "
                  "none, then download again."}));
    EXPECT_TRUE(out.image.table.empty());
    sink.Clear();
    gates[100]->m_strName.Empty();
    EXPECT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
    EXPECT_TRUE(sink.texts().empty()) << Texts(sink).front();
  }
}

// A file made elsewhere may hold more function blocks than the device does (the editor
// adds no more than 1024): PC->Device says how many and compiles nothing.
TEST(DownloadImageTest, MoreFunctionBlocksThanTheDeviceHoldsAreRefusedSayingHowMany) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CDiagramBuilder d(kDocFbd, 0x5188);
  for (int i = 0; i < 1026; ++i) d.Add(300);
  DownloadImage out;
  EXPECT_FALSE(PrepareDownload(d.Doc(), &out, Stamp()));
  EXPECT_EQ(Texts(sink),
            (std::vector<std::string>{"The program has 1026 function blocks; the device holds 1024 "
                                      "only. Remove 2 of them, then download again."}));
  EXPECT_TRUE(out.image.table.empty());
}

// The same for message texts: the newer series keeps each on a page of its own (16
// pages), the older one in 64 bytes of area C (32 of them, an internal error before);
// as many as the device holds go.
TEST(DownloadImageTest, MoreMessageTextsThanTheDeviceHoldsAreRefusedSayingHowMany) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (const auto& [model, holds] : {std::pair{WORD{0x5188}, 16}, std::pair{WORD{0x1188}, 32}}) {
    SCOPED_TRACE(model);
    sink.Clear();
    CDiagramBuilder d(kDocFbd, model);
    std::vector<CBlockObj*> texts;
    for (int i = 0; i <= holds; ++i) texts.push_back(d.Add<CBlockMSGTEXT>(810));
    DownloadImage out;
    EXPECT_FALSE(CheckMessageTexts(d.Doc()));
    EXPECT_FALSE(PrepareDownload(d.Doc(), &out, Stamp()));
    const std::string said = "The program has " + std::to_string(holds + 1) +
                             " message texts; the device holds " + std::to_string(holds) +
                             " only. Remove 1 of them, then download again.";
    EXPECT_EQ(Texts(sink), (std::vector<std::string>{said, said}));
    EXPECT_TRUE(out.image.table.empty());
    sink.Clear();
    d.Doc().m_blocks.Detach(texts.back()).reset();
    EXPECT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
    EXPECT_TRUE(sink.texts().empty()) << Texts(sink).front();
  }
}

// A bar graph that runs past its line (a file made elsewhere) is named by its block,
// line and columns, not reported as an internal error; the check runs before the port
// opens, and the compile says the same when it is called alone.
TEST(DownloadImageTest, ABarGraphPastItsLineIsNamed) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CDiagramBuilder d(kDocFbd, 0x5188);
  d.AddInputGateOutput();
  CBlockObj* counter = d.Add(800);
  CDiagramBuilder::Wire(d.Doc().m_blocks.GetAt(0), counter, 0);
  CDiagramBuilder::Wire(counter, d.Add(606), 0);
  auto* text = d.Add<CBlockMSGTEXT>(810);
  CDiagramBuilder::Wire(d.Doc().m_blocks.GetAt(0), text, 0);
  CDiagramBuilder::Wire(text, d.Add(607), 0);
  auto bar = std::make_unique<CWidget>();
  bar->m_nRow = 3, bar->m_nCol = 20, bar->m_nWidth = 8, bar->m_nKind = MSGELEM_BARGRAPH;
  bar->m_pBlock = counter, bar->m_nNumber = counter->m_nNumber;
  CWidget* element = bar.get();
  text->Elements(0, 2)->push_back(std::move(bar));
  ASSERT_TRUE(CheckUnconnectedBlocks(d.Doc()));

  const CString named = FormatString(
      u"Message text B%d, character set 1, line 3:\nThe bar graph in columns 20 to 27 runs past the end of "
      u"the line (column 24).\nCorrect it in the message text, then download again.",
      text->m_nNumber - kFirstFunctionBlockNumber);
  EXPECT_FALSE(CheckMessageTexts(d.Doc()));
  DownloadImage out;
  EXPECT_FALSE(PrepareDownload(d.Doc(), &out, Stamp()));
  EXPECT_EQ(sink.texts(), (std::vector<CString>{named, named}));
  EXPECT_EQ(sink.messages()[0].icon, MessageIcon::kError);

  // Shortened to end in column 24 it goes.
  element->m_nWidth = 5;
  EXPECT_TRUE(CheckMessageTexts(d.Doc()));
  EXPECT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
  EXPECT_EQ(sink.texts().size(), 2u);
}

// The records of the function blocks lie back to back in the program area of 0x6000
// bytes: PI controllers of 28 bytes fill it with 877 (24556 bytes); a file made
// elsewhere with 878 is refused naming the first past it, before anything is compiled.
// (The older series runs no PI controller, and 1024 of its largest records, 24 bytes,
// fill the area exactly: there the limit of function blocks comes first.)
TEST(DownloadImageTest, RecordsPastTheProgramAreaAreRefusedNamingTheFirstPastIt) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (WORD model : {WORD{0x5188}, WORD{0x6188}}) {
    SCOPED_TRACE(model);
    sink.Clear();
    CDiagramBuilder d(kDocFbd, model);
    std::vector<CBlockObj*> controllers;
    for (int i = 0; i < 878; ++i) controllers.push_back(d.Add(kTypePI));
    ASSERT_EQ(controllers.front()->m_wMemSize, 28);
    // The first past the area is found by its number, not by its place in the list.
    d.Doc().m_blocks.AddTail(d.Doc().m_blocks.Detach(controllers[877]));
    d.Doc().m_blocks.AddHead(d.Doc().m_blocks.Detach(controllers[876]));
    DownloadImage out;
    EXPECT_FALSE(CheckValuesCarried(d.Doc()));
    EXPECT_FALSE(PrepareDownload(d.Doc(), &out, Stamp()));
    const std::string said =
        "The function blocks of the program take 24584 bytes; the device's program area holds 24576 bytes "
        "only, and B877 is the first past it.\nRemove blocks the program can do without, then download "
        "again.";
    EXPECT_EQ(Texts(sink), (std::vector<std::string>{said, said}));
    EXPECT_TRUE(out.image.table.empty());
    sink.Clear();
    d.Doc().m_blocks.Detach(controllers[100]).reset();
    ASSERT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
    EXPECT_TRUE(sink.texts().empty()) << Texts(sink).front();
    EXPECT_EQ(out.image.program.size(), static_cast<size_t>(kProgramAreaMax));
  }
}

// A file made elsewhere may hold a function block whose record is laid out otherwise
// than its type's: an up/down counter with 2 link slots where the type has 6 went out
// without its thresholds, and its upload read the next records in their place. Such a
// record is refused naming the block, what it holds, what its kind has and what the device
// would give back, on both series; one whose record is its type's all the same goes (two
// inputs where the type has four, the last two open; a length the record's fields do not
// reach past, with no record after it). Laid out as its type, the counter goes and its
// thresholds come back.
TEST(DownloadImageTest, ARecordLaidOutOtherwiseThanItsTypeIsRefusedWhereItWouldComeBackChanged) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  struct Case {
    const char* name;
    void (*change)(CBlockObj& counter);
    bool after;        // another record follows the counter's
    const char* said;  // empty: it goes
  };
  const Case cases[] = {
      {"link slots", [](CBlockObj& b) { b.m_nLinkSlots = 2; }, false,
       "B0: its record in the file has 2 link slots; a block of its kind has 6.\nOn Threshold is 1234 in the "
       "diagram; the device would give it back as 16777215."},
      {"record length, last", [](CBlockObj& b) { b.m_wMemSize = 10; }, false, ""},
      {"record length", [](CBlockObj& b) { b.m_wMemSize = 10; }, true,
       "B0: its record in the file is 10 bytes long; a block of its kind takes 24.\nThe device would not "
       "give "
       "back B1, after it, as a block of its kind."},
      {"inputs", [](CBlockObj& b) { b.m_nInputs = 2; }, false, ""},
      {"a slot's code", [](CBlockObj& b) { b.m_nSource[4] = LINK_OPEN; }, false,
       "B0: link slot 4 of its record in the file holds 52; a block of its kind holds 59 there.\nOff "
       "Threshold is 99 in the diagram; the device would give it back as 65535."},
  };
  for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " 0x" << std::hex << model);
      sink.Clear();
      CDiagramBuilder d(kDocFbd, model);
      CBlockObj* counter = d.Add(kTypeCOUNTER);
      counter->m_nParam10 = 1234;  // the on threshold
      counter->m_nParam15 = 99;    // the off threshold
      CBlockObj* input = d.Add(kTypeInput);
      CDiagramBuilder::Wire(input, counter, 1);
      CDiagramBuilder::Wire(counter, d.Add(kTypeOutput), 0);
      if (c.after) {
        CBlockObj* gate = d.Add(kTypeAnd);
        CDiagramBuilder::Wire(input, gate, 0);
        CDiagramBuilder::Wire(gate, d.Add(kTypeFlag), 0);
      }
      CBlockObj saved;
      saved.m_nLinkSlots = counter->m_nLinkSlots, saved.m_wMemSize = counter->m_wMemSize;
      saved.m_nInputs = counter->m_nInputs, saved.m_nSource[4] = counter->m_nSource[4];
      c.change(*counter);
      DownloadImage out;
      const std::string said =
          *c.said == 0
              ? std::string()
              : std::string(c.said) + "\nReplace it with a new block of its kind, then download again.";
      EXPECT_EQ(PrepareDownload(d.Doc(), &out, Stamp()), said.empty());
      EXPECT_EQ(Texts(sink), said.empty() ? std::vector<std::string>{} : std::vector<std::string>{said});
      EXPECT_EQ(out.image.table.empty(), !said.empty());

      counter->m_nLinkSlots = saved.m_nLinkSlots, counter->m_wMemSize = saved.m_wMemSize;
      counter->m_nInputs = saved.m_nInputs, counter->m_nSource[4] = saved.m_nSource[4];
      sink.Clear();
      ASSERT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
      CZaradDoc back(NewDocumentSettings{kDocFbd, model});
      CString error;
      ASSERT_TRUE(DecodeProgramImage(out.image, model, back, error)) << error.ToUtf8();
      const CBlockObj* read = back.FindBlockByNumber(kFirstFunctionBlockNumber);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->m_nType, kTypeCOUNTER);
      EXPECT_EQ(read->m_nParam10, 1234);
      EXPECT_EQ(read->m_nParam15, 99);
      EXPECT_EQ(read->m_nSource[1], input->m_nNumber);
    }
  }
}

// What the check compares of a record's layout is what its encoder reads: for every
// type of both series, a link-slot count one above or below the type's writes another
// record (for some content of the slot it adds or drops) exactly when the check
// refuses that count; the time functions, the yearly timer, the astronomical clock
// and the logic gates lay their records out without it. A new block of every type
// passes the check.
TEST(DownloadImageTest, TheLinkSlotsAreCheckedWhereTheEncoderWalksThem) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  int walked = 0, notWalked = 0;
  for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    for (int type = kFirstLogicType; type <= kLastMathType; ++type) {
      if (CodeGroupOf(type) == CodeGroup::kNone) continue;
      CDiagramBuilder d(kDocFbd, model);
      CBlockObj* b = d.Add(type);
      if (b == nullptr || !CZaradCoreRule::IsProgramFunctionBlock(*b)) continue;
      const CBlockObj* input = d.Add(kTypeInput);
      SCOPED_TRACE(testing::Message() << "type " << type << " model 0x" << std::hex << model);
      const auto record = [&d] {
        CZaradCoreRule codec(&d.Doc());
        d.Doc().AdjustBlocksForModel();
        codec.AllocateBuffers(kImageModeDownload, IsNewerImageSeries(d.Doc().m_wModelCode) ? 1 : 0);
        EXPECT_TRUE(CompileProgram(d.Doc(), codec));
        return codec.ProgramArea();
      };
      EXPECT_FALSE(FindRecordLayoutFault(*b, model)) << "a new block of the type";
      const int slots = b->m_nLinkSlots;
      for (int other : {slots - 1, slots + 1}) {
        if (other < 0 || other >= kPinCount) continue;
        // The slots one walk visits and the other does not (from the shorter count on;
        // an output pin holds the link of the block it feeds), with a source or a code in them.
        int kept[kPinCount];
        std::copy(std::begin(b->m_nSource), std::end(b->m_nSource), kept);
        bool differs = false;
        for (int content : {input->m_nNumber, LINK_EMPTY, LINK_PARAM}) {
          for (int slot = std::min(other, slots); slot < kPinCount; ++slot) b->m_nSource[slot] = content;
          b->m_nLinkSlots = slots;
          const std::vector<BYTE> laid = record();
          b->m_nLinkSlots = other;
          differs = differs || record() != laid;
        }
        std::copy(std::begin(kept), std::end(kept), b->m_nSource);
        const RecordLayoutFault fault = FindRecordLayoutFault(*b, model);
        EXPECT_EQ(fault.field == RecordLayoutFault::kLinkSlots, differs) << other;
        if (fault) {
          EXPECT_EQ(fault.held, other);
          EXPECT_EQ(fault.typeHas, slots);
        }
        (differs ? walked : notWalked) += 1;
        b->m_nLinkSlots = slots;
      }
    }
  }
  EXPECT_GT(walked, 0);
  EXPECT_GT(notWalked, 0);
}

// The compile ends in no internal error for a record laid out as its type's: every
// type of both series the program holds as a function block has a function code, and
// its record (inputs wired, every reference in use) stays within its length, so the
// next record and the end of the program area are never reached.
TEST(DownloadImageTest, EveryTypesRecordStaysWithinItsLength) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  int types = 0;
  for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    for (int type = 0; type <= kLastTypeCode; ++type) {
      CDiagramBuilder d(kDocFbd, model);
      const std::unique_ptr<CBlockObj> probe = MakeBlockOfType(type, BlockContext::For(&d.Doc()));
      if (probe == nullptr || !CZaradCoreRule::IsProgramFunctionBlock(*probe)) continue;
      SCOPED_TRACE(testing::Message() << "type " << type << " model 0x" << std::hex << model);
      EXPECT_NE(CodeGroupOf(type), CodeGroup::kNone);
      CBlockObj* referenced = d.Add(kTypeCOUNTER);  // B0, the first record
      CBlockObj* b = d.Add(type);                   // B1, the last one
      CBlockObj* input = d.Add(kTypeInput);
      for (int pin = 0; pin < b->InputPinCount(); ++pin)
        if (b->m_nSource[pin] == LINK_OPEN) CDiagramBuilder::Wire(input, b, pin);
      for (int r = 0; r < kRefCount; ++r) {
        b->m_bUseRef[r] = 1;
        b->m_pRef[r] = referenced;
        b->m_nRefNumber[r] = referenced->m_nNumber;
      }
      ASSERT_FALSE(FindRecordLayoutFault(*b, model));
      CZaradCoreRule codec(&d.Doc());
      d.Doc().AdjustBlocksForModel();
      codec.AllocateBuffers(kImageModeDownload, IsNewerImageSeries(model) ? 1 : 0);
      ASSERT_TRUE(CompileProgram(d.Doc(), codec));
      const std::vector<BYTE>& j = codec.ProgramArea();
      const size_t end = static_cast<size_t>(referenced->m_wMemSize) + b->m_wMemSize;
      ASSERT_LE(end, j.size());
      for (size_t i = end; i < j.size(); ++i) ASSERT_EQ(j[i], 0xFF) << "byte " << i << " past the record";
      ++types;
    }
  }
  EXPECT_GT(types, 150);
  EXPECT_TRUE(sink.texts().empty());
}

// An operand block numbered past what the image names (a file made elsewhere): an
// output past Q128 has no word in area E (an internal error before), an analog input
// past AI64 no index in a link (the link went out to another input). Each is named
// with the numbers the device takes, on both series.
TEST(DownloadImageTest, AnOperandNumberedPastWhatTheImageNamesIsRefused) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    for (bool output : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << (output ? "an output" : "an analog input") << " 0x" << std::hex << model);
      sink.Clear();
      CDiagramBuilder d(kDocFbd, model);
      CBlockObj* ai = d.Add(kTypeAnalogInput);
      CBlockObj* compare = d.Add(kTypeATHTRG);
      CBlockObj* q = d.Add(kTypeOutput);
      CBlockObj* past = output ? q : ai;
      past->m_nNumber = output ? kFirstOutputOperand + kOutputOperandCount : kFirstAnalogInputOperand + 64;
      CDiagramBuilder::Wire(ai, compare, 0);
      CDiagramBuilder::Wire(compare, q, 0);
      DownloadImage out;
      EXPECT_FALSE(PrepareDownload(d.Doc(), &out, Stamp()));
      ASSERT_EQ(sink.texts().size(), 1u);
      const std::string said = Texts(sink)[0];
      EXPECT_NE(
          said.find(output
                        ? "Q800 (number 728): the device numbers blocks of its kind Q000 to Q715 only."
                        : "AI800 (number 4064): the device numbers blocks of its kind AI000 to AI707 only."),
          std::string::npos)
          << said;
      EXPECT_NE(said.find("\nReplace it with a new block of its kind, then download again."),
                std::string::npos);
      EXPECT_TRUE(out.image.table.empty());
    }
  }
}

// A model code of the newer series below its first listed code (0x5100, as a file may
// hold it) sizes the program area with the newer series' record lengths, which the
// compile writes: a yearly timer takes 14 bytes there, and 20 of them fit.
TEST(DownloadImageTest, EveryModelOfASeriesSizesTheProgramAreaAsTheCompileLaysIt) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (WORD model : {WORD{0x5100}, WORD{0x5188}, WORD{0x10FF}, WORD{0x1188}}) {
    SCOPED_TRACE(model);
    CDiagramBuilder d(kDocFbd, model);
    for (int i = 0; i < 20; ++i) d.Add(kTypeYT);
    DownloadImage out;
    ASSERT_TRUE(PrepareDownload(d.Doc(), &out, Stamp())) << Texts(sink).front();
    const int length = IsNewerImageSeries(model) ? 14 : 8;
    EXPECT_EQ(out.image.program.size(), static_cast<size_t>((20 * length / 128 + 1) * 128));
    // The last record's code stands where the records laid back to back put it.
    EXPECT_EQ(out.image.program[static_cast<size_t>(19 * length)], TypeCodeOf(kTypeYT) >> 8);
  }
  EXPECT_TRUE(sink.texts().empty());
}

// The elements of a message text as the device's records keep them: on the newer
// series no two elements of a set on one cell (the editor's rule), nor on a byte of
// a record that takes more columns than its narrow element; on the older series one
// element a line, and one that names a parameter. A file made elsewhere that breaks
// them is refused naming the elements; what the editor places goes.
TEST(DownloadImageTest, ElementsTheDevicesRecordsCannotKeepApartAreNamed) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  struct Element {
    int set, line, col, width, kind, param;
  };
  struct Case {
    const char* name;
    WORD model;
    std::vector<Element> elements;
    const char* said;  // the message's second line, null when it goes
  };
  const Case cases[] = {
      {"side by side", 0x5188, {{0, 1, 1, 6, 0, 16}, {0, 1, 7, 6, 1, 17}}, nullptr},
      {"overlapping",
       0x5188,
       {{0, 1, 1, 6, 0, 16}, {0, 1, 4, 6, 1, 17}},
       "The element in columns 4 to 9 overlaps the element in line 1, columns 1 to 6; the device takes no "
       "two "
       "elements on one cell."},
      {"on a scope's second line",
       0x5188,
       {{1, 2, 1, 12, MSGELEM_SCOPE, 28}, {1, 3, 12, 6, 0, 16}},
       "The element in columns 12 to 17 overlaps the element in line 2, columns 1 to 12; the device takes no "
       "two elements on one cell."},
      // The device shows a value as wide as its parameter's text (6 columns for a
      // counter's), and a scale time 11 wide, whatever width the file gives them: an
      // element the file keeps narrower is refused before what it would cover.
      {"on a narrow value's record",
       0x5188,
       {{0, 4, 1, 1, 0, 16}, {0, 4, 3, 6, 1, 17}},
       "The element in columns 1 to 1 is shown by the device 6 columns wide, in columns 1 to 6."},
      {"past a narrow value's record, within its text",
       0x5188,
       {{0, 2, 1, 1, 0, 16}, {0, 2, 5, 6, 1, 17}},
       "The element in columns 1 to 1 is shown by the device 6 columns wide, in columns 1 to 6."},
      {"a narrow scale time",
       0x5188,
       {{0, 3, 1, 4, MSGELEM_SCALETIME, 16}, {0, 3, 9, 6, 1, 17}},
       "The element in columns 1 to 4 is shown by the device 11 columns wide, in columns 1 to 11."},
      {"a value wider than the device shows it",
       0x5188,
       {{0, 1, 1, 9, 0, 16}},
       "The element in columns 1 to 9 is shown by the device 6 columns wide, in columns 1 to 6."},
      {"older: a value wider than the device shows it",
       0x1188,
       {{0, 1, 1, 9, 0, 16}},
       "The element in columns 1 to 9 is shown by the device 6 columns wide, in columns 1 to 6."},
      // The device shows the parameter at the element's position, as wide as that one: an
      // element that names another parameter (5 columns wide) is named for that, not for
      // being kept 6 columns wide, the width the device shows it in.
      {"a value whose parameter is not the one at its position",
       0x5188,
       {{1, 2, 3, 6, 0, 19}},
       "The element in columns 3 to 8 shows \"Maintenance Interval(MI)\" at position 0 of B0; the device "
       "shows \"Counter\" there."},
      {"older: a value whose parameter is not the one at its position",
       0x1188,
       {{0, 2, 3, 6, 1, 19}},
       "The element in columns 3 to 8 shows \"Maintenance Interval(MI)\" at position 1 of B0; the device "
       "shows \"On Threshold\" there."},
      {"older: one a line", 0x1188, {{0, 2, 1, 6, 0, 16}, {0, 3, 1, 6, 1, 17}}, nullptr},
      {"older: two on a line",
       0x1188,
       {{0, 2, 1, 6, 0, 16}, {0, 2, 7, 6, 1, 17}},
       "The line holds a second element, in columns 7 to 12; the device shows one element a line only."},
      {"older: no parameter",
       0x1188,
       {{0, 2, 3, 6, 0, -1}},
       "The element in columns 3 to 8 names no parameter; the device would show neither it nor the rest of "
       "its "
       "line."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    CDiagramBuilder d(kDocFbd, c.model);
    CBlockObj* counter = d.Add(kTypeCOUNTER);             // B0
    auto* text = d.Add<CBlockMSGTEXT>(kTypeMessageText);  // B1
    text->SetPriority(0);
    int line = 0;
    for (const Element& e : c.elements) {
      auto element = std::make_unique<CWidget>();
      element->m_nRow = e.line, element->m_nCol = e.col, element->m_nWidth = e.width;
      element->m_nKind = e.kind, element->m_nParam = e.param;
      element->m_pBlock = counter, element->m_nNumber = counter->m_nNumber;
      line = e.line;
      text->Elements(e.set, e.line - 1)->push_back(std::move(element));
    }
    DownloadImage out;
    EXPECT_EQ(CheckMessageTexts(d.Doc()), c.said == nullptr);
    EXPECT_EQ(PrepareDownload(d.Doc(), &out, Stamp()), c.said == nullptr);
    if (c.said == nullptr) {
      EXPECT_TRUE(sink.texts().empty()) << Texts(sink).front();
      continue;
    }
    // A newer text's line stands in either character set: the message names it.
    const std::string head = IsNewerImageSeries(c.model)
                                 ? "Message text B1, character set " +
                                       std::to_string(c.elements.back().set + 1) + ", line " +
                                       std::to_string(line) + ":\n"
                                 : "Message text B1, line " + std::to_string(line) + ":\n";
    const std::string said = head + c.said + "\nCorrect it in the message text, then download again.";
    EXPECT_EQ(Texts(sink), (std::vector<std::string>{said, said}));
  }
}

// The image keeps the ticker time character by character alone, and the device
// ticks line by line at 10 times it (as an upload reads it back): a time line by
// line of 5000 ms with 1000 ms character by character went out and came back
// 10000. PC->Device names both; the older series carries neither.
TEST(DownloadImageTest, ATickerTimeLineByLineTheDeviceDoesNotRunIsNamed) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (WORD model : {WORD{0x5188}, WORD{0x1188}}) {
    SCOPED_TRACE(model);
    sink.Clear();
    CDiagramBuilder d(kDocFbd, model);
    d.AddInputGateOutput();
    d.Doc().m_nTickerCharMs = 1000;
    d.Doc().m_nTickerLineMs = 5000;
    DownloadImage out;
    if (!IsNewerImageSeries(model)) {
      EXPECT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
      EXPECT_TRUE(sink.texts().empty());
      continue;
    }
    EXPECT_FALSE(CheckValuesCarried(d.Doc()));
    EXPECT_FALSE(PrepareDownload(d.Doc(), &out, Stamp()));
    const std::string said =
        "The message-text settings: Line by line is 5000 ms in the file; the device ticks line by line at 10 "
        "times the time character by character: 10000 ms.\nCorrect it in the message-text settings, then "
        "download again.";
    EXPECT_EQ(Texts(sink), (std::vector<std::string>{said, said}));
    // As the settings dialog sets them (500 ms and 5000 ms), they go and come back.
    sink.Clear();
    d.Doc().m_nTickerCharMs = 500;
    ASSERT_TRUE(PrepareDownload(d.Doc(), &out, Stamp()));
    CZaradDoc back(NewDocumentSettings{kDocFbd, model});
    CString error;
    ASSERT_TRUE(DecodeProgramImage(out.image, model, back, error)) << error.ToUtf8();
    EXPECT_EQ(back.m_nTickerCharMs, 500);
    EXPECT_EQ(back.m_nTickerLineMs, 5000);
  }
}

TEST(DownloadImageTest, TheSampleDocumentCompiles) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    CDiagramBuilder d(kDocFbd, model);
    // Many kinds of blocks, wired, with message texts and their display
    // elements on both character sets (newer series); few enough operands
    // that each keeps a number of its device range.
    SampleDocumentSize size;
    size.nFunctionBlocks = 300;
    size.nOperands = 40;
    if (model == 0x1188) size.nMessageTexts = 0;
    BuildSampleDocument(d.Doc(), size);
    DropElementsShowingMessageTexts(d.Doc());
    DownloadImage out;
    EXPECT_TRUE(PrepareDownload(d.Doc(), &out)) << model;
    EXPECT_EQ(out.textPages, model == 0x1188 ? 0 : 16);
  }
  EXPECT_TRUE(sink.texts().empty());
}

}  // namespace
