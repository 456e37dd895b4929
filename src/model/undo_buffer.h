// CUndoBuffer: the undo store of one document. After every completed edit the
// editing code asks it to write the whole document (a complete diagram file)
// into the next numbered snapshot; Undo and Redo read the previous or next
// snapshot back into the same document object. Up to 30 steps are kept.
//
// The snapshots live in a folder of their own under the temporary folder,
// created (uniquely, readable only by the user, named with the process number and
// locked while the store lives) with the first snapshot and removed with the store. Only the snapshot files
// that the store wrote are ever deleted. A snapshot is written under a temporary name and renamed, so a
// failed write keeps the step that was there.
//
// Snapshot numbers 0 .. 30 are logical: they map onto 31 files used as a
// ring, so that dropping the oldest step when the store is full renames
// nothing (there is no rename cascade that could stop half way).
//
// Undo and Redo set the document's diagram aside while a snapshot loads and
// give it back when the load fails: a missing or damaged snapshot leaves the
// diagram as it is (the same objects), is reported through the message sink
// and keeps the current step. A reload empties the power-bus list and the two ladder
// maps first and tells the reload listener (the views of the document) to reset
// their scroll sizes and message slots.
//
// The store also keeps the mark of unsaved changes, and is the only writer of
// it: it knows the bytes the document's file holds (those last opened or saved),
// and each step and each reload marks the document exactly when Save would write
// other bytes, the zoom left out. A step that changes nothing leaves the mark as
// it was; an Undo back to the bytes of the file clears it. A document whose file
// does not hold what it shows (a repair on opening, an upload, a conversion)
// stays marked until it is saved.
//
// The zoom is the view's: the file keeps it and Save writes it, but a zoom alone
// never marks the diagram (it needs nothing of the store), and Undo and Redo
// bring back the diagram with the zoom the view has now.
//
// A value the user sets during a simulation with a control (the Inputs bar, the value
// pop-up) is a step too, and the values one control passes on the way (a drag, a field's
// typing) are one step of that simulation (SaveSettingStep). Its first value writes the
// step as any step; each further value writes into that step's file only the bytes of
// the record (or the operand's setting) it sets, and sets the mark from those bytes and
// what the file holds there: a value costs what its block's record costs, however large
// the diagram. Values back where the control's first one started take the step out of
// the history again, and the mark with it.
#pragma once

#include <bitset>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/composed_text.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CBlockObj;
class CZaradDoc;

// A piece of what Save writes that a user's value sets: the record of a block, or (block
// null) the simulation setting of a ladder operand.
struct SavedPiece {
  const CBlockObj* block = nullptr;
  UINT operand = 0;
  friend bool operator==(const SavedPiece&, const SavedPiece&) = default;
};

// What the views of a document do after an Undo or Redo reloaded it: set the
// scroll size from the document's m_rcDiagram and rebuild the message-slot
// flags from its message-text blocks. The gui installs one; none by default.
class CUndoReloadListener {
 public:
  virtual ~CUndoReloadListener() = default;
  virtual void OnDocumentReloaded(CZaradDoc* doc) = 0;
};

// Installs the listener (null removes it) and returns the previous one.
CUndoReloadListener* SetUndoReloadListener(CUndoReloadListener* listener);

// Removes from the temporary folder the snapshot folders that stores of this user left
// when their program died (a crash, kill -9): only the user's own private folders whose
// process is gone and whose lock no one holds, and in them only snapshot files (a folder
// holding anything else stays). The first store of a process calls it. Returns the
// number of folders removed.
int RemoveLeftUndoFolders(const CString& tempFolder);

class CUndoBuffer {
 public:
  static constexpr int kMaxIndex = 30;              // snapshot numbers 0 .. 30
  static constexpr int kSlotCount = kMaxIndex + 1;  // files of the ring

  CUndoBuffer();
  // Deletes the snapshot files the store wrote and its folder (when empty).
  ~CUndoBuffer();
  CUndoBuffer(const CUndoBuffer&) = delete;
  CUndoBuffer& operator=(const CUndoBuffer&) = delete;

  // Writes doc as the snapshot after the current one, which becomes the newest:
  // the redo steps beyond the current one are dropped. When the current step is
  // number 30, the oldest step is dropped first. On failure the result is FALSE
  // and the diagram has an edit that no step holds: Undo and Redo are unavailable
  // (said once, with the first failure) until a snapshot is written again, which
  // then holds every edit since the last step. When the folder of the snapshots
  // is gone or is no longer the one the store made, the earlier steps are lost: a
  // new private folder is made and the history starts again from this snapshot.
  BOOL SaveSnapshot(CZaradDoc* doc);
  // A value the user set with a control during a simulation (a value of the Inputs bar,
  // the value pop-up's slider): control names the control (the same for each value it
  // passes), pieces what of the document the value set, before their bytes before it
  // (CSimulationRecords::PieceBytes). A value that changed none of them is no step. The
  // first value of a control is a step as SaveSnapshot makes it; a value of the same
  // control in the same simulation right after it, with nothing else between (no other
  // step, Undo, Redo or save), goes into that step: its pieces' bytes are written into the
  // step's file where they lie, and the mark is set from them. When the pieces hold again
  // what they held before the first value, the step leaves the history (and comes back
  // with the next value that differs). Outside a simulation (no kept records) each value
  // writes the step whole. FALSE as for SaveSnapshot.
  BOOL SaveSettingStep(CZaradDoc* doc, unsigned long long control, std::span<const SavedPiece> pieces,
                       std::span<const std::vector<BYTE>> before);
  // What the document's file holds when the history restarts.
  enum class Baseline {
    kFileHolds,  // the document as it is now: it opens unmarked
    kUnsaved,    // nothing of it: it stays marked until it is saved
  };
  // Drops every step and starts the history again with doc as number 0
  // (nothing to undo), as for a document built by a command in one go.
  BOOL RestartWith(CZaradDoc* doc, Baseline baseline);
  // The document as it is now is what its file holds and where its history starts:
  // a new document as it was made (a ladder's power bus included), which Undo back to
  // number 0 gives again, unmarked.
  void SetBaseline(CZaradDoc* doc);
  // The document's own file was just written with the bytes of doc's last
  // SaveToBuffer (which it no longer holds after this): the mark goes.
  void NoteSaved(CZaradDoc* doc);
  // How many times the store has written the mark so far (each step, reload and save):
  // a caller tells from it whether the mark was written since it looked.
  unsigned GetMarkWrites() const { return m_nMarkWrites; }
  // Reloads the previous snapshot into the document. Going back to number 0
  // of a new document whose first snapshot was never dropped gives the document as
  // it was made (SetBaseline; the empty diagram where none was set). FALSE when
  // there is no document, nothing to undo, or the snapshot cannot be read
  // (reported; the diagram and the step stay as they are).
  BOOL Undo();
  // Reloads the next snapshot; FALSE as for Undo.
  BOOL Redo();
  BOOL CanUndo() const { return (!m_bUnsavedEdit && m_nIndex > 0) ? TRUE : FALSE; }
  BOOL CanRedo() const {
    return (!m_bUnsavedEdit && m_nIndex >= 0 && m_nTop > 0 && m_nIndex < m_nTop) ? TRUE : FALSE;
  }
  // The diagram holds an edit that no step has (a snapshot could not be written):
  // Undo and Redo stay offered, and say why they cannot run.
  bool IsUnavailable() const { return m_bUnsavedEdit; }
  // m_strSuffix: "." and a stamp of the local time (part of the folder's name).
  void MakeSuffix();

  // The folder of the snapshots (ending in '/'); empty before the first snapshot.
  const CString& GetFolder() const { return m_strFolder; }
  // The file that holds snapshot number index (0 .. 30) now.
  CString GetSnapshotPath(int index) const;

  // ---- Members, in declaration order -----------------------------------------
  int m_nIndex = 0;             // snapshot the document shows now, 0 .. 30
  CString m_strPath;            // the path last built (folder or snapshot file)
  CZaradDoc* m_pDoc = nullptr;  // document of the last SaveSnapshot; not owned
  CString m_strTempPath;        // the temporary folder, ending in '/'
  int m_nTop = 0;               // newest snapshot written; 0 when none
  CString m_strSuffix;          // "." and the instance stamp

 private:
  int SlotOf(int index) const { return (m_nBase + index) % kSlotCount; }
  // The file of a ring slot: "%03d.tmp" and the suffix in the folder.
  CString SlotPath(int slot) const;
  // Makes the folder of the snapshots when there is none; false with the reason.
  bool EnsureFolder(std::string* error);
  // Whether the folder is still the one the store made (same file, a folder, the user's).
  bool FolderIsOurs() const;
  // Forgets the steps of a folder that is gone or was replaced; nothing in it is touched.
  void ForgetFolder();
  // Brings the document to snapshot index; false (reported) when it cannot.
  bool LoadSnapshot(int index, bool undo);
  // Marks the diagram as holding an edit no step has, says so once; FALSE.
  BOOL SnapshotFailed(const CComposedText& reason);
  // While steps are unavailable: says so for Undo (or Redo) and gives true.
  bool SayUnavailable(bool undo) const;
  // Deletes the file of a ring slot when the store wrote it.
  void RemoveSlotFile(int slot);
  // Whether Save, writing bytes (whose zoom lies at zoomAt), would write other bytes than
  // the document's file holds, the zoom left out.
  bool DiffersFromFile(const std::vector<BYTE>& bytes, size_t zoomAt) const;
  // The document's file holds the bytes of doc's last SaveToBuffer.
  void TakeFileBuffer(CZaradDoc* doc);
  // Writes the document as a step: the step after the current one, or (replace not
  // negative) in the place of step replace. *written (when given) gets the bytes written,
  // the document's buffer.
  BOOL WriteStep(CZaradDoc* doc, int replace, const std::vector<BYTE>** written);
  // Where the values of a setting go (SaveSettingStep).
  struct SettingChain {
    unsigned long long simulation = 0;  // CSimulationRecords::GetSimulation; 0 outside one
    unsigned long long control = 0;
    std::vector<SavedPiece> pieces;
    int index = 0;                         // the step that holds the setting
    bool shown = true;                     // the step is in the history
    bool patchable = false;                // the pieces lie in the step's file at `at`
    bool outside = true;                   // Save's bytes differ from the file's apart from the pieces
    size_t size = 0;                       // the step's bytes
    std::vector<size_t> at;                // where each piece lies in the step's bytes
    std::vector<std::vector<BYTE>> start;  // the pieces before the first value
    std::vector<std::vector<BYTE>> now;    // the pieces as the step's file holds them
  };
  // The chain of the step just written from bytes: where its pieces lie in them, and
  // whether Save's bytes differ from the file's apart from them.
  void LocatePieces(CZaradDoc* doc, SettingChain& chain, const std::vector<BYTE>& bytes);
  // Writes bytes into the file of step index at offset at; false when it cannot (the file
  // is not the step's any more, a write failed).
  bool PatchStep(int index, size_t size, size_t at, std::span<const BYTE> bytes);
  // A further value of the chain's setting whose pieces are now.
  BOOL ContinueSetting(CZaradDoc* doc, std::vector<std::vector<BYTE>> now);
  // Sets the mark of doc from the bytes Save would write now (doc's last store or load).
  void Mark(CZaradDoc* doc, const std::vector<BYTE>& bytes);
  // The same after storing the document (marked where it cannot be stored).
  void MarkChange(CZaradDoc* doc);
  // The one place the mark is written.
  void WriteMark(CZaradDoc* doc, bool modified);
  // The window's word on the mark (a window closed without saving): CZaradDoc's
  // SetModifiedFlag, which only the shell reaches.
  friend class CZaradDoc;
  void SetMarkFromShell(CZaradDoc* doc, bool modified) { WriteMark(doc, modified); }

  CString m_strFolder;                // created folder, ending in '/'
  int m_nBase = 0;                    // ring slot of snapshot number 0
  std::bitset<kSlotCount> m_written;  // ring slots whose file the store wrote
  int m_folderFd = -1;                // the folder the store made, held open
  bool m_bUnsavedEdit = false;        // the diagram holds an edit whose snapshot failed
  CComposedText m_failure;            // why the last snapshot failed
  bool m_bEmptyStart = true;          // number 0, when never written, is the start below
  // A new document as it was made (SetBaseline), number 0 of its history; empty when
  // none was set (number 0 is then the empty diagram).
  std::vector<BYTE> m_startBytes;
  // What the document's file holds, as Save writes it. The document's own buffer of its
  // last bytes is taken in exchange for this one's, so that no opening or save copies them.
  std::vector<BYTE> m_fileBytes;
  size_t m_nFileZoomAt = 0;             // where the zoom lies in m_fileBytes
  bool m_bFileKnown = false;            // m_fileBytes holds it; otherwise the file holds none of it
  bool m_bTakeBaseline = false;         // the next snapshot is what the file holds
  unsigned m_nMarkWrites = 0;           // GetMarkWrites
  std::optional<SettingChain> m_chain;  // the setting whose values go into the newest step
};
