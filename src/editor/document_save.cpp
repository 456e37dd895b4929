#include "editor/document_save.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "model/diagram_limits.h"
#include "model/zarad_doc.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"

namespace {

const char16_t kFailedToSave[] = u"Failed to save document.";
const char16_t kFbdExtension[] = u".bfb";

std::filesystem::path ToPath(const CString& path) {
  return std::filesystem::path(CStringToFileName(path));
}

}  // namespace

CString GetAbsoluteFilePath(const CString& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(ToPath(path), ec);
  return ec ? path : FileNameToCString(absolute.lexically_normal().string());
}

CString GetFileTitle(const CString& path) {
  return FileNameToCString(ToPath(path).filename().string());
}

CString GetDefaultSaveName(const CString& title, int kind) {
  CString name = title;
  const int cut = name.FindOneOf(CString(u" #%;/\\"));
  if (cut >= 0) name = name.Left(cut);
  name += kind == kDocLadder ? LoadString(IDS_LADDER_EXT) : CString(kFbdExtension);
  return name;
}

namespace {

// Whether target is the document's own file (the same file by any of its names).
bool IsDocumentsFile(const CSavableDocument& doc, const CString& target) {
  return !doc.GetPathName().IsEmpty() && IsSameFile(ToPath(target), ToPath(doc.GetPathName()));
}

}  // namespace

CString GetRecoveredName(const CString& path) {
  const std::filesystem::path file = ToPath(path);
  const std::string stem = file.stem().string();
  const std::string ext = file.extension().string();
  std::filesystem::path name = file.parent_path() / (stem + "-recovered" + ext);
  for (int n = 2; n < 100; ++n) {
    std::error_code ec;
    if (!std::filesystem::exists(name, ec) && !ec) break;
    name = file.parent_path() / (stem + "-recovered-" + std::to_string(n) + ext);
  }
  return FileNameToCString(name.string());
}

bool SaveDocument(CSavableDocument& doc, const CString& path, CSaveNamePrompt* prompt, bool replace) {
  CString target = path;
  CString proposal;
  for (;;) {
    if (target.IsEmpty()) {
      target = !proposal.IsEmpty() ? proposal : doc.GetPathName();
      if (target.IsEmpty()) target = GetDefaultSaveName(doc.GetTitle(), doc.GetKind());
      if (prompt == nullptr || !prompt->PromptSaveFileName(doc, &target) || target.IsEmpty()) return false;
    }
    // A document opened without parts of its file does not silently take that file's
    // place, by whatever name the file is given: the user chooses another name, or to
    // replace it knowingly.
    if (!doc.IsOpenedWithLosses() || !IsDocumentsFile(doc, target)) break;
    const CString text = FormatString(
        u"\"%ls\" was opened without the parts of it that were damaged. Saving over it would lose "
        u"those parts for good.\n\nSave the diagram under another name instead?\n(No replaces the file.)",
        target.GetString());
    const int answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDCANCEL) return false;
    if (answer != IDYES) break;
    proposal = GetRecoveredName(doc.GetPathName());
    target.Empty();
  }
  // A failed save leaves the file that was there untouched; nothing is removed.
  CString error;
  if (!doc.OnSaveDocument(target, &error)) {
    AfxMessageBox(error.IsEmpty() ? CString(kFailedToSave) : error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (replace) {
    doc.SetPathName(GetAbsoluteFilePath(target));
    doc.SetTitle(GetFileTitle(target));
    doc.SetModifiedFlag(false);
    // The document's file is now the one just written, which holds all of the diagram.
    doc.SetOpenedWithLosses(false);
  }
  return true;
}

bool SaveDocument(CSavableDocument& doc, CSaveNamePrompt* prompt) {
  return SaveDocument(doc, doc.GetPathName(), prompt);
}

bool SaveModifiedDocument(CSavableDocument& doc, CSaveNamePrompt* prompt) {
  if (!doc.IsModified()) return true;
  const CString name = doc.GetPathName().IsEmpty() ? doc.GetTitle() : doc.GetPathName();
  CString text = LoadString(AFX_IDP_ASK_TO_SAVE);
  text.Replace(CString(u"%1"), name);
  switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL:
      return false;
    case IDYES:
      return SaveDocument(doc, prompt);
    default:
      return true;
  }
}

namespace {

// "2026-12-12 04:03:54" in local time.
CString FormatFileTime(std::int64_t seconds) {
  const auto t = static_cast<time_t>(seconds);
  struct tm local = {};
  char text[32] = "";
  if (localtime_r(&t, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
    return CString(u"an unknown time");
  return CString::FromUtf8(text);
}

// Which of two times is the later one, for the one at `mine`.
const char16_t* NewerOrOlder(std::int64_t mine, std::int64_t other) {
  return mine > other ? u"newer" : mine < other ? u"older" : u"the same time";
}

unsigned long long Bytes(std::uint64_t size) {
  return static_cast<unsigned long long>(size);
}

CString NameOf(const std::filesystem::path& path) {
  return FileNameToCString(path.string());
}

// The answers of an offer: Yes puts the kept content in, No keeps the file as it is and
// deletes the kept content, Cancel (the default) changes nothing.
const char16_t kOfferAnswers[] =
    u"Yes puts it into the file. No keeps the file as it is and deletes the kept content. Cancel changes "
    u"nothing and asks again at the next start.";

CString OfferText(const InterruptedSave& save) {
  const CString name = NameOf(save.target);
  const CString copyTime = FormatFileTime(save.copyTime);
  const CString fileTime = FormatFileTime(save.fileTime);
  if (save.kind == InterruptedSave::Kind::kTorn) {
    return FormatString(
               u"The program stopped while it was saving \"%ls\", so the file may be incomplete. The "
               u"content it had before that save was kept.",
               name.GetString()) +
           u"\n\n" +
           FormatString(u"The file now: %llu bytes, %ls (newer, but the save stopped part way through it).",
                        Bytes(save.fileSize), fileTime.GetString()) +
           u"\n" +
           FormatString(u"The content kept: %llu bytes, %ls (older, complete).", Bytes(save.copySize),
                        copyTime.GetString()) +
           u"\n\n" + CString(u"Put that content back into the file?") + u"\n\n" + CString(kOfferAnswers);
  }
  const CString file = save.fileFound
                           ? FormatString(u"The file: %llu bytes, %ls (%ls).", Bytes(save.fileSize),
                                          fileTime.GetString(), NewerOrOlder(save.fileTime, save.copyTime))
                           : CString(u"The file: not there (that save was its first).");
  return FormatString(
             u"The program stopped while it was saving \"%ls\", before the new content took the "
             u"file's place. The new content was kept complete; the file holds what it held before "
             u"that save.",
             name.GetString()) +
         u"\n\n" + file + u"\n" +
         FormatString(u"The new content: %llu bytes, %ls (%ls).", Bytes(save.copySize), copyTime.GetString(),
                      save.fileFound ? NewerOrOlder(save.copyTime, save.fileTime) : u"newer") +
         u"\n\n" + CString(u"Put the new content into the file?") + u"\n\n" + CString(kOfferAnswers);
}

// A kept content whose file is not where its save left it: the user may delete it.
void AskAboutKept(const InterruptedSave& save) {
  const CString copyTime = FormatFileTime(save.copyTime);
  if (save.target.empty()) {
    // No record says whose it is: it is only named.
    GetMessageSink().AppendInformation(
        FormatString(u"A copy of a file's content from before a save that stopped is kept in \"%ls\" (%llu "
                     u"bytes, %ls); no record says which file it belongs to. Delete it when it is no longer "
                     u"needed.",
                     NameOf(save.copy).GetString(), Bytes(save.copySize), copyTime.GetString()) +
        u"\n");
    return;
  }
  CString text = FormatString(
      u"The program stopped while it was saving \"%ls\", and the file is not as that "
      u"save left it: it was moved, renamed or replaced, or its folder or drive is not "
      u"there now.",
      NameOf(save.target).GetString());
  if (save.fileFound) {
    text += u"\n" + FormatString(u"The file there now (%llu bytes, %ls) is another one.",
                                 Bytes(save.fileSize), FormatFileTime(save.fileTime).GetString());
  }
  text +=
      u"\n" + FormatString(save.copyIsNew ? u"The content that save was writing is kept in \"%ls\" (%llu "
                                            u"bytes, %ls); opening the file where it is now offers it."
                                          : u"Its content from before that save is kept in \"%ls\" (%llu "
                                            u"bytes, %ls); opening the file where it is now offers it back.",
                           NameOf(save.copy).GetString(), Bytes(save.copySize), copyTime.GetString());
  text += u"\n\n" + CString(u"Delete the kept content?") + u"\n\n" +
          CString(u"Yes deletes it. No keeps it and asks again at the next start.");
  if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES)
    DiscardInterruptedSave(save);
}

// Whether bytes are a diagram that opens whole (nothing of them left out).
bool OpensWhole(const std::vector<BYTE>& bytes) {
  CZaradDoc scratch;
  CString error;
  return scratch.LoadFromBytes(bytes, "", &error) && !scratch.IsOpenedWithLosses();
}

// Files that saves of the file left beside it without a record (an earlier version kept
// its records where a restart lost them): when the file does not open whole and such a
// file is a whole diagram, the user is offered its content; the others are named.
void OfferLeftFilesBeside(const CString& path) {
  const std::filesystem::path file = ToPath(path);
  const std::vector<LeftFile> left = FindLeftFilesBeside(file);
  if (left.empty()) return;
  std::vector<BYTE> fileBytes;
  const bool fileRead = ReadFileBytes(file, fileBytes, kMaxDiagramFileBytes).empty();
  const bool fileWhole = fileRead && OpensWhole(fileBytes);
  struct stat st = {};
  const bool fileThere = ::stat(file.c_str(), &st) == 0;
  for (const LeftFile& other : left) {
    std::vector<BYTE> bytes;
    const bool whole = ReadFileBytes(other.path, bytes, kMaxDiagramFileBytes).empty() && OpensWhole(bytes);
    const CString otherName = NameOf(other.path);
    const CString otherTime = FormatFileTime(other.time);
    if (fileWhole || !whole || (fileRead && bytes == fileBytes)) {
      GetMessageSink().AppendInformation(
          FormatString(other.newContent
                           ? u"Beside \"%ls\" lies \"%ls\" (%llu bytes, %ls), the content a save of "
                             u"it was writing when it stopped. It is kept until you delete it."
                           : u"Beside \"%ls\" lies \"%ls\" (%llu bytes, %ls), its content from "
                             u"before a save that stopped. It is kept until you delete it.",
                       path.GetString(), otherName.GetString(), Bytes(other.size), otherTime.GetString()) +
          u"\n");
      continue;
    }
    CString text =
        FormatString(other.newContent ? u"\"%ls\" cannot be opened whole. Beside it lies \"%ls\", a "
                                        u"complete diagram: the content a save of it was writing "
                                        u"when it stopped."
                                      : u"\"%ls\" cannot be opened whole. Beside it lies \"%ls\", a "
                                        u"complete diagram: its content from before a save that "
                                        u"stopped.",
                     path.GetString(), otherName.GetString());
    text += u"\n\n";
    text +=
        fileThere
            ? FormatString(u"The file: %llu bytes, %ls (%ls).", Bytes(static_cast<std::uint64_t>(st.st_size)),
                           FormatFileTime(st.st_mtime).GetString(), NewerOrOlder(st.st_mtime, other.time))
            : CString(u"The file: not readable.");
    text += u"\n" + FormatString(u"The diagram beside it: %llu bytes, %ls (%ls).", Bytes(other.size),
                                 otherTime.GetString(),
                                 fileThere ? NewerOrOlder(other.time, st.st_mtime) : u"newer");
    text += u"\n\n" + CString(u"Put that diagram into the file?") + u"\n\n" +
            CString(u"Yes puts it in (the file beside it stays). No keeps the file as it is.");
    if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) continue;
    if (const std::string error = SaveBytesAtomically(file, bytes); !error.empty()) {
      AfxMessageBox(CString::FromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    return;  // the file is whole now
  }
}

}  // namespace

void OfferInterruptedSaves(const CString* path) {
  const std::filesystem::path target = path ? ToPath(*path) : std::filesystem::path();
  for (const InterruptedSave& save : FindInterruptedSaves(path ? &target : nullptr)) {
    // A decision on an earlier one (a restore is a completed save of the file) may have
    // settled this one already.
    std::error_code ec;
    if (!save.record.empty() && !std::filesystem::exists(save.record, ec)) continue;
    if (save.kind == InterruptedSave::Kind::kKept) {
      AskAboutKept(save);
      continue;
    }
    switch (AfxMessageBox(OfferText(save), MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3)) {
      case IDYES:
        if (const std::string error = RestoreInterruptedSave(save); !error.empty())
          AfxMessageBox(CString::FromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
        break;
      case IDNO:
        DiscardInterruptedSave(save);
        break;
      default:
        break;
    }
  }
  if (path) OfferLeftFilesBeside(*path);
}

CString DescribeUndecidedSave(const CString& path) {
  const std::filesystem::path target = ToPath(path);
  if (FindInterruptedSaves(&target, SaveTidying::kLeave).empty()) return {};
  return CString(
      u"a save of it stopped part way and the program kept its other content: start the editor without the "
      u"print switch to decide which to keep");
}
