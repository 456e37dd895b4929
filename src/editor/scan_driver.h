// CScanDriver: the simulation of one diagram without a window. It does what
// the diagram view, its child frame and the Simulation bar do while a view
// simulates: it puts the blocks into evaluation order and gives them their
// start state, owns the simulated clock (25 ms per tick), keeps the run and
// step states, stamps pauses and shifts the start stamps when the run goes on,
// cuts and restores the power, and runs one scan per repaint. It is the
// CViewContext that blocks see during the scan; the Inputs and Outputs bar
// reports go to an optional sink.
//
// Threads: everything runs on one thread, the one that scans. The clock is
// advanced by Tick on that thread, so a scan never sees a half-advanced clock.
// A timer on another thread may call PostTick instead; the ticks it posts are
// applied at the start of the next Scan.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/ladder_nets.h"
#include "model/connector_pair_index.h"
#include "model/view_context.h"
#include "platform/composed_text.h"

class CBlockObj;
class CDC;
class COutputWireIndex;
class CLadderProgram;
class CZaradDoc;

// Receiver of what the simulation bars and open parameter sheets are shown.
class CSimBarSink {
 public:
  virtual ~CSimBarSink() = default;
  virtual void UpdateInputControl(CBlockObj* block) {}
  virtual void UpdateOutputControl(CBlockObj* block) {}
  virtual int ShowCurrentParameterValue(CBlockObj* block) { return 0; }
};

// Which controls of the Simulation bar are enabled in the driver's state
// (Power and Set Clock always are).
struct SimBarEnables {
  bool start = false, stop = false, suspend = false, step = false, edits = false;
  friend bool operator==(const SimBarEnables&, const SimBarEnables&) = default;
};

class CScanDriver : public CViewContext {
 public:
  static constexpr int kTickMs = 25;

  // The document is not owned and must outlive the driver.
  explicit CScanDriver(CZaradDoc* doc);
  ~CScanDriver() override;
  CScanDriver(const CScanDriver&) = delete;
  CScanDriver& operator=(const CScanDriver&) = delete;

  void SetSink(CSimBarSink* sink) { m_pSink = sink; }
  // The context the blocks are scanned and drawn in: the driver itself unless
  // an owner (the editor core) answers for it. Null restores the driver.
  void SetBlockContext(CViewContext* context) { m_pBlockContext = context ? context : this; }
  // Blocks scanned in place of blocks of the document (the key), each with
  // the number of the block it stands for (a ladder's program: the ladder's
  // own function blocks in place of their copies).
  void SetStandIns(std::unordered_map<const CBlockObj*, CBlockObj*> standIns);

  // ---- Entering and leaving simulation --------------------------------------
  // Marks the document simulating, restarts the clock at clockStart (the
  // frame uses the local time), sorts the blocks into evaluation order and
  // gives every block its start state, stamped with the restarted clock.
  // The simulation runs at once: running, not stepping, started.
  // A ladder diagram runs as the device runs it: its program (the conversion
  // PC->Device sends) is built and scanned by a driver of its own
  // (CLadderProgram), to which the clock, the Simulation bar and the power
  // go, and each scan shows the program's states on the ladder's elements.
  void EnterSimulation(const SYSTEMTIME& clockStart);
  // Returns every block to a quiet state: inputs and first output 0, no
  // walk pin, no restart request, analog inputs back at their minimum.
  void LeaveSimulation();
  bool IsSimulating() const { return m_bSimulating; }
  // A ladder diagram between entering and its program's first scan: nothing
  // has been worked out yet, so no power flow is shown (a coil cannot agree
  // with its rung before the scan that drives it).
  bool AwaitsFirstLadderScan() const { return m_ladder != nullptr && !m_bLadderScanned; }
  // A simulating ladder diagram whose program the device cannot take: the
  // limits it passes, a line each; none otherwise.
  std::vector<CComposedText> LadderLimitsPassed() const;
  // The document's blocks in evaluation order: operands, function blocks,
  // outputs, flags, analog outputs, analog flags, open connectors, male and
  // female connector halves, the data log; each group by ascending number, a
  // ladder's contacts after the contacts that feed them. The document's own
  // list stays as it is (entering and leaving simulation change nothing that
  // is saved).
  static std::vector<CBlockObj*> EvaluationOrder(const CZaradDoc& doc);
  // Where a block runs in that order: its group's place, then its number (a
  // ladder's contacts go by rung within the operands instead). A block of a
  // kind that no group names runs after the data log, with the others of such
  // kinds, by number.
  static std::pair<int, int> ScanPlace(const CBlockObj& block);

  // ---- The simulated clock (the child frame) --------------------------------
  // Advances the clock by 25 ms (a second boundary drops the excess, as the
  // frame does) and counts a step cycle when stepping by cycles. Call it on
  // the scanning thread, between scans. Nothing happens outside simulation.
  void Tick();
  // From any thread: one more tick to apply at the start of the next Scan.
  void PostTick() { m_nPendingTicks.fetch_add(1, std::memory_order_relaxed); }
  // The Set Clock dialog: the clock jumps; the next running scan shifts the
  // function blocks' start stamps by the jump.
  void SetSimulatedTime(const SYSTEMTIME& st);
  SYSTEMTIME GetPreviousSimulatedTime() const;

  // ---- The Simulation bar -----------------------------------------------------
  void Start();
  void Stop();
  void SuspendResume();
  // The Step button. unit: SIM_UNIT_CYCLES with a count of cycles, or a time
  // unit with the step remaining in its steps (hundredths of a second for
  // seconds, seconds for minutes, minutes for hours). While a step runs the
  // button ends it (suspended).
  void Step(int unit, int amount);
  // The Power button held down and released.
  void PowerDown();
  void PowerUp();
  bool IsStarted() const { return Runner().m_bStarted; }
  bool IsStopEnabled() const { return Runner().m_bStopEnabled; }
  bool IsPowerCut() const { return Runner().m_bPowerCut; }
  int GetStepRemaining() const { return Runner().m_nStepRemaining; }
  SimBarEnables GetBarEnables() const;

  // The step amount of the bar's "##:##" time edit in the unit's steps: for
  // seconds SS:hh in hundredths, for minutes MM:SS in seconds, for hours
  // HH:MM in minutes. Missing digits read as 0.
  static int ReadStepAmount(const CString& text, int unit);
  // The remaining step as the bar shows it: cycles "%d" (1 at 0), time units
  // "%02d:%02d" with the unit's letter ("00:95s", "01:30m", "01:30h").
  static CString FormatStepRemaining(int unit, int remaining);

  // ---- What the user sets between scans ----------------------------------------
  // Runs set (a value of the Inputs bar or the pop-up, and the range and raw value that
  // follow it) with the indexes the scans keep lent to the document: its connector pairs
  // and its blocks' output wires, so that the walk to the functions an input feeds
  // follows its wires and never looks through the diagram. Where the blocks or wires
  // changed since the last scan worked them out, the indexes are not lent (set then
  // makes its own).
  void WithScanIndexes(const std::function<void()>& set);

  // ---- The repaint -----------------------------------------------------------
  // One scan: pending ticks applied, the time step advanced, the scan time
  // copied once, every block handled by the run state in list order (stopped:
  // restamped and drawn only; suspended: pause stamp set, evaluated; running:
  // a paused function block's stamps moved by the pause, or by a clock jump,
  // then evaluated), the clock-set flag cleared, and restart requests
  // (m_nLatch1/m_nLatch2) applied with the time at the end of the scan. Every
  // block is evaluated by SimulateAndDraw: its value text and its live value
  // for open parameter sheets follow, and with a device context it is drawn.
  void Scan(CDC* dc = nullptr);
  // count times Tick and Scan.
  void Run(int count);

  // ---- Keeping pace with the wall clock ------------------------------------------
  // A timer event that came elapsedMs of wall time after the previous one:
  // the ticks it owes, one for every whole 25 ms of wall time not yet made
  // up, so that the simulated clock keeps pace with the wall clock when
  // events come late or are lost. At most kMaxCatchUpTicks per event; time
  // owed beyond them is dropped, so a program that stalled does not race
  // afterwards. What is left under a tick waits for the next event. The
  // caller runs each tick with its own scan (Tick, Scan), so stepping keeps
  // its own pace: each tick counts its cycle and each scan its part of a
  // time step.
  int TakeOwedTicks(LONGLONG elapsedMs);
  static constexpr int kMaxCatchUpTicks = 8;
  // A timer event may come this early and still count its tick.
  static constexpr int kPaceToleranceMs = 2;

  // ---- CViewContext ------------------------------------------------------------
  CZaradDoc* GetDocument() const override { return m_pDoc; }
  SYSTEMTIME GetScanTime() const override { return Runner().m_stScanTime; }
  int GetEditMode() const override { return m_bSimulating ? MODE_SIMULATION : MODE_SELECT; }
  SYSTEMTIME GetSimulatedTime() const override { return Runner().m_stClock; }
  CString FormatSimulatedTime(BOOL abbreviateMonth, int format) const override;
  int GetSimRunState() const override { return Runner().m_nRunState; }
  int GetSimStepState() const override { return Runner().m_nStepState; }
  int GetSimStepUnit() const override { return Runner().m_nStepUnit; }
  CBlockObj* FindBlock(int number) const override;
  // During a scan: the same from scan to scan while the blocks, their order,
  // types, numbers and input links stay as they were (a block's class follows
  // its type); 0 outside a scan. The links are compared with the last scan's
  // once per scan, when a block first asks.
  unsigned long long GetLinkGeneration() const override;
  // A ladder diagram's parallel branches (CLadderNets), built with the order.
  std::span<const CBlockObj* const> GetInputFeeders(const CBlockObj* block, int pin) const override {
    return m_nets.Feeders(block, pin);
  }
  bool HasInputFeeders() const override { return !m_nets.IsEmpty(); }
  // While a ladder diagram simulates, the wires that its nodes carry power
  // along now (CLadderNets::WirePower); false otherwise, or when the wires or
  // blocks changed since the nodes were built.
  bool GetWirePower(std::span<const CConnectLineObj* const> wires, std::vector<char>* power) const override;
  void UpdateInputControl(CBlockObj* block) override;
  void UpdateOutputControl(CBlockObj* block) override;
  int ShowCurrentParameterValue(CBlockObj* block) override;

  // The frame's clock texts for any time (formats 0 to 3; others give "").
  static CString FormatTime(const SYSTEMTIME& st, BOOL abbreviateMonth, int format);
  // The widest text FormatTime gives in a format for a year of four digits, as width
  // measures texts (a window's font): of every weekday, month and half of the day, each
  // number at its most digits and every digit the widest one. A place that shows the clock
  // as wide as this shows every time the clock comes to, however its texts grow as it runs
  // (a minute's or second's one digit becoming two, "AM" becoming "PM", a longer name).
  static CString WidestTimeText(BOOL abbreviateMonth, int format,
                                const std::function<int(const CString&)>& width);

 private:
  // The driver that runs the blocks: a ladder's program's, else this one.
  const CScanDriver& Runner() const;
  // A ladder's scan: the inputs to its program, one scan of the program, its
  // states onto the ladder's elements (drawn with a device context).
  void ScanLadder(CDC* dc);
  void ShowLadder(CDC* dc);
  void ApplyPendingTicks();
  void StepTick();                  // a counted step cycle (stepping by cycles)
  void TimeStepTick(bool initial);  // a time step's progress (every scan)
  void EndStep();                   // a step ran out: suspended, ready to step
  void RestartFunctionBlocks();     // run or step start from the stopped state
  void SaveAndClearPins();
  void RestorePins();
  // Works out what the scan rests on from the document as it is now: its
  // connector pairs, a ladder's nodes, the evaluation order (m_numbered) and
  // the number index.
  void Prepare();
  // Before a scan: compares the block list, the wires and the blocks' numbers
  // with those the order was worked out for, and works it out again when they
  // differ.
  void RefreshIndex();
  // The blocks in evaluation order, worked out again first when the block
  // list changed since.
  std::span<CBlockObj* const> Ordered();
  static std::vector<CBlockObj*> EvaluationOrder(const CZaradDoc& doc, const CLadderNets& nets);
  // What the link generation rests on: writes the block's words of m_links at
  // `at`; true when they differ from the words kept there.
  static bool NoteLinks(const CBlockObj* b, int* at);
  // A pass of its own over the blocks of the scan when the links were not
  // compared with the index; then TakeLinks.
  void CheckLinks() const;
  // After a comparison: a new generation unless m_links stayed the same
  // (`same`) and still holds for the blocks of m_numbered.
  void TakeLinks(bool same) const;
  void BuildIndex();
  void ClearIndex();

  CZaradDoc* m_pDoc;
  CSimBarSink* m_pSink = nullptr;
  CViewContext* m_pBlockContext = this;
  bool m_bSimulating = false;

  SYSTEMTIME m_stClock{};      // the simulated clock
  SYSTEMTIME m_stPrevClock{};  // the clock before the last SetSimulatedTime
  SYSTEMTIME m_stStepMark{};   // when the last step cycle was counted
  SYSTEMTIME m_stScanTime{};   // the clock as the current scan read it
  bool m_bClockSet = false;
  std::atomic<int> m_nPendingTicks{0};
  LONGLONG m_nOwedMs = 0;  // wall time not yet made up by ticks (TakeOwedTicks)

  int m_nRunState = SIM_RUNNING;
  int m_nStepState = SIM_STEP_OFF;
  int m_nStepUnit = SIM_UNIT_CYCLES;
  int m_nStepRemaining = 0;
  SYSTEMTIME m_stLastStep{};
  bool m_bStarted = true;
  bool m_bStopEnabled = true;
  bool m_bPowerCut = false;
  int m_nSavedRunState = SIM_RUNNING;
  int m_nSavedStepState = SIM_STEP_OFF;

  // Number -> block during a scan (numbers 0..kDirectNumbers-1 in a table).
  // It is kept from scan to scan while the blocks and their numbers stay as
  // m_numbered saw them.
  static constexpr int kDirectNumbers = 1 << 16;
  bool m_bIndexed = false;     // the index answers FindBlock (in a scan, while blocks start)
  bool m_bScanning = false;    // inside a scan
  bool m_bIndexValid = false;  // the index, the pairs, the nodes and the order match m_numbered
  // Per block in evaluation order its number, the power bus first.
  std::vector<std::pair<CBlockObj*, int>> m_numbered;
  std::vector<CBlockObj*> m_order;             // the blocks of m_numbered (without the power bus)
  unsigned long long m_nBlockListChanges = 0;  // the block list's change count m_numbered holds for
  unsigned long long m_nWireChanges = 0;       // the wire list's change count the pairs and nodes hold for
  // The link generation and what it rests on: per block in list order (the
  // power bus first) its type, input count, first linked pin and input links.
  // Compared at most once per scan.
  static constexpr int kLinkSources = 10;  // kMaxInputPins
  static constexpr size_t kLinkWords = 3 + kLinkSources;
  mutable std::vector<int> m_links;
  mutable bool m_bLinksValid = false;    // m_nLinkGeneration matches m_links and m_numbered
  mutable bool m_bLinksChecked = false;  // compared in this scan
  mutable bool m_bLinksAsked = false;    // a block asked in this scan
  mutable unsigned long long m_nLinkGeneration = 0;
  std::vector<CBlockObj*> m_direct;
  std::vector<int> m_used;
  std::unordered_map<int, CBlockObj*> m_other;
  CConnectorPairIndex m_pairs;  // the connector pairs, lent to the document in a scan
  // The blocks' output wires (WithScanIndexes), built when first asked, and the wire list's
  // change count it holds for.
  std::unique_ptr<COutputWireIndex> m_pOutputWires;
  unsigned long long m_nOutputWireChanges = 0;
  CLadderNets m_nets;                 // the rungs' nodes of a ladder diagram
  std::vector<CBlockObj*> m_latched;  // scratch of a scan: blocks with restart requests
  std::unordered_map<const CBlockObj*, CBlockObj*> m_standIns;
  std::unique_ptr<CLadderProgram> m_ladder;  // while a ladder diagram simulates
  bool m_bLadderScanned = false;             // its program ran a scan since entering
};
