// Device->PC against the simulator: what the link reads and in which order, the
// image it hands over (in image byte order), the password, a device without a
// program, sizes the link must refuse and replies that go wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "device/download_prep.h"
#include "device/link_fixture.h"
#include "image/download_image.h"
#include "image/image_layout.h"
#include "support/diagram_builder.h"
#include "support/sim_time.h"

namespace {

// A program image as the compiler lays it out: patterned table image and program
// area, message-text pages, and the model in area M1.
ProgramImage HeldImage(WORD model, int programBytes, int textPages) {
  ProgramImage image;
  image.table.resize(kTableImageSize);
  // The odd factors 7, 13 and 5 give 256 consecutive bytes 256 different values, so a swapped pair
  // or a 128-byte frame put in its neighbour's place breaks the later comparisons.
  for (size_t i = 0; i < image.table.size(); ++i) image.table[i] = static_cast<BYTE>(i * 7 + 3);
  const ImageAreaRow* m1 = FindImageAreaRow(u"M1");
  // The model goes in after the pattern fill, which would otherwise overwrite it, and low byte
  // first: 0x5188 is stored as 0x88, 0x51.
  image.table[m1->nOffset] = static_cast<BYTE>(model & 0xFF);
  image.table[m1->nOffset + 1] = static_cast<BYTE>(model >> 8);
  image.program.resize(static_cast<size_t>(programBytes));
  for (size_t i = 0; i < image.program.size(); ++i) image.program[i] = static_cast<BYTE>(i * 13 + 1);
  image.pages.resize(static_cast<size_t>(textPages) * kTextPageSize);
  for (size_t i = 0; i < image.pages.size(); ++i) image.pages[i] = static_cast<BYTE>(i * 5 + 2);
  return image;
}

// What the device holds: the table image and program area as one run of registers.
std::vector<BYTE> AsRegisters(const ProgramImage& image) {
  // The program area follows the table without a gap. With 80 reads of 64 registers for the table,
  // starting at 0x8C00, the first program register is 0xA000.
  std::vector<BYTE> area = image.table;
  area.insert(area.end(), image.program.begin(), image.program.end());
  return ToRegisterOrder(area);
}

// A link on a simulator of its own, for one row of a table.
struct RowLink {
  // Members are built in the order they are declared, not in the order of this list: the host
  // exists before the link that takes its address, and the messages before the scope. Destruction
  // runs the other way, so the link goes before the simulator it uses.
  RowLink() : link(&host), scope(&messages) {
    link.SetPortPath(sim.PortPath());
    link.SetTimeScale(0.1);
    // The check captures this, so a RowLink has to stay where it was built; a copy's link would
    // still ask the first one's simulator.
    link.SetPeerIdleCheck([this] { return sim.Idle(); });
  }
  // Hands out references, so that a structured binding in a test names the live members. The
  // RowLink has to outlive those names.
  std::tuple<DeviceSimulator&, RecordingDeviceHost&, CDeviceLink&> Parts() { return {sim, host, link}; }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const CString& t : messages.texts()) out.push_back(t.ToUtf8());
    return out;
  }

  DeviceSimulator sim;
  RecordingDeviceHost host;
  CDeviceLink link;
  RecordingMessageSink messages;
  ScopedMessageSink scope;
};

}  // namespace

// Adds to the common link fixture a way to load the simulator with an image and keep that image
// for comparison, and a filter that reduces the recorded requests to the program reads.
class UploadTest : public LinkTest {
 protected:
  // Keeps the image in image byte order while the simulator gets register order, so a test that
  // compares with m_held also checks that the link converts the bytes back.
  void Hold(const ProgramImage& image, const std::string& password = "") {
    m_held = image;
    m_sim.HoldProgram(AsRegisters(image), ToRegisterOrder(image.pages), password);
  }
  // The start registers of the function's read requests, in order.
  std::vector<int> ReadRegisters(int function) const {
    std::vector<int> out;
    for (const auto& f : m_sim.Requests()) {
      // Byte 1 of a request is the function and bytes 2 and 3 the start register, high byte first;
      // the size test keeps shorter frames from being read past their end. Identification uses the
      // same read function as the program area, so its register is filtered out here.
      if (f.size() > 5 && f[1] == function && BigEndianWord(&f[2]) != kRegIdentification) {
        out.push_back(BigEndianWord(&f[2]));
      }
    }
    return out;
  }
  bool AnyDataRead() const {
    return !ReadRegisters(kFnReadHolding).empty() || CountFunction(kFnReadMessageTexts) > 0;
  }

  // The image last given to Hold, in image byte order.
  ProgramImage m_held;
};

TEST_F(UploadTest, DeliversWhatTheDeviceHoldsInImageByteOrder) {
  Hold(HeldImage(0x5188, 4 * 128, 2));
  m_link.OnDeviceOperation(kOpUpload);
  EXPECT_TRUE(Messages().empty()) << m_host.log;
  // This has to be an ASSERT, because the next line takes element 0.
  ASSERT_EQ(m_host.uploaded.size(), 1u) << m_host.log;
  const UploadedProgram& got = m_host.uploaded[0];
  EXPECT_EQ(got.image.table, m_held.table);
  EXPECT_EQ(got.image.program, m_held.program);
  EXPECT_EQ(got.image.pages, m_held.pages);
  EXPECT_EQ(got.modelCode, 0x5188);
  EXPECT_EQ(m_sim.LastUploadEndSuccess(), 1);
  EXPECT_TRUE(Logged("UpLoad Starts...\n"));
  EXPECT_TRUE(Logged("UpLoad Succeeds\n"));
  // Identification, start, 84 reads from 0x8C00 on, 20 text reads from 0, end: nothing else.
  std::vector<int> expected{3, 102};
  // The image is 80 frames of table plus 4 of program, since a read fetches 64 registers, or 128
  // bytes, and 4 * 128 bytes of program were held. Two text pages of 1280 bytes make 2560 / 128 =
  // 20 text reads.
  expected.insert(expected.end(), 84, 3);
  expected.insert(expected.end(), 20, 121);
  expected.push_back(103);
  EXPECT_EQ(Functions(), expected);
  const std::vector<int> area = ReadRegisters(kFnReadHolding);
  // Starts advance by the 64 registers of a read: 0x8C00, 0x8C40 and so on up to 0xA0C0 for the
  // 84th. Text reads count from 0 in the same steps.
  for (size_t i = 0; i < area.size(); ++i) ASSERT_EQ(area[i], 0x8C00 + 64 * static_cast<int>(i));
  const std::vector<int> texts = ReadRegisters(kFnReadMessageTexts);
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(texts[i], 64 * static_cast<int>(i));
  // The progress dialog ran in the upload phase and closed at 100 % after the end frame.
  ASSERT_FALSE(m_host.progress.empty());
  EXPECT_EQ(m_host.progress.front(), 0);
  EXPECT_EQ(m_host.progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(m_host.progress.begin(), m_host.progress.end()));
  // Together with the sorted check this allows 100 only as the very last value, so the dialog
  // can't show completion while frames are still outstanding.
  EXPECT_EQ(std::count(m_host.progress.begin(), m_host.progress.end(), 100), 1);
  EXPECT_EQ(m_host.lastPhase, kPhaseUpload);
  EXPECT_EQ(m_host.dialogsCreated, 1);
  EXPECT_FALSE(m_host.dialog);
  EXPECT_EQ(m_host.passwordAsks, 0);
}

TEST_F(UploadTest, LargestProgramIsReadFromConsecutiveRegisters) {
  Hold(HeldImage(0x5188, kProgramAreaMax, 0));
  m_link.OnDeviceOperation(kOpUpload);
  ASSERT_EQ(m_host.uploaded.size(), 1u) << m_host.log;
  EXPECT_EQ(m_host.uploaded[0].image.program, m_held.program);
  EXPECT_TRUE(m_host.uploaded[0].image.pages.empty());
  const std::vector<int> area = ReadRegisters(kFnReadHolding);
  // 80 table reads plus 192 for the largest program area, 24576 bytes. The count is asserted first
  // because the loop below would pass on an empty list. The last start register is 0x8C00 + 271 *
  // 64 = 0xCFC0, still within 16 bits.
  ASSERT_EQ(area.size(), 272u);
  for (size_t i = 0; i < area.size(); ++i) ASSERT_EQ(area[i], 0x8C00 + 64 * static_cast<int>(i));
}

TEST_F(UploadTest, OlderSeriesAnswersShortAndHasNoMessageTexts) {
  m_sim.SetIdentity(0x21, 0x88, 0xB100);
  Hold(HeldImage(0x2188, 2 * 128, 0));
  m_link.OnDeviceOperation(kOpUpload);
  ASSERT_EQ(m_host.uploaded.size(), 1u) << m_host.log;
  EXPECT_EQ(m_host.uploaded[0].image.program, m_held.program);
  EXPECT_EQ(m_host.uploaded[0].modelCode, 0x2188);
  EXPECT_EQ(CountFunction(kFnReadMessageTexts), 0);
  EXPECT_EQ(m_sim.LastUploadEndSuccess(), 1);
}

TEST_F(UploadTest, DeviceWithoutIdentificationCountsAsNewerSeries) {
  // Without an identification reply the link can't tell the series from the device. The text page
  // must arrive all the same, and the model comes from area M1 of the image.
  m_sim.SetIdentificationMissing(true);
  Hold(HeldImage(0x5288, 128, 1));
  m_link.OnDeviceOperation(kOpUpload);
  ASSERT_EQ(m_host.uploaded.size(), 1u) << m_host.log;
  EXPECT_EQ(m_host.uploaded[0].image.pages, m_held.pages);
  EXPECT_EQ(m_host.uploaded[0].modelCode, 0x5288);
}

TEST_F(UploadTest, ModelFallsBackToTheDevicesOwnAndAnUnknownOneIsRefused) {
  ProgramImage image = HeldImage(0x5188, 128, 0);
  const ImageAreaRow* m1 = FindImageAreaRow(u"M1");
  // Read low byte first these two bytes give 0x3412, which is no known model, so the link has to
  // use the identity 0x52, 0x88 instead. They must be changed before Hold, which copies the image.
  image.table[m1->nOffset] = 0x12;
  image.table[m1->nOffset + 1] = 0x34;
  Hold(image);
  m_sim.SetIdentity(0x52, 0x88, 0xC100);
  m_link.OnDeviceOperation(kOpUpload);
  ASSERT_EQ(m_host.uploaded.size(), 1u) << m_host.log;
  EXPECT_EQ(m_host.uploaded[0].modelCode, 0x5288);
  // A series the program does not know, and nothing better in the image.
  m_sim.SetIdentity(0x33, 0x88, 0xB100);
  m_link.OnDeviceOperation(kOpUpload);
  // Still the one upload from the first run: the host and its records are shared by both runs, so
  // a refusal shows as an unchanged count.
  EXPECT_EQ(m_host.uploaded.size(), 1u);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("names no known device model"), std::string::npos);
}

TEST_F(UploadTest, PasswordIsAskedBeforeAnyDataAndSentPairSwapped) {
  Hold(HeldImage(0x5188, 128, 0), "AB");
  m_host.password = "AB";
  m_link.OnDeviceOperation(kOpUpload);
  ASSERT_EQ(m_host.uploaded.size(), 1u) << m_host.log;
  EXPECT_EQ(m_host.uploaded[0].image.program, m_held.program);
  EXPECT_EQ(m_host.passwordAsks, 1);
  const auto requests = m_sim.Requests();
  ASSERT_GE(requests.size(), 4u);
  EXPECT_EQ(requests[2][1], kFnPassword);  // after identification and start, before any read
  // The eight password bytes sit at offsets 7 to 14 of the request. "AB" goes out as 'B', 'A', and
  // the six unused places are filled with 0xFF.
  const std::vector<BYTE> sent(requests[2].begin() + 7, requests[2].begin() + 15);
  EXPECT_EQ(sent, (std::vector<BYTE>{'B', 'A', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(m_link.PasswordState(), kPasswordGiven);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(UploadTest, PasswordCancelledOrWrong) {
  struct Row {
    const char* name;
    WORD passwordWord;  // what the start reply says
    std::string typed;  // empty: Cancel
    int asks;
    std::vector<std::string> messages;
    const char* line;
  };
  // The word in the start reply decides whether the user is asked, not the password the simulator
  // holds: that is "ABC" in all four rows, yet with 0xFFFF and 0 the upload succeeds without a
  // question.
  const Row rows[] = {
      {"cancelled", 0x0001, "", 1, {}, "UpLoad Fails\n"},
      {"wrong", 0x0001, "ABD", 1, {"Wrong password UpLoad Device-->PC failed!"}, "UpLoad Fails\n"},
      {"word 0xFFFF needs none", 0xFFFF, "", 0, {}, "UpLoad Succeeds\n"},
      {"word 0 needs none", 0x0000, "", 0, {}, "UpLoad Succeeds\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RowLink row;
    auto [sim, host, link] = row.Parts();
    const ProgramImage image = HeldImage(0x5188, 128, 0);
    sim.HoldProgram(AsRegisters(image), {}, "ABC");
    sim.SetPasswordWord(r.passwordWord);
    host.password = r.typed;
    link.OnDeviceOperation(kOpUpload);
    EXPECT_EQ(host.passwordAsks, r.asks);
    const std::vector<std::string> shown = row.Shown();
    EXPECT_EQ(shown, r.messages);
    EXPECT_NE(host.log.find(r.line), std::string::npos) << host.log;
    // In this table a row that asks is also a row that fails, so the number of asks tells which
    // outcome to expect: no upload and an end frame reporting 0, or one upload and 1.
    const bool protectedProgram = r.asks > 0;
    EXPECT_EQ(host.uploaded.size(), protectedProgram ? 0u : 1u);
    EXPECT_EQ(sim.LastUploadEndSuccess(), protectedProgram ? 0 : 1);
    // A refused or cancelled password reads nothing of the program.
    if (protectedProgram) {
      // The identification read uses the same function, so only registers from 0x8C00 on, where
      // the program area starts, count as reading the program.
      for (const auto& f : sim.Requests())
        EXPECT_FALSE(f[1] == kFnReadHolding && BigEndianWord(&f[2]) >= 0x8C00);
    }
    // Only an empty entry after a question leaves the cancelled state. The wrong password "ABD"
    // ends as given, and so do the rows in which nobody was asked.
    EXPECT_EQ(link.PasswordState(),
              r.typed.empty() && protectedProgram ? kPasswordCancelled : kPasswordGiven);
    EXPECT_FALSE(host.dialog);
  }
}

TEST_F(UploadTest, DeviceWithoutProgram) {
  // Hold is not called, so the simulator has no program. The link must stop after the start reply
  // but still send the end frame, with success 0.
  m_link.OnDeviceOperation(kOpUpload);
  EXPECT_TRUE(Logged("RTU Function Code 102->No program!\n")) << m_host.log;
  EXPECT_TRUE(Logged("UpLoad Aborts\n"));
  EXPECT_EQ(Functions(), (std::vector<int>{3, 102, 103}));
  EXPECT_EQ(m_sim.LastUploadEndSuccess(), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Device's Program is empty!"});
  EXPECT_TRUE(m_host.uploaded.empty());
  EXPECT_FALSE(m_host.dialog);
}

TEST_F(UploadTest, EmptyProgramAreaIsReadButBuildsNothing) {
  Hold(HeldImage(0x5188, 0, 0));  // size word 0x1400
  m_link.OnDeviceOperation(kOpUpload);
  // 0x1400 registers are 5120, which is 80 reads of 64: the table alone. The transfer itself
  // counts as a success for the device, while the user is told that the program is empty and the
  // host gets nothing.
  EXPECT_EQ(ReadRegisters(kFnReadHolding).size(), 80u);
  EXPECT_EQ(m_sim.LastUploadEndSuccess(), 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Device's Program is empty!"});
  EXPECT_TRUE(m_host.uploaded.empty());
}

// Sizes that no image can have are refused before anything is allocated or read.
TEST_F(UploadTest, SizesBeyondTheImageAreRefused) {
  struct Row {
    const char* name;
    WORD imageWords;
    WORD textWords;
    const char* line;
  };
  // Sizes are in registers of two bytes. 0x8000 gives 65536 bytes, which would be 0 in 16 bits,
  // and 0xFFC0 gives 130944. 0x0C00 gives 6144, less than the 10240 of the table. 0x0041 is 65
  // registers, one more than a frame. 0x1440 is a valid size, table plus one frame, so those rows
  // fail on the texts alone: 64 registers are 128 bytes, a tenth of a page.
  const Row rows[] = {
      {"wraps 16 bits", 0x8000, 0, "Program size Error! The device reports a program of 65536 bytes"},
      {"largest 16-bit", 0xFFC0, 0, "Program size Error! The device reports a program of 130944 bytes"},
      {"one frame too many", (kTableImageSize + kProgramAreaMax + 128) / 2, 0, "Program size Error!"},
      {"smaller than the table", 0x0C00, 0, "Program size Error! The device reports a program of 6144 bytes"},
      {"not whole frames", 0x0041, 0, "RTU Function Code 102->Invalid password Error!\n"},
      {"text not whole pages", 0x1440, 64, "Message Texts size Error! The device reports 128 bytes"},
      {"seventeen pages", 0x1440, 17 * 640, "Message Texts size Error!"},
      {"text of an erased word", 0x1440, 0xFFFF, "Message Texts size Error!"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RowLink row;
    auto [sim, host, link] = row.Parts();
    sim.HoldProgram(AsRegisters(HeldImage(0x5188, 128, 0)), {});
    // Only the reported sizes change; the simulator keeps a valid program, so the refusal can come
    // from nothing but the numbers in the start reply.
    sim.SetReportedSizes(r.imageWords, r.textWords);
    link.OnDeviceOperation(kOpUpload);
    EXPECT_NE(host.log.find(r.line), std::string::npos) << host.log;
    EXPECT_NE(host.log.find("UpLoad Aborts\n"), std::string::npos);
    std::vector<int> functions;
    for (const auto& f : sim.Requests()) functions.push_back(f[1]);
    // Identification, start and end, with no read between them, shows that the size was checked
    // before the first data request. The end frame is still owed to the device.
    EXPECT_EQ(functions, (std::vector<int>{3, 102, 103}));
    EXPECT_EQ(sim.LastUploadEndSuccess(), 0);
    ASSERT_EQ(row.Shown().size(), 1u);
    // The first 25 characters are the fixed part of the message; what follows is not compared.
    EXPECT_EQ(row.Shown()[0].substr(0, 25), "Upload Device->PC failed!");
    EXPECT_TRUE(host.uploaded.empty());
    EXPECT_FALSE(host.dialog);
  }
}

TEST_F(UploadTest, RepliesThatGoWrong) {
  using F = DeviceSimulator::Fault;
  const std::vector<std::string> suspend{
      "Please check if cable connects Device and PC, Initial/Run Mode Setting, ComPort is selected "
      "correctly, and "
      "Machine type(Device/PC) matches!",
      "Upload Device->PC failed!"};
  struct Row {
    const char* name;
    F fault;
    BYTE function;
    // How many requests of that function pass before the fault strikes. Identification is the
    // first request with kFnReadHolding, so 0 hits it, 1 hits the first area read and 5 the fifth.
    int skip;
    const char* line;
    int endSuccess;  // what the device learns (-1: no end frame)
    bool suspended;  // "UpLoad Suspend!" with strings 631 and 595
    bool built;      // the program still reached the host
  };
  // The kind of fault decides how the link ends. A silent or short area read still leads to an end
  // frame with success 0, while a garbled one or a bad CRC sends none. A start reply with a bad
  // CRC or garbled content fails with a single message and no suspend. At the end frame the device
  // has already learned success 1: silence there discards the program, but a garbled reply still
  // delivers it.
  const Row rows[] = {
      {"identification silent", F::kSilent, kFnReadHolding, 0, "Time Out! Can't Read Data in 3 Seconds", -1,
       true, false},
      {"identification garbled", F::kGarbled, kFnReadHolding, 0, "Receive Length Error!\n", -1, true, false},
      {"start silent", F::kSilent, kFnStartUpload, 0, "Time Out! Can't Read Data in 3 Seconds", 0, true,
       false},
      {"start short", F::kShort, kFnStartUpload, 0, "Time Out!", 0, true, false},
      {"start exception", F::kException, kFnStartUpload, 0, "UpLoad Aborts\n", 0, true, false},
      {"start bad crc", F::kBadCrc, kFnStartUpload, 0, "RTU Function Code 102->Check Sum Error!\n", 0, false,
       false},
      {"start garbled", F::kGarbled, kFnStartUpload, 0, "RTU Function Code 102->", 0, false, false},
      {"area read garbled", F::kGarbled, kFnReadHolding, 3, "Receive Length Error!\nRead Data Error!\n", -1,
       true, false},
      {"area read bad crc", F::kBadCrc, kFnReadHolding, 1, "Check Sum Error!\nRead Data Error!\n", -1, true,
       false},
      {"area read silent", F::kSilent, kFnReadHolding, 5, "Read Data Error!\nUpLoad Fails\n", 0, true, false},
      {"area read short", F::kShort, kFnReadHolding, 5, "Read Data Error!\nUpLoad Fails\n", 0, true, false},
      {"text read bad crc", F::kBadCrc, kFnReadMessageTexts, 2, "Read Message Texts Data Error!\n", -1, true,
       false},
      {"text read silent", F::kSilent, kFnReadMessageTexts, 0,
       "Read Message Texts Data Error!\nUpLoad Fails\n", 0, true, false},
      {"end silent", F::kSilent, kFnEndUpload, 0, "Time Out!", 1, true, false},
      {"end garbled", F::kGarbled, kFnEndUpload, 0, "RTU Function Code 103 Error!\n", 1, false, true},
      {"line dropped", F::kDropLine, kFnReadHolding, 20, "UpLoad Suspend!\n", -1, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RowLink row;
    auto [sim, host, link] = row.Parts();
    // One text page is needed so that the text read rows have requests to hit; it gives ten text
    // reads after the 81 area reads.
    const ProgramImage image = HeldImage(0x5188, 128, 1);
    sim.HoldProgram(AsRegisters(image), ToRegisterOrder(image.pages));
    sim.InjectFault(r.fault, r.function, r.skip);
    link.OnDeviceOperation(kOpUpload);
    EXPECT_NE(host.log.find(r.line), std::string::npos) << host.log;
    EXPECT_EQ(sim.LastUploadEndSuccess(), r.endSuccess);
    // Compares in both directions: the suspend line must be there in suspended rows and absent
    // from the others.
    EXPECT_EQ(host.log.find("UpLoad Suspend!\n") != std::string::npos, r.suspended) << host.log;
    const std::vector<std::string> shown = row.Shown();
    if (r.suspended) {
      EXPECT_EQ(shown, suspend);
    }
    // These are the start replies that arrive but can't be used: one message of their own instead
    // of the suspend pair.
    if (!r.suspended && !r.built) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].substr(0, 25), "Upload Device->PC failed!");
    }
    EXPECT_EQ(host.uploaded.size(), r.built ? 1u : 0u);
    EXPECT_FALSE(host.dialog);
    // Whatever went wrong, the port must be closed again by the time the operation returns, even
    // after the line was dropped.
    EXPECT_FALSE(link.IsPortOpen());
  }
}

TEST_F(UploadTest, FailedDocumentLeavesTheTransferResultToTheHost) {
  Hold(HeldImage(0x5188, 128, 0));
  m_host.openResult = false;
  ASSERT_TRUE(m_link.ConnectComPort());
  // Calls UploadProgram directly to see its return value, which is why the test opens and closes
  // the port itself. The result is 0 although the program was read and handed over, because the
  // host could not open it.
  EXPECT_EQ(m_link.UploadProgram(), 0);
  m_link.DisconnectComPort();
  EXPECT_EQ(m_host.uploaded.size(), 1u);
  // The host showed its own message; the link adds none.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(UploadTest, DownloadedDiagramComesBackAsCompiled) {
  // I1 -> AND -> Q1, downloaded as the program would send it.
  CDiagramBuilder diagram(kDocFbd, 0x5188);
  diagram.AddInputGateOutput();
  const SYSTEMTIME stamp = SimTime(2026, 5, 4, 3, 2, 1);
  // The same stamp goes into this image and into the reference below, so a difference between the
  // two can't come from the time of compiling.
  ASSERT_TRUE(CompileForDownload(diagram.Doc(), &m_host.image, &stamp));
  m_link.OnDeviceOperation(kOpDownload);
  // The upload reads back what the simulator kept from this download, so going on after a failed
  // one would prove nothing.
  ASSERT_EQ(m_sim.LastEndSuccess(), 1) << m_host.log;
  m_link.OnDeviceOperation(kOpUpload);
  ASSERT_EQ(m_host.uploaded.size(), 1u) << m_host.log;
  // Prepared afresh from the same diagram, so the uploaded bytes are compared with the compiler's
  // result and not with the copy the host sent.
  DownloadImage reference;
  ASSERT_TRUE(PrepareDownload(diagram.Doc(), &reference, stamp));
  EXPECT_EQ(m_host.uploaded[0].image.table, reference.image.table);
  EXPECT_EQ(m_host.uploaded[0].image.program, reference.image.program);
  EXPECT_EQ(m_host.uploaded[0].image.pages, reference.image.pages);
  EXPECT_EQ(m_host.uploaded[0].modelCode, 0x5188);
}
