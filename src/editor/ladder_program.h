// CLadderProgram: what a ladder diagram's simulation runs. The device runs
// the program PC->Device sends, the ladder's conversion to function blocks;
// so the simulation of a ladder builds that program (in memory, never shown)
// and runs it with the function-block scan, then shows its states on the
// ladder's elements. The ladder's own function blocks, the data log and the
// message texts are scanned in the program in place of their copies (they
// keep their state, their parameters and their value boxes); while the
// program's driver works on them they carry the program's links, and the
// ladder's links at every other time. The ladder document itself is never
// changed.
#pragma once

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "editor/scan_driver.h"
#include "model/block_obj.h"
#include "platform/composed_text.h"

class CBlockObj;
class CZaradDoc;

class CLadderProgram {
 public:
  // Builds the program of the ladder and its driver; the ladder must outlive
  // it. order: the ladder's blocks in its scan order (a contact after the
  // contacts that feed it).
  CLadderProgram(CZaradDoc* ladder, CScanDriver* shown, std::span<CBlockObj* const> order);
  ~CLadderProgram();
  CLadderProgram(const CLadderProgram&) = delete;
  CLadderProgram& operator=(const CLadderProgram&) = delete;

  CScanDriver& Driver() { return *m_driver; }
  const CScanDriver& Driver() const { return *m_driver; }
  CZaradDoc& Program() { return *m_program; }

  // While it lives, the ladder's function blocks carry the program's links.
  class Links {
   public:
    explicit Links(CLadderProgram& p) : m_p(p) { m_p.SwapLinks(); }
    ~Links() { m_p.SwapLinks(); }
    Links(const Links&) = delete;
    Links& operator=(const Links&) = delete;

   private:
    CLadderProgram& m_p;
  };

  // Before a scan of the program: the inputs the user set on the ladder's
  // contacts (the Inputs bar, clicks, analog and frequency values) go to the
  // program's input blocks.
  void PushInputs();
  // Right before a scan of the program (and once on entering): the states of
  // the operands that some contact's rung reads before they take this scan's.
  void KeepStatesBeforeScan();
  // After it: the program's states onto the ladder's elements. Coils and
  // analog outputs show the outputs they drive. A contact shows its operand
  // as the program read it for the contact's rung in that scan: a gate or an
  // output that runs before the operand's block (an output or flag read by a
  // gate, a function block read by a gate numbered before it) reads it as the
  // scan before left it, else as this scan left it; input contacts follow
  // their input blocks (a power cut clears them). So the power flow drawn
  // along each rung is what the program computed for its coil. Each contact
  // passes its rung's power flow on. view: the context of the ladder's scan
  // (its index and nodes).
  void ShowStates(CViewContext* view);
  // The limits of the device that the program passes (none when it fits).
  const std::vector<CComposedText>& LimitsPassed() const { return m_limitsPassed; }
  // Whether b is one of the ladder's blocks that the program scans itself.
  bool IsScanned(const CBlockObj* b) const { return m_scanned.count(b) != 0; }

 private:
  struct Scanned {
    CBlockObj* live;  // the ladder's block
    CBlockObj* copy;  // its copy in the program, never scanned
  };
  // A digital or analog input of the program and the ladder's contacts on it.
  struct Input {
    CBlockObj* block;
    std::vector<CBlockObj*> contacts;
    int pushed = 0;  // the state last given to the block
  };
  enum ShownKind { kContact, kAnalogContact, kCoil, kAnalogOutput, kOther };
  struct Shown {
    CBlockObj* element;
    const CBlockObj* source;  // what it shows; null: nothing (a make contact stays open)
    ShownKind kind;
    int before = -1;  // a contact whose rung reads the state before the scan: its m_before slot
  };

  // The first block of each number of a document.
  struct Numbers;
  void SwapLinks();
  // The program's block whose state a ladder element shows; null for none.
  const CBlockObj* SourceOf(const CBlockObj* element, const Numbers& ladder, const Numbers& program) const;

  // Passes the ladder's parameter-sheet reports on; the bars are the ladder's own.
  class Sink : public CSimBarSink {
   public:
    explicit Sink(CScanDriver* shown) : m_shown(shown) {}
    int ShowCurrentParameterValue(CBlockObj* block) override {
      return m_shown->ShowCurrentParameterValue(block);
    }

   private:
    CScanDriver* m_shown;
  };

  CZaradDoc* m_ladder;
  std::unique_ptr<CZaradDoc> m_program;
  std::unique_ptr<CScanDriver> m_driver;
  Sink m_sink;
  std::vector<Scanned> m_scannedList;
  std::unordered_map<const CBlockObj*, CBlockObj*> m_scanned;  // live -> copy
  std::vector<Input> m_digital;
  std::vector<Input> m_analog;
  std::vector<Shown> m_shown;
  // The operands read before they take the scan's state, and those states.
  std::vector<const CBlockObj*> m_beforeSources;
  std::vector<int> m_before;
  std::vector<CComposedText> m_limitsPassed;
};
