// What PC->Device does before its first frame, on the largest diagrams a user
// can send and on their eighth, quarter and half: the checks before the port
// opens (CheckDocumentForDownload: what the device cannot take, the compile and
// the read-back of its image) and the compile into the send copies
// (CompileForDownload, which takes the image the checks handed it), the compile
// whatever the checks decide. The diagrams are the 1,024-function-block
// program as Device->PC gives it back (scale 1 is 128 function blocks), the Convert to FBD result of a
// ladder of 64 to 512 rungs, as tests/support/large_diagrams.h builds them, message texts whose lines
// are filled with Chinese (1, 3, 7 and 15 texts; their characters checked and converted for the device's
// code pages cell by cell), and the maximal sample diagram (tests/support/sample_document.h: at 8x 1,024
// function blocks of every kind, 512 operands, 2,000 wires and its 16 message texts with their elements,
// as PC->Device lets it go; scale 1 an eighth of each). The target is under 5 ms at 8x, growing linearly.
// (The file builds in older trees too: there the compile after the port compiles again.)
//
// It prints the thread's CPU time (the least of the runs after one that warms
// the heap) at 1x, 2x, 4x and 8x and the growth exponent from 1x to 8x
// (log(t8/t1)/log 8: 1 is linear). Each run checks that the image came out.
// Options:
//   --only=DIAGRAM/SCALE  runs the preparation once (for valgrind's callgrind:
//        --toggle-collect='*RunMeasured*' counts it alone, 'CheckDocumentForDownload*'
//        the checks with the compile and read-back they run, 'CompileForDownload*'
//        the hand-over after the port opens), e.g. --only=texts/8;
//        DIAGRAM is upload, converted, texts or maximal, SCALE 1 to 8 (8 when left out). Any
//        other diagram, scale or argument ends the program with status 2, naming it.
#include "device/download_prep.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "blocks/block_factory.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "platform/message_sink.h"
#include "support/large_diagrams.h"
#include "support/sample_document.h"

using namespace large_diagrams;

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum Diagram { kUpload, kConverted, kTexts, kMaximal };
constexpr Diagram kDiagrams[] = {kUpload, kConverted, kTexts, kMaximal};
constexpr const char* kDiagramNames[] = {"upload", "converted", "texts", "maximal"};

// texts message texts of a newer-series program, every line of both character
// sets twelve Chinese characters (two columns each): simplified Chinese in set 1,
// traditional in set 2, each line its own run of a sentence, as a user writes
// them. One input switches them all and drives an output; each sets a flag.
bool BuildChineseTexts(CZaradDoc& doc, int texts) {
  static constexpr std::u16string_view kSimplified =
      u"温度过高请检查冷却水泵运行状态压力正常液位低于下限报警已确认设备启动停止手动自动模式切换完成";
  static constexpr std::u16string_view kTraditional =
      u"溫度過高請檢查冷卻水泵運行狀態壓力正常液位低於下限報警已確認設備啟動停止手動自動模式切換完成";
  doc.m_nCharSet1 = 0;
  doc.m_nCharSet2 = 1;
  CBlockObj* input = doc.AddBlock(MakeBlockOfType(600));
  Wire(input, doc.AddBlock(MakeBlockOfType(605)), 0);
  for (int t = 0; t < texts; ++t) {
    auto* text = dynamic_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc))));
    if (text == nullptr) return false;
    Wire(input, text, 0);
    Wire(text, doc.AddBlock(MakeBlockOfType(607)), 0);
    for (int line = 1; line <= 4; ++line) {
      const size_t start = static_cast<size_t>(t * 4 + line) * 5;
      for (int k = 0; k < 12; ++k) {
        const size_t at = (start + static_cast<size_t>(k)) % kSimplified.size();
        text->m_strTextSet1[line][1 + 2 * k] = CString(std::u16string(1, kSimplified[at]));
        text->m_strTextSet2[line][1 + 2 * k] = CString(std::u16string(1, kTraditional[at]));
      }
    }
  }
  return true;
}

// The message texts at scale 1..8: 1, 3, 7, 15.
int TextsAt(int scale) {
  return 2 * scale - 1;
}

// The maximal sample at scale 1..8 (8: 1,024 function blocks, 16 message texts), without
// the elements that show a message text's value, which the device cannot carry.
bool BuildMaximal(CZaradDoc& doc, int scale) {
  BuildSampleDocument(doc, SampleEighths(scale));
  DropElementsShowingMessageTexts(doc);
  return true;
}

std::unique_ptr<CZaradDoc> Build(Diagram which, int scale) {
  auto doc = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, 0x5188});
  const bool built = which == kUpload      ? BuildUpload(*doc, scale)
                     : which == kConverted ? BuildConvertedLadder(*doc, 64 * scale)
                     : which == kTexts     ? BuildChineseTexts(*doc, TextsAt(scale))
                                           : BuildMaximal(*doc, scale);
  if (!built) {
    std::fprintf(stderr, "the %s diagram at %dx was refused\n", kDiagramNames[which], scale);
    std::exit(1);
  }
  return doc;
}

// The checks and the compile, both whatever the checks decide (the synthetic
// upload has blocks whose outputs feed nothing, which the checks name); false
// when the compile sent no program.
[[gnu::noinline]] bool RunMeasured(CZaradDoc& doc, bool* checked) {
  TransferImage image;
  const SYSTEMTIME stamp{2026, 1, 1, 5, 8, 0, 0, 0};
#ifdef ZOVUZI_PREPARED_DOWNLOAD
  PreparedDownload prepared;
  *checked = CheckDocumentForDownload(doc, nullptr, &prepared);
  const bool compiled = CompileForDownload(doc, &image, &stamp, &prepared);
#else
  *checked = CheckDocumentForDownload(doc);
  const bool compiled = CompileForDownload(doc, &image, &stamp);
#endif
  return compiled && image.table.size() == static_cast<size_t>(kTableImageSize) && !image.program.empty();
}

double RunOnce(CZaradDoc& doc, RecordingMessageSink& sink, bool* checked) {
  sink.Clear();
  const double start = ThreadSeconds();
  const bool done = RunMeasured(doc, checked);
  const double seconds = ThreadSeconds() - start;
  if (!done) {
    std::fprintf(stderr, "the compile refused the diagram:\n");
    for (const CString& text : sink.texts()) std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
    std::exit(1);
  }
  return seconds;
}

// The diagram and scale --only=DIAGRAM/SCALE names (scale 8 when it names none);
// false, saying so, for a diagram or scale the benchmark does not have.
bool ReadOnly(const std::string& spec, Diagram* which, int* scale) {
  const size_t slash = spec.find('/');
  const std::string name = spec.substr(0, slash);
  bool known = false;
  for (Diagram d : kDiagrams)
    if (name == kDiagramNames[d]) *which = d, known = true;
  if (!known) {
    std::fprintf(stderr,
                 "--only=%s: no diagram \"%s\" (the diagrams are upload, converted, texts and maximal)\n",
                 spec.c_str(), name.c_str());
    return false;
  }
  *scale = 8;
  if (slash == std::string::npos) return true;
  const std::string number = spec.substr(slash + 1);
  char* end = nullptr;
  const long value = std::strtol(number.c_str(), &end, 10);
  if (number.empty() || *end != '\0' || value < 1 || value > 8) {
    std::fprintf(stderr, "--only=%s: no scale \"%s\" (the scales are 1 to 8)\n", spec.c_str(),
                 number.c_str());
    return false;
  }
  *scale = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--only=", 7) != 0) {
      std::fprintf(stderr, "unknown argument \"%s\" (the one argument taken is --only=DIAGRAM/SCALE)\n",
                   argv[i]);
      return 2;
    }
    Diagram which = kUpload;
    int scale = 8;
    if (!ReadOnly(argv[i] + 7, &which, &scale)) return 2;
    auto doc = Build(which, scale);
    bool checked = false;
    RunOnce(*doc, sink, &checked);
    if (!checked) {
      std::fprintf(stderr, "the checks refused the diagram (the compile went on):\n");
      for (const CString& text : sink.texts()) std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
    }
    return 0;
  }
  constexpr int kScales[] = {1, 2, 4, 8};
  std::printf(
      "CPU ms of PC->Device's preparation (least of the runs); exponent of the growth from 1x to 8x\n");
  std::printf("%-12s %10s %10s %10s %10s  exponent\n", "", "1x", "2x", "4x", "8x");
  for (Diagram which : kDiagrams) {
    std::printf("%-12s", kDiagramNames[which]);
    double first = 0, last = 0;
    std::string verdicts;
    for (int scale : kScales) {
      auto doc = Build(which, scale);
      bool checked = false;
      RunOnce(*doc, sink, &checked);  // warms the heap and the caches
      verdicts += checked ? " passed" : " refused";
      double best = 1e9, total = 0;
      for (int run = 0; run < 20 && (run < 5 || total < 0.5); ++run) {
        const double t = RunOnce(*doc, sink, &checked);
        best = std::min(best, t);
        total += t;
      }
      if (scale == 1) first = best;
      last = best;
      std::printf(" %10.2f", best * 1e3);
      std::fflush(stdout);
    }
    std::printf("  %8.2f   checks:%s\n", std::log(last / first) / std::log(8.0), verdicts.c_str());
  }
  return 0;
}
