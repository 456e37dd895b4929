// The editing commands leave what they left before they were made to scale:
// on the fixtures and on the largest diagrams (the 1,024-function-block
// program as Device->PC gives it back, a 512-rung ladder and its Convert to
// FBD result) the compiled image, the clipboard of a partial and of a whole
// copy, the diagram after an arrow key, Delete and Cut and after each one's
// Undo, two pastes into a new diagram, and Align Vertically of everything
// give the bytes recorded here (64-bit FNV-1a), which the commands gave
// before (bench_editing_growth --fingerprints prints them).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/message_sink.h"
#include "support/fixture_files.h"
#include "support/large_diagrams.h"

using namespace large_diagrams;

namespace {

struct Recorded {
  const char* diagram;
  const char* step;
  uint64_t hash;
};

// clang-format off
constexpr Recorded kRecorded[] = {
{"ladder_simple.bld", "compile", 0xcb6c026de8bfe989ull},
{"ladder_simple.bld", "copy-part", 0x7b7171bcb8d0c8b1ull},
{"ladder_simple.bld", "copy-all", 0x3cb8c221076ea11eull},
{"ladder_simple.bld", "move", 0x4bec68afb385d66eull},
{"ladder_simple.bld", "move-undo", 0xd14bacf096d77417ull},
{"ladder_simple.bld", "delete", 0xf31a08590322d083ull},
{"ladder_simple.bld", "delete-undo", 0xd14bacf096d77417ull},
{"ladder_simple.bld", "cut", 0x6104ad7c235cab44ull},
{"ladder_simple.bld", "cut-undo", 0xd14bacf096d77417ull},
{"ladder_simple.bld", "paste", 0x2c027c64d3bebbe4ull},
{"ladder_simple.bld", "paste-band", 0x2871b4e6517a465full},
{"ladder_simple.bld", "align", 0xf6ccedeecffc5d13ull},
{"pump_station.bfb", "compile", 0x005245ca70ce3b5cull},
{"pump_station.bfb", "copy-part", 0x31e30fd644c7d6d1ull},
{"pump_station.bfb", "copy-all", 0x1527b4dbb23b96f9ull},
{"pump_station.bfb", "move", 0xf72deb12694e239bull},
{"pump_station.bfb", "move-undo", 0x8c8890e0a042085dull},
{"pump_station.bfb", "delete", 0x34dc39f15d2f64d0ull},
{"pump_station.bfb", "delete-undo", 0x8c8890e0a042085dull},
{"pump_station.bfb", "cut", 0xd767cb3b928b2d3cull},
{"pump_station.bfb", "cut-undo", 0x8c8890e0a042085dull},
{"pump_station.bfb", "paste", 0xbbf807e9c8e4eaa1ull},
{"pump_station.bfb", "paste-band", 0x73bbd3babf3d9eb0ull},
{"pump_station.bfb", "align", 0xede8dee3e19516e5ull},
{"stair_light.bfb", "compile", 0x628b5f2e4caf2c8cull},
{"stair_light.bfb", "copy-part", 0xae16aa703e94fdfeull},
{"stair_light.bfb", "copy-all", 0x0aaf9363e5540418ull},
{"stair_light.bfb", "move", 0xd0477307f2c674fdull},
{"stair_light.bfb", "move-undo", 0xf65a11247860523full},
{"stair_light.bfb", "delete", 0x361abc2ebbd3e4d7ull},
{"stair_light.bfb", "delete-undo", 0xf65a11247860523full},
{"stair_light.bfb", "cut", 0x0ddd7d5133981396ull},
{"stair_light.bfb", "cut-undo", 0xf65a11247860523full},
{"stair_light.bfb", "paste", 0xe3b0190d832b7926ull},
{"stair_light.bfb", "paste-band", 0x27e384307dd2462bull},
{"stair_light.bfb", "align", 0x5197bb4d2b36718bull},
{"tank_heater.bfb", "compile", 0x1b627a8d8a6f819eull},
{"tank_heater.bfb", "copy-part", 0x53dedede2bd160e3ull},
{"tank_heater.bfb", "copy-all", 0x96f2857891564bdfull},
{"tank_heater.bfb", "move", 0x8a4fb886172666e5ull},
{"tank_heater.bfb", "move-undo", 0xa03edbc6e8b427c1ull},
{"tank_heater.bfb", "delete", 0x0d9594c948a1e65aull},
{"tank_heater.bfb", "delete-undo", 0xa03edbc6e8b427c1ull},
{"tank_heater.bfb", "cut", 0x9df2310d339b289cull},
{"tank_heater.bfb", "cut-undo", 0xa03edbc6e8b427c1ull},
{"tank_heater.bfb", "paste", 0x8f89be6b99a54366ull},
{"tank_heater.bfb", "paste-band", 0xfdae9be81325cde0ull},
{"tank_heater.bfb", "align", 0x8060fa41c2d96f49ull},
{"upload", "compile", 0x8ab30fd0ab6e3044ull},
{"upload", "copy-part", 0xd337d1339c942f56ull},
{"upload", "copy-all", 0x9f7e256e97e8d3acull},
{"upload", "move", 0x3c55a1740ba275c4ull},
{"upload", "move-undo", 0xd6beec5242fe7242ull},
{"upload", "delete", 0x004b66f437952adaull},
{"upload", "delete-undo", 0xd6beec5242fe7242ull},
{"upload", "cut", 0xf4e9467b4f12ae13ull},
{"upload", "cut-undo", 0xd6beec5242fe7242ull},
{"upload", "paste", 0x85bb06bbe745489bull},
{"upload", "paste-band", 0x6875094d9b09fc1cull},
{"upload", "align", 0x5094d0a3818968a7ull},
{"converted", "compile", 0x7aa9343b85e38118ull},
{"converted", "copy-part", 0xdb5b62e8df658e8cull},
{"converted", "copy-all", 0x32b3c594c2e99003ull},
{"converted", "move", 0x7ab453d4a0f03cdaull},
{"converted", "move-undo", 0x2e66460e2bd1b10cull},
{"converted", "delete", 0x289084958088a3e3ull},
{"converted", "delete-undo", 0x2e66460e2bd1b10cull},
{"converted", "cut", 0x45f75d503d69fc39ull},
{"converted", "cut-undo", 0x2e66460e2bd1b10cull},
{"converted", "paste", 0x85bb06bbe745489bull},
{"converted", "paste-band", 0xeab29844798b0c2eull},
{"converted", "align", 0x2605783349699441ull},
{"ladder", "compile", 0x373b9939ba5b7452ull},
{"ladder", "copy-part", 0x7355687910739469ull},
{"ladder", "copy-all", 0x03b1af8c6f7bf494ull},
{"ladder", "move", 0xdabc96c7993215f7ull},
{"ladder", "move-undo", 0x2d0d83a2d7e024f3ull},
{"ladder", "delete", 0x05b958ebca28bb54ull},
{"ladder", "delete-undo", 0x2d0d83a2d7e024f3ull},
{"ladder", "cut", 0x95de360c65814f81ull},
{"ladder", "cut-undo", 0x2d0d83a2d7e024f3ull},
{"ladder", "paste", 0x178f5a31b4eabf36ull},
{"ladder", "paste-band", 0xdab49f6b0f0771cfull},
{"ladder", "align", 0x14bdf14c0649242bull},
};
// clang-format on

class EditingIdentityTest : public testing::TestWithParam<const char*> {};

TEST_P(EditingIdentityTest, CommandsLeaveTheRecordedBytes) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  const std::string name = GetParam();
  auto doc =
      std::make_unique<CZaradDoc>(NewDocumentSettings{name == "ladder" ? kDocLadder : kDocFbd, 0x5188});
  if (name == "upload") {
    ASSERT_TRUE(BuildUpload(*doc, 8));
  } else if (name == "converted") {
    ASSERT_TRUE(BuildConvertedLadder(*doc, 512));
  } else if (name == "ladder") {
    BuildLadder(*doc, 512);
  } else {
    doc = std::make_unique<CZaradDoc>();
    CString error;
    ASSERT_TRUE(doc->LoadFromBytes(ReadFixtureBytes(name), name, &error)) << error.ToUtf8();
  }
  // Built diagrams go through their file, as the benchmark opens them.
  if (name == "upload" || name == "converted" || name == "ladder") {
    const std::vector<BYTE> file = doc->SaveToBytes();
    doc = std::make_unique<CZaradDoc>();
    CString error;
    ASSERT_TRUE(doc->LoadFromBytes(file, name == "ladder" ? "large.bld" : "large.bfb", &error));
  }
  int compared = 0;
  for (const EditStep& step : EditingFingerprints(*doc)) {
    for (const Recorded& r : kRecorded) {
      if (name != r.diagram || std::strcmp(step.name, r.step) != 0) continue;
      EXPECT_EQ(step.hash, r.hash) << name << ": " << r.step;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 12) << name;
}

INSTANTIATE_TEST_SUITE_P(Diagrams, EditingIdentityTest,
                         testing::Values("pump_station.bfb", "stair_light.bfb", "tank_heater.bfb",
                                         "ladder_simple.bld", "upload", "converted", "ladder"));

// Convert to FBD leaves the file it left before it was made to scale: of the
// fixture's ladder and of the 64- and 512-rung ladders as the benchmark opens
// them (through their file), each converted into a new document on the page
// of a window.
TEST(ConvertIdentityTest, ConversionLeavesTheRecordedBytes) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  struct Case {
    const char* ladder;
    int rungs;  // 0: the fixture
    uint64_t hash;
  };
  // clang-format off
  constexpr Case kCases[] = {
      {"ladder_simple.bld", 0, 0x52fbf34fd3cca922ull},
      {"ladder", 64, 0xe2d7859ce5de0609ull},
      {"ladder", 512, 0xfbca9624f0b82a3cull},
  };
  // clang-format on
  for (const Case& c : kCases) {
    CZaradDoc ladder;
    CString error;
    std::vector<BYTE> file;
    if (c.rungs == 0) {
      file = ReadFixtureBytes(c.ladder);
    } else {
      CZaradDoc built(NewDocumentSettings{kDocLadder, 0x5188});
      BuildLadder(built, c.rungs);
      file = built.SaveToBytes();
    }
    ASSERT_TRUE(ladder.LoadFromBytes(file, c.rungs == 0 ? c.ladder : "large.bld", &error)) << error.ToUtf8();
    CZaradDoc fbd(NewDocumentSettings{kDocFbd, ladder.m_wModelCode});
    fbd.m_sizePage = CSize(2000, 1400);
    CDiagramEditor core(&fbd);
    CComposedText refusal;
    ASSERT_TRUE(core.ConvertLadderToFbd(ladder, &refusal)) << c.ladder << ": " << refusal.English().ToUtf8();
    EXPECT_EQ(Fnv1a(fbd.SaveToBytes()), c.hash) << c.ladder << " " << c.rungs;
  }
}

}  // namespace
