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
{"pump_station.bfb", "compile", 0x005245ca70ce3b5cull},
{"pump_station.bfb", "copy-part", 0xa34b20d9254cc57dull},
{"pump_station.bfb", "copy-all", 0xeb73f928f11a10c7ull},
{"pump_station.bfb", "move", 0x03469af692afe779ull},
{"pump_station.bfb", "move-undo", 0xb609a45188626687ull},
{"pump_station.bfb", "delete", 0x34dc39f15d2f64d0ull},
{"pump_station.bfb", "delete-undo", 0xb609a45188626687ull},
{"pump_station.bfb", "cut", 0x450bf98db927e33eull},
{"pump_station.bfb", "cut-undo", 0xb609a45188626687ull},
{"pump_station.bfb", "paste", 0xbbf807e9c8e4eaa1ull},
{"pump_station.bfb", "paste-band", 0x73bbd3babf3d9eb0ull},
{"pump_station.bfb", "align", 0x950d70cd8889c347ull},
{"stair_light.bfb", "compile", 0x628b5f2e4caf2c8cull},
{"stair_light.bfb", "copy-part", 0x3fd5a96c58a5c22cull},
{"stair_light.bfb", "copy-all", 0xfc663e000e233310ull},
{"stair_light.bfb", "move", 0xb01b76ad51e0aa25ull},
{"stair_light.bfb", "move-undo", 0xbf94cd90a1fd0e0full},
{"stair_light.bfb", "delete", 0x361abc2ebbd3e4d7ull},
{"stair_light.bfb", "delete-undo", 0xbf94cd90a1fd0e0full},
{"stair_light.bfb", "cut", 0x0a563c3062c45faeull},
{"stair_light.bfb", "cut-undo", 0xbf94cd90a1fd0e0full},
{"stair_light.bfb", "paste", 0xe3b0190d832b7926ull},
{"stair_light.bfb", "paste-band", 0x27e384307dd2462bull},
{"stair_light.bfb", "align", 0x0e6265529163a063ull},
{"tank_heater.bfb", "compile", 0x1b627a8d8a6f819eull},
{"tank_heater.bfb", "copy-part", 0x0f9602153634c737ull},
{"tank_heater.bfb", "copy-all", 0x96c74b65d2ddd913ull},
{"tank_heater.bfb", "move", 0xd2cd794ca5706e41ull},
{"tank_heater.bfb", "move-undo", 0x25daf2d0c74b0a7dull},
{"tank_heater.bfb", "delete", 0x0d9594c948a1e65aull},
{"tank_heater.bfb", "delete-undo", 0x25daf2d0c74b0a7dull},
{"tank_heater.bfb", "cut", 0x2c70e071e39e33f0ull},
{"tank_heater.bfb", "cut-undo", 0x25daf2d0c74b0a7dull},
{"tank_heater.bfb", "paste", 0x8f89be6b99a54366ull},
{"tank_heater.bfb", "paste-band", 0xfdae9be81325cde0ull},
{"tank_heater.bfb", "align", 0xa5ddc6ee2f52324dull},
{"ladder_simple.bld", "compile", 0xcb6c026de8bfe989ull},
{"ladder_simple.bld", "copy-part", 0xd9eb355731b804efull},
{"ladder_simple.bld", "copy-all", 0x8d660b774ac01edcull},
{"ladder_simple.bld", "move", 0x2a3647dc61d95ff4ull},
{"ladder_simple.bld", "move-undo", 0xbe54a06e23af5ce5ull},
{"ladder_simple.bld", "delete", 0xf31a08590322d083ull},
{"ladder_simple.bld", "delete-undo", 0xbe54a06e23af5ce5ull},
{"ladder_simple.bld", "cut", 0xe9d0e77b6fc5aa4eull},
{"ladder_simple.bld", "cut-undo", 0xbe54a06e23af5ce5ull},
{"ladder_simple.bld", "paste", 0x2c027c64d3bebbe4ull},
{"ladder_simple.bld", "paste-band", 0x2871b4e6517a465full},
{"ladder_simple.bld", "align", 0x3d7ddb5ead6aafd1ull},
{"upload", "compile", 0x8ab30fd0ab6e3044ull},
{"upload", "copy-part", 0x1c4c0721d4d2636dull},
{"upload", "copy-all", 0x4931ffd430bffd0dull},
{"upload", "move", 0x54b4344802b145d3ull},
{"upload", "move-undo", 0x54b4344802b145d3ull},
{"upload", "delete", 0x16356075c7abc6deull},
{"upload", "delete-undo", 0x54b4344802b145d3ull},
{"upload", "cut", 0x741df80fe64649a6ull},
{"upload", "cut-undo", 0x54b4344802b145d3ull},
{"upload", "paste", 0x85bb06bbe745489bull},
{"upload", "paste-band", 0x44bfa72fa6f798d8ull},
{"upload", "align", 0x630e51489b0b7555ull},
{"converted", "compile", 0x7aa9343b85e38118ull},
{"converted", "copy-part", 0x13c79dfa9d65f9eeull},
{"converted", "copy-all", 0x3bb7d39ceea89cacull},
{"converted", "move", 0x7bb84cd848873057ull},
{"converted", "move-undo", 0x7bb84cd848873057ull},
{"converted", "delete", 0x289084958088a3e3ull},
{"converted", "delete-undo", 0x7bb84cd848873057ull},
{"converted", "cut", 0x5e1ee1c25222e8baull},
{"converted", "cut-undo", 0x7bb84cd848873057ull},
{"converted", "paste", 0x85bb06bbe745489bull},
{"converted", "paste-band", 0xe56b2ae62c3cd568ull},
{"converted", "align", 0xcfaea5ac775949c3ull},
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

}  // namespace
