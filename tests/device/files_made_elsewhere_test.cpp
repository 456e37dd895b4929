// Values that files made elsewhere hold and a device keeps otherwise: each file is
// written as another program might write it and opened as the editor opens a file; what
// its diagram then shows (the parameter text, written out here as the device runs the
// block) is what PC->Device's image gives back when it is decoded as Device->PC decodes
// it, or PC->Device refuses it by name. Where the opening sets a value to what the device
// keeps, it says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/block_factory.h"
#include "blocks/comm_blocks.h"
#include "blocks/data_log_block.h"
#include "blocks/param_text.h"
#include "device/download_prep.h"
#include "device/link_fixture.h"
#include "image/core_rule.h"
#include "image/image_decoder.h"
#include "image/image_layout.h"
#include "model/block_codes.h"
#include "model/connect_line_obj.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "pages/analog_sensor.h"
#include "pages/light_switch_pages.h"
#include "pages/modbus_page.h"
#include "platform/message_sink.h"
#include "support/diagram_builder.h"
#include "support/open_sheets.h"
#include "support/shown_back.h"

namespace {

constexpr WORD kRilo = 0x1188;
constexpr WORD kSemka = 0x2188;
constexpr WORD kNewer = 0x5188;
constexpr WORD kWifiModel = 0x5288;  // the model with WiFi

// A diagram the way a user draws one, with the block of the case wired: its open inputs
// fed by inputs (analog ones by analog inputs), its output read by a flag.
struct Drawn {
  Drawn(WORD model, int type) : d(kDocFbd, model) { block = d.AddWired(type); }
  CDiagramBuilder d;
  CBlockObj* block = nullptr;
};

// What a file's opening gives: the document and what it said.
struct Opened {
  std::unique_ptr<CZaradDoc> doc;
  std::vector<std::string> said;  // the messages shown while it opened
};

// The document written into a file of its own and opened as the editor opens a file.
Opened OpenAsFile(CZaradDoc& written) {
  static std::atomic<int> files{0};
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) /
      ("made_elsewhere_" + std::to_string(getpid()) + "_" + std::to_string(files++) + ".bfb");
  const std::vector<BYTE>& bytes = written.SaveToBuffer();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  Opened opened;
  opened.doc = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, written.m_wModelCode});
  CString error;
  EXPECT_TRUE(opened.doc->OnOpenDocument(CString::FromUtf8(path.string()), &error)) << error.ToUtf8();
  for (const CString& t : sink.texts()) opened.said.push_back(t.ToUtf8());
  std::filesystem::remove(path);
  return opened;
}

// The parameter text as a list "line:text", the way the diagram draws it.
std::vector<std::string> TextOf(const CBlockObj& b, bool newer) {
  std::vector<std::string> out;
  for (const ParameterTextLine& l : BuildParameterTextLayout(b, newer).lines)
    out.push_back(std::to_string(l.line) + ":" + l.text.ToUtf8());
  return out;
}

// PC->Device's checks on the opened document, and what the image they prepared gives back
// decoded: the decoded document (empty when refused) and the refusal's words.
struct Sent {
  bool went = false;
  std::string refusal;
  std::unique_ptr<CZaradDoc> back;
  std::vector<BYTE> program;
};
Sent SendAndReadBack(CZaradDoc& doc) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  Sent s;
  PreparedDownload prepared;
  s.went = CheckDocumentForDownload(doc, nullptr, &prepared);
  if (!s.went) {
    EXPECT_FALSE(sink.texts().empty());
    if (!sink.texts().empty()) s.refusal = sink.texts().front().ToUtf8();
    return s;
  }
  s.program = prepared.image.image.program;
  s.back = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, doc.m_wModelCode});
  ReadBackFailure failed;
  EXPECT_TRUE(ReadBackProgramImage(prepared.image.image, doc.m_wModelCode, *s.back, &failed))
      << failed.error.ToUtf8();
  return s;
}

// The decoded function block at place 0 (the case's block: the drawn diagram's only one).
const CBlockObj* BackBlock(const Sent& s) {
  return s.back ? s.back->FindBlockByNumber(kFirstFunctionBlockNumber) : nullptr;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// One file: what it holds, what its diagram shows (written from the device's meaning of
// the values), and what its opening says (empty: nothing).
struct Case {
  std::string name;
  WORD model;
  int type;
  std::function<void(CBlockObj&)> stored;
  std::vector<std::string> shown;
  std::string said;
};

// Opens the file of the case, checks what the diagram shows and says, sends it and checks
// that the device's image gives back what the diagram shows.
void ShowsWhatTheDeviceGivesBack(const Case& c) {
  SCOPED_TRACE(c.name);
  Drawn drawn(c.model, c.type);
  c.stored(*drawn.block);
  const Opened opened = OpenAsFile(drawn.d.Doc());
  ASSERT_TRUE(opened.doc);
  const bool newer = opened.doc->IsNewerFamily();
  const CBlockObj* block = opened.doc->FindBlockByNumber(drawn.block->m_nNumber);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Joined(TextOf(*block, newer)), Joined(c.shown));
  if (c.said.empty())
    EXPECT_TRUE(opened.said.empty()) << Joined(opened.said);
  else
    EXPECT_TRUE(Contains(opened.said, c.said)) << Joined(opened.said);
  const Sent sent = SendAndReadBack(*opened.doc);
  ASSERT_TRUE(sent.went) << sent.refusal;
  const CBlockObj* back = BackBlock(sent);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Joined(TextOf(*back, newer)), Joined(c.shown));
}

// The reference flag of parameter n (1..4) set, naming no block.
auto FlagWithoutBlock(int n) {
  return [n](CBlockObj& b) {
    b.m_bUseRef[n - 1] = 1;
    b.m_nRefNumber[n - 1] = -1;
  };
}

// A reference flag set while no block is referenced: the diagram shows the block's own time,
// and the device runs it, on both older models.
TEST(FilesMadeElsewhereTest, AReferenceFlagWithoutABlockSendsTheTimeTheDiagramShows) {
  for (WORD model : {kRilo, kSemka}) {
    const auto fiveSeconds = [](CBlockObj& b) {
      b.m_nParam10 = 0, b.m_nParam9 = 5, b.m_nParam11 = 2;   // T1 00:05s
      b.m_nParam15 = 0, b.m_nParam14 = 7, b.m_nParam16 = 2;  // T2 00:07s
    };
    const auto both = [fiveSeconds](int n) {
      return [fiveSeconds, n](CBlockObj& b) {
        fiveSeconds(b);
        FlagWithoutBlock(n)(b);
      };
    };
    const std::vector<Case> cases = {
        {"on-delay, P13", model, 400, both(1), {"1:Rem=off\n", "2:00:05s+"}, {}},
        {"on-/off-delay, P13", model, 402, both(1), {"1:Rem=off\n", "2:00:05s+", "3:00:07s"}, {}},
        {"on-/off-delay, P14", model, 402, both(2), {"1:Rem=off\n", "2:00:05s+", "3:00:07s"}, {}},
        {"wiping relay, P13", model, 404, both(1), {"1:Rem=off\n", "2:00:05s+"}, {}},
        {"edge wiping relay, P14", model, 405, both(2), {"1:Rem=off\n", "2:00:05s+", "3:00:07s", "4:1"}, {}},
        {"pulse generator, P13", model, 406, both(1), {"1:Rem=off\n", "2:00:05s+", "3:00:07s"}, {}},
        {"random generator, P14", model, 407, both(2), {"1:00:05s+", "2:00:07s"}, {}},
        {"stairway switch, P14",
         model,
         408,
         both(2),
         {"1:Rem=off\n", "2:00:07s+", "3:00:15s", "4:00:01s"},
         {}},
        {"stairway switch, P16",
         model,
         408,
         both(4),
         {"1:Rem=off\n", "2:00:07s+", "3:00:15s", "4:00:01s"},
         {}},
        {"multiple function switch, P15",
         model,
         409,
         both(3),
         {"1:Rem=off\n", "2:00:05s+", "3:00:07s", "4:00:00s", "5:00:00s"},
         {}},
    };
    for (const Case& c : cases) ShowsWhatTheDeviceGivesBack(c);
  }
}

// The record's bit of a reference goes only with a referenced block: a MEM block whose flag is
// set without one (its page showed none; an earlier page kept the flag when "-" was chosen)
// sends no reference.
TEST(FilesMadeElsewhereTest, AMemoryBlocksFlagWithoutABlockSendsNoReference) {
  Drawn drawn(kNewer, kTypeMEM);
  drawn.block->m_bUseRef[0] = 1;
  drawn.block->m_nRefNumber[0] = -1;
  const Sent sent = SendAndReadBack(drawn.d.Doc());
  ASSERT_TRUE(sent.went) << sent.refusal;
  // The function code's flag byte (the record's second byte) holds no reference.
  ASSERT_GE(sent.program.size(), 2u);
  EXPECT_EQ(sent.program[1] & 0x20, 0);
  const CBlockObj* back = BackBlock(sent);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_bUseRef[0], 0);
  EXPECT_EQ(back->m_pRef[0], nullptr);
}

// The yearly timer's flags: any value but 0 is set, on the device and in the diagram.
TEST(FilesMadeElsewhereTest, AYearlyTimersFlagsShowWhatTheDeviceRuns) {
  const auto dates = [](CBlockObj& b) {
    b.m_nParam7 = 2024, b.m_nParam10 = 3, b.m_nParam9 = 15;
    b.m_nParam6 = 2030, b.m_nParam15 = 12, b.m_nParam14 = 31;
  };
  const std::vector<Case> cases = {
      {"pulse 99",
       kNewer,
       kTypeYT,
       [dates](CBlockObj& b) {
         dates(b);
         b.m_nParam4 = 99;
         b.m_nParam5 = 0;
       },
       {"1:YY:MM.DD\n", "2:24:03.15+", "3:30:12.31", "4:Yearly=N\n", "5:Pulse=Y\n"},
       {}},
      {"yearly 99",
       kNewer,
       kTypeYT,
       [dates](CBlockObj& b) {
         dates(b);
         b.m_nParam5 = 99;
       },
       {"1:YY:MM.DD\n", "2:24:03.15+", "3:30:12.31", "4:Yearly=Y\n", "5:Pulse=N\n"},
       {}},
  };
  for (const Case& c : cases) ShowsWhatTheDeviceGivesBack(c);
}

// Values a device of the series has no place for: the opening sets them as the device runs
// them, and says so.
TEST(FilesMadeElsewhereTest, ValuesTheOlderRecordHasNoPlaceForAreSetAsTheDeviceRunsThem) {
  const std::vector<Case> cases = {
      {"hours counter, MI 0:01",
       kRilo,
       kTypeHCOUNTER,
       [](CBlockObj& b) { b.m_nParam10 = 0, b.m_nParam9 = 1; },
       {"1:MI=0h 0m+", "2:OT=0h 0m", "3:Q->0=R+En"},
       "B0: a device of this series keeps Maintenance Interval(MI) in whole hours; 0 h 1 min in the file is "
       "0 h "
       "now."},
      {"hours counter, OT 5:30",
       kSemka,
       kTypeHCOUNTER,
       [](CBlockObj& b) { b.m_nParam10 = 2, b.m_nParam15 = 5, b.m_nParam14 = 30; },
       {"1:MI=2h 0m+", "2:OT=5h 0m", "3:Q->0=R+En"},
       "5 h 30 min in the file is 5 h now."},
      {"shift register, index 3",
       kRilo,
       kTypeShiftRegister,
       [](CBlockObj& b) { b.m_nParam24 = 3, b.m_nParam23 = 2; },
       {"1:Q=S0.2", "2:Rem=off\n"},
       "B0: a device of this series has one shift register; Shift register index 3 in the file is 0 now."},
      {"NOT mask, mask 1",
       kNewer,
       kTypeNOTM,
       [](CBlockObj& b) { b.m_nParam10 = 1; },
       {"3:Mask = 0x0000"},
       "B0: a NOT mask takes no mask; the mask 0x0001 in the file was cleared."},
  };
  for (const Case& c : cases) ShowsWhatTheDeviceGivesBack(c);
}

// A Modbus block runs its function code: a command its file names otherwise opens as the
// function's, as its page shows it, and an upload names the same command.
TEST(FilesMadeElsewhereTest, AModbusBlockShowsTheCommandOfTheFunctionItRuns) {
  for (int type : {813, 814}) {
    Drawn drawn(kNewer, type);
    drawn.d.Doc().m_ports[1].nRole = 1;  // COM1 the master
    auto& m = static_cast<CBlockMR&>(*drawn.block);
    m.m_nPort = 1;
    m.m_byFunction = type == 813 ? 3 : 15;
    m.m_byCommand = 0;
    const Opened opened = OpenAsFile(drawn.d.Doc());
    ASSERT_TRUE(opened.doc);
    const char* command = type == 813 ? "03 Read Holding Registers(4x)" : "15 Write Multiple Coils";
    const std::vector<std::string> shown = {"0:Slave Addr=  1", "1:COM1(RS485)", std::string("2:") + command};
    EXPECT_EQ(Joined(TextOf(*opened.doc->FindBlockByNumber(drawn.block->m_nNumber), true)), Joined(shown));
    EXPECT_TRUE(Contains(opened.said, std::string("the command ") + command +
                                          "; the file named the command " +
                                          (type == 813 ? "01 Read Coils(0x)." : "05 Write Single Coil.")))
        << Joined(opened.said);
    const Sent sent = SendAndReadBack(*opened.doc);
    ASSERT_TRUE(sent.went) << sent.refusal;
    EXPECT_EQ(Joined(TextOf(*BackBlock(sent), true)), Joined(shown));
  }
}

// Reals a device keeps in hundredths: a file's 0.029 opens as the 0.02 a device keeps
// (where the diagram would have shown 0.03 and the device run 0.02), and is said.
TEST(FilesMadeElsewhereTest, RealsOpenAsTheHundredthsTheDeviceKeeps) {
  const auto gain = [](double v) { return [v](CBlockObj& b) { static_cast<CBlockAnalog&>(b).m_dGain = v; }; };
  const auto amp = [](double v) { return [v](CBlockObj& b) { b.m_dParam = v; }; };
  const std::vector<Case> cases = {
      {"amplifier gain, older",
       kSemka,
       kTypeAAMP,
       gain(0.029),
       {"1:Gain= 0.02+", "2:Offset=0", "3:Point=0"},
       "B0: a device keeps Gain in hundredths; 0.029 in the file is 0.02 now."},
      {"amplifier gain, newer, below zero",
       kNewer,
       kTypeAAMP,
       gain(-1.239),
       {"1:Gain=-1.23+", "2:Offset=0", "3:Point=0"},
       "-1.239 in the file is -1.23 now."},
      {"PI controller Kc",
       kNewer,
       kTypePI,
       [](CBlockObj& b) { static_cast<CBlockAnalog&>(b).m_dKc = 0.015; },
       {"0:Rem=on\n", "1:Gain= 1.00+", "2:Offset=0", "3:SP=0", "4:Mq=0", "5:KC= 0.01", "6:TI=0:30m",
        "7:Dir=+", "8:Point=0"},
       "B0: a device keeps Controller amplification(KC) in hundredths; 0.015 in the file is 0.01 now."},
      {"logarithm",
       kNewer,
       kTypeLOG,
       amp(0.029),
       {"2:Base=10", "3:Amp= 0.02"},
       "0.029 in the file is 0.02 now."},
      {"square root", kNewer, kTypeSQRT, amp(2.019), {"3:Amp= 2.01"}, "2.019 in the file is 2.01 now."},
      {"quadratic equation",
       kNewer,
       kTypeQUAD,
       amp(0.029),
       {"1:A=1", "2:B=0", "3:C=0", "4:Dir= 0", "5:Amp=  0.02"},
       "0.029 in the file is 0.02 now."},
      // Whole hundredths stay as they are, unsaid.
      {"gain of whole hundredths",
       kNewer,
       kTypeAAMP,
       gain(0.29),
       {"1:Gain= 0.29+", "2:Offset=0", "3:Point=0"},
       {}},
  };
  for (const Case& c : cases) ShowsWhatTheDeviceGivesBack(c);
  for (int type = 873; type <= 878; ++type)
    ShowsWhatTheDeviceGivesBack({"trigonometric " + std::to_string(type),
                                 kNewer,
                                 type,
                                 amp(0.019),
                                 {"3:Amp= 0.01"},
                                 "0.019 in the file is 0.01 now."});

  // The analog outputs' fixed value, a setting of the program.
  Drawn drawn(kNewer, kTypeAAMP);
  drawn.d.Doc().m_aqFixedValue[2] = 0.015;
  const Opened opened = OpenAsFile(drawn.d.Doc());
  ASSERT_TRUE(opened.doc);
  EXPECT_TRUE(Contains(opened.said,
                       "A device keeps the fixed value of AQ3 in hundredths; 0.015 in the file is "
                       "0.01 now."))
      << Joined(opened.said);
  EXPECT_DOUBLE_EQ(opened.doc->m_aqFixedValue[2], 0.01);
  const Sent sent = SendAndReadBack(*opened.doc);
  ASSERT_TRUE(sent.went) << sent.refusal;
  EXPECT_DOUBLE_EQ(sent.back->m_aqFixedValue[2], 0.01);
}

// The stairway switch's time T is its second time, in whose unit its pre-warning counts: the
// diagram shows it so, and the device runs it so.
TEST(FilesMadeElsewhereTest, TheStairwaySwitchShowsTheTimeAndUnitTheDeviceRuns) {
  for (WORD model : {kSemka, kNewer}) {
    ShowsWhatTheDeviceGivesBack({"stairway switch",
                                 model,
                                 kTypeSLS,
                                 [](CBlockObj& b) {
                                   b.m_nParam10 = 1, b.m_nParam9 = 2,
                                   b.m_nParam11 = 0;  // a first time it has not
                                   b.m_nParam15 = 3, b.m_nParam14 = 4, b.m_nParam16 = 1;  // T 03:04m
                                   b.m_nParam18 =
                                       1;  // the minutes' standard pre-warning, as its page keeps it
                                 },
                                 {"1:Rem=off\n", "2:03:04m+", "3:00:15m", "4:00:01m"},
                                 {}});
  }
}

// "Use standard values for the pre-warning" shows whether the pre-warning holds the standard
// values of T's unit (0:15 and 0:01 below seconds, 0:75 and 0:05 in seconds; the multiple
// function switch's zeros), whatever the file's word says: the page then shows the values the
// block holds and a device runs (a box on would show the standard ones over them), and an
// upload, whose image keeps the values alone, shows the box alike. Nothing is repaired.
TEST(FilesMadeElsewhereTest, TheStandardPreWarningBoxShowsWhatTheValuesAre) {
  struct Box {
    std::string name;
    int type;
    int unit;          // T's (X3)
    int warn, period;  // the pre-warning's low parts (X6, X8), the high parts 0
    int word;          // what the file holds (X5)
    bool shown;        // the box as the page shows it
  };
  const std::vector<Box> boxes = {
      {"stairway switch in seconds, the minutes' values under the word", kTypeSLS, 2, 15, 1, 1, false},
      {"stairway switch in seconds, its standard values", kTypeSLS, 2, 75, 5, 1, true},
      {"stairway switch in minutes, its standard values without the word", kTypeSLS, 1, 15, 1, 0, true},
      {"stairway switch in hours, other values", kTypeSLS, 0, 16, 1, 0, false},
      {"multiple function switch, zeros without the word", kTypeMFS, 2, 0, 0, 0, true},
      {"multiple function switch, a pre-warning under the word", kTypeMFS, 2, 20, 1, 1, false},
  };
  const int box = CLightSwitchPage::kIdStandard;
  for (const Box& c : boxes) {
    SCOPED_TRACE(c.name);
    Drawn drawn(kNewer, c.type);
    CBlockObj& b = *drawn.block;
    b.m_nParam16 = c.unit, b.m_nParam19 = c.warn, b.m_nParam20 = 0, b.m_nParam21 = c.period, b.m_nParam22 = 0;
    b.m_nParam18 = c.word;
    const Opened opened = OpenAsFile(drawn.d.Doc());
    ASSERT_TRUE(opened.doc);
    EXPECT_TRUE(opened.said.empty()) << Joined(opened.said);
    {
      OpenBlockSheet sheet(*opened.doc, c.type);
      ASSERT_TRUE(sheet.Found());
      EXPECT_EQ(sheet.Host(0).GetCheck(box) != 0, c.shown);
      // The pre-warning's low part as the page shows it: the block's.
      EXPECT_EQ(sheet.Host(0).GetText(CLightSwitchPage::kIdWLow).ToUtf8(), std::to_string(c.warn));
    }
    const Sent sent = SendAndReadBack(*opened.doc);
    ASSERT_TRUE(sent.went) << sent.refusal;
    const CBlockObj* back = BackBlock(sent);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nParam19, c.warn);
    EXPECT_EQ(back->m_nParam21, c.period);
    EXPECT_EQ(back->m_nParam18 != 0, c.shown);
  }
}

// The counts that lay a block out, where a file gives a block other ones than a device gives
// back for its type: where a pin one of them draws is missing from the other, the block opens
// with its type's, said, goes, and an upload gives back the same counts and values; the data
// log's wire into En ends where its pin now stands. Inputs of no pin type past the type's (a
// data log of 3 or 4 inputs: a device's draws and reads 2) open as filed, unsaid, and go. An
// input the block would lose that a wire feeds stays, and PC->Device names that wire.
TEST(FilesMadeElsewhereTest, CountsThatLayABlockOutOpenAsTheDeviceGivesThemBack) {
  struct Count {
    std::string name;
    int type;
    int inputs;                     // what the file gives it (-1: the type's)
    int linkSlots;                  // (-1: the type's)
    int typeInputs, typeLinkSlots;  // a device's: written from the kind's pins and record
    std::string said;
  };
  const std::string log =
      "The data log: a device lays a block of its kind out with 2 inputs; the file gave it ";
  const std::vector<Count> counts = {
      {"data log of 0 inputs", kTypeDataLog, 0, -1, 2, 0, log + "0. It has 2 now."},
      {"data log of 1 input", kTypeDataLog, 1, -1, 2, 0, log + "1. It has 2 now."},
      {"data log of 3 inputs", kTypeDataLog, 3, -1, 2, 0, ""},
      {"data log of 4 inputs", kTypeDataLog, 4, -1, 2, 0, ""},
      {"AND of 0 inputs", kTypeAnd, 0, -1, 4, 0,
       "B0: a device lays a block of its kind out with 4 inputs; the file gave it 0. It has 4 now."},
      {"logarithm of 9 link slots", kTypeLOG, -1, 9, 2, 4,
       "B0: a device lays the record of a block of its kind out with 4 link slots; the file gave it 9. It "
       "has "
       "4 now."},
      {"comparator of 7 link slots", kTypeACOMP, -1, 7, 3, 8,
       "B0: a device lays the record of a block of its kind out with 8 link slots; the file gave it 7. It "
       "has "
       "8 now."},
  };
  for (const Count& c : counts) {
    SCOPED_TRACE(c.name);
    // (A data log beside a gate that gives the diagram an output.)
    Drawn drawn(kNewer, c.type == kTypeDataLog ? kTypeAnd : c.type);
    CBlockObj* block = drawn.block;
    CBlockObj* en = nullptr;
    if (c.type == kTypeDataLog) {
      auto* dataLog = static_cast<CBlockDataLog*>(
          drawn.d.Doc().AddBlock(MakeBlockOfType(kTypeDataLog, BlockContext::For(&drawn.d.Doc()))));
      if (c.inputs > 0) {
        en = drawn.d.Add(kTypeInput);
        CDiagramBuilder::Wire(en, dataLog, 0);
      }
      dataLog->m_items = {{CString(u"I000-I007"), CString(), kFirstInputOperand, 0, nullptr}};
      dataLog->m_nParam10 = 1;
      block = dataLog;
    }
    if (c.inputs >= 0) block->m_nInputs = c.inputs;
    if (c.linkSlots >= 0) block->m_nLinkSlots = c.linkSlots;
    // The data log's wire into En, ending at the pin where the file's count places it.
    CPoint filePin;
    if (en != nullptr) {
      CRect at;
      ASSERT_TRUE(block->GetPinRect(&at, 0, kPinMarkSize));
      filePin = CPoint((at.left + at.right) / 2, (at.top + at.bottom) / 2);
      auto wire = std::make_unique<CConnectLineObj>();
      wire->m_ptStart = CPoint(en->m_ptPos.x + en->m_nWidth, en->m_ptPos.y + en->m_nHeight / 2);
      wire->m_ptEnd = filePin;
      wire->m_nStartNumber = en->m_nNumber, wire->m_nStartPin = kFirstOutputPin;
      wire->m_nEndNumber = block->m_nNumber, wire->m_nEndPin = 0;
      wire->m_pStartBlock = en, wire->m_pEndBlock = block;
      wire->m_points = {wire->m_ptStart, wire->m_ptEnd};
      drawn.d.Doc().m_connections.AddTail(std::move(wire));
    }
    const Opened opened = OpenAsFile(drawn.d.Doc());
    ASSERT_TRUE(opened.doc);
    // (Empty: opened as filed.)
    const bool fitted = !c.said.empty();
    if (fitted)
      EXPECT_TRUE(Contains(opened.said, c.said)) << Joined(opened.said);
    else
      EXPECT_TRUE(opened.said.empty()) << Joined(opened.said);
    const CBlockObj* shown = opened.doc->FindBlockByNumber(block->m_nNumber);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_nInputs, fitted ? c.typeInputs : c.inputs);
    if (c.typeLinkSlots > 0) {
      EXPECT_EQ(shown->m_nLinkSlots, c.typeLinkSlots);
    }
    // The wire into the data log's En ends where the pin now stands.
    if (en != nullptr) {
      const CConnectLineObj* wire =
          opened.doc->m_connections.GetCount() == 1 ? opened.doc->m_connections.GetHead() : nullptr;
      ASSERT_NE(wire, nullptr);
      CRect pin;
      ASSERT_TRUE(shown->GetPinRect(&pin, 0, kPinMarkSize));
      const CPoint now((pin.left + pin.right) / 2, (pin.top + pin.bottom) / 2);
      EXPECT_EQ(now != filePin, fitted);
      EXPECT_EQ(wire->m_ptEnd, now);
      EXPECT_EQ(wire->m_points.back(), now);
    }
    const Sent sent = SendAndReadBack(*opened.doc);
    ASSERT_TRUE(sent.went) << sent.refusal;
    const CBlockObj* back = nullptr;
    for (const CBlockObj* b : sent.back->m_blocks)
      if (b->m_nType == c.type && back == nullptr) back = b;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nInputs, c.typeInputs);
    if (c.typeLinkSlots > 0) {
      EXPECT_EQ(back->m_nLinkSlots, c.typeLinkSlots);
    }
    if (c.type == kTypeDataLog) {
      const auto& items = static_cast<const CBlockDataLog*>(back)->m_items;
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0].m_nOperand, kFirstInputOperand);
      EXPECT_EQ(back->m_nSource[0], c.inputs > 0 ? en->m_nNumber : LINK_OPEN);
    }
  }

  // A wire into the third input of a data log, which a device's data log does not read: the
  // input stays, and PC->Device names the wire.
  for (int inputs : {3, 4}) {
    CDiagramBuilder d(kDocFbd, kNewer);
    d.AddInputGateOutput();
    CBlockObj* dataLog = d.Doc().AddBlock(MakeBlockOfType(kTypeDataLog, BlockContext::For(&d.Doc())));
    CBlockObj* en = d.Add(kTypeInput);
    CDiagramBuilder::Wire(en, dataLog, 0);
    dataLog->m_nInputs = inputs;
    dataLog->m_nSource[2] = en->m_nNumber;
    const Opened opened = OpenAsFile(d.Doc());
    ASSERT_TRUE(opened.doc);
    EXPECT_FALSE(Contains(opened.said, "inputs")) << Joined(opened.said);
    EXPECT_EQ(opened.doc->FindBlockByNumber(dataLog->m_nNumber)->m_nInputs, inputs);
    const Sent sent = SendAndReadBack(*opened.doc);
    EXPECT_FALSE(sent.went);
    EXPECT_EQ(sent.refusal, "The data log's input 3 reads I00" +
                                std::to_string(en->m_nNumber - kFirstInputOperand) +
                                "; a device's data log reads its input En only. Remove that connection, then "
                                "download again.");
  }
}

// A Modbus block whose page shows a data area and index, or a word typed in Manual, that its
// file keeps otherwise than the data address or word its record carries: the device runs
// the record's, the opening sets the page's fields to it and says so, PC->Device lets it go
// and an upload shows the same. (The areas as the page lists them: the coils I from 0, Q
// from 256, M from 384; the registers AI from 500, AQ from 564, AM from 596.)
TEST(FilesMadeElsewhereTest, AModbusBlocksPageShowsTheDataItsRecordCarries) {
  struct Data {
    std::string name;
    int type;
    BYTE function;
    BYTE manual;
    int area, index;            // the file's page (Auto)
    WORD address;               // what the record carries
    const char16_t* word1;      // the file's page (Manual)
    int shownArea, shownIndex;  // what the page then shows (Auto)
    const char16_t* shown1;     // (Manual)
    std::string said;
  };
  const std::vector<Data> cases = {
      {"read AQ3 over 503", kTypeMR, 3, 0, 1, 3, 503, u"0", 2, 3, u"0",
       "B0: the device runs its data address 503, Data Address AI3; the file named AQ3."},
      {"read AQ3 over 9", kTypeMR, 3, 0, 1, 3, 9, u"0", 2, 9, u"0",
       "B0: the device runs its data address 9, Data Address AI9; the file named AQ3."},
      {"write Q3 over 503", kTypeMW, 16, 0, 1, 3, 503, u"0", 2, 3, u"0",
       "B0: the device runs its data address 503, Data Address AI3; the file named AQ3."},
      {"write coils Q3 over 9", kTypeMW, 15, 0, 1, 3, 9, u"0", 2, 9, u"0",
       "B0: the device runs its data address 9, Data Address I9; the file named Q3."},
      {"read coils M11 over 394", kTypeMR, 1, 0, 0, 11, 394, u"0", 0, 10, u"0",
       "B0: the device runs its data address 394, Data Address M10; the file named M11."},
      {"read coils Q10 over 394", kTypeMR, 1, 0, 1, 10, 394, u"0", 0, 10, u"0",
       "B0: the device runs its data address 394, Data Address M10; the file named Q10."},
      {"read registers AM11 over 606", kTypeMR, 4, 0, 0, 11, 606, u"0", 0, 10, u"0",
       "B0: the device runs its data address 606, Data Address AM10; the file named AM11."},
      {"write Manual 1389 over 0x1388", kTypeMW, 16, 1, 0, 0, 0x1388, u"1389", 0, 0, u"1388",
       "B0: the device runs Manual (first word) 1388; the file named 1389."},
  };
  for (const Data& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn drawn(kNewer, c.type);
    drawn.d.Doc().m_ports[1].nRole = 1;  // COM1 the master
    auto& m = static_cast<CBlockMR&>(*drawn.block);
    m.m_nPort = 1;
    m.m_byFunction = c.function;
    m.m_byCommand = static_cast<BYTE>(CBlockMR::CommandOfFunction(c.function));
    m.m_byDataMode = c.manual;
    m.m_nDataType = c.area;
    m.m_wDataIndex = static_cast<WORD>(c.index);
    m.m_wDataAddress = c.address;
    m.m_strDataLow = c.word1;
    const Opened opened = OpenAsFile(drawn.d.Doc());
    ASSERT_TRUE(opened.doc);
    EXPECT_TRUE(Contains(opened.said, c.said)) << Joined(opened.said);
    const auto* shown = static_cast<const CBlockMR*>(opened.doc->FindBlockByNumber(drawn.block->m_nNumber));
    const Sent sent = SendAndReadBack(*opened.doc);
    ASSERT_TRUE(sent.went) << sent.refusal;
    const auto* back = static_cast<const CBlockMR*>(BackBlock(sent));
    ASSERT_NE(back, nullptr);
    for (const CBlockMR* b : {shown, back}) {
      EXPECT_EQ(b->m_wDataAddress, c.address);
      if (c.manual != 0) {
        EXPECT_EQ(b->m_strDataLow, CString(c.shown1));
      } else {
        EXPECT_EQ(b->m_nDataType, c.shownArea);
        EXPECT_EQ(b->m_wDataIndex, c.shownIndex);
      }
    }
  }
}

// A Modbus write's words typed in Manual, as a file spells them: a text that names the word its
// record carries, however spelt (the page takes hexadecimal typed in either case), opens as
// filed: nothing said, the text kept, the same bytes saved; PC->Device sends the word and an
// upload gives it back with the page's text of it. A text naming another word (or none) is set
// to the record's word and said.
TEST(FilesMadeElsewhereTest, AModbusWordSpeltOtherwiseOpensAsFiled) {
  struct Data {
    std::string name;
    BYTE function;
    WORD word1, word2;
    const char16_t* text1;
    const char16_t* text2;
    const char16_t* shown1;  // the texts once opened (the file's, or the word's)
    const char16_t* shown2;
    std::vector<std::string> said;
  };
  const std::vector<Data> cases = {
      {"lower case", 16, 0xFF, 0xABC, u"ff", u"abc", u"ff", u"abc", {}},
      {"leading zeros", 16, 0xFF, 0xABC, u"00ff", u"0ABC", u"00ff", u"0ABC", {}},
      {"mixed case", 6, 0xBEEF, 0, u"bEeF", u"0000", u"bEeF", u"0000", {}},
      {"empty as 0", 16, 0, 0, u"", u"0", u"", u"0", {}},
      {"a coil ON", 5, 1, 0, u"01", u"0", u"01", u"0", {}},
      {"another word",
       16,
       0xFF,
       0xABC,
       u"fe",
       u"ABCD",
       u"FF",
       u"ABC",
       {"B0: the device runs Manual (first word) FF; the file named fe.",
        "B0: the device runs Manual (second word) ABC; the file named ABCD."}},
      {"five digits",
       16,
       0xFF,
       0,
       u"000FF",
       u"0",
       u"FF",
       u"0",
       {"B0: the device runs Manual (first word) FF; the file named 000FF."}},
      {"no hexadecimal",
       6,
       0x12,
       0,
       u"0x12",
       u"",
       u"12",
       u"",
       {"B0: the device runs Manual (first word) 12; the file named 0x12."}},
  };
  for (const Data& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn drawn(kNewer, kTypeMW);
    drawn.d.Doc().m_ports[1].nRole = 1;  // COM1 the master
    auto& m = static_cast<CBlockMR&>(*drawn.block);
    m.m_nPort = 1;
    m.m_byFunction = c.function;
    m.m_byCommand = static_cast<BYTE>(CBlockMR::CommandOfFunction(c.function));
    m.m_byDataMode = 1;
    m.m_wCount = c.function == 16 ? 2 : 1;
    m.m_wDataAddress = c.word1;
    m.m_wDataHigh = c.word2;
    m.m_strDataLow = c.text1;
    m.m_strDataHigh = c.text2;
    const std::vector<BYTE> filed = drawn.d.Doc().SaveToBuffer();
    const Opened opened = OpenAsFile(drawn.d.Doc());
    ASSERT_TRUE(opened.doc);
    if (c.said.empty()) {
      EXPECT_TRUE(opened.said.empty()) << Joined(opened.said);
    }
    for (const std::string& line : c.said) EXPECT_TRUE(Contains(opened.said, line)) << Joined(opened.said);
    const auto* shown = static_cast<const CBlockMR*>(opened.doc->FindBlockByNumber(drawn.block->m_nNumber));
    EXPECT_EQ(shown->m_strDataLow, CString(c.shown1));
    EXPECT_EQ(shown->m_strDataHigh, CString(c.shown2));
    if (c.said.empty()) {
      EXPECT_EQ(opened.doc->SaveToBuffer(), filed);
    }
    const Sent sent = SendAndReadBack(*opened.doc);
    ASSERT_TRUE(sent.went) << sent.refusal;
    const auto* back = static_cast<const CBlockMR*>(BackBlock(sent));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_byDataMode, 1);
    EXPECT_EQ(back->m_wDataAddress, c.word1);
    EXPECT_EQ(back->m_wDataHigh, c.word2);
    EXPECT_EQ(back->m_strDataLow, CBlockMR::DataWordText(c.word1));
    EXPECT_EQ(back->m_strDataHigh, CBlockMR::DataWordText(c.word2));
  }
}

// A WiFi write block has no output: an input a file wires to one is refused by name (a
// device's upload would give it back open).
TEST(FilesMadeElsewhereTest, AnInputReadingAWifiWriteBlockIsRefusedByName) {
  for (int writer : {kTypeWifiOut, 827}) {
    CDiagramBuilder d(kDocFbd, kWifiModel);
    CBlockObj* first = d.Add(kTypeWifiOut);
    CBlockObj* second = d.Add(writer);
    for (CBlockObj* b : {first, second})
      for (int pin = 0; pin + 1 < b->InputPinCount(); ++pin)
        CDiagramBuilder::Wire(d.Add(b->m_nPinType[pin] == PIN_ANALOG ? kTypeAnalogInput : kTypeInput), b,
                              pin);
    d.AddInputGateOutput();
    first->m_nSource[1] = second->m_nNumber;  // as a file made elsewhere may hold it
    const Opened opened = OpenAsFile(d.Doc());
    ASSERT_TRUE(opened.doc);
    const Sent sent = SendAndReadBack(*opened.doc);
    EXPECT_FALSE(sent.went);
    EXPECT_EQ(
        sent.refusal.rfind("B0 cannot be sent: its input 2 reads B1, which has no output the device could "
                           "read.",
                           0),
        0u)
        << sent.refusal;
  }
}

// A reference switched on whose page had no block to offer (the newer series' parameter text
// shows its line empty) would send the value set in the block: PC->Device names it. The older
// series shows that value, and sends it.
TEST(FilesMadeElsewhereTest, AReferenceSwitchedOnWithoutABlockIsNamedWhereTheDiagramShowsNoValue) {
  for (WORD model : {kNewer, kSemka}) {
    Drawn drawn(model, 400);
    drawn.block->m_nParam9 = 5;  // 00:05s
    drawn.block->m_bUseRef[0] = 1;
    const Sent sent = SendAndReadBack(drawn.d.Doc());
    if (model == kSemka) {
      ASSERT_TRUE(sent.went) << sent.refusal;
      EXPECT_EQ(Joined(TextOf(*BackBlock(sent), false)), Joined({"1:Rem=off\n", "2:00:05s+"}));
      continue;
    }
    EXPECT_FALSE(sent.went);
    EXPECT_EQ(
        sent.refusal,
        "B0: its reference 1 is switched on but names no block: the diagram shows no value for it, and the "
        "device would run the value set in the block. Choose the block, or switch Reference off.\nCorrect "
        "it in the block's properties, then download again.");
  }
}

}  // namespace

// ---- Through the device ----------------------------------------------------------------
//
// Files made elsewhere opened as the editor opens a file, sent by PC->Device into the device
// simulator and read back by Device->PC: what comes back is judged by the pages a user reads
// (support/shown_back.h), or PC->Device refuses the diagram by name, and what its advice says
// to do lets it go.

namespace {

class ThroughTheDeviceTest : public LinkTest {
 protected:
  // What one PC->Device and Device->PC gave: whether PC->Device went, its refusal, and the image
  // the device gave back.
  struct Round {
    bool went = false;
    std::string refusal;
    ProgramImage back;
  };

  Round SendAndUpload(CZaradDoc& doc) {
    m_messages.Clear();
    Round r;
    PreparedDownload prepared;
    if (!CheckDocumentForDownload(doc, nullptr, &prepared)) {
      r.refusal = Messages().empty() ? std::string("(nothing said)") : Messages().front();
      return r;
    }
    SYSTEMTIME stamp{};
    stamp.wYear = 2026, stamp.wMonth = 3, stamp.wDay = 4, stamp.wHour = 5;
    EXPECT_TRUE(CompileForDownload(doc, &m_host.image, &stamp, &prepared));
    m_sim.SetIdentity(static_cast<BYTE>(doc.m_wModelCode >> 8), static_cast<BYTE>(doc.m_wModelCode & 0xFF),
                      doc.m_wFirmware);
    m_host.uploaded.clear();
    m_link.OnDeviceOperation(kOpDownload);
    EXPECT_EQ(m_sim.LastEndSuccess(), 1) << m_host.log;
    m_link.OnDeviceOperation(kOpUpload);
    EXPECT_EQ(m_host.uploaded.size(), 1u) << m_host.log;
    if (m_host.uploaded.empty()) return r;
    r.went = true;
    r.back = m_host.uploaded.front().image;
    return r;
  }

  // Sent and given back as the pages show it.
  void ComesBackAsShown(CZaradDoc& doc) {
    const Round r = SendAndUpload(doc);
    ASSERT_TRUE(r.went) << r.refusal;
    EXPECT_EQ(FirstShownOtherwise(doc, r.back, JudgedBy::kPages), "");
  }

  // The document the device gave back, decoded as Device->PC opens it.
  static std::unique_ptr<CZaradDoc> Decoded(const CZaradDoc& doc, const ProgramImage& image) {
    auto back = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, doc.m_wModelCode});
    ReadBackFailure failed;
    EXPECT_TRUE(ReadBackProgramImage(image, doc.m_wModelCode, *back, &failed)) << failed.error.ToUtf8();
    return back;
  }
};

// A block of a type added to a diagram as Drawn adds its block: its inputs fed, its output read.
CBlockObj* AddWired(CDiagramBuilder& d, int type) {
  CBlockObj* block = d.Add(type);
  for (int pin = 0; pin < block->InputPinCount(); ++pin) {
    if (block->m_nSource[pin] != LINK_OPEN) continue;
    CDiagramBuilder::Wire(d.Add(block->m_nPinType[pin] == PIN_ANALOG ? kTypeAnalogInput : kTypeInput), block,
                          pin);
  }
  if (block->OutputPinCount() > 0 && block->m_nPinType[kFirstOutputPin] != PIN_NONE)
    CDiagramBuilder::Wire(
        block, d.Add(block->m_nPinType[kFirstOutputPin] == PIN_ANALOG ? kTypeAnalogFlag : kTypeFlag), 0);
  return block;
}

}  // namespace

// A NOT mask a file keeps with its one input (the second, of no pin type, is never drawn and
// holds no link; its record is the same) opens as filed, without a word or a mark, and comes
// back as its pages show it.
TEST_F(ThroughTheDeviceTest, ANotMaskFiledWithOneInputOpensAsFiled) {
  Drawn drawn(kNewer, kTypeNOTM);
  drawn.block->m_nInputs = 1;
  const Opened opened = OpenAsFile(drawn.d.Doc());
  ASSERT_TRUE(opened.doc);
  EXPECT_TRUE(opened.said.empty()) << Joined(opened.said);
  EXPECT_FALSE(opened.doc->IsModified());
  EXPECT_EQ(opened.doc->FindBlockByNumber(drawn.block->m_nNumber)->m_nInputs, 1);
  ComesBackAsShown(*opened.doc);
}

// The words a data log item's texts and a message text's I/O status name's label give what
// they record are the editor's; the device gets the operand, the block and the parameter
// alone. A file made elsewhere may keep other words ("Q2" for the outputs Q002-Q009, a kind's
// name in other letters, "I1" for a block's value, "Pump" for a block's kind): it opens as
// filed, without a word or a mark, PC->Device sends it, and an upload gives each the words
// its page writes, as the pages show them on both sides. A label set otherwise after the
// opening (a paste from elsewhere) goes as well.
TEST_F(ThroughTheDeviceTest, LabelsTheDeviceNeverGetsOpenAsFiledAndComeBackAsThePagesShowThem) {
  CDiagramBuilder d(kDocFbd, kNewer);
  for (int k = 0; k < 5; ++k) AddWired(d, kTypeAnd);
  CBlockObj* crc = AddWired(d, kTypeCRC16);
  ASSERT_EQ(crc->m_nNumber, kFirstFunctionBlockNumber + 5);
  auto* log = static_cast<CBlockDataLog*>(
      d.Doc().AddBlock(MakeBlockOfType(kTypeDataLog, BlockContext::For(&d.Doc()))));
  CDiagramBuilder::Wire(d.Add(kTypeInput), log, 0);
  const std::vector<std::pair<std::string, std::string>> filed = {
      {"B5[CRC16]", "CRC"}, {"AM17[Analog Flag]", ""}, {"Q2", "x"}, {"I1", "Checksum"}};
  log->m_items = {{CString(u"B5[CRC16]"), CString(u"CRC"), crc->m_nNumber, 0, crc},
                  {CString(u"AM17[Analog Flag]"), CString(), kFirstAnalogFlagOperand + 17, 0, nullptr},
                  {CString(u"Q2"), CString(u"x"), kFirstOutputOperand + 2, 0, nullptr},
                  {CString(u"I1"), CString(u"Checksum"), crc->m_nNumber, 0, nullptr}};
  log->m_nParam10 = 4;
  // B6 a message text with an I/O status name of B0, labelled as another program labels it.
  auto* text = d.Add<CBlockMSGTEXT>(kTypeMessageText);
  text->SetPriority(0);
  CDiagramBuilder::Wire(d.Add(kTypeInput), text, 0);
  CDiagramBuilder::Wire(text, d.Add(kTypeOutput), 0);
  CBlockObj* gate = d.Doc().FindBlockByNumber(kFirstFunctionBlockNumber);
  auto names = std::make_unique<CWidget>(0, 0, 160, 37, MsgElementColor(MSGELEM_IOSTATUS));
  names->m_nKind = MSGELEM_IOSTATUS, names->m_nRow = 2, names->m_nCol = 1, names->m_nWidth = 8;
  names->m_pBlock = gate, names->m_nNumber = gate->m_nNumber, names->m_nParam = GetMsgFirstParam(kTypeAnd);
  names->m_strLabel = u"Pump";
  for (int c = 1; c <= 8; ++c) names->m_strCell[1][c] = u"F", names->m_strCell[2][c] = u"T";
  text->Elements(0, 1)->push_back(std::move(names));

  const auto texts = [](const CZaradDoc& doc) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const CBlockObj* b : doc.m_blocks)
      if (const auto* l = dynamic_cast<const CBlockDataLog*>(b))
        for (const DataLogItem& item : l->m_items)
          out.emplace_back(item.m_strOperand.ToUtf8(), item.m_strParameter.ToUtf8());
    return out;
  };
  const auto label = [](const CZaradDoc& doc) {
    for (const CBlockObj* b : doc.m_blocks)
      if (const auto* t = dynamic_cast<const CBlockMSGTEXT*>(b))
        return t->m_ElementsSet1[1].front()->m_strLabel.ToUtf8();
    return std::string();
  };
  const Opened opened = OpenAsFile(d.Doc());
  ASSERT_TRUE(opened.doc);
  EXPECT_TRUE(opened.said.empty()) << Joined(opened.said);
  EXPECT_FALSE(opened.doc->IsModified());
  EXPECT_EQ(texts(*opened.doc), filed);
  EXPECT_EQ(label(*opened.doc), "Pump");
  const Round r = SendAndUpload(*opened.doc);
  ASSERT_TRUE(r.went) << r.refusal;
  const std::unique_ptr<CZaradDoc> back = Decoded(*opened.doc, r.back);
  EXPECT_EQ(texts(*back),
            (std::vector<std::pair<std::string, std::string>>{
                {"B5[CRC16]", "CRC"}, {"AM17[Analog flag]", ""}, {"Q002-Q009", ""}, {"B5[CRC16]", "CRC"}}));
  EXPECT_EQ(label(*back), "[AND]");
  EXPECT_EQ(FirstShownOtherwise(*opened.doc, r.back, JudgedBy::kPages), "");

  // Another label after the opening, as a paste from elsewhere may bring one.
  for (CBlockObj* b : opened.doc->m_blocks)
    if (auto* t = dynamic_cast<CBlockMSGTEXT*>(b)) t->m_ElementsSet1[1].front()->m_strLabel = u"[OR]";
  EXPECT_TRUE(SendAndUpload(*opened.doc).went);
}

// A scope time the device keeps in its scopes alone: with no scope in the program, the device
// keeps none and gives back 5. PC->Device names it in the message-text settings' words;
// set there to what comes back, the program goes.
TEST_F(ThroughTheDeviceTest, AScopeTimeWithoutAScopeIsNamedByPCToDevice) {
  for (int scopeTime : {100000, -1, 150}) {
    SCOPED_TRACE(scopeTime);
    Drawn drawn(kNewer, kTypeAnd);
    drawn.d.Doc().m_nScopeTime = scopeTime;
    const Opened opened = OpenAsFile(drawn.d.Doc());
    ASSERT_TRUE(opened.doc);
    const Round refused = SendAndUpload(*opened.doc);
    EXPECT_FALSE(refused.went);
    EXPECT_EQ(refused.refusal,
              "The message-text settings: Scope time setting is " + std::to_string(scopeTime) +
                  " in the diagram; the device keeps it in the scopes of the message texts only, and the "
                  "program has none: it would give it back as 5.\nCorrect it in the message-text settings, "
                  "then download again.");
    {
      OpenSettingsSheet settings(*opened.doc);
      settings.Host(0).Type(CMsgTxtSettingDlg::kIdScopeTime, u"5");
      ASSERT_TRUE(settings.OK(0));
      settings.Store();
    }
    ComesBackAsShown(*opened.doc);
  }
}

// A Modbus write whose writing mode is neither Auto nor Manual: its page shows neither, and a
// device takes one of the two. PC->Device names it; Auto chosen on its page, it goes and comes
// back with the Data Address its page showed.
TEST_F(ThroughTheDeviceTest, AModbusWriteOfNeitherModeIsNamedByPCToDevice) {
  Drawn drawn(kNewer, kTypeMW);
  drawn.d.Doc().m_ports[1].nRole = 1;  // COM1 the master
  auto& m = static_cast<CBlockMR&>(*drawn.block);
  m.m_nPort = 1;
  m.m_byFunction = 16, m.m_byCommand = 3;  // 16 Write Multiple Registers
  m.m_byDataMode = 2;
  m.m_nDataType = 0, m.m_wDataIndex = 30, m.m_wDataAddress = 596 + 30;  // AM30
  const Opened opened = OpenAsFile(drawn.d.Doc());
  ASSERT_TRUE(opened.doc);
  EXPECT_TRUE(opened.said.empty()) << Joined(opened.said);
  const Round refused = SendAndUpload(*opened.doc);
  EXPECT_FALSE(refused.went);
  EXPECT_EQ(
      refused.refusal,
      "B0: Writing Mode holds 2, neither \"Auto\" nor \"Manual\": a device's Modbus write takes one of "
      "the two, and its page shows neither.\nCorrect it in the block's properties, then download again.");
  {
    OpenBlockSheet sheet(*opened.doc, kTypeMW);
    ASSERT_TRUE(sheet.Found());
    CMemoryHost& page = sheet.Host(0);
    EXPECT_EQ(page.GetCheck(CModbusPropPage::kIdAuto), 0);
    EXPECT_EQ(page.GetCheck(CModbusPropPage::kIdManual), 0);
    EXPECT_EQ(page.GetText(CModbusPropPage::kIdDataAddress).ToUtf8(), "30");
    // OK with neither chosen keeps the mode (and PC->Device names it again).
    ASSERT_TRUE(sheet.OK(0));
    sheet.Store();
  }
  EXPECT_EQ(static_cast<const CBlockMR*>(opened.doc->FindBlockByNumber(m.m_nNumber))->m_byDataMode, 2);
  EXPECT_FALSE(SendAndUpload(*opened.doc).went);
  {
    OpenBlockSheet sheet(*opened.doc, kTypeMW);
    sheet.Host(0).Click(CModbusPropPage::kIdAuto);
    ASSERT_TRUE(sheet.OK(0));
    sheet.Store();
  }
  ComesBackAsShown(*opened.doc);
}

// A Modbus read a file keeps in Manual: its page shows Auto (a read takes its data into the
// device's operands at its data address), and the Data Address of the address the device
// runs, as an upload does; the file's mode byte stays, also through the page's OK. Where the
// file names another area or index, the opening sets the one the address names, said.
TEST_F(ThroughTheDeviceTest, AModbusReadFiledInManualShowsTheDataAddressTheDeviceRuns) {
  struct Read {
    std::string name;
    int index;  // the file's (area M)
    std::string said;
  };
  const std::vector<Read> reads = {
      {"M16 over 400", 16, ""},
      {"M3 over 400", 3, "B0: the device runs its data address 400, Data Address M16; the file named M3."}};
  for (const Read& c : reads) {
    SCOPED_TRACE(c.name);
    Drawn drawn(kNewer, kTypeMR);
    drawn.d.Doc().m_ports[1].nRole = 1;
    auto& m = static_cast<CBlockMR&>(*drawn.block);
    m.m_nPort = 1;
    m.m_byFunction = 1, m.m_byCommand = 0;  // 01 Read Coils
    m.m_byDataMode = 1;
    m.m_nDataType = 0, m.m_wDataIndex = static_cast<WORD>(c.index), m.m_wDataAddress = 400;  // M16
    const Opened opened = OpenAsFile(drawn.d.Doc());
    ASSERT_TRUE(opened.doc);
    if (c.said.empty())
      EXPECT_TRUE(opened.said.empty()) << Joined(opened.said);
    else
      EXPECT_TRUE(Contains(opened.said, c.said)) << Joined(opened.said);
    {
      OpenBlockSheet sheet(*opened.doc, kTypeMR);
      ASSERT_TRUE(sheet.Found());
      EXPECT_EQ(sheet.Host(0).GetCheck(CModbusPropPage::kIdAuto), 1);
      EXPECT_EQ(sheet.Host(0).GetCurSel(CModbusPropPage::kIdDataType), 0);  // M
      EXPECT_EQ(sheet.Host(0).GetText(CModbusPropPage::kIdDataAddress).ToUtf8(), "16");
      ASSERT_TRUE(sheet.OK(0));
      sheet.Store();
    }
    const auto* shown = static_cast<const CBlockMR*>(opened.doc->FindBlockByNumber(m.m_nNumber));
    EXPECT_EQ(shown->m_byDataMode, 1);
    EXPECT_EQ(shown->m_wDataAddress, 400);
    ComesBackAsShown(*opened.doc);
  }
}

// An analog block whose PT100/PT1000 sensor's page shows the range, gain and offset of its
// unit and resolution, while its record carries others, which the device runs: it opens with
// the unit and resolution whose scaling they are, or, where none has them, with "No sensor",
// whose page shows them; said. It goes and comes back as its page shows it.
TEST_F(ThroughTheDeviceTest, APt100SensorShowsTheScalingTheDeviceRuns) {
  struct Scaling {
    std::string name;
    WORD model;
    int type;
    double gain;
    int offset, min, max;          // (the PI keeps its range)
    int sensor, unit, resolution;  // as the page shows them once opened
    std::string said;
  };
  const std::string none =
      "which the sensor \"PT100/PT1000\" shows in no unit and resolution; its sensor "
      "is \"No sensor\" now, whose page shows them.";
  std::vector<Scaling> cases;
  for (int type : {kTypeACOMP, kTypeATHTRG, kTypeAAMP, kTypeAWDOG, kTypeADTRG})
    cases.push_back({"gain 1 under Celsius x 0.1", kNewer, type, 1.0, 0, 0, 1000, SENSOR_NONE, 0, 1,
                     "B0: the device runs Gain 1.00 and Offset 0, " + none});
  cases.push_back({"older comparator", kSemka, kTypeACOMP, 1.0, 0, 0, 1000, SENSOR_NONE, 0, 1,
                   "B0: the device runs Gain 1.00 and Offset 0, " + none});
  cases.push_back(
      {"ramp", kNewer, kTypeARAMP, 1.0, 0, 0, 1000, SENSOR_NONE, 0, 1,
       "B0: the device runs Gain 1.00 and Offset 0, which the sensor \"PT100\" shows in no unit and "
       "resolution; its sensor is \"No sensor\" now, whose page shows them."});
  cases.push_back({"PI controller", kNewer, kTypePI, 1.0, 0, 0, 1000, SENSOR_NONE, 0, 1,
                   "B0: the device runs Gain 1.00, Offset 0, Minimum 0 and Maximum 1000, " + none});
  cases.push_back(
      {"Celsius x 1 under x 0.1", kNewer, kTypeACOMP, 0.25, -50, 0, 1000, SENSOR_PT100, 0, 0,
       "B0: the device runs Gain 0.25 and Offset -50, the scaling the sensor \"PT100/PT1000\" shows "
       "in Celsius, x 1; the file named Celsius, x 0.1."});
  cases.push_back(
      {"Fahrenheit x 0.1 under Celsius", kNewer, kTypePI, 4.5, -580, -580, 3920, SENSOR_PT100, 1, 1,
       "B0: the device runs Gain 4.50, Offset -580, Minimum -580 and Maximum 3920, the scaling the "
       "sensor \"PT100/PT1000\" shows in Farenheit, x 0.1; the file named Celsius, x 0.1."});
  cases.push_back({"its own scaling", kNewer, kTypeACOMP, 2.5, -500, -500, 2000, SENSOR_PT100, 0, 1, ""});
  for (const Scaling& c : cases) {
    SCOPED_TRACE(c.name + ", type " + std::to_string(c.type));
    Drawn drawn(c.model, c.type);
    auto& a = static_cast<CBlockAnalog&>(*drawn.block);
    a.m_nSensor = SENSOR_PT100;
    a.m_nOption1 = 0, a.m_nOption2 = 1;  // Celsius, x 0.1: gain 2.5, offset -500
    a.m_dGain = c.gain, a.m_nOffset = c.offset, a.m_nRangeMin = c.min, a.m_nRangeMax = c.max;
    const Opened opened = OpenAsFile(drawn.d.Doc());
    ASSERT_TRUE(opened.doc);
    if (c.said.empty())
      EXPECT_TRUE(opened.said.empty()) << Joined(opened.said);
    else
      EXPECT_TRUE(Contains(opened.said, c.said)) << Joined(opened.said);
    {
      OpenBlockSheet sheet(*opened.doc, c.type);
      ASSERT_TRUE(sheet.Found());
      CMemoryHost& page = sheet.Host(0);
      EXPECT_EQ(page.GetCurSel(CAnalogSensorPage::kIdSensor), c.sensor);
      double gain = 0;
      ASSERT_TRUE(ParseDecimal(page.GetText(CAnalogSensorPage::kIdGain).Trim(), &gain));
      EXPECT_DOUBLE_EQ(gain, c.gain);
      EXPECT_EQ(page.GetText(CAnalogSensorPage::kIdOffset).ToUtf8(), std::to_string(c.offset));
      if (c.sensor == SENSOR_PT100) {
        EXPECT_EQ(
            page.GetCheck(c.unit == 0 ? CAnalogSensorPage::kIdCelsius : CAnalogSensorPage::kIdFahrenheit), 1);
        EXPECT_EQ(page.GetCheck(c.resolution == 0 ? CAnalogSensorPage::kIdResolution1
                                                  : CAnalogSensorPage::kIdResolution01),
                  1);
      }
    }
    ComesBackAsShown(*opened.doc);
  }
}
