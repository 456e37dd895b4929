// Download and clear against the simulator: what reaches the device, what the log
// and the message boxes say, and which frames go on the line when a step fails.
// A failed download says what the device may hold: nothing, or each area with
// how much of it was sent and read back, and whether the device heard the end.
#include <gtest/gtest.h>

#include "device/download_prep.h"
#include "device/link_fixture.h"
#include "image/download_image.h"
#include "support/diagram_builder.h"
#include "support/sim_time.h"

namespace {

constexpr const char* kFailed = "Download PC->Device failed!\n\n";
constexpr const char* kNothingSent = "Nothing was sent to the device.";
constexpr const char* kSentHead = "Sent to the device before the transfer stopped:\n";

// An image of the newer series: table, 4 program blocks and one message-text page.
TransferImage TestImage(WORD model = 0x5188, bool texts = true) {
  TransferImage image;
  image.modelCode = model;
  image.minFirmware = (model >> 8) >= 0x51 ? 0xC100 : 0xB100;
  image.table.resize(kTableImageSize);
  for (size_t i = 0; i < image.table.size(); ++i) image.table[i] = static_cast<BYTE>(i * 7 + 3);
  image.program.resize(4 * 128);
  for (size_t i = 0; i < image.program.size(); ++i) image.program[i] = static_cast<BYTE>(i * 13 + 1);
  if (texts) image.texts.assign(kTextPageSize, 0x20);
  return image;
}

}  // namespace

class DownloadTest : public LinkTest {
 protected:
  void SetUp() override { m_host.image = TestImage(); }
};

TEST_F(DownloadTest, WritesEveryAreaProvesItAndEndsWithSuccess) {
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Messages().empty()) << m_host.log;
  EXPECT_EQ(m_sim.Registers(kRegTableImage, kTableImageSize / 2), m_host.image.table);
  EXPECT_EQ(m_sim.Registers(kRegProgramArea, 4 * 64), m_host.image.program);
  EXPECT_EQ(m_sim.MessageTexts(kTextPageSize), m_host.image.texts);
  EXPECT_EQ(m_sim.LastEndSuccess(), 1);
  EXPECT_TRUE(Logged("DownLoad Starts...\n"));
  EXPECT_TRUE(Logged("DownLoad Succeeds\n"));
  // Identification, start, 84 writes, 10 text writes, 84 + 10 reads, end: nothing else.
  std::vector<int> expected{3, 100};
  expected.insert(expected.end(), 84, 16);
  expected.insert(expected.end(), 10, 120);
  expected.insert(expected.end(), 84, 3);
  expected.insert(expected.end(), 10, 121);
  expected.push_back(101);
  EXPECT_EQ(Functions(), expected);
  // The progress dialog ran in the download phase and closed at 100 %.
  ASSERT_FALSE(m_host.progress.empty());
  EXPECT_EQ(m_host.progress.front(), 0);
  EXPECT_EQ(m_host.progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(m_host.progress.begin(), m_host.progress.end()));
  EXPECT_EQ(m_host.lastPhase, kPhaseDownload);
  EXPECT_FALSE(m_host.dialog);
}

TEST_F(DownloadTest, ReadBackMismatchIsReportedAsAFailure) {
  // The first read after the identification comes back with one byte changed.
  m_sim.InjectFault(DeviceSimulator::Fault::kCorruptData, kFnReadHolding, 1);
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Logged("PC and Device Data Mismatch!\n"));
  EXPECT_TRUE(Logged("Verify Data Error!\n"));
  EXPECT_TRUE(Logged("DownLoad Fails\n"));
  EXPECT_EQ(m_sim.LastEndSuccess(), 0);
  // The simulator changed the first byte of the table image it read back.
  const std::string sent = std::string(kSentHead) +
                           "The table image: sent; reading it back found a difference at byte 0.\n"
                           "The program area: sent, not verified.\n"
                           "The message texts: sent, not verified.\n"
                           "The device was told that the download failed.";
  EXPECT_EQ(Messages(), std::vector<std::string>{kFailed + sent});
  EXPECT_TRUE(Logged("DownLoad Fails\n" + sent + "\n")) << m_host.log;
  EXPECT_FALSE(m_host.dialog);
}

TEST_F(DownloadTest, TimeOutMidTransferStillSendsTheFailureEnd) {
  m_sim.InjectFault(DeviceSimulator::Fault::kSilent, kFnWriteMultiple, 10);
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Logged("Time Out! Can't Read Data in 3 Seconds, Please check!\n"));
  EXPECT_TRUE(Logged("Write Data Error!\n"));
  EXPECT_TRUE(Logged("DownLoad Suspend!\n"));
  EXPECT_EQ(m_sim.LastEndSuccess(), 0);
  EXPECT_EQ(CountFunction(16), 11);
  EXPECT_EQ(CountFunction(120), 0);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  // Eleven frames of 128 bytes went out, the last one unanswered.
  const std::string sent = std::string(kSentHead) +
                           "The table image: 1408 of 10240 bytes sent.\n"
                           "The device was told that the download failed.";
  EXPECT_EQ(messages[1], kFailed + sent);
  EXPECT_TRUE(Logged("DownLoad Suspend!\n" + sent + "\n")) << m_host.log;
  EXPECT_FALSE(m_host.dialog);
}

TEST_F(DownloadTest, TimeOutInTheVerifyStaysTheErrorWhenTheEndIsRefused) {
  // The read-back of the texts times out, then the device refuses the final reply: the
  // user is still told to check the cable, as for any timeout.
  m_sim.InjectFault(DeviceSimulator::Fault::kSilent, kFnReadMessageTexts, 2);
  m_sim.InjectFault(DeviceSimulator::Fault::kBadCrc, kFnEndDownload);
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Logged("Verify Message Texts Data Error!\n")) << m_host.log;
  EXPECT_TRUE(Logged("RTU Function Code 101(0x65) Error!\n"));
  EXPECT_TRUE(Logged("DownLoad Suspend!\n"));
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  // Two of the ten text frames came back before the silence.
  EXPECT_EQ(messages[1], std::string(kFailed) + kSentHead +
                             "The table image: sent and verified.\n"
                             "The program area: sent and verified.\n"
                             "The message texts: sent; 256 of 1280 bytes verified.\n"
                             "The device did not confirm the end of the download.");
}

TEST_F(DownloadTest, WrongDeviceTypeSendsNothingFurther) {
  m_sim.SetIdentity(0x61, 0x88, 0xC100);
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Logged("Machine type mismatch Error!\n"));
  EXPECT_EQ(Functions(), std::vector<int>{3});
  EXPECT_EQ(m_sim.LastEndSuccess(), -1);
  EXPECT_TRUE(Logged("DownLoad Suspend!\nNothing was sent to the device.\n")) << m_host.log;
  EXPECT_EQ(Messages().back(), std::string(kFailed) + kNothingSent);
}

TEST_F(DownloadTest, TheDocumentsOwnModelDecidesTheSeries) {
  // The model selected last is of another series; the program's own model counts.
  m_host.image = TestImage(0x6188);
  m_sim.SetIdentity(0x61, 0x88, 0xC100);
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Logged("DownLoad Succeeds\n")) << m_host.log;
  EXPECT_EQ(m_sim.LastEndSuccess(), 1);
}

TEST_F(DownloadTest, OlderSeriesWithoutTexts) {
  m_host.image = TestImage(0x2188, false);
  m_sim.SetIdentity(0x21, 0x88, 0xB100);
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Logged("DownLoad Succeeds\n")) << m_host.log;
  EXPECT_EQ(CountFunction(120) + CountFunction(121), 0);
}

TEST_F(DownloadTest, DeviceWithoutIdentificationCountsAsNewerSeries) {
  m_sim.SetIdentificationMissing(true);
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Logged("DownLoad Succeeds\n")) << m_host.log;
}

TEST_F(DownloadTest, RejectedStartReplyTellsTheDeviceAndTheUser) {
  m_sim.SetIdentity(0x51, 0x88, 0xB100);  // firmware too old for the model
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Logged("RTU Function Code 100(0x64) Error->Machine version mismatch Error!\n"));
  EXPECT_EQ(Functions(), (std::vector<int>{3, 100, 101}));
  EXPECT_EQ(m_sim.LastEndSuccess(), 0);
  // Start and end frames alone: no part of the program.
  EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kFailed) + kNothingSent});
  EXPECT_TRUE(Logged("DownLoad Fails\nNothing was sent to the device.\n")) << m_host.log;
}

TEST_F(DownloadTest, DroppedLineAbortsWithoutEndFrame) {
  m_sim.InjectFault(DeviceSimulator::Fault::kDropLine, kFnWriteMultiple, 3);
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Logged("Write Data Error!\n")) << m_host.log;
  EXPECT_TRUE(Logged("DownLoad Suspend!\n"));
  EXPECT_EQ(m_sim.LastEndSuccess(), -1);
  EXPECT_EQ(Messages().back(), std::string(kFailed) + kSentHead +
                                   "The table image: 512 of 10240 bytes sent.\n"
                                   "The device was not told that the download ended.");
}

TEST_F(DownloadTest, BadRepliesToTheSessionFrames) {
  using F = DeviceSimulator::Fault;
  struct Row {
    const char* name;
    F fault;
    BYTE function;
    const char* line;
    int endSuccess;    // what the device learns (-1: no end frame)
    const char* sent;  // what the failure says was sent
  };
  const std::string all = std::string(kSentHead) +
                          "The table image: sent and verified.\n"
                          "The program area: sent and verified.\n"
                          "The message texts: sent and verified.\n"
                          "The device did not confirm the end of the download.";
  const std::string textsUnread = std::string(kSentHead) +
                                  "The table image: sent and verified.\n"
                                  "The program area: sent and verified.\n"
                                  "The message texts: sent, not verified.\n"
                                  "The device was not told that the download ended.";
  const Row rows[] = {
      {"start silent", F::kSilent, kFnStartDownload, "Time Out! Can't Read Data in 3 Seconds", 0,
       kNothingSent},
      {"start short", F::kShort, kFnStartDownload, "Time Out!", 0, kNothingSent},
      {"start bad crc", F::kBadCrc, kFnStartDownload, "Error->Check Sum Error!", 0, kNothingSent},
      {"start garbled", F::kGarbled, kFnStartDownload, "Error->Receive Length Error!", 0, kNothingSent},
      {"start exception", F::kException, kFnStartDownload, "", 0, kNothingSent},
      {"identification bad crc", F::kBadCrc, kFnReadHolding, "Check Sum Error!\n", -1, kNothingSent},
      {"identification short", F::kShort, kFnReadHolding, "Time Out!", -1, kNothingSent},
      {"identification garbled", F::kGarbled, kFnReadHolding, "Receive Length Error!\n", -1, kNothingSent},
      {"end bad crc", F::kBadCrc, kFnEndDownload, "RTU Function Code 101(0x65) Error!\n", 1, all.c_str()},
      {"end silent", F::kSilent, kFnEndDownload, "RTU Function Code 101(0x65) Receive Error!\n", 1,
       all.c_str()},
      {"verify garbled", F::kGarbled, kFnReadMessageTexts, "Verify Message Texts Data Error!\n", -1,
       textsUnread.c_str()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DeviceSimulator sim;
    RecordingDeviceHost host;
    host.image = TestImage();
    CDeviceLink link(&host);
    link.SetPortPath(sim.PortPath());
    link.SetTimeScale(0.1);
    link.SetPeerIdleCheck([&sim] { return sim.Idle(); });
    RecordingMessageSink messages;
    ScopedMessageSink scope(&messages);
    sim.InjectFault(r.fault, r.function);
    link.OnDeviceOperation(kOpDownload);
    EXPECT_NE(host.log.find(r.line), std::string::npos) << host.log;
    EXPECT_EQ(sim.LastEndSuccess(), r.endSuccess);
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(messages.texts().back().ToUtf8(), kFailed + std::string(r.sent));
    EXPECT_FALSE(host.dialog);
  }
}

TEST_F(DownloadTest, ClearFillsTheTableWithFF) {
  m_sim.SetRegisters(kRegTableImage, std::vector<BYTE>(kClearBufferSize, 0x11));
  m_messages.QueueAnswer(IDYES);
  m_link.OnDeviceOperation(kOpClearProgram);
  EXPECT_EQ(m_sim.Registers(kRegTableImage, kClearBufferSize / 2), std::vector<BYTE>(kClearBufferSize, 0xFF));
  EXPECT_TRUE(Logged("Clear Program and Password Starts...\n"));
  EXPECT_TRUE(Logged("Clear Program and Password Succeeds\n"));
  EXPECT_EQ(m_sim.LastEndSuccess(), 1);
  EXPECT_EQ(CountFunction(16), 67);
  EXPECT_EQ(CountFunction(3), 68);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Are you sure to clear Device's Program?"});
  EXPECT_EQ(m_host.lastPhase, kPhaseDownload);
}

TEST_F(DownloadTest, ClearDeclinedSendsNothing) {
  m_messages.QueueAnswer(IDNO);
  m_link.OnDeviceOperation(kOpClearProgram);
  EXPECT_TRUE(m_sim.Requests().empty());
}

TEST_F(DownloadTest, ClearTimeOutAbortsWithoutEndFrame) {
  m_messages.QueueAnswer(IDYES);
  m_sim.InjectFault(DeviceSimulator::Fault::kSilent, kFnWriteMultiple, 5);
  m_link.OnDeviceOperation(kOpClearProgram);
  EXPECT_TRUE(Logged("Clear Program Suspend!\n"));
  EXPECT_EQ(m_sim.LastEndSuccess(), -1);
  EXPECT_FALSE(m_host.dialog);
}

TEST_F(DownloadTest, ClearOfADeviceWithoutIdentificationUsesTheNewerDefaults) {
  m_messages.QueueAnswer(IDYES);
  m_sim.SetIdentificationMissing(true);
  m_link.OnDeviceOperation(kOpClearProgram);
  EXPECT_TRUE(Logged("Clear Program and Password Succeeds\n")) << m_host.log;
}

TEST_F(DownloadTest, ClearMismatchIsReportedAsAFailure) {
  m_messages.QueueAnswer(IDYES);
  m_sim.InjectFault(DeviceSimulator::Fault::kCorruptData, kFnReadHolding, 5);
  m_link.OnDeviceOperation(kOpClearProgram);
  EXPECT_TRUE(Logged("Clear Program and Password Fails\n"));
  EXPECT_EQ(m_sim.LastEndSuccess(), 0);
  EXPECT_EQ(Messages().back(), "Clear Program and Password Fail!");
}

TEST_F(DownloadTest, CompiledDiagramArrivesAsCompiled) {
  // I1 -> AND -> Q1, compiled as the program would be.
  CDiagramBuilder diagram(kDocFbd, 0x5188);
  diagram.AddInputGateOutput();
  ASSERT_TRUE(CheckDocumentForDownload(diagram.Doc()));
  const SYSTEMTIME stamp = SimTime(2026, 5, 4, 3, 2, 1);
  ASSERT_TRUE(CompileForDownload(diagram.Doc(), &m_host.image, &stamp)) << Messages().size();
  m_link.OnDeviceOperation(kOpDownload);
  EXPECT_TRUE(Logged("DownLoad Succeeds\n")) << m_host.log;
  const size_t programBytes = m_host.image.program.size();
  ASSERT_GT(programBytes, 0u);
  // In image byte order the device holds the compiler's table image and program area.
  DownloadImage reference;
  ASSERT_TRUE(PrepareDownload(diagram.Doc(), &reference, stamp));
  EXPECT_EQ(FromRegisterOrder(m_sim.Registers(kRegTableImage, kTableImageSize / 2)), reference.image.table);
  EXPECT_EQ(FromRegisterOrder(m_sim.Registers(kRegProgramArea, static_cast<int>(programBytes / 2))),
            reference.image.program);
}

TEST_F(DownloadTest, DiagramsWithoutBlocksAreRefusedBeforeThePortOpens) {
  CDiagramBuilder diagram(kDocFbd, 0x5188);
  EXPECT_FALSE(CheckDocumentForDownload(diagram.Doc()));
  EXPECT_EQ(Messages(), std::vector<std::string>{"There is not any Block(s) for DownLoading!"});
}

// A program whose model does not run some of its blocks (a file made elsewhere: an older
// model holding an analog multiplexer and a data log, a newer model without WiFi holding a
// WiFi block) is refused before the port opens, each of those blocks named as the Hardware
// page names it. The same program on a model that runs them goes.
TEST_F(DownloadTest, BlocksTheModelDoesNotRunAreNamedBeforeThePortOpens) {
  struct Case {
    WORD model;
    std::vector<int> types;
    const char* refusal;  // null: it goes
  };
  const Case cases[] = {
      {0x1188,
       {kTypeAMUX, kTypeDataLog},
       "Rilo Series FW B1.00 does not run these blocks of the program:\nL0[Data Log] : Not "
       "supported!\nB1[Analog "
       "Multiplexer] : Not supported!\nRemove the blocks, or choose a device model that runs them "
       "on the Hardware page of File > Properties, then download again."},
      {0x2188,
       {kTypeNOTM},
       "Semka Series FW B1.00 does not run this block of the program:\nB1[NOT MASK] : Not supported!\nRemove "
       "the block, or choose a device model that runs it on the Hardware page of File > Properties, then "
       "download again."},
      {0x5188,
       {kTypeWifiIn},
       "Dunri Series FW C1.00 does not run this block of the program:\nB1[WiFi Digital Read] : Not "
       "supported!\nRemove the block, or choose a device model that runs it on the Hardware page of File > "
       "Properties, then download again."},
      {0x5188, {kTypeAMUX, kTypeDataLog}, nullptr},
      {0x5288, {kTypeWifiIn}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    m_messages.Clear();
    CDiagramBuilder d(kDocFbd, c.model);
    d.AddInputGateOutput();
    CBlockObj* input = d.Doc().m_blocks.GetHead();
    for (int type : c.types) {
      CBlockObj* b = d.Add(type);
      if (CZaradDoc::GetTypeClass(static_cast<UINT>(type)) != 2) continue;
      if (b->m_nInputs > 0 && b->m_nPinType[0] == PIN_DIGITAL) CDiagramBuilder::Wire(input, b, 0);
      CDiagramBuilder::Wire(
          b, d.Add(b->m_nPinType[kFirstOutputPin] == PIN_ANALOG ? kTypeAnalogFlag : kTypeFlag), 0);
    }
    PreparedDownload prepared;
    EXPECT_EQ(CheckDocumentForDownload(d.Doc(), nullptr, &prepared), c.refusal == nullptr);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(Messages().empty()) << Messages().front();
    } else {
      EXPECT_EQ(Messages(), std::vector<std::string>{c.refusal});
      EXPECT_EQ(prepared.doc, nullptr);
      // The compile, asked alone, refuses it as well.
      DownloadImage image;
      EXPECT_FALSE(PrepareDownload(d.Doc(), &image));
    }
  }
}

// The checks before the port compile the document once and hand their image to the
// compile after it opens, which stamps it with the time of the download: the image sent is
// the one a preparation at that time makes (the table's time stamp and checksum included),
// and the document's image is not prepared again. A document other than the one checked
// is prepared anew.
TEST(PreparedDownloadTest, TheImageTheChecksPreparedGoesStampedAtTheCompile) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  d.AddInputGateOutput();
  SYSTEMTIME later{};
  later.wYear = 2031, later.wMonth = 7, later.wDay = 9, later.wHour = 23, later.wMinute = 59,
  later.wSecond = 58;
  PreparedDownload prepared;
  ASSERT_TRUE(CheckDocumentForDownload(d.Doc(), nullptr, &prepared));
  EXPECT_EQ(prepared.doc, &d.Doc());
  TransferImage sent;
  ASSERT_TRUE(CompileForDownload(d.Doc(), &sent, &later, &prepared));
  EXPECT_EQ(prepared.doc, nullptr);  // taken
  DownloadImage expected;
  ASSERT_TRUE(PrepareDownload(d.Doc(), &expected, later));
  EXPECT_EQ(sent.table, expected.tableRegisters);
  EXPECT_EQ(sent.program, expected.programRegisters);
  EXPECT_EQ(sent.texts, expected.textRegisters);
  // The stamp is in area ID, and the checksum of the table counts it.
  const std::vector<BYTE> table = FromRegisterOrder(sent.table);
  const ImageAreaRow* id = FindImageAreaRow(u"ID");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&table[static_cast<size_t>(id->nOffset)]), 2), "LD");
  EXPECT_EQ(ReadDwordLE(&table[kLcImageChecksum]), ImageChecksum(table, FromRegisterOrder(sent.program)));

  // What was prepared of another document is not taken.
  CDiagramBuilder other(kDocFbd, 0x5188);
  other.AddInputGateOutput();
  other.Add(kTypeAnd);  // a block the first has not
  PreparedDownload stale;
  ASSERT_TRUE(CheckDocumentForDownload(d.Doc(), nullptr, &stale));
  TransferImage otherSent;
  ASSERT_TRUE(CompileForDownload(other.Doc(), &otherSent, &later, &stale));
  DownloadImage otherExpected;
  ASSERT_TRUE(PrepareDownload(other.Doc(), &otherExpected, later));
  EXPECT_EQ(otherSent.program, otherExpected.programRegisters);
  EXPECT_NE(otherSent.program, sent.program);
}
