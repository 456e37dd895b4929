// The tests' page judge (support/shown_back.h) judges a diagram the same way every time: the
// first judgement in a process as every later one, and what shows the time by one clock on
// the diagram's pages and on those given back.
#include "support/shown_back.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "image/image_decoder.h"
#include "model/block_codes.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/param_display_width.h"
#include "msgtext/widget.h"
#include "support/diagram_builder.h"
#include "support/open_sheets.h"
#include "support/shown_pages.h"

namespace {

constexpr WORD kNewer = 0x5188;

// A message display as a file keeps one: B0 a counter, B1 a message text whose line 1 shows
// the counter's count labelled "Counter" ("B0 - Counter" in the editor), and lines 2 to 4 the
// message text's own current time, current date and enable time, each labelled as the editor
// labels it.
std::unique_ptr<CDiagramBuilder> MessageDisplay() {
  auto d = std::make_unique<CDiagramBuilder>(kDocFbd, kNewer);
  CBlockObj* counter = d->AddWired(kTypeCOUNTER);
  auto* text = static_cast<CBlockMSGTEXT*>(d->AddWired(kTypeMessageText));
  text->SetPriority(0);
  const auto show = [&](int line, CBlockObj* block, int param, const char16_t* label) {
    const std::vector<int> offered = GetMsgDisplayParams(block->m_nType, true);
    const int kind = static_cast<int>(std::find(offered.begin(), offered.end(), param) - offered.begin());
    auto e = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(kind));
    e->m_nRow = line, e->m_nCol = 1, e->m_nKind = kind, e->m_nParam = param;
    e->m_nWidth = GetParamDisplayWidth(param);
    e->m_pBlock = block, e->m_nNumber = block->m_nNumber;
    e->m_strLabel = label;
    text->Elements(0, line - 1)->push_back(std::move(e));
  };
  show(1, counter, 16, u"Counter");
  show(2, text, 34, u"Current Time");
  show(3, text, 1, u"Current Date");
  show(4, text, 2, u"Message Enable Time");
  return d;
}

// The labels of the elements of the message display as Device->PC opens its image (before
// anything else), and what the judge says of it by its pages (empty: it comes back as shown).
struct Judgement {
  std::string verdict;
  std::string labels;
};

Judgement JudgeMessageDisplay(bool lookedAt) {
  std::unique_ptr<CDiagramBuilder> d = MessageDisplay();
  SYSTEMTIME stamp{};
  stamp.wYear = 2026, stamp.wMonth = 3, stamp.wDay = 4;
  const ProgramImage image = CompiledAsItStands(d->Doc(), stamp);
  Judgement j;
  CZaradDoc back(NewDocumentSettings{kDocFbd, kNewer});
  CString error;
  if (!DecodeProgramImage(image, kNewer, back, error)) return {"image: " + error.ToUtf8(), ""};
  for (CBlockObj* b : back.m_blocks)
    if (auto* text = dynamic_cast<CBlockMSGTEXT*>(b))
      for (int line = 0; line < kMsgDisplayLines; ++line)
        for (const auto& e : *text->Elements(0, line)) j.labels += "[" + e->m_strLabel.ToUtf8() + "]";
  // Looked at: the editor shows the diagram before it is judged, as a user looks at it before
  // PC->Device; its message text takes the time it shows as its enable time then.
  for (CBlockObj* b : d->Doc().m_blocks)
    if (lookedAt && b->m_nType == kTypeMessageText) {
      OpenBlockSheet sheet(d->Doc(), *b);
      ShownBySheet(sheet, d->Doc());
    }
  j.verdict = FirstShownOtherwise(d->Doc(), image, JudgedBy::kBlockPages);
  return j;
}

constexpr char kFirstInProcess[] = "ZOVUZI_FIRST_JUDGEMENT";

// The message display judged as the first thing a process does (this program run again for
// this test alone), and then again in this process, also after the editor has shown it: the
// first judgement is as the next, the counter's element comes back "B@0 - Counter", as the
// diagram shows it, and every element comes back with its label. And what shows the time
// shows it by one clock on both sides: run where seconds pass fast (`faketime -f "+0
// x20000"`, a second each 50 microseconds), two clocks would show two times.
TEST(ShownBackTest, TheFirstJudgementInAProcessIsAsTheNext) {
  const std::string labels = "[Counter][Current Time][Current Date][Message Enable Time]";
  if (std::getenv(kFirstInProcess) != nullptr) {  // the program run again
    const Judgement first = JudgeMessageDisplay(false);
    std::printf("verdict: [%s]\nlabels: %s\n", first.verdict.c_str(), first.labels.c_str());
    EXPECT_EQ(first.verdict, "");
    EXPECT_EQ(first.labels, labels);
    return;
  }
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = 0;
  const std::string command = std::string(kFirstInProcess) + "=1 '" + self +
                              "' --gtest_filter=ShownBackTest.TheFirstJudgementInAProcessIsAsTheNext 2>&1";
  FILE* run = ::popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string said;
  char part[4096];
  while (std::fgets(part, sizeof part, run) != nullptr) said += part;
  EXPECT_EQ(::pclose(run), 0) << said;
  EXPECT_NE(said.find("verdict: []\nlabels: " + labels + "\n"), std::string::npos) << said;

  for (const bool lookedAt : {false, true}) {
    const Judgement next = JudgeMessageDisplay(lookedAt);
    EXPECT_EQ(next.verdict, "") << (lookedAt ? "looked at first" : "");
    EXPECT_EQ(next.labels, labels);
  }
}

}  // namespace
