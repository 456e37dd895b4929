// The commands a user waits for on the largest diagrams, and on their eighth,
// quarter and half (1x, 2x, 4x, 8x):
//
//   upload     the 1,024-function-block program (128 inputs, 64 outputs, 512
//              flags at 8x) as Device->PC gives it back, in its window (the
//              page of a 1024 x 768 screen)
//   converted  the Convert to FBD result of a ladder of 64 to 512 rungs
//   ladder     that ladder (64 to 512 rungs, 4 contacts each)
//   limits     a ladder of 80 to 640 rungs (2,560 contacts at 8x: the limits)
//   maximal    the maximal sample diagram (tests/support/sample_document.h): at 8x 1,024
//              function blocks of every kind, 512 operands, 2,000 wires and its 16
//              message texts with their elements, as PC->Device lets it go
//   heavy      the maximal sample at 8x whose wires run through many bends (a file of
//              about 2.4 to 11 MB), for the commands that read and write the file
//   readers    an input I0 read by 62 to 500 logic gates, each by a wire of its own
//
// and the commands, each as the program runs it:
//
//   prepare    PC->Device's preparation: the checks before the port opens
//              (blocks that feed no output, then what the device cannot take,
//              the compile and the read-back of its image) and the compile
//              after it, which takes their image where they hand it over (an
//              older tree's compiles again), whatever the first checks decide
//              (the upload's program has blocks that feed no output)
//   decode     Device->PC's decode of the diagram's program image into a new
//              diagram (layout, wires and connector pairs)
//   open       File > Open of the diagram's file, as the user's command runs it: the
//              look for saves of it that stopped, then the file read and the diagram
//              made from it (its first undo step included)
//   save       File > Save (Ctrl+S) of the diagram opened from its file, as the user's
//              command runs it: the look at the file the window opened, then the file
//              written beside it, synced and put in its place
//   move       Ctrl+A, then one arrow key (Right)
//   simulate   F3 on a ladder: entering its simulation (its program built)
//   enterleave F3 twice on the diagram opened from its file: entering its simulation
//              and leaving it
//   zoom       Zoom In, one step, on the diagram opened from its file
//   value      one value of a drag of the value pop-up's slider (the 50th) during the
//              simulation of the diagram opened from its file: an analog input's (one is
//              placed where the diagram has none), a ladder's analog contact's on AI1
//   drag       the drag whole, its hundred values (the first makes the undo step); the
//              bytes it writes (write calls of the process, /proc/self/io) are printed
//              with the size of the diagram's file
//   simsave    File > Save during the simulation (after scans that computed into the
//              blocks), as the save row runs it
//   apply      a block's sheet left with OK outside a simulation, a new name typed on its
//              page (the first logic gate's; on a ladder the first contact's operand's, on
//              its comment page): the pages settled, the fields the user changed written
//              and the undo step, as the Block Properties command does after the sheet
//   simapply   the same sheet's Apply during the simulation (after scans that computed
//              into the blocks): the same, the name going into the running block and
//              into the record kept of it, and the sheet, which stays open, then showing
//              what it wrote (its pages made anew from the block)
//   sheet      the Block Properties command on that block outside a simulation up to its
//              sheet: the sheet built, its pages filled from the block and the copy of
//              what it gives back untouched noted (the sheet then left with Cancel); on a
//              ladder its first element, a coil, whose list offers the operands no block
//              addresses
//   timersheet, contactsheet, breaksheet, analogsheet  the same command on the dearest
//              sheets of their kinds: the time function whose page costs most (the multiple
//              function switch: its page lists the blocks each time may take from), the first
//              make contact and the first break contact of a ladder (their lists name every
//              coil and function block), and its analog contact (its list names every analog
//              output element and analog function block)
//   simsheet   the same command during the simulation: the modeless sheet opened on the
//              block as the user left it, its value box given the running value
//   untouched  the sheet's OK outside a simulation with nothing typed, as apply runs it
//   simuntouched  the same sheet's OK during the simulation with nothing typed (which
//              applies and closes the sheet)
//   renumber   the input's sheet left with OK outside a simulation, the next channel (I1)
//              chosen on its page: the input renumbered, every block that reads it reading
//              the new number, and the undo step
//   simrenumber  the same sheet's Apply during the simulation: the same, in the running
//              blocks and in the records kept of them (each reader's record rewritten)
//
// Each run checks that the command did its work (the compile and the decode
// gave their images and blocks, the file holds the diagram, every block moved
// one step, the simulation runs; a simulation entered and left, and a zoom, leave
// the diagram unmarked, as its file holds it; a value and a drag are one undo step
// that marks the diagram, and what Save writes holds the value; a drag writes at most
// one copy of the diagram and 64 KB; a sheet's OK and Apply are one undo step that
// marks the diagram, and the block or the operand has the name (a renumbered input: every
// reader, running and as Save writes it, reads its new number); a sheet opened, an
// untouched OK and an untouched OK during a simulation make no step, leave the diagram
// unmarked and the bytes Save writes as they were): a figure of a command
// that did not is marked "!" and named below the table, and the program ends with
// status 1.
//
// It prints the thread's CPU time of each command (the least of a few runs
// after one that warms the caches), and the growth exponent from 1x to 8x
// (log(t8/t1)/log 8: 1 is linear). The heap is the process's default, as the
// editor's is. Options:
//   --only=COMMAND/DIAGRAM/SCALE  runs that command once (for valgrind's
//        callgrind: --toggle-collect='*RunMeasured*' counts the command alone;
//        bench/command_growth_counts.sh prints the table in instructions); a
//        command, diagram or scale it does not have, or another argument, ends
//        the program with status 2, naming it
//
// The program uses only what the program has had for long (the tests' large
// diagrams, the download, upload and save calls, the editor core), so that
// the same file builds in an older tree too: copied into its bench/ folder it
// builds there as bench_command_growth (scripts/bench.sh), for figures side by side.
#include <alloca.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/download_prep.h"
#include "editor/document_save.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "model/block_kind.h"
#include "model/connect_line_obj.h"
#include "model/zarad_doc.h"
#include "pages/block_param_page.h"
#include "pages/memory_host.h"
#include "pages/operand_pages.h"
#include "pages/page_values.h"
#include "platform/message_sink.h"
#include "properties/block_properties.h"
#include "properties/param_copy.h"
#include "support/large_diagrams.h"
#include "support/sample_document.h"

using namespace large_diagrams;

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum Diagram { kUpload, kConverted, kLadder, kLimits, kMaximal, kHeavy, kReaders };
constexpr const char* kDiagramNames[] = {"upload",  "converted", "ladder", "limits",
                                         "maximal", "heavy",     "readers"};
constexpr Diagram kDiagrams[] = {kUpload, kConverted, kLadder, kLimits, kMaximal, kHeavy, kReaders};
constexpr int kScales[] = {1, 2, 4, 8};
const SYSTEMTIME kStamp{2026, 1, 1, 5, 8, 0, 0, 0};
// The time function whose sheet costs most to open on the maximal diagram (the timersheet
// row): the multiple function switch, whose page lists the blocks each of its times may take
// from (2.30 M instructions at 8x on 7080057; the on-delay's 1.37 M, the stairway switch's 1.97 M).
constexpr int kDearestTimerType = kTypeMFS;

// The readers diagram: an input I0 whose output feeds input 0 of each of 500 x scale / 8
// logic gates (62 at 1x, 500 at 8x), each by a wire of its own.
void BuildReaders(CZaradDoc& doc, int scale) {
  doc.m_sizePage = CSize(2000, 1400);
  CBlockObj* input = doc.AddBlock(MakeBlockOfType(kTypeInput, BlockContext::For(&doc)));
  input->m_ptPos = input->m_ptDragStart = CPoint(20, 20);
  const int readers = 500 * scale / 8;
  for (int i = 0; i < readers; ++i) {
    CBlockObj* gate = doc.AddBlock(MakeBlockOfType(kTypeAnd, BlockContext::For(&doc)));
    gate->m_ptPos = gate->m_ptDragStart = CPoint(120 + 60 * (i % 25), 20 + 60 * (i / 25));
    AddDrawnWire(doc, input, gate, CPoint(input->m_ptPos.x + input->m_nWidth + 5, input->m_ptPos.y + 10),
                 CPoint(gate->m_ptPos.x - 5, gate->m_ptPos.y + 5));
  }
}

std::unique_ptr<CZaradDoc> Build(Diagram which, int scale) {
  const bool ladder = which == kLadder || which == kLimits;
  auto doc = std::make_unique<CZaradDoc>(NewDocumentSettings{ladder ? kDocLadder : kDocFbd, 0x5188});
  bool built = true;
  if (which == kUpload) built = BuildUpload(*doc, scale);
  if (which == kConverted) built = BuildConvertedLadder(*doc, 64 * scale);
  if (which == kLadder) BuildLadder(*doc, 64 * scale);
  if (which == kLimits) BuildLadder(*doc, 80 * scale);
  if (which == kReaders) BuildReaders(*doc, scale);
  if (which == kMaximal || which == kHeavy) {
    // An eighth of the sample at 1x; without the elements that show a message text's
    // value, which the device cannot carry.
    BuildSampleDocument(*doc, SampleEighths(which == kHeavy ? 8 : scale));
    DropElementsShowingMessageTexts(*doc);
  }
  if (which == kHeavy) {
    // Each wire bends back and forth along its way: 80 x scale points more.
    for (CConnectLineObj* wire : doc->m_connections) {
      const CPoint from = wire->m_points.empty() ? CPoint(0, 0) : wire->m_points.front();
      std::vector<CPoint> points;
      points.push_back(from);
      for (int i = 0; i < 80 * scale; ++i) points.push_back(from + CSize(i % 2 == 0 ? 8 : 0, 2 * i));
      if (!wire->m_points.empty())
        points.insert(points.end(), wire->m_points.begin() + 1, wire->m_points.end());
      wire->m_points = points;
    }
  }
  if (!built) {
    std::fprintf(stderr, "the %s diagram at %dx was refused\n", kDiagramNames[which], scale);
    std::exit(2);
  }
  return doc;
}

// Ends the program with status 2, saying why, where what a command works on was
// not made before it runs.
[[noreturn]] void Refused(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::exit(2);
}

int FunctionBlocks(const CZaradDoc& doc) {
  int n = 0;
  for (const CBlockObj* b : doc.m_blocks) n += CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) == 2;
  return n;
}

// Where saves go: a folder of this run's own (the save records' state folder too).
std::string g_folder;

// One run of a command on a diagram: what is made before it (not measured),
// the command, and whether it did its work (nullptr, or what it failed to do).
class CRun {
 public:
  CRun(Diagram which, int scale) : m_which(which), m_doc(Build(which, scale)) {}
  virtual ~CRun() = default;
  virtual void Run() = 0;
  virtual const char* Done() = 0;

 protected:
  Diagram m_which;
  std::unique_ptr<CZaradDoc> m_doc;
};

class CPrepare : public CRun {
 public:
  using CRun::CRun;
  void Run() override {
#ifdef ZOVUZI_PREPARED_DOWNLOAD
    // The checks before the port hand the image they prepared to the compile.
    PreparedDownload prepared;
    CheckDocumentForDownload(*m_doc, nullptr, &prepared);
    m_ok = CompileForDownload(*m_doc, &m_image, &kStamp, &prepared);
#else
    CheckDocumentForDownload(*m_doc);
    m_ok = CompileForDownload(*m_doc, &m_image, &kStamp);
#endif
  }
  const char* Done() override {
    return m_ok && !m_image.program.empty() ? nullptr : "was refused";
  }

 private:
  TransferImage m_image;
  bool m_ok = false;
};

class CDecode : public CRun {
 public:
  CDecode(Diagram which, int scale) : CRun(which, scale) {
    if (!PrepareDownload(*m_doc, &m_prepared, kStamp))
      Refused("PC->Device's preparation refused the diagram");
  }
  void Run() override { m_ok = DecodeProgramImage(m_prepared.image, 0x5188, m_decoded, m_error); }
  const char* Done() override {
    if (!m_ok) return "was refused";
    return FunctionBlocks(m_decoded) == FunctionBlocks(*m_doc) ? nullptr : "lost function blocks";
  }

 private:
  DownloadImage m_prepared;
  CZaradDoc m_decoded{NewDocumentSettings{kDocFbd, 0x5188}};
  CString m_error;
  bool m_ok = false;
};

// The block whose value the pop-up's slider sets: a diagram's first analog input, a
// ladder's first analog contact; one is placed (a contact on AI1) where there is none.
CBlockObj* ValueBlock(CZaradDoc& doc, bool place) {
  const int type = doc.IsLadder() ? kTypeAnalogContact : kTypeAnalogInput;
  for (CBlockObj* b : doc.m_blocks)
    if (b->m_nType == type) return b;
  if (!place) return nullptr;
  CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
  b->m_ptPos = b->m_ptDragStart = CPoint(40, 40);
  if (doc.IsLadder()) b->m_nOperand = kFirstAnalogInputOperand;
  return b;
}

// The bytes the process has handed to write calls so far.
long long WrittenBytes() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

// The diagram written to its file and opened from it, as File > Open leaves it.
class CFileRun : public CRun {
 public:
  CFileRun(Diagram which, int scale, bool valueBlock = false) : CRun(which, scale) {
    if (valueBlock) ValueBlock(*m_doc, true);
    const std::string name =
        g_folder + "/" + kDiagramNames[which] + std::to_string(scale) + (m_doc->IsLadder() ? ".bld" : ".bfb");
    m_path = CString::FromUtf8(name);
    m_file = name;
    CString error;
    if (!m_doc->OnSaveDocument(m_path, &error))
      Refused(("the diagram was not saved to " + name + ": " + error.ToUtf8()).c_str());
    m_bytes = m_doc->SaveToBytes().size();
    m_opened = std::make_unique<CZaradDoc>();
  }

 protected:
  // File > Open: the saves of the file that stopped, then the file read into a window's document.
  bool Open() {
    OfferInterruptedSaves(&m_path);
    CString error;
    if (!m_opened->OnOpenDocument(m_path, &error)) return false;
    m_opened->SetPathName(GetAbsoluteFilePath(m_path));
    m_opened->SetTitle(GetFileTitle(m_path));
    return true;
  }
  bool HoldsDiagram() const {
    std::error_code error;
    return std::filesystem::file_size(m_file, error) == m_bytes && !error;
  }
  CString m_path;
  std::string m_file;
  size_t m_bytes = 0;
  std::unique_ptr<CZaradDoc> m_opened;
};

class COpen : public CFileRun {
 public:
  using CFileRun::CFileRun;
  void Run() override { m_ok = Open(); }
  const char* Done() override {
    if (!m_ok) return "failed";
    return m_opened->m_blocks.GetCount() == m_doc->m_blocks.GetCount() ? nullptr : "lost blocks";
  }

 private:
  bool m_ok = false;
};

class CSave : public CFileRun {
 public:
  CSave(Diagram which, int scale) : CFileRun(which, scale) {
    if (!Open()) Refused("the diagram's file did not open");
    // Changed since it was opened: Save writes over the file the window opened (the
    // window's word, as the shell gives it).
    static_cast<CSavableDocument&>(*m_opened).SetModifiedFlag(true);
  }
  void Run() override { m_ok = SaveDocument(*m_opened, nullptr); }
  const char* Done() override {
    if (!m_ok) return "failed";
    return HoldsDiagram() && !m_opened->IsModified() ? nullptr : "left another file";
  }

 private:
  bool m_ok = false;
};

class CMove : public CRun {
 public:
  CMove(Diagram which, int scale) : CRun(which, scale), m_on(std::make_unique<CEditorOn>(*m_doc)) {
    m_on->Core().OnCmdMsg(ID_EDIT_SELECT_ALL);
    for (const CBlockObj* b : m_doc->m_blocks) m_before.push_back(b->m_ptPos);
  }
  void Run() override { m_on->Core().OnKeyDown(VK_RIGHT, false); }
  const char* Done() override {
    size_t i = 0;
    for (const CBlockObj* b : m_doc->m_blocks)
      if (i >= m_before.size() || b->m_ptPos != m_before[i++] + CSize(1, 0))
        return "did not move every block";
    return i == m_before.size() && i > 0 ? nullptr : "did not move every block";
  }

 private:
  std::unique_ptr<CEditorOn> m_on;
  std::vector<CPoint> m_before;
};

class CSimulate : public CRun {
 public:
  CSimulate(Diagram which, int scale)
      : CRun(which, scale), m_core(std::make_unique<CDiagramEditor>(m_doc.get())) {}
  ~CSimulate() override {
    if (m_core->IsSimulating()) m_core->LeaveSimulation();
    m_core.reset();
  }
  void Run() override { m_core->EnterSimulation(kStamp); }
  const char* Done() override { return m_core->IsSimulating() ? nullptr : "did not start"; }

 private:
  std::unique_ptr<CDiagramEditor> m_core;
};

// F3 twice on the diagram as File > Open leaves it.
class CEnterLeave : public CFileRun {
 public:
  CEnterLeave(Diagram which, int scale) : CFileRun(which, scale) {
    if (!Open()) Refused("the diagram's file did not open");
    if (m_opened->IsModified()) Refused("the diagram opened marked");
    m_core = std::make_unique<CDiagramEditor>(m_opened.get());
  }
  ~CEnterLeave() override { m_core.reset(); }
  void Run() override {
    m_core->EnterSimulation(kStamp);
    m_entered = m_core->IsSimulating();
    m_core->LeaveSimulation();
  }
  const char* Done() override {
    if (!m_entered || m_core->IsSimulating()) return "did not enter and leave";
    return m_opened->IsModified() ? "marked the diagram" : nullptr;
  }

 private:
  std::unique_ptr<CDiagramEditor> m_core;
  bool m_entered = false;
};

// Zoom In on the diagram as File > Open leaves it.
class CZoom : public CFileRun {
 public:
  CZoom(Diagram which, int scale) : CFileRun(which, scale) {
    if (!Open()) Refused("the diagram's file did not open");
    if (m_opened->IsModified()) Refused("the diagram opened marked");
    m_core = std::make_unique<CDiagramEditor>(m_opened.get());
    m_before = m_opened->m_fZoom;
  }
  ~CZoom() override { m_core.reset(); }
  void Run() override { m_core->ZoomIn(); }
  const char* Done() override {
    if (!(m_opened->m_fZoom > m_before)) return "did not zoom";
    return m_opened->IsModified() ? "marked the diagram" : nullptr;
  }

 private:
  std::unique_ptr<CDiagramEditor> m_core;
  float m_before = 0;
};

// The diagram opened from its file in its simulation, a few scans run.
class CSimulating : public CFileRun {
 public:
  CSimulating(Diagram which, int scale, bool simulate) : CFileRun(which, scale, true) {
    if (!Open()) Refused("the diagram's file did not open");
    m_core = std::make_unique<CDiagramEditor>(m_opened.get());
    m_core->SetClientSize(CSize(1200, 800));
    m_core->OnInitialUpdate();
    m_opened->m_undo.RestartWith(m_opened.get(), CUndoBuffer::Baseline::kFileHolds);
    if (!simulate) return;
    m_core->EnterSimulation(kStamp);
    for (int i = 0; i < 4; ++i) {
      m_core->GetScanDriver().Tick();
      m_core->Scan();
    }
  }
  ~CSimulating() override {
    if (m_core && m_core->IsSimulating()) m_core->LeaveSimulation();
    m_core.reset();
  }

 protected:
  // Whether what Save writes now holds value in the block at `at` of the list (on a ladder,
  // in the setting of the operand of the contact there).
  bool SavedHolds(int at, int value) {
    CZaradDoc saved;
    CString error;
    if (!saved.LoadFromBytes(m_opened->SaveToBytes(), "saved", &error)) return false;
    const CBlockObj* b = saved.m_blocks.GetAt(at);
    if (!saved.IsLadder()) return b->m_nSimValue == value;
    const auto it = saved.m_analogSimSettings.find(static_cast<UINT>(b->m_nOperand));
    return it != saved.m_analogSimSettings.end() && it->second.nValues[1] == value;
  }
  static int IndexOf(const CZaradDoc& doc, const CBlockObj* block) {
    int i = 0;
    for (const CBlockObj* b : doc.m_blocks) {
      if (b == block) return i;
      ++i;
    }
    return -1;
  }
  std::unique_ptr<CDiagramEditor> m_core;
};

// The pop-up's slider dragged over a hundred values during the simulation: the 50th of
// them (value), or all of them (drag).
class CValue : public CSimulating {
 public:
  CValue(Diagram which, int scale, bool whole) : CSimulating(which, scale, true), m_bWhole(whole) {
    m_pBlock = ValueBlock(*m_opened, false);
    if (m_pBlock == nullptr) Refused("the diagram has no analog input");
    m_nAt = IndexOf(*m_opened, m_pBlock);
    m_nSteps = m_opened->m_undo.m_nIndex;
    if (!m_bWhole)
      for (int v = 1; v < 50; ++v) m_core->SetSimValue(m_pBlock, v);
  }
  void Run() override {
    if (!m_bWhole) {
      m_core->SetSimValue(m_pBlock, 50);
      return;
    }
    const long long before = WrittenBytes();
    for (int v = 1; v <= 100; ++v) m_core->SetSimValue(m_pBlock, v);
    m_nWritten = WrittenBytes() - before;
  }
  const char* Done() override {
    const int last = m_bWhole ? 100 : 50;
    if (m_bWhole)
      std::printf("drag written: %lld bytes; the diagram's file: %zu bytes\n", m_nWritten, m_bytes);
    if (m_opened->m_undo.m_nIndex != m_nSteps + 1) return "was not one undo step";
    if (!m_opened->IsModified()) return "did not mark the diagram";
    if (m_pBlock->m_nSimValue != last || !SavedHolds(m_nAt, last)) return "left another value to save";
    if (m_bWhole && (m_nWritten < 0 || m_nWritten > static_cast<long long>(m_bytes) + 65536))
      return "wrote more than a copy of the diagram";
    return nullptr;
  }

 private:
  bool m_bWhole;
  CBlockObj* m_pBlock = nullptr;
  int m_nAt = 0;
  int m_nSteps = 0;
  long long m_nWritten = 0;
};

// File > Save during the simulation.
class CSimSave : public CSimulating {
 public:
  CSimSave(Diagram which, int scale) : CSimulating(which, scale, true) {
    static_cast<CSavableDocument&>(*m_opened).SetModifiedFlag(true);
  }
  void Run() override { m_ok = SaveDocument(*m_opened, nullptr); }
  const char* Done() override {
    if (!m_ok) return "failed";
    return HoldsDiagram() && !m_opened->IsModified() ? nullptr : "left another file";
  }

 private:
  bool m_ok = false;
};

// A sheet runner without windows: a modal sheet is left with Cancel at once; a modeless
// one stays open, its pages on memory hosts where the run puts them.
class CMemoryRunner : public CSheetRunner {
 public:
  int RunModal(CBlockSheet& sheet) override {
    m_nModal += sheet.IsModeless() ? 0 : 1;
    m_nType = sheet.Type();
    return IDCANCEL;
  }
  bool OpenModeless(CBlockSheet& sheet) override {
    m_pSheet = &sheet;
    m_nType = sheet.Type();
    return true;
  }
  CBlockSheet* m_pSheet = nullptr;
  int m_nModal = 0;
  int m_nType = -1;
};

// The block whose sheet the sheet rows open (type -1): the first logic gate; on a ladder its
// first element (a coil: the ladders place their coils first). Else the first block of the
// type.
CBlockObj* SheetBlock(CZaradDoc& doc, int type = -1) {
  const bool ladder = doc.IsLadder();
  for (CBlockObj* b : doc.m_blocks) {
    if (type >= 0) {
      if (b->m_nType == type) return b;
      continue;
    }
    const bool gate = b->m_nType >= 300 && b->m_nType <= 307;
    if (ladder ? FamilyOfType(b->m_nType) == PageFamily::kLadder : gate) return b;
  }
  if (type >= 0) Refused("the diagram has no block of the sheet's type");
  Refused(ladder ? "the ladder has no element" : "the diagram has no logic gate");
}

// The Block Properties command's write of a sheet left with OK: the fields the user
// changed against what the sheet showed (an older tree, which has no such copy, writes
// every field the sheet gives back).
template <typename Properties, typename Sheet>
bool WriteSheet(Properties& properties, CBlockObj& block, Sheet& sheet) {
  if constexpr (requires { sheet.Shown(); }) {
    return properties.ApplyValues(block, sheet.Shown(), sheet.Values(), &sheet);
  } else {
    properties.WriteBack(block, sheet.Values());
    return true;
  }
}

// A modeless sheet's Apply (the sheet stays open and shows what it wrote), or its OK, which
// applies and closes it (an older tree, which tells the two apart not, applies alike).
template <typename Properties, typename Sheet>
bool ApplyInSimulation(Properties& properties, Sheet& sheet, int page, bool staysOpen) {
  if constexpr (requires { Properties::SheetAfter::kCloses; }) {
    return properties.ApplySheet(
        sheet, page, staysOpen ? Properties::SheetAfter::kStaysOpen : Properties::SheetAfter::kCloses);
  } else {
    return properties.ApplySheet(sheet, page);
  }
}

// The Block Properties command on the sheet rows' block, as the user waits for its sheet:
// outside a simulation the sheet built, filled from the block and its untouched copy
// noted, then left with Cancel (sheet); during the simulation the modeless sheet opened
// on the records as the user left them (simsheet).
class CSheet : public CSimulating {
 public:
  CSheet(Diagram which, int scale, bool simulating, int type = -1) : CSimulating(which, scale, simulating) {
    m_block = SheetBlock(*m_opened, type);
    m_before = m_opened->SaveToBytes();
    m_step = m_opened->m_undo.m_nIndex;
  }
  ~CSheet() override {
    if (m_runner.m_pSheet) m_props.CloseSheet(m_runner.m_pSheet);
  }
  void Run() override { m_changed = m_props.Run(m_block, m_core->IsSimulating(), m_runner); }
  const char* Done() override {
    const bool shown =
        m_core->IsSimulating() ? m_props.IsBlockSheetOpen(m_block->m_nNumber) : m_runner.m_nModal == 1;
    if (!shown || m_runner.m_nType != m_block->m_nType) return "did not open the block's sheet";
    if (m_changed || m_opened->IsModified() || m_opened->m_undo.m_nIndex != m_step)
      return "marked the diagram";
    return m_opened->SaveToBytes() == m_before ? nullptr : "left other bytes to save";
  }

 private:
  CBlockProperties m_props{m_opened.get()};
  CMemoryRunner m_runner;
  CBlockObj* m_block = nullptr;
  std::vector<BYTE> m_before;
  int m_step = 0;
  bool m_changed = false;
};

// A block's sheet as the Block Properties command opens it (during the simulation the
// modeless one, outside it one built for OK), one of its pages shown on a memory host, and
// the sheet left with that page in front.
class CSheetWrite : public CSimulating {
 protected:
  CSheetWrite(Diagram which, int scale, bool simulating, int type) : CSimulating(which, scale, simulating) {
    m_block = SheetBlock(*m_opened, type);
    if (simulating) {
      m_props.Run(m_block, true, m_runner);
      m_sheet = m_runner.m_pSheet;
    } else {
      m_own = m_props.BuildSheet(*m_block, false);
      m_sheet = m_own.get();
    }
    if (!m_sheet || !m_sheet->TypePage()) Refused("the sheet did not open");
  }
  ~CSheetWrite() override {
    if (m_core->IsSimulating() && m_sheet) m_props.CloseSheet(m_sheet);
  }
  // Shows the page of the sheet; the host then stands for its controls.
  void Show(CParamPage* page) {
    m_host = std::make_unique<CMemoryHost>(page->Describe(), page);
    page->Attach(m_host.get(), m_sheet->Context());
    page->Initialise();
    const auto& pages = m_sheet->Pages();
    m_nPage = static_cast<int>(std::find(pages.begin(), pages.end(), page) - pages.begin());
    m_step = m_opened->m_undo.m_nIndex;
  }
  // During the simulation the sheet's Apply (staysOpen) or OK; outside it OK and what the
  // Block Properties command does after it.
  void Leave(bool staysOpen) {
    if (m_core->IsSimulating()) {
      m_ok = ApplyInSimulation(m_props, *m_sheet, m_nPage, staysOpen);
      return;
    }
    m_ok = m_sheet->OnOK(m_nPage);
    if (m_ok && WriteSheet(m_props, *m_block, *m_sheet)) m_opened->m_undo.SaveSnapshot(m_opened.get());
  }
  // Whether the sheet wrote one step that marks the diagram.
  bool OneStep() const { return m_opened->IsModified() && m_opened->m_undo.m_nIndex == m_step + 1; }

  CBlockProperties m_props{m_opened.get()};
  CMemoryRunner m_runner;
  std::unique_ptr<CBlockSheet> m_own;
  CBlockSheet* m_sheet = nullptr;
  std::unique_ptr<CMemoryHost> m_host;
  CBlockObj* m_block = nullptr;
  int m_nPage = 0;
  int m_step = 0;
  bool m_ok = false;
};

// OK on a block's sheet (or, simulating, its Apply) of the sheet rows' block: with a new
// name typed on its page (the gate's name; on a ladder the element's operand's name, on its
// comment page), or untouched (nothing typed: nothing written, no step, the bytes Save
// writes as they were).
class CApply : public CSheetWrite {
 public:
  CApply(Diagram which, int scale, bool simulating, bool typed)
      : CSheetWrite(which, scale, simulating, -1), m_bTyped(typed) {
    const bool ladder = m_opened->IsLadder();
    m_nameKey = ladder ? LadderNameKey(m_opened.get(), *m_block) : -1;
    if (ladder && m_nameKey < 0) Refused("the element's operand has no name");
    Show(ladder ? static_cast<CParamPage*>(&m_sheet->CommentPage()) : m_sheet->TypePage());
    if (m_bTyped) m_host->Type(ladder ? CCommentPage::kIdText : kIdBlockName, u"Pump");
    if (!m_bTyped) m_before = m_opened->SaveToBytes();
  }
  void Run() override { Leave(m_bTyped); }
  const char* Done() override {
    if (!m_ok) return m_bTyped ? "did not write the name" : "refused the sheet";
    if (!m_bTyped) {
      if (m_opened->IsModified() || m_opened->m_undo.m_nIndex != m_step) return "marked the diagram";
      return m_opened->SaveToBytes() == m_before ? nullptr : "left other bytes to save";
    }
    const CString name =
        m_nameKey >= 0 ? m_opened->m_operandNames[static_cast<UINT>(m_nameKey)] : m_block->m_strName;
    if (name != CString(u"Pump")) return "did not write the name";
    return OneStep() ? nullptr : "made no step";
  }

 private:
  bool m_bTyped;
  std::vector<BYTE> m_before;
  int m_nameKey = -1;
};

// OK on the input's sheet of the readers diagram (or, simulating, its Apply) with the next
// channel chosen on its page: I0 becomes I1, and each of the blocks that read it reads the
// new number, in its running block and, simulating, in what Save writes of it.
class CRenumber : public CSheetWrite {
 public:
  CRenumber(Diagram which, int scale, bool simulating) : CSheetWrite(which, scale, simulating, kTypeInput) {
    m_oldNumber = m_block->m_nNumber;
    Show(m_sheet->TypePage());
    int next = -1;
    for (int i = 0; i < m_host->GetCount(CConstantsIOPar::kIdChannel); ++i)
      if (m_host->GetItemText(CConstantsIOPar::kIdChannel, i) == CString(u"I1")) next = i;
    if (next < 0) Refused("the input's page offers no I1");
    m_host->Choose(CConstantsIOPar::kIdChannel, next);
  }
  void Run() override { Leave(true); }
  const char* Done() override {
    if (!m_ok) return "refused the sheet";
    const int number = m_block->m_nNumber;
    if (number != m_oldNumber + 1) return "did not renumber the input";
    // What Save writes: every reader reads the new number.
    CZaradDoc saved;
    CString error;
    if (!saved.LoadFromBytes(m_opened->SaveToBytes(), "saved", &error))
      return "left a file that does not read";
    int readers = 0;
    for (const CBlockObj* b : saved.m_blocks)
      if (b->m_nType == kTypeAnd) {
        if (b->m_nSource[0] != number) return "left a reader on the old number";
        ++readers;
      }
    for (const CBlockObj* b : m_opened->m_blocks)
      if (b->m_nType == kTypeAnd && b->m_nSource[0] != number)
        return "left a running reader on the old number";
    if (readers == 0) return "lost the readers";
    return OneStep() ? nullptr : "made no step";
  }

 private:
  int m_oldNumber = 0;
};

struct Command {
  const char* name;
  std::vector<Diagram> diagrams;
  std::function<std::unique_ptr<CRun>(Diagram, int)> make;
};

template <typename T>
std::unique_ptr<CRun> Make(Diagram which, int scale) {
  return std::make_unique<T>(which, scale);
}

// The sheet of the diagram's first block of a type, opened outside a simulation.
std::function<std::unique_ptr<CRun>(Diagram, int)> SheetOfType(int type) {
  return [type](Diagram which, int scale) { return std::make_unique<CSheet>(which, scale, false, type); };
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"prepare", {kUpload, kConverted, kMaximal}, Make<CPrepare>},
      {"decode", {kUpload, kConverted}, Make<CDecode>},
      {"open", {kUpload, kConverted, kMaximal, kHeavy}, Make<COpen>},
      {"save", {kUpload, kConverted, kLimits, kMaximal, kHeavy}, Make<CSave>},
      {"move", {kUpload, kConverted}, Make<CMove>},
      {"simulate", {kLadder, kLimits}, Make<CSimulate>},
      {"enterleave", {kConverted, kLimits, kMaximal}, Make<CEnterLeave>},
      {"zoom", {kMaximal}, Make<CZoom>},
      {"value",
       {kConverted, kLimits, kMaximal, kHeavy},
       [](Diagram which, int scale) { return std::make_unique<CValue>(which, scale, false); }},
      {"drag",
       {kConverted, kLimits, kMaximal, kHeavy},
       [](Diagram which, int scale) { return std::make_unique<CValue>(which, scale, true); }},
      {"simsave", {kConverted, kLimits, kMaximal, kHeavy}, Make<CSimSave>},
      {"apply",
       {kConverted, kLimits, kMaximal, kHeavy},
       [](Diagram which, int scale) { return std::make_unique<CApply>(which, scale, false, true); }},
      {"simapply",
       {kConverted, kLimits, kMaximal, kHeavy},
       [](Diagram which, int scale) { return std::make_unique<CApply>(which, scale, true, true); }},
      {"sheet",
       {kConverted, kLimits, kMaximal, kHeavy},
       [](Diagram which, int scale) { return std::make_unique<CSheet>(which, scale, false); }},
      {"simsheet",
       {kConverted, kLimits, kMaximal, kHeavy},
       [](Diagram which, int scale) { return std::make_unique<CSheet>(which, scale, true); }},
      {"untouched",
       {kConverted, kLimits, kMaximal, kHeavy},
       [](Diagram which, int scale) { return std::make_unique<CApply>(which, scale, false, false); }},
      {"simuntouched",
       {kConverted, kLimits, kMaximal, kHeavy},
       [](Diagram which, int scale) { return std::make_unique<CApply>(which, scale, true, false); }},
      {"timersheet", {kMaximal}, SheetOfType(kDearestTimerType)},
      {"contactsheet", {kLimits}, SheetOfType(kTypeMakeContact)},
      {"analogsheet", {kLimits}, SheetOfType(kTypeAnalogContact)},
      {"breaksheet", {kLimits}, SheetOfType(kTypeBreakContact)},
      {"renumber",
       {kReaders},
       [](Diagram which, int scale) { return std::make_unique<CRenumber>(which, scale, false); }},
      {"simrenumber",
       {kReaders},
       [](Diagram which, int scale) { return std::make_unique<CRenumber>(which, scale, true); }},
  };
  return commands;
}

[[gnu::noinline]] void RunMeasured(CRun& run) {
  run.Run();
}

// What the last run failed to do (nullptr: it did its work).
const char* g_failed = nullptr;

// The thread's CPU seconds of one run.
double RunOnce(const Command& command, Diagram which, int scale) {
  std::unique_ptr<CRun> run = command.make(which, scale);
  // The command starts on a heap whose freed blocks are all merged: what the set-up left in
  // the allocator's fast bins depends on the length of names it formatted (the process's
  // number among them), and the command's first large allocation would merge them all inside
  // the count (a break contact's sheet at 4x took 6 % more with a process number of 4 digits than
  // with one of 5).
  malloc_trim(0);
  const double start = ThreadSeconds();
  RunMeasured(*run);
  const double seconds = ThreadSeconds() - start;
  g_failed = run->Done();
  return seconds;
}

bool Applies(const Command& command, Diagram which) {
  for (Diagram d : command.diagrams)
    if (d == which) return true;
  return false;
}

// Prints the table; false when a command did not do its work.
bool PrintTable() {
  std::vector<std::string> failures;
  std::printf("CPU ms of the commands (least of the runs); exponent of the growth from 1x to 8x\n");
  for (Diagram which : kDiagrams) {
    std::printf("\n%-12s", kDiagramNames[which]);
    for (int scale : kScales) std::printf(" %10dx", scale);
    std::printf("\n%-12s", "blocks");
    for (int scale : kScales) std::printf(" %11d", Build(which, scale)->m_blocks.GetCount());
    std::printf("  exponent\n");
    for (const Command& command : Commands()) {
      if (!Applies(command, which)) continue;
      std::printf("%-12s", command.name);
      double first = 0, last = 0;
      for (int scale : kScales) {
        double best = 1e9, total = 0;
        RunOnce(command, which, scale);  // warms the caches
        for (int run = 0; run < 7 && (run < 3 || total < 1.0); ++run) {
          const double t = RunOnce(command, which, scale);
          best = std::min(best, t);
          total += t;
        }
        if (scale == 1) first = best;
        last = best;
        std::printf(" %10.2f%s", best * 1e3, g_failed ? "!" : " ");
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

}  // namespace

// The program, on a stack that lies at the same place within its page on every run.
[[gnu::noinline]] int Main(int argc, char** argv) {
  // Saves and their records go to a folder of this run's own.
  char folder[] = "/tmp/bench_command_growth_XXXXXX";
  if (!mkdtemp(folder)) {
    std::fprintf(stderr, "no folder %s for the saves: %s\n", folder, std::strerror(errno));
    return 2;
  }
  g_folder = folder;
  // The environment is the program's own: what the heap holds before a command does not
  // depend on how many variables the caller's has.
  clearenv();
  setenv("TMPDIR", folder, 1);
  setenv("XDG_STATE_HOME", folder, 1);
  struct Cleanup {
    ~Cleanup() {
      std::error_code error;
      std::filesystem::remove_all(g_folder, error);
    }
  } cleanup;
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  if (argc >= 2 && std::strncmp(argv[1], "--only=", 7) == 0) {
    const std::string spec = argv[1] + 7;
    const size_t a = spec.find('/'), b = spec.rfind('/');
    const std::string name = spec.substr(0, a), diagram = spec.substr(a + 1, b - a - 1);
    const int scale = std::atoi(spec.c_str() + b + 1);
    for (const Command& command : Commands()) {
      if (name != command.name) continue;
      for (Diagram which : kDiagrams) {
        if (diagram != kDiagramNames[which] || !Applies(command, which)) continue;
        std::printf("%s on %s at %dx: %.2f ms\n", command.name, kDiagramNames[which], scale,
                    RunOnce(command, which, scale) * 1e3);
        for (const CString& text : sink.texts()) std::printf("message: %s\n", text.ToUtf8().c_str());
        if (g_failed) std::printf("! the command %s\n", g_failed);
        return g_failed ? 1 : 0;
      }
    }
    std::fprintf(stderr, "no such command, diagram or scale: %s\n", spec.c_str());
    return 2;
  }
  if (argc >= 2) {
    std::fprintf(stderr, "unknown argument \"%s\" (the one argument taken is --only=)\n", argv[1]);
    return 2;
  }
  return PrintTable() ? 0 : 1;
}

// A command's count depends on nothing of where the caller's environment put the stack: the
// program runs below a pad that puts its frames at the same place within a page on every run
// (a copy's instructions depend on how its ends lie within a page's lines), and the heap keeps
// its objects at the same places within their pages too.
int main(int argc, char** argv) {
  const auto at = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  void* pad = alloca(at % 4096 + 64);
  asm volatile("" : : "r"(pad) : "memory");
  return Main(argc, argv);
}
