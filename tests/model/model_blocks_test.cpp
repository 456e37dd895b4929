// Which blocks a device model runs, and the words a block it does not run is named in.
#include "model/model_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "model/block_codes.h"
#include "model/block_kind.h"
#include "model/model_table.h"
#include "model/name_tables.h"
#include "model/toolbox_lists.h"
#include "platform/string_table.h"
#include "support/diagram_builder.h"

namespace {

constexpr WORD kModels[] = {0x1188, 0x2188, 0x5188, 0x5288, 0x6188};

// Sets the interface language for one test and restores it (and the kind names) afterwards.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(int chinese) : m_previous(g_LanguageIsChinese) {
    g_LanguageIsChinese = chinese;
    BuildBlockTypeNames();
  }
  ~ScopedLanguage() {
    g_LanguageIsChinese = m_previous;
    BuildBlockTypeNames();
  }

 private:
  int m_previous;
};

}  // namespace

// A model runs the kinds its palette offers, in a function block diagram or a ladder: the
// palette's lists are a table of their own, which the rule must not drift from.
TEST(ModelBlocks, AModelRunsTheKindsItsPaletteOffers) {
  BuildToolboxLists();
  std::map<WORD, std::set<int>> offered;
  std::set<int> every;
  for (WORD model : kModels) {
    for (bool ladder : {false, true}) {
      for (int category = PALETTE_BASIC; category <= PALETTE_DATALOG; ++category) {
        for (UINT type : PaletteEntries(category, ModelSeries(model), ladder)) {
          offered[model].insert(static_cast<int>(type));
          every.insert(static_cast<int>(type));
        }
      }
    }
  }
  ASSERT_GT(every.size(), 100u);
  for (WORD model : kModels) {
    for (int type : every) {
      EXPECT_EQ(ModelRunsBlockType(model, type), offered[model].count(type) == 1)
          << std::hex << model << std::dec << " type " << type;
    }
  }
}

// The older models refuse 62 kinds of function block (the analog multiplexer, the PI
// controller, the NOT mask, the stepping motors, the math blocks...), the function key and
// the data log; the newer models without WiFi the four WiFi blocks.
TEST(ModelBlocks, TheOlderSeriesRunsNoneOfSixtyTwoFunctionBlockKinds) {
  for (WORD model : kModels) {
    SCOPED_TRACE(model);
    std::vector<int> notRun;
    int others = 0;
    for (int type = 300; type < 1000; ++type) {
      if (FindBlockKind(type) == nullptr) continue;  // no kind has the code
      if (ModelRunsBlockType(model, type)) continue;
      if (CZaradDoc::GetTypeClass(static_cast<UINT>(type)) == 2) {
        notRun.push_back(type);
      } else {
        ++others;
      }
    }
    if (!IsNewerSeries(ModelSeries(model))) {
      EXPECT_EQ(notRun.size(), 62u);
      for (int type : {kTypeAC, kTypeSW, kTypeAMUX, kTypePI, kTypeNOTM, kTypeSMC, kTypeSMCE, kTypeODD,
                       kTypeQUAD, kTypeWifiIn})
        EXPECT_NE(std::find(notRun.begin(), notRun.end(), type), notRun.end()) << type;
      EXPECT_EQ(others, 2);  // the function key and the data log
    } else if (model == 0x5288) {
      EXPECT_TRUE(notRun.empty());
      EXPECT_EQ(others, 0);
    } else {
      EXPECT_EQ(notRun, (std::vector<int>{kTypeWifiIn, kTypeWifiOut, kTypeWifiAI, kTypeWifiAQ}));
      EXPECT_EQ(others, 0);
    }
  }
}

// Each block is named as the Hardware page names it, in the interface's language (the
// Chinese interface names its kind as the palette does); a list names the first ten, then
// how many more.
TEST(ModelBlocks, BlocksTheModelDoesNotRunAreNamedInTheHardwarePagesWords) {
  for (int chinese : {0, 1}) {
    ScopedLanguage language(chinese);
    CDiagramBuilder d(kDocFbd, 0x1188);
    d.AddInputGateOutput();                    // B0, run
    CBlockObj* mux = d.Add(kTypeAMUX);         // B1
    CBlockObj* key = d.Add(kTypeFunctionKey);  // F0
    CBlockObj* log = d.Add(kTypeDataLog);      // L0
    d.Add(kTypeCOUNTER);                       // B2, run
    const std::vector<const CBlockObj*> notRun = BlocksTheModelDoesNotRun(d.Doc());
    ASSERT_EQ(notRun, (std::vector<const CBlockObj*>{key, log, mux}));  // by number
    EXPECT_EQ(
        NotSupportedLines(notRun).Shown().ToUtf8(),
        CString(chinese ? u"F0 [功能键]：不支持！\nL0[数据记录]：不支持！\nB1[模拟量多路开关]：不支持！"
                        : u"F0 [TD Function key] : Not supported!\nL0[Data Log] : Not supported!\nB1[Analog "
                          u"Multiplexer] : Not supported!")
            .ToUtf8());
  }
  CDiagramBuilder many(kDocFbd, 0x2188);
  for (int i = 0; i < 12; ++i) many.Add(kTypeODD);
  const CString text = NotSupportedLines(BlocksTheModelDoesNotRun(many.Doc())).English();
  const CString end = u"\nB9[Odd Number] : Not supported!\n... and 2 more.";
  EXPECT_EQ(text.Right(end.GetLength()), end) << text.ToUtf8();
  EXPECT_EQ(text.Left(26), CString(u"B0[Odd Number] : Not suppo")) << text.ToUtf8();
  CDiagramBuilder newer(kDocFbd, 0x5188);
  newer.Add(kTypeAMUX);
  EXPECT_TRUE(BlocksTheModelDoesNotRun(newer.Doc()).empty());
}
