// The everyday editing commands on the largest diagrams a user can have and on
// their eighth, quarter and half: the 1,024-function-block program as
// Device->PC gives it back (its crossing wires separated into connector
// pairs; scale 1 is 128 function blocks, 16 inputs, 8 outputs and 64 flags),
// a ladder of 64 to 512 rungs and its Convert to FBD result. Each command runs
// as its menu command or key runs it in the editor core (with its undo
// snapshot) on a fresh copy of the diagram:
//
//   select all   Ctrl+A
//   copy, cut    Ctrl+A, then Ctrl+C or Ctrl+X (the payload and, for cut, the delete)
//   paste        Ctrl+V into a new diagram of the same kind of the copy of a
//                rubber band (the upper half of a function-block diagram, a
//                ladder without its power bus: a paste takes at most 3,840
//                blocks, so the largest diagrams' whole is refused)
//   delete       Ctrl+A, then Delete; "undo delete" is Ctrl+Z after it
//   move         Ctrl+A, then one arrow key; "undo move" is Ctrl+Z after it
//   align        Ctrl+A, then Align Vertically
//   compile      what PC->Device compiles (the checks and the program image)
//   convert      Convert to FBD of the ladder
//
// It prints one table: the thread's CPU time of each command (the least of a
// few runs after one that warms the heap) at 1x, 2x, 4x and 8x, and its growth exponent from 1x to 8x
// (log(t8/t1)/log 8: 1 is linear). The heap is the process's default, as the
// editor's is. After each run the benchmark checks that the command did its
// work (the move moved every block, the delete left none, ...): a figure of a
// command that did not is marked "!" and named below the table, and the
// program then ends with status 1. Options:
//   --only=COMMAND/DIAGRAM/SCALE  runs that command once (for valgrind's
//        callgrind: --toggle-collect='*RunMeasured*' counts the command alone)
//   --fingerprints [FILE...]      prints what the commands leave (the test
//        tests/editor/editing_identity_test.cpp keeps these figures)
// A command or diagram it does not have, another argument, or a FILE that does
// not open as a diagram, ends the program with status 2, naming it and why.
#include <time.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/zarad_doc.h"
#include "platform/message_sink.h"
#include "support/large_diagrams.h"

using namespace large_diagrams;

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum Diagram { kUpload, kConverted, kLadder };
constexpr const char* kDiagramNames[] = {"upload", "converted", "ladder"};

// The diagram's file at a scale, built once.
const std::vector<BYTE>& DiagramFile(Diagram which, int scale) {
  static std::vector<BYTE> files[3][9];
  std::vector<BYTE>& file = files[which][scale];
  if (!file.empty()) return file;
  CZaradDoc doc(NewDocumentSettings{which == kLadder ? kDocLadder : kDocFbd, 0x5188});
  bool built = true;
  if (which == kUpload) built = BuildUpload(doc, scale);
  if (which == kConverted) built = BuildConvertedLadder(doc, 64 * scale);
  if (which == kLadder) BuildLadder(doc, 64 * scale);
  if (!built) {
    std::fprintf(stderr, "the %s diagram at %dx was refused\n", kDiagramNames[which], scale);
    std::exit(1);
  }
  file = doc.SaveToBytes();
  return file;
}

std::unique_ptr<CZaradDoc> OpenDiagram(Diagram which, int scale) {
  auto doc = std::make_unique<CZaradDoc>();
  CString error;
  if (!doc->LoadFromBytes(DiagramFile(which, scale), which == kLadder ? "large.bld" : "large.bfb", &error)) {
    std::fprintf(stderr, "%s\n", error.ToUtf8().c_str());
    std::exit(1);
  }
  return doc;
}

// What a diagram held before a command (and before what runs before it).
struct Held {
  int blocks = 0;
  std::vector<CPoint> places;  // every block's position, in list order
};

Held HeldBy(const CZaradDoc& doc) {
  Held held;
  held.blocks = doc.m_blocks.GetCount();
  for (const CBlockObj* b : doc.m_blocks) held.places.push_back(b->m_ptPos);
  return held;
}

// One command: what runs before it (not measured), the command, and whether
// it did its work (given what the diagram held before the command and before
// what runs before it): nullptr when it did, else what it failed to do.
struct Command {
  const char* name;
  bool ladderOnly;
  std::function<void(CEditorOn&)> before;
  std::function<void(CEditorOn&)> run;
  std::function<const char*(CEditorOn&, const Held& first, const Held& before)> done;
};

// Every block at its place before, moved by step.
bool MovedBy(const CZaradDoc& doc, const Held& before, CSize step) {
  if (before.blocks == 0 || doc.m_blocks.GetCount() != before.blocks) return false;
  size_t i = 0;
  for (const CBlockObj* b : doc.m_blocks)
    if (b->m_ptPos != before.places[i++] + step) return false;
  return true;
}

void SelectAll(CEditorOn& on) {
  on.Core().OnCmdMsg(ID_EDIT_SELECT_ALL);
}

// The clipboard of a copy of a rubber band (SelectForPaste; the copy of
// everything of the largest diagrams is more than a paste takes).
std::vector<BYTE> CopyForPaste(Diagram which, int scale) {
  auto doc = OpenDiagram(which, scale);
  CEditorOn on(*doc);
  SelectForPaste(on.Core(), *doc);
  on.Core().OnCmdMsg(ID_EDIT_COPY);
  return on.Host().m_clip;
}

// What the last compile or convert made: -1 before it ran, 0 when it was
// refused, else 1 (a compile) or the converted diagram's blocks (a convert).
int g_made = -1;

const std::vector<Command>& Commands() {
  using Check = std::function<const char*(CEditorOn&, const Held&, const Held&)>;
  const Check copied = [](CEditorOn& on, const Held&, const Held&) {
    return on.Host().m_clip.empty() ? "copied nothing" : nullptr;
  };
  static const std::vector<Command> commands = {
      {"select all", false, nullptr, SelectAll,
       [](CEditorOn& on, const Held&, const Held& before) {
         return static_cast<int>(on.Core().GetSelectedBlocks().size()) == before.blocks && before.blocks > 0
                    ? nullptr
                    : "did not select every block";
       }},
      {"copy", false, SelectAll, [](CEditorOn& on) { on.Core().OnCmdMsg(ID_EDIT_COPY); }, copied},
      {"cut", false, SelectAll, [](CEditorOn& on) { on.Core().OnCmdMsg(ID_EDIT_CUT); },
       [copied](CEditorOn& on, const Held& first, const Held& before) {
         if (const char* failed = copied(on, first, before)) return failed;
         return on.Doc().m_blocks.IsEmpty() ? nullptr : "left blocks";
       }},
      {"paste", false, nullptr, [](CEditorOn& on) { on.Core().OnCmdMsg(ID_EDIT_PASTE); },
       [](CEditorOn& on, const Held&, const Held&) {
         return on.Doc().m_blocks.IsEmpty() ? "pasted nothing" : nullptr;
       }},
      {"delete", false, SelectAll, [](CEditorOn& on) { on.Core().OnCmdMsg(ID_EDIT_CLEAR); },
       [](CEditorOn& on, const Held&, const Held&) {
         return on.Doc().m_blocks.IsEmpty() ? nullptr : "left blocks";
       }},
      {"undo delete", false,
       [](CEditorOn& on) {
         SelectAll(on);
         on.Core().OnCmdMsg(ID_EDIT_CLEAR);
       },
       [](CEditorOn& on) { on.Core().OnCmdMsg(ID_EDIT_UNDO); },
       [](CEditorOn& on, const Held& first, const Held& before) {
         return before.blocks == 0 && MovedBy(on.Doc(), first, CSize(0, 0)) ? nullptr
                                                                            : "did not bring the blocks back";
       }},
      {"move", false, SelectAll, [](CEditorOn& on) { on.Core().OnKeyDown(VK_RIGHT, false); },
       [](CEditorOn& on, const Held&, const Held& before) {
         return MovedBy(on.Doc(), before, CSize(1, 0)) ? nullptr : "did not move every block";
       }},
      {"undo move", false,
       [](CEditorOn& on) {
         SelectAll(on);
         on.Core().OnKeyDown(VK_RIGHT, false);
       },
       [](CEditorOn& on) { on.Core().OnCmdMsg(ID_EDIT_UNDO); },
       [](CEditorOn& on, const Held& first, const Held& before) {
         return MovedBy(on.Doc(), first, CSize(1, 0)) || !MovedBy(on.Doc(), before, CSize(-1, 0))
                    ? "did not take a move back"
                    : nullptr;
       }},
      {"align", false, SelectAll, [](CEditorOn& on) { on.Core().OnCmdMsg(ID_ALIGN_VERTICALLY); },
       [](CEditorOn& on, const Held&, const Held& before) {
         return MovedBy(on.Doc(), before, CSize(0, 0)) ? "moved nothing" : nullptr;
       }},
      {"compile", false, nullptr, [](CEditorOn& on) { g_made = ImageFingerprint(on.Doc()) != 0 ? 1 : 0; },
       [](CEditorOn&, const Held&, const Held&) { return g_made == 1 ? nullptr : "was refused"; }},
      {"convert", true, nullptr,
       [](CEditorOn& on) {
         CZaradDoc fbd(NewDocumentSettings{kDocFbd, 0x5188});
         fbd.m_sizePage = CSize(2000, 1400);
         CDiagramEditor core(&fbd);
         CComposedText refusal;
         g_made = core.ConvertLadderToFbd(on.Doc(), &refusal) ? fbd.m_blocks.GetCount() : 0;
       },
       [](CEditorOn&, const Held&, const Held&) { return g_made > 0 ? nullptr : "was refused"; }},
  };
  return commands;
}

[[gnu::noinline]] void RunMeasured(const Command& command, CEditorOn& on) {
  command.run(on);
}

// What the last run of a command failed to do (nullptr: it did its work).
const char* g_failed = nullptr;

// The thread's CPU seconds of one run of the command on a fresh copy of the
// diagram; g_failed tells whether it did its work.
double RunOnce(const Command& command, Diagram which, int scale) {
  const bool paste = std::strcmp(command.name, "paste") == 0;
  std::unique_ptr<CZaradDoc> doc;
  std::vector<BYTE> clip;
  if (paste) {
    clip = CopyForPaste(which, scale);
    doc = NewDocumentLike(*OpenDiagram(which, scale));
  } else {
    doc = OpenDiagram(which, scale);
  }
  CEditorOn on(*doc);
  on.Host().m_clip = clip;
  const Held first = HeldBy(*doc);
  if (command.before) command.before(on);
  const Held before = HeldBy(*doc);
  g_made = -1;
  const double start = ThreadSeconds();
  RunMeasured(command, on);
  const double seconds = ThreadSeconds() - start;
  g_failed = command.done(on, first, before);
  return seconds;
}

int Blocks(Diagram which, int scale) {
  return OpenDiagram(which, scale)->m_blocks.GetCount();
}

// Prints the table; false when a command did not do its work.
bool PrintTable() {
  constexpr int kScales[] = {1, 2, 4, 8};
  std::vector<std::string> failures;
  std::printf("CPU ms of the editing commands (least of the runs); exponent of the growth from 1x to 8x\n");
  for (Diagram which : {kUpload, kConverted, kLadder}) {
    std::printf("\n%-12s", kDiagramNames[which]);
    for (int scale : kScales) std::printf(" %6dx blocks", scale);
    std::printf("\n%-12s", "");
    for (int scale : kScales) std::printf(" %14d", Blocks(which, scale));
    std::printf("  exponent\n");
    for (const Command& command : Commands()) {
      if (command.ladderOnly != (which == kLadder) && command.ladderOnly) continue;
      std::printf("%-12s", command.name);
      double first = 0, last = 0;
      for (int scale : kScales) {
        double best = 1e9, total = 0;
        RunOnce(command, which, scale);  // warms the heap and the caches
        for (int run = 0; run < 7 && (run < 3 || total < 1.0); ++run) {
          const double t = RunOnce(command, which, scale);
          best = std::min(best, t);
          total += t;
        }
        if (scale == 1) first = best;
        last = best;
        std::printf(" %13.2f%s", best * 1e3, g_failed ? "!" : " ");
        if (g_failed)
          failures.push_back(std::string(command.name) + " on " + kDiagramNames[which] + " at " +
                             std::to_string(scale) + "x " + g_failed);
        std::fflush(stdout);
      }
      std::printf("  %8.2f\n", std::log(last / first) / std::log(8.0));
    }
  }
  if (!failures.empty()) std::printf("\n! the command did not do its work:\n");
  for (const std::string& f : failures) std::printf("  %s\n", f.c_str());
  return failures.empty();
}

void PrintFingerprints(const CZaradDoc& /*unused*/, const char* name, CZaradDoc& doc) {
  for (const EditStep& step : EditingFingerprints(doc))
    std::printf("{\"%s\", \"%s\", 0x%016llxull},\n", name, step.name,
                static_cast<unsigned long long>(step.hash));
}

}  // namespace

int main(int argc, char** argv) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  if (argc >= 2 && std::strcmp(argv[1], "--fingerprints") == 0) {
    for (int i = 2; i < argc; ++i) {
      FILE* f = std::fopen(argv[i], "rb");
      if (!f) {
        std::fprintf(stderr, "--fingerprints: cannot open the diagram %s: %s\n", argv[i],
                     std::strerror(errno));
        return 2;
      }
      std::vector<BYTE> bytes;
      for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<BYTE>(c));
      const bool read = !std::ferror(f);
      std::fclose(f);
      if (!read) {
        std::fprintf(stderr, "--fingerprints: cannot read the diagram %s\n", argv[i]);
        return 2;
      }
      CZaradDoc doc;
      CString error;
      const char* base = std::strrchr(argv[i], '/');
      base = base ? base + 1 : argv[i];
      if (!doc.LoadFromBytes(bytes, base, &error)) {
        std::fprintf(stderr, "--fingerprints: the diagram %s does not open: %s\n", argv[i],
                     error.ToUtf8().c_str());
        return 2;
      }
      PrintFingerprints(doc, base, doc);
    }
    for (Diagram which : {kUpload, kConverted, kLadder}) {
      auto doc = OpenDiagram(which, 8);
      PrintFingerprints(*doc, kDiagramNames[which], *doc);
    }
    return 0;
  }
  if (argc >= 2 && std::strncmp(argv[1], "--only=", 7) == 0) {
    const std::string spec = argv[1] + 7;
    const size_t a = spec.find('/'), b = spec.rfind('/');
    const std::string name = spec.substr(0, a), diagram = spec.substr(a + 1, b - a - 1);
    const int scale = std::atoi(spec.c_str() + b + 1);
    for (const Command& command : Commands()) {
      if (name != command.name) continue;
      for (Diagram which : {kUpload, kConverted, kLadder}) {
        if (diagram != kDiagramNames[which]) continue;
        std::printf("%s on %s at %dx: %.2f ms\n", command.name, kDiagramNames[which], scale,
                    RunOnce(command, which, scale) * 1e3);
        for (const CString& text : sink.texts()) std::printf("message: %s\n", text.ToUtf8().c_str());
        if (g_failed) std::printf("! the command %s\n", g_failed);
        return g_failed ? 1 : 0;
      }
    }
    std::fprintf(stderr, "no such command or diagram: %s\n", spec.c_str());
    return 2;
  }
  if (argc >= 2) {
    std::fprintf(stderr, "unknown argument \"%s\" (the arguments taken are --only= and --fingerprints)\n",
                 argv[1]);
    return 2;
  }
  return PrintTable() ? 0 : 1;
}
