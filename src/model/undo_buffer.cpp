// The undo store: snapshot files in a ring of 31 slots, the set-aside that
// guards every reload, and the fix-ups after one.
#include "model/undo_buffer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "model/diagram_limits.h"
#include "model/owning_list.h"
#include "model/simulation_records.h"
#include "model/zarad_doc.h"
#include "platform/archive.h"
#include "platform/composed_text.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/ms_clock.h"
#include "platform/paths.h"

namespace {

CUndoReloadListener* g_reloadListener = nullptr;

std::filesystem::path ToFsPath(const CString& path) {
  return std::filesystem::path(path.ToUtf8());
}

void Report(const CComposedText& text) {
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Empties everything a snapshot brings back: the lists (power bus included)
// and the ladder maps, so that nothing of the state being left survives.
void ClearDiagram(CZaradDoc* doc) {
  doc->DeleteContents();
  doc->m_operandNames.clear();
  doc->m_analogSimSettings.clear();
}

template <typename T>
void MoveAll(COwningList<T>& from, COwningList<T>& to) {
  while (std::unique_ptr<T> obj = from.DetachHead()) to.AddTail(std::move(obj));
}

// The lists and ladder maps of a document, taken out of it. The objects keep
// every pointer they hold (to each other and to their document), so that they
// can go back unchanged; otherwise they are deleted in DeleteContents order.
class CHeldDiagram {
 public:
  explicit CHeldDiagram(CZaradDoc* doc) {
    MoveAll(doc->m_blocks, m_blocks);
    MoveAll(doc->m_connections, m_connections);
    MoveAll(doc->m_comments, m_comments);
    MoveAll(doc->m_powerBus, m_powerBus);
    m_operandNames.swap(doc->m_operandNames);
    m_analogSimSettings.swap(doc->m_analogSimSettings);
  }
  ~CHeldDiagram() {
    m_blocks.DeleteAll();
    m_connections.DeleteAll();
    m_comments.DeleteAll();
    m_powerBus.DeleteAll();
  }
  CHeldDiagram(const CHeldDiagram&) = delete;
  CHeldDiagram& operator=(const CHeldDiagram&) = delete;

  // Gives the document its diagram back in place of whatever it holds now.
  void PutBack(CZaradDoc* doc) {
    ClearDiagram(doc);
    MoveAll(m_blocks, doc->m_blocks);
    MoveAll(m_connections, doc->m_connections);
    MoveAll(m_comments, doc->m_comments);
    MoveAll(m_powerBus, doc->m_powerBus);
    m_operandNames.swap(doc->m_operandNames);
    m_analogSimSettings.swap(doc->m_analogSimSettings);
  }

 private:
  COwningList<CBlockObj> m_blocks;
  COwningList<CConnectLineObj> m_connections;
  COwningList<CBlockComment> m_comments;
  COwningList<CBlockObj> m_powerBus;
  std::map<UINT, CString> m_operandNames;
  std::map<UINT, AnalogSimSetting> m_analogSimSettings;
};

}  // namespace

CUndoReloadListener* SetUndoReloadListener(CUndoReloadListener* listener) {
  CUndoReloadListener* previous = g_reloadListener;
  g_reloadListener = listener;
  return previous;
}

CUndoBuffer::CUndoBuffer() {
  m_strTempPath = GetTempFolder();
  m_strTempPath.Trim();
  MakeSuffix();
}

CUndoBuffer::~CUndoBuffer() {
  // A folder gone or someone else's now holds nothing that is ours to delete.
  if (FolderIsOurs()) {
    m_nTop = m_nIndex = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) RemoveSlotFile(slot);
    std::error_code ec;
    std::filesystem::remove(ToFsPath(m_strFolder), ec);  // only when empty: others' files stay
  }
  if (m_folderFd >= 0) ::close(m_folderFd);
}

void CUndoBuffer::MakeSuffix() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  const int64_t stamp = int64_t{st.wYear} * 1000000 + int64_t{st.wMonth} * 100000 + int64_t{st.wDay} * 10000 +
                        int64_t{st.wHour} * 1000 + int64_t{st.wMinute} * 100 + int64_t{st.wSecond} * 10 +
                        st.wMilliseconds;
  // The stamp is kept in 32 bits, wrapping as the signed arithmetic of old did.
  const auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(stamp));
  m_strSuffix.Format(u".%d", static_cast<int>(wrapped));
}

CString CUndoBuffer::SlotPath(int slot) const {
  return m_strFolder + FormatString(u"%03d.tmp", slot) + m_strSuffix;
}

CString CUndoBuffer::GetSnapshotPath(int index) const {
  if (m_strFolder.IsEmpty() || index < 0 || index > kMaxIndex) return CString();
  return SlotPath(SlotOf(index));
}

namespace {

constexpr char kFolderPrefix[] = "RivirIrud";

// "NNN.tmp..." : a snapshot file or the temporary file of one being written.
bool IsSnapshotFileName(std::string_view name) {
  return name.size() > 7 && std::isdigit(static_cast<unsigned char>(name[0])) &&
         std::isdigit(static_cast<unsigned char>(name[1])) &&
         std::isdigit(static_cast<unsigned char>(name[2])) && name.substr(3, 4) == ".tmp";
}

// The process number of a folder name "RivirIrud<suffix>.<pid>-XXXXXX"; 0 for another form.
long PidOfFolder(std::string_view name) {
  if (name.substr(0, sizeof kFolderPrefix - 1) != kFolderPrefix) return 0;
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return 0;
  const std::string_view rest = name.substr(dot + 1);
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 10) return 0;
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

}  // namespace

int RemoveLeftUndoFolders(const CString& tempFolder) {
  const int tempFd = ::open(tempFolder.ToUtf8().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tempFd < 0) return 0;
  int removed = 0;
  for (const std::string& name : FolderEntries(tempFd)) {
    const long pid = PidOfFolder(name);
    if (pid == 0) continue;
    const int fd = ::openat(tempFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st = {};
    // Only the user's own private folders, and only when their process is gone.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        IsLeftBehind(fd, pid)) {
      for (const std::string& file : FolderEntries(fd)) {
        struct stat fst = {};
        if (IsSnapshotFileName(file) && ::fstatat(fd, file.c_str(), &fst, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(fst.st_mode))
          ::unlinkat(fd, file.c_str(), 0);
      }
      // Whatever else lies in it keeps the folder.
      struct stat again = {};
      if (::fstatat(tempFd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_ino == st.st_ino &&
          again.st_dev == st.st_dev && ::unlinkat(tempFd, name.c_str(), AT_REMOVEDIR) == 0)
        ++removed;
    }
    ::close(fd);
  }
  ::close(tempFd);
  return removed;
}

bool CUndoBuffer::EnsureFolder(std::string* error) {
  if (!m_strFolder.IsEmpty()) return true;
  // The first store of a process clears what dead instances of the user left.
  static const bool cleaned = (RemoveLeftUndoFolders(m_strTempPath), true);
  (void)cleaned;
  // The folder carries the process number, and the store holds a lock on it while it
  // lives, so that a later instance can tell a folder whose owner is gone.
  const CString prefix =
      CString(u"RivirIrud") + m_strSuffix + FormatString(u".%d-", static_cast<int>(::getpid()));
  CString folder = MakeUniqueFolder(m_strTempPath, prefix, error);
  if (folder.IsEmpty()) {
    *error = TableText(u"The undo steps cannot be kept: %s", AsIs(*error)).Shown().ToUtf8();
    return false;
  }
  // Held open for the store's life: while it is open its inode cannot be handed to a
  // folder made later at the same path, so comparing the two tells them apart.
  m_folderFd = ::open(folder.ToUtf8().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (m_folderFd < 0) {
    *error =
        TableText(u"The undo steps cannot be kept: the folder %s vanished.", AsIs(folder)).Shown().ToUtf8();
    return false;
  }
  ::flock(m_folderFd, LOCK_SH | LOCK_NB);
  m_strFolder = folder;
  m_strPath = folder;
  return true;
}

bool CUndoBuffer::FolderIsOurs() const {
  struct stat held = {};
  struct stat st = {};
  return m_folderFd >= 0 && ::fstat(m_folderFd, &held) == 0 &&
         ::lstat(m_strFolder.ToUtf8().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         st.st_dev == held.st_dev && st.st_ino == held.st_ino;
}

void CUndoBuffer::ForgetFolder() {
  m_chain.reset();
  if (m_folderFd >= 0) ::close(m_folderFd);
  m_folderFd = -1;
  m_written.reset();
  m_strFolder.Empty();
  m_nBase = 0;
  m_nIndex = m_nTop = 0;
  m_bEmptyStart = false;
  m_startBytes = std::vector<BYTE>();
}

void CUndoBuffer::RemoveSlotFile(int slot) {
  if (!m_written.test(static_cast<size_t>(slot)) || m_strFolder.IsEmpty()) return;
  std::error_code ec;
  std::filesystem::remove(ToFsPath(SlotPath(slot)), ec);
  m_written.reset(static_cast<size_t>(slot));
}

BOOL CUndoBuffer::RestartWith(CZaradDoc* doc, Baseline baseline) {
  m_chain.reset();
  for (int slot = 0; slot < kSlotCount; ++slot) RemoveSlotFile(slot);
  m_nBase = 0;
  m_nIndex = m_nTop = 0;
  m_bEmptyStart = false;
  m_startBytes = std::vector<BYTE>();
  m_bUnsavedEdit = false;
  m_bFileKnown = false;
  m_bTakeBaseline = baseline == Baseline::kFileHolds;
  const BOOL saved = SaveSnapshot(doc);
  // The bytes the step was made from are what the file holds; none when they could not
  // be made (the step marked the document).
  if (m_bTakeBaseline && !doc->IsModified()) TakeFileBuffer(doc);
  m_bTakeBaseline = false;
  return saved;
}

void CUndoBuffer::SetBaseline(CZaradDoc* doc) {
  if (!doc) return;
  m_chain.reset();
  m_bFileKnown = false;
  m_startBytes = std::vector<BYTE>();
  try {
    doc->SaveToBuffer();
    TakeFileBuffer(doc);
    // A new document is small: its start is kept apart from what its file holds, which
    // the next save replaces.
    if (m_bEmptyStart && m_nBase == 0) m_startBytes = m_fileBytes;
  } catch (const std::exception&) {
  }
  WriteMark(doc, !m_bFileKnown);
}

void CUndoBuffer::TakeFileBuffer(CZaradDoc* doc) {
  m_nFileZoomAt = doc->GetZoomOffset();
  doc->ExchangeFileBuffer(m_fileBytes);
  m_bFileKnown = true;
}

void CUndoBuffer::NoteSaved(CZaradDoc* doc) {
  if (!doc) return;
  m_chain.reset();  // the file holds other bytes: a further value is a step of its own
  TakeFileBuffer(doc);
  WriteMark(doc, false);
}

bool CUndoBuffer::DiffersFromFile(const std::vector<BYTE>& bytes, size_t zoomAt) const {
  if (!m_bFileKnown || bytes.size() != m_fileBytes.size() || zoomAt != m_nFileZoomAt) return true;
  // The zoom is the view's: its four bytes are left out.
  constexpr size_t kZoomBytes = sizeof(float);
  if (zoomAt + kZoomBytes > bytes.size()) return bytes != m_fileBytes;
  const auto zoom = static_cast<std::ptrdiff_t>(zoomAt);
  const auto after = static_cast<std::ptrdiff_t>(zoomAt + kZoomBytes);
  return !std::equal(bytes.begin(), bytes.begin() + zoom, m_fileBytes.begin()) ||
         !std::equal(bytes.begin() + after, bytes.end(), m_fileBytes.begin() + after);
}

void CUndoBuffer::MarkChange(CZaradDoc* doc) {
  try {
    Mark(doc, doc->SaveToBuffer());
  } catch (const std::exception&) {
    WriteMark(doc, true);
  }
}

void CUndoBuffer::Mark(CZaradDoc* doc, const std::vector<BYTE>& bytes) {
  WriteMark(doc, DiffersFromFile(bytes, doc->GetZoomOffset()));
}

void CUndoBuffer::WriteMark(CZaradDoc* doc, bool modified) {
  doc->m_bModified = modified;
  ++m_nMarkWrites;
}

BOOL CUndoBuffer::SaveSnapshot(CZaradDoc* doc) {
  m_chain.reset();  // a step of its own ends the values of a setting
  return WriteStep(doc, -1, nullptr);
}

BOOL CUndoBuffer::WriteStep(CZaradDoc* doc, int replace, const std::vector<BYTE>** written) {
  if (!doc) return FALSE;
  m_pDoc = doc;
  // A folder deleted or replaced behind the store's back holds none of its steps, and
  // whatever now stands there is not written into.
  if (!m_strFolder.IsEmpty() && !FolderIsOurs()) {
    ForgetFolder();
    Report(TableText(u"The folder of the undo steps was removed or replaced: the earlier steps are lost."));
  }
  // After a loss the history starts again with this snapshot as number 0.
  const bool restart = !m_bEmptyStart && m_written.none();

  const std::vector<BYTE>* bytes = nullptr;
  try {
    bytes = &doc->SaveToBuffer();
  } catch (const CArchiveException& e) {
    WriteMark(doc, true);
    return SnapshotFailed(TableText(u"The undo step cannot be saved: %s", e.Text()));
  } catch (const std::exception& e) {
    WriteMark(doc, true);
    return SnapshotFailed(TableText(u"The undo step cannot be saved: %s", AsIs(e.what())));
  }
  // The mark follows what Save would write, whether or not the step can be kept. At a
  // restart the bytes are what the file holds (RestartWith keeps them).
  if (m_bTakeBaseline) {
    WriteMark(doc, false);
  } else {
    Mark(doc, *bytes);
  }
  if (const CComposedText tooLarge = CZaradDoc::CheckFileSize(bytes->size()); !tooLarge.IsEmpty())
    return SnapshotFailed(TableText(u"The undo step cannot be saved: %s", tooLarge));
  std::string folderError;
  if (!EnsureFolder(&folderError)) return SnapshotFailed(AsIs(folderError));

  // The step of a setting takes the next value in its place.
  const bool inPlace =
      replace > 0 && !restart && replace <= kMaxIndex && m_written.test(static_cast<size_t>(SlotOf(replace)));
  // From the newest of 30 steps the oldest step gives way: its file takes the
  // new snapshot. Otherwise the step after the current one is (over)written.
  const bool dropOldest = !inPlace && !restart && m_nIndex >= kMaxIndex;
  const int index = inPlace ? replace : restart ? 0 : dropOldest ? kMaxIndex : m_nIndex + 1;
  const int slot = dropOldest ? SlotOf(0) : SlotOf(index);
  const CString path = SlotPath(slot);
  m_strPath = path;
  // A step lives only as long as the program: it need not wait for the disk.
  const std::string error =
      SaveBytesAtomically(ToFsPath(path), *bytes, SaveLinks::kFollow, FileDurability::kScratch);
  if (!error.empty()) return SnapshotFailed(TableText(u"The undo step cannot be saved: %s", AsIs(error)));
  m_written.set(static_cast<size_t>(slot));
  m_bUnsavedEdit = false;
  if (dropOldest) m_nBase = (m_nBase + 1) % kSlotCount;
  m_nIndex = m_nTop = index;
  // The steps that Redo could have reached are gone with the new edit.
  for (int k = index + 1; k <= kMaxIndex; ++k) RemoveSlotFile(SlotOf(k));
  if (written) *written = bytes;
  return TRUE;
}

// ---- A setting's values -------------------------------------------------------------------

BOOL CUndoBuffer::SaveSettingStep(CZaradDoc* doc, unsigned long long control,
                                  std::span<const SavedPiece> pieces,
                                  std::span<const std::vector<BYTE>> before) {
  if (!doc) return FALSE;
  CSimulationRecords* records = doc->GetKeptRecords();
  std::vector<std::vector<BYTE>> now;
  if (records)
    for (const SavedPiece& piece : pieces) now.push_back(records->PieceBytes(piece));
  const unsigned long long simulation = records ? records->GetSimulation() : 0;
  if (m_chain && m_pDoc == doc && !m_bUnsavedEdit && m_chain->simulation == simulation &&
      m_chain->control == control &&
      std::equal(pieces.begin(), pieces.end(), m_chain->pieces.begin(), m_chain->pieces.end()))
    return ContinueSetting(doc, std::move(now));
  m_chain.reset();
  // Known to change nothing Save writes: no step, and the mark as it was.
  const bool known = records && before.size() == pieces.size();
  if (known && std::equal(now.begin(), now.end(), before.begin(), before.end())) return TRUE;
  const std::vector<BYTE>* bytes = nullptr;
  if (!WriteStep(doc, -1, &bytes)) return FALSE;
  SettingChain chain;
  chain.simulation = simulation;
  chain.control = control;
  chain.pieces.assign(pieces.begin(), pieces.end());
  chain.index = m_nIndex;
  if (known) {
    chain.start.assign(before.begin(), before.end());
    chain.now = std::move(now);
    LocatePieces(doc, chain, *bytes);
  }
  m_chain = std::move(chain);
  return TRUE;
}

void CUndoBuffer::LocatePieces(CZaradDoc* doc, SettingChain& chain, const std::vector<BYTE>& bytes) {
  CSimulationRecords* records = doc->GetKeptRecords();
  chain.size = bytes.size();
  chain.at.clear();
  chain.patchable = records != nullptr && chain.now.size() == chain.pieces.size();
  for (size_t i = 0; chain.patchable && i < chain.pieces.size(); ++i) {
    size_t at = 0;
    const std::vector<BYTE>& piece = chain.now[i];
    // The piece must stand in the step's bytes as it stands now, apart from the zoom.
    chain.patchable =
        !piece.empty() && records->PieceSavedAt(chain.pieces[i], &at) && at <= bytes.size() &&
        piece.size() <= bytes.size() - at &&
        std::equal(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)) &&
        (at >= doc->GetZoomOffset() + sizeof(float) || at + piece.size() <= doc->GetZoomOffset());
    chain.at.push_back(at);
  }
  if (!chain.patchable) return;
  // Whether Save's bytes differ from the file's apart from the pieces (and the zoom):
  // then the mark stays whatever the pieces hold.
  const size_t zoomAt = doc->GetZoomOffset();
  chain.outside = !m_bFileKnown || bytes.size() != m_fileBytes.size() || zoomAt != m_nFileZoomAt;
  if (chain.outside) return;
  std::vector<std::pair<size_t, size_t>> skipped{{zoomAt, zoomAt + sizeof(float)}};
  for (size_t i = 0; i < chain.pieces.size(); ++i)
    skipped.emplace_back(chain.at[i], chain.at[i] + chain.now[i].size());
  std::sort(skipped.begin(), skipped.end());
  size_t from = 0;
  const auto equalRun = [&](size_t a, size_t b) {
    return a >= b || std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(a),
                                bytes.begin() + static_cast<std::ptrdiff_t>(b),
                                m_fileBytes.begin() + static_cast<std::ptrdiff_t>(a));
  };
  for (const auto& [a, b] : skipped) {
    if (!equalRun(from, std::min(a, bytes.size()))) {
      chain.outside = true;
      return;
    }
    from = std::max(from, std::min(b, bytes.size()));
  }
  chain.outside = !equalRun(from, bytes.size());
}

bool CUndoBuffer::PatchStep(int index, size_t size, size_t at, std::span<const BYTE> bytes) {
  if (index < 0 || index > kMaxIndex || !FolderIsOurs()) return false;
  const int slot = SlotOf(index);
  if (!m_written.test(static_cast<size_t>(slot))) return false;
  const std::string name = (FormatString(u"%03d.tmp", slot) + m_strSuffix).ToUtf8();
  const int fd = ::openat(m_folderFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // Only the step's own file: a regular file of the user's, as long as the step.
  struct stat st = {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            static_cast<size_t>(st.st_size) == size;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  return ok;
}

BOOL CUndoBuffer::ContinueSetting(CZaradDoc* doc, std::vector<std::vector<BYTE>> now) {
  // Held apart while the step is written (a lost folder ends the chain there).
  SettingChain chain = std::move(*m_chain);
  m_chain.reset();
  bool patched = chain.patchable && now.size() == chain.now.size();
  for (size_t i = 0; patched && i < now.size(); ++i) {
    const std::vector<BYTE>& was = chain.now[i];
    const std::vector<BYTE>& is = now[i];
    if (is.size() != was.size()) {
      patched = false;
      break;
    }
    // Only the bytes that changed.
    const auto first = std::mismatch(is.begin(), is.end(), was.begin()).first;
    if (first == is.end()) continue;
    const auto last = std::mismatch(is.rbegin(), is.rend(), was.rbegin()).first.base();
    const auto from = static_cast<size_t>(first - is.begin());
    const auto to = static_cast<size_t>(last - is.begin());
    patched = PatchStep(chain.index, chain.size, chain.at[i] + from,
                        std::span<const BYTE>(is).subspan(from, to - from));
    if (patched) {
      // What the step's file holds now.
      std::copy(is.begin() + static_cast<std::ptrdiff_t>(from), is.begin() + static_cast<std::ptrdiff_t>(to),
                chain.now[i].begin() + static_cast<std::ptrdiff_t>(from));
    }
  }
  if (patched) {
    // The mark from the pieces and what the file holds where they lie.
    bool differs = chain.outside;
    for (size_t i = 0; !differs && i < now.size(); ++i)
      differs = !std::equal(now[i].begin(), now[i].end(),
                            m_fileBytes.begin() + static_cast<std::ptrdiff_t>(chain.at[i]));
    WriteMark(doc, differs);
  } else {
    // The step written whole in its place (where no piece could be written into it).
    const std::vector<BYTE>* bytes = nullptr;
    if (!chain.shown) m_nIndex = m_nTop = chain.index;
    if (!WriteStep(doc, chain.index, &bytes)) return FALSE;
    chain.index = m_nIndex;
    chain.shown = true;
    chain.now = std::move(now);
    if (chain.start.size() == chain.pieces.size()) LocatePieces(doc, chain, *bytes);
  }
  // Back where the setting started: the step leaves the history until a value differs.
  const bool back = chain.start.size() == chain.pieces.size() && chain.start == chain.now;
  if (back && chain.shown && chain.index > 0) {
    m_nIndex = m_nTop = chain.index - 1;
    chain.shown = false;
  } else if (!back && !chain.shown) {
    m_nIndex = m_nTop = chain.index;
    chain.shown = true;
  }
  m_chain = std::move(chain);
  return TRUE;
}

BOOL CUndoBuffer::SnapshotFailed(const CComposedText& reason) {
  if (!m_bUnsavedEdit)
    Report(reason + AsIs(u"\n") + TableText(u"Undo is unavailable until undo steps can be saved again."));
  m_bUnsavedEdit = true;
  m_failure = reason;
  return FALSE;
}

bool CUndoBuffer::SayUnavailable(bool undo) const {
  if (!m_bUnsavedEdit) return false;
  Report(TableText(
      undo ? u"Cannot undo: the last edits could not be kept as an undo step (%s). Undo and Redo work "
             u"again once a step can be saved."
           : u"Cannot redo: the last edits could not be kept as an undo step (%s). Undo and Redo work "
             u"again once a step can be saved.",
      m_failure));
  return true;
}

BOOL CUndoBuffer::Undo() {
  if (SayUnavailable(true)) return FALSE;
  if (!m_pDoc || !CanUndo()) return FALSE;
  if (!LoadSnapshot(m_nIndex - 1, true)) return FALSE;
  --m_nIndex;
  return TRUE;
}

BOOL CUndoBuffer::Redo() {
  if (SayUnavailable(false)) return FALSE;
  if (!m_pDoc || !CanRedo()) return FALSE;
  if (!LoadSnapshot(m_nIndex + 1, false)) return FALSE;
  ++m_nIndex;
  return TRUE;
}

bool CUndoBuffer::LoadSnapshot(int index, bool undo) {
  m_chain.reset();  // a setting after an Undo or Redo is a step of its own
  CZaradDoc* doc = m_pDoc;
  const int slot = SlotOf(index);

  std::vector<BYTE> read;
  const std::vector<BYTE>* bytes = &read;
  CString path;
  if (!m_written.test(static_cast<size_t>(slot))) {
    if (index != 0 || m_nBase != 0 || !m_bEmptyStart) {
      Report(TableText(undo ? u"Cannot undo: the step was never saved. The diagram is left as it is."
                            : u"Cannot redo: the step was never saved. The diagram is left as it is."));
      return false;
    }
    // Number 0 before any step was dropped: the state before the first snapshot
    // of a new document, the document as it was made.
    if (m_startBytes.empty()) {
      // None was kept: the empty diagram (a ladder keeps a power bus).
      ClearDiagram(doc);
      doc->MakePowerBus();
      MarkChange(doc);
      if (g_reloadListener) g_reloadListener->OnDocumentReloaded(doc);
      return true;
    }
    bytes = &m_startBytes;
    path = doc->GetTitle();
  } else {
    if (!FolderIsOurs()) {
      Report(TableText(
          undo ? u"Cannot undo: the folder of the undo steps was removed or replaced. The diagram is "
                 u"left as it is."
               : u"Cannot redo: the folder of the undo steps was removed or replaced. The diagram is "
                 u"left as it is."));
      return false;
    }
    path = SlotPath(slot);
    m_strPath = path;
    std::string error = ReadFileBytes(ToFsPath(path), read, kMaxDiagramFileBytes);
    if (!error.empty()) {
      Report(
          TableText(undo ? u"Cannot undo: the saved step cannot be read (%s). The diagram is left as it is."
                         : u"Cannot redo: the saved step cannot be read (%s). The diagram is left as it is.",
                    AsIs(error)));
      return false;
    }
  }
  // The diagram being left is set aside while the snapshot loads, and put
  // back when the load fails (the load itself restores the settings).
  CHeldDiagram held(doc);
  const float zoom = doc->m_fZoom;
  CString loadError;
  bool loaded = false;
  try {
    loaded = doc->LoadFromBytes(*bytes, path.ToUtf8(), &loadError);
  } catch (const std::exception& e) {
    loadError = CString::FromUtf8(e.what());
  }
  if (!loaded) {
    held.PutBack(doc);
    Report(TableText(undo ? u"Cannot undo: the saved step is damaged (%s). The diagram is left as it is."
                          : u"Cannot redo: the saved step is damaged (%s). The diagram is left as it is.",
                     AsIs(loadError)));
    return false;
  }
  // The step brings back the diagram; the zoom stays the view's.
  doc->m_fZoom = zoom;
  // The step holds exactly what Save wrote when it was taken (its zoom left out).
  Mark(doc, *bytes);
  if (g_reloadListener) g_reloadListener->OnDocumentReloaded(doc);
  return true;
}
