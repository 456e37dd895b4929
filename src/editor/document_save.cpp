#include "editor/document_save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "model/diagram_limits.h"
#include "model/zarad_doc.h"
#include "platform/composed_text.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/record_work.h"
#include "platform/resource_ids.h"
#include "platform/save_records.h"
#include "platform/string_table.h"

namespace {

const char16_t kFailedToSave[] = u"Failed to save document.";
const char16_t kFbdExtension[] = u".bfb";

// The breaks between the sentences of a message.
const CComposedText kLine = AsIs(u"\n");
const CComposedText kParagraph = AsIs(u"\n\n");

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

namespace {

// Whether target is the document's own path (a save in place): by its name, or another name of
// the same file.
bool IsSaveInPlace(const CSavableDocument& doc, const CString& target) {
  return !doc.GetPathName().IsEmpty() &&
         (GetAbsoluteFilePath(target) == doc.GetPathName() || IsDocumentsFile(doc, target));
}

bool MayWriteOver(const FileSeen& seen, const CString& target, FileSeen* over);

}  // namespace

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
    const CComposedText text =
        TableText(
            u"\"%ls\" was opened without the parts of it that were damaged. Saving over it would lose "
            u"those parts for good.",
            AsIs(VisibleName(target))) +
        kParagraph + TableText(u"Save the diagram under another name instead?") + kLine +
        TableText(u"(No replaces the file.)");
    const int answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDCANCEL) return false;
    if (answer != IDYES) break;
    proposal = GetRecoveredName(doc.GetPathName());
    target.Empty();
  }
  // A save in place writes only over the file this window last opened or saved, as it was then,
  // or over what the user was shown and chose to write over.
  FileSeen over;
  const bool inPlace = doc.GetFileSeen() != nullptr && IsSaveInPlace(doc, target);
  if (inPlace && !MayWriteOver(*doc.GetFileSeen(), target, &over)) return false;
  // A failed save leaves the file that was there untouched; nothing is removed.
  CString error;
  FileSeen written;
  if (!doc.OnSaveDocument(target, &error, inPlace ? &over : nullptr, &written)) {
    // The file was not as its status said (another program changed it within a tick of the
    // clock), or not as seen at all: the next save reads it before it writes.
    if (inPlace) {
      FileSeen seen = *doc.GetFileSeen();
      seen.statusTells = false;
      doc.SetFileSeen(seen);
    }
    // A save the user chose not to write (at its own question) is not said again.
    if (!doc.TakeSaveDeclined())
      AfxMessageBox(error.IsEmpty() ? TableText(kFailedToSave) : AsIs(error), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (replace) {
    doc.SetPathName(GetAbsoluteFilePath(target));
    doc.SetTitle(GetFileTitle(target));
    doc.SetModifiedFlag(false);
    // The document's file is now the one just written, which holds all of the diagram.
    doc.SetOpenedWithLosses(false);
    if (written.there) doc.SetFileSeen(written);
  }
  // The save succeeded; what it could not note in the records of earlier saves is said.
  if (const CComposedText notice = doc.TakeSaveNotice(); !notice.IsEmpty())
    AfxMessageBox(notice, MB_OK | MB_ICONEXCLAMATION);
  return true;
}

bool SaveDocument(CSavableDocument& doc, CSaveNamePrompt* prompt) {
  return SaveDocument(doc, doc.GetPathName(), prompt);
}

bool SaveModifiedDocument(CSavableDocument& doc, CSaveNamePrompt* prompt) {
  if (!doc.IsModified()) return true;
  const CString name = doc.GetPathName().IsEmpty() ? doc.GetTitle() : doc.GetPathName();
  CString text = LoadString(AFX_IDP_ASK_TO_SAVE);
  text.Replace(CString(u"%1"), VisibleName(name));
  switch (AfxMessageBox(AsIs(text), MB_YESNOCANCEL | MB_ICONEXCLAMATION, AFX_IDP_ASK_TO_SAVE)) {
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
CComposedText FormatFileTime(std::int64_t seconds) {
  const auto t = static_cast<time_t>(seconds);
  struct tm local = {};
  char text[32] = "";
  if (localtime_r(&t, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
    return TableText(u"an unknown time");
  return AsIs(CString::FromUtf8(text));
}

// Which of two times is the later one, for the one at `mine`.
CComposedText NewerOrOlder(std::int64_t mine, std::int64_t other) {
  return TableText(mine > other ? u"newer" : mine < other ? u"older" : u"the same time");
}

unsigned long long Bytes(std::uint64_t size) {
  return static_cast<unsigned long long>(size);
}

CString NameOf(const std::filesystem::path& path) {
  return VisibleName(FileNameToCString(path.string()));
}

// A file's name as a message shows it.
CComposedText Named(const std::filesystem::path& path) {
  return AsIs(NameOf(path));
}

// Why the content of a file that stands there (now) cannot be told: the error of its read, its
// size, or that it changed while it was read.
CComposedText UnreadableWhy(const FileSeen& now, int readErr) {
  if (readErr != 0) return ErrorName(readErr);
  if (now.size > kMaxJudgedFileBytes)
    return TableText(
        u"it is larger than %llu MB, more than any diagram the editor writes, so the editor does not read it",
        Bytes(kMaxJudgedFileBytes >> 20));
  return TableText(u"it changed while it was read");
}

// Whether the path is now a symbolic link that was not there as the window saw it (a link put in
// the place of its file, or another link): the save then asks about the link itself.
bool IsNewLink(const FileSeen& seen, const FileSeen& now) {
  return now.link && !now.SameLink(seen);
}

// The file a link at the path leads to, as a message names it.
std::filesystem::path LinkTargetPath(const std::filesystem::path& path, const FileSeen& now) {
  const std::filesystem::path target(now.linkTarget);
  return target.is_absolute() ? target : path.parent_path() / target;
}

// What changed at a document's path since its window opened or last saved the file there (seen),
// as the file stands now: the headline, then the file then and now (size, time, owner).
CComposedText FileChangeText(const std::filesystem::path& path, const FileSeen& seen, const FileSeen& now,
                             int readErr) {
  const CComposedText name = Named(path);
  CComposedText text;
  const bool newLink = IsNewLink(seen, now);
  // Its file system did not answer the look (a share whose connection dropped): nothing of what
  // stands there is known, neither what it is nor whose.
  const bool unknown = StatusUnknown(now, readErr);
  if (newLink) {
    // What the save would act on: the link, whose it is, and where it leads.
    text = TableText(
        u"\"%ls\" is a symbolic link now, and the link belongs to %ls: it was put in the place of the file "
        u"this window opened or last saved, by another program or by hand. It leads to \"%ls\".",
        name, UserName(now.linkUid), Named(LinkTargetPath(path, now)));
  } else if (!now.there) {
    text = TableText(
        u"\"%ls\" is not there any more: another program deleted it, or moved or renamed it or its folder, "
        u"since this window opened or last saved it.",
        name);
  } else if (!unknown && (now.dev != seen.dev || now.ino != seen.ino || !now.regular)) {
    text = TableText(
        u"\"%ls\" is another file now: another program put a file in the place of the one this window "
        u"opened or last saved (as a sync tool or version control does), or deleted that one and made "
        u"another.",
        name);
  } else if (!now.hashKnown) {
    text = TableText(
        u"\"%ls\" cannot be read now (%ls), so the editor cannot tell whether another program changed it "
        u"since this window opened or last saved it.",
        name, UnreadableWhy(now, readErr));
  } else if (now.size != seen.size || now.hash != seen.hash) {
    text = TableText(u"Another program changed \"%ls\" since this window opened or last saved it.", name);
  } else {
    text = TableText(u"The owner of \"%ls\" changed since this window opened or last saved it.", name);
  }
  // The same file's owner changed: its content is the same, as the headline says. Another file,
  // or one put back, may hold the same content all the same.
  const bool sameFile = now.there && now.regular && now.dev == seen.dev && now.ino == seen.ino;
  const bool sameContent = now.there && now.regular && now.hashKnown && seen.hashKnown &&
                           now.size == seen.size && now.hash == seen.hash;
  if (sameContent && !sameFile) {
    text += kLine + TableText(newLink ? u"What it leads to holds the same content as the file this window "
                                        u"opened or last saved (its size and content hash are the same)."
                                      : u"It holds the same content as the file this window opened or last "
                                        u"saved (its size and content hash are the same).");
    // What tells it from the file seen, which its file system may number otherwise now
    // (FileSeen::SameRenumbered): its mode, a second name (the owner is said below).
    if (!newLink && now.mode != seen.mode)
      text +=
          kLine + TableText(u"Its permissions are %ls now; they were %ls.",
                            AsIs(FormatString(u"%04o", now.mode)), AsIs(FormatString(u"%04o", seen.mode)));
    if (!newLink && now.links > 1)
      text += kLine + TableText(u"It has %llu names (hard links).", Bytes(now.links));
  } else if (now.there && now.regular && !now.hashKnown && !sameFile) {
    text += kLine + TableText(newLink ? u"What the file it leads to holds cannot be told (%ls)."
                                      : u"What it holds cannot be told (%ls).",
                              UnreadableWhy(now, readErr));
  }
  text += kParagraph + TableText(u"As this window opened or last saved it: %llu bytes, %ls.",
                                 Bytes(seen.size), FormatFileTime(seen.time));
  if (now.there && now.regular)
    text += kLine + TableText(newLink ? u"What the link leads to now: %llu bytes, %ls (%ls)."
                                      : u"Now: %llu bytes, %ls (%ls).",
                              Bytes(now.size), FormatFileTime(now.time), NewerOrOlder(now.time, seen.time));
  else if (!now.there)
    text += kLine + TableText(newLink ? u"What the link leads to now: nothing is at that path."
                                      : u"Now: nothing is at that path.");
  else if (!unknown)
    text +=
        kLine + TableText(newLink ? u"What the link leads to now: not a file (a folder, a pipe or a device)."
                                  : u"Now: not a file (a folder, a pipe or a device).");
  // Whose it is, where another user's, or another's than it was: of a link, what it leads to (the
  // headline says whose the link is).
  if (now.there && !unknown && now.uid != seen.uid)
    text += kLine + TableText(newLink ? u"What the link leads to belongs to %ls; the file this window opened "
                                        u"or last saved belonged to %ls."
                                      : u"It belongs to %ls now; it belonged to %ls.",
                              UserName(now.uid), UserName(seen.uid));
  else if (now.there && !unknown && now.uid != ::geteuid())
    text += kLine + TableText(newLink ? u"What the link leads to belongs to %ls." : u"It belongs to %ls.",
                              UserName(now.uid));
  // The same link as before, leading to another file: the save writes through it.
  if (now.link && !newLink)
    text += kLine + TableText(u"\"%ls\" is a symbolic link to \"%ls\": a save writes into \"%ls\".", name,
                              Named(LinkTargetPath(path, now)), Named(LinkTargetPath(path, now)));
  return text;
}

// What stands at a document's path (target) is compared with the file its window last opened or
// saved there (seen). The same file, holding the same content, the same owner's: the save may
// write over it (its status alone tells so where nothing of it changed, the same times too; else
// its content is read). Otherwise the user is told what changed and asked (No, the default,
// writes nothing), or, where nothing can be written there (its folder gone, a file the user may
// not write), told that and why; a file that changes again while the user is asked is asked
// about again. A symbolic link put at the path is asked about as a link: whose, and where it
// leads (one that leads to the file seen is written through); Yes puts the diagram's file in its
// place, and what it leads to stays as it is. *over
// gets the file the save may write over, as the user was shown it; false when nothing is to be
// written.
bool MayWriteOver(const FileSeen& seen, const CString& target, FileSeen* over) {
  const std::filesystem::path path = ToPath(target);
  // What the save may write over: the file as it stands now, on the file system that held the file
  // seen, which the save looks at again where it finds the file otherwise.
  const auto writeOver = [&](const FileSeen& file) {
    *over = file;
    over->mountPoint = seen.mountPoint;
    return true;
  };
  if (seen.statusTells) {
    if (FileSeen status = LookAtStatus(path); status.SameStatus(seen)) return writeOver(seen);
  }
  int readErr = 0;
  FileSeen now = LookAtFile(path, &readErr);
  bool again = false;
  for (;;) {
    // The file seen, as it was seen (also through a link put at the path, which leads to it: the
    // save writes through the link into it).
    const bool newLink = IsNewLink(seen, now);
    if (now.SameAs(seen)) return writeOver(now);
    // The file system that held it is not mounted where it was (a share whose connection ended, a
    // disk taken out): the path leads into the folder it was mounted on, where nothing is the file,
    // and nothing is written there, whatever stands there. Said as the save says it wherever it
    // finds that.
    if (MountAway(seen)) {
      AfxMessageBox(MountAwayText(path, seen), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // The file seen, numbered otherwise by its file system (a share or disk mounted again): the same
    // content, owner and mode, with a single name.
    if (now.SameRenumbered(seen)) return writeOver(now);
    // Its file system did not answer the look (a share whose connection dropped): nothing is known of
    // what stands there, and nothing is said of it; the save says what it says wherever it meets that
    // (as it writes, at its last look).
    if (FileSystemDidNotAnswer(readErr)) {
      AfxMessageBox(FileSystemRefusalText(path, readErr), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    CComposedText text = FileChangeText(path, seen, now, readErr);
    if (again)
      text = TableText(u"\"%ls\" changed again while you were asked.", Named(path)) + kParagraph + text;
    // Where nothing can be written, or what stands there cannot be told (what is no file, or a
    // file that cannot be read), the save writes nothing, and says what the user can do.
    const CComposedText unsaved = TableText(u"Nothing was written, and the diagram stays unsaved.");
    CComposedText refusal;
    if (newLink) {
      if (const int err = WhySaveCannotReplaceLink(path); err != 0)
        refusal = unsaved + kLine +
                  TableText(
                      u"A save cannot put a file in the place of that link (%ls): save the diagram "
                      u"elsewhere with Save As.",
                      ErrorName(err));
    } else if (now.there && !now.regular && !StatusUnknown(now, readErr)) {
      refusal = unsaved + kLine +
                TableText(
                    u"A save does not write over what is not a file: save the diagram "
                    u"elsewhere with Save As.");
    } else if (now.there && !now.hashKnown) {
      refusal =
          unsaved + kLine +
          TableText(readErr != 0 ? u"Save the diagram elsewhere with Save As, or make the file readable "
                                   u"and save again."
                                 : u"Save the diagram elsewhere with Save As.");
    } else if (WhySaveCannotWrite(path) != 0) {
      refusal = unsaved + kLine + SaveAgainAdvice(path);
    }
    if (!refusal.IsEmpty()) {
      AfxMessageBox(text + kParagraph + refusal, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    text += kParagraph;
    if (newLink)
      text +=
          TableText(u"Put the diagram at \"%ls\" in the place of the link?", Named(path)) + kParagraph +
          TableText(
              u"Yes replaces the link with the diagram's file; \"%ls\", which it leads to, stays as it "
              u"is. No (the default) writes nothing and keeps the diagram unsaved: to save it under another "
              u"name, answer No, then choose File > Save As.",
              Named(LinkTargetPath(path, now)));
    else if (now.there)
      text += TableText(u"Write the diagram over \"%ls\" all the same?", Named(path)) + kParagraph +
              TableText(
                  u"Yes writes the diagram into it; what it holds now is lost. No (the default) "
                  u"writes nothing and keeps the diagram unsaved: to save it under another name, answer "
                  u"No, then choose File > Save As.");
    else
      text += TableText(u"Write the diagram at \"%ls\" all the same?", Named(path)) + kParagraph +
              TableText(
                  u"Yes makes the file there anew. No (the default) writes nothing and keeps the "
                  u"diagram unsaved: to save it under another name, answer No, then choose File > Save "
                  u"As.");
    if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) return false;
    // What the user was shown is what may be written over: another change meanwhile is asked
    // about again. Of a link that is the link itself, which the save replaces, whatever it leads
    // to (a folder, a pipe or a device, a file that cannot be read, stays as it is).
    const FileSeen status = LookAtStatus(path);
    if (newLink ? status.link && status.SameLink(now) : now.statusTells && status.SameStatus(now)) {
      writeOver(now);
      over->replaceLink = newLink;
      return true;
    }
    int errAfter = 0;
    const FileSeen after = LookAtFile(path, &errAfter);
    if (!newLink && after.SameAs(now) && after.SameLink(now)) return writeOver(after);
    now = after;
    readErr = errAfter;
    again = true;
  }
}

// What a save of the file could not note in the records of earlier saves (SaveBytesAtomically),
// shown when there is any.
void ShowSaveNotice(const CComposedText& notice) {
  if (!notice.IsEmpty()) AfxMessageBox(notice, MB_OK | MB_ICONEXCLAMATION);
}

// An answer to keep that nothing could record: what stays, and what this editor, a later
// save and another start may do with it.
CComposedText UnrecordedAnswerText(const UnrecordedAnswer& answer) {
  const CComposedText why = RecordErrorName(answer.recordErr);
  // A replacement's content is ended by no save but one that puts exactly that content
  // into the file (nothing is lost then).
  if (!answer.inPlace)
    return TableText(
        u"Your answer about \"%ls\" could not be recorded in \"%ls\" (%ls). The content stays in \"%ls\", "
        u"and the next start asks about it again.",
        Named(answer.target), Named(answer.record), why, Named(answer.copy));
  return TableText(
      u"Your answer about \"%ls\" could not be recorded, neither in \"%ls\" (%ls) nor by making \"%ls\" "
      u"read-only (%ls); the content stays there. This editor holds your answer and records it as soon as "
      u"it can, and its own saves leave that content alone. Until then another start of the editor (or "
      u"the next one, should this one end first) asks about the content again, but deletes it if the file "
      u"then holds exactly what the save that stopped was writing.",
      Named(answer.target), Named(answer.record), why, Named(answer.copy), ErrorName(answer.copyErr));
}

// The user chose to keep the content of each of the saves (Cancel, or No to deleting it):
// their records say so, so that no later save's mark (written or not) decides about it.
// One message names those whose answer nothing could record now (the record taking no
// change, or another process holding it, and no copy made read-only saying it either).
void RecordKeptContent(const std::vector<const InterruptedSave*>& saves) {
  CComposedText failed;
  for (const InterruptedSave* save : saves) {
    const KeptAnswer answer = KeepInterruptedSave(*save);
    if (answer.outcome != KeptAnswer::Outcome::kHeld) continue;
    if (!failed.IsEmpty()) failed += AsIs(u"\n");
    failed += UnrecordedAnswerText(answer.why);
  }
  if (!failed.IsEmpty()) AfxMessageBox(failed, MB_OK | MB_ICONEXCLAMATION);
}

void RecordKeptContent(const InterruptedSave& save) {
  RecordKeptContent(std::vector<const InterruptedSave*>{&save});
}

// A kept content in the private folder of a temporary folder, which a restart of the computer
// empties: the answer that keeps it keeps it only until then. Said before the question.
CComposedText TemporaryCopyNote(const InterruptedSave& save) {
  if (!save.copyTemporary) return {};
  return kParagraph + TableText(
                          u"\"%ls\" lies in a temporary folder, which a restart of the computer empties: "
                          u"kept there, it is gone after the next restart.",
                          Named(save.copy));
}

// The answers of an offer: Yes puts the kept content in, No keeps the file as it is and
// deletes the kept content, Cancel (the default) changes nothing.
CComposedText OfferAnswers(const CComposedText& copyName) {
  return TableText(
      u"Yes puts it into the file. No keeps the file as it is and deletes \"%ls\". Cancel changes "
      u"nothing and asks again at the next start.",
      copyName);
}

CComposedText OfferText(const InterruptedSave& save) {
  const CComposedText name = Named(save.target);
  const CComposedText copyName = Named(save.copy);
  const CComposedText copyTime = FormatFileTime(save.copyTime);
  const CComposedText fileTime = FormatFileTime(save.fileTime);
  if (save.kind == InterruptedSave::Kind::kTorn) {
    return TableText(
               u"The program stopped while it was saving \"%ls\", so the file is incomplete: the save "
               u"stopped part way through it. The content it had before that save was kept in \"%ls\".",
               name, copyName) +
           kParagraph +
           TableText(u"The file now: %llu bytes, %ls (%ls, incomplete).", Bytes(save.fileSize), fileTime,
                     NewerOrOlder(save.fileTime, save.copyTime)) +
           kLine +
           TableText(u"The content kept: %llu bytes, %ls (%ls, complete).", Bytes(save.copySize), copyTime,
                     NewerOrOlder(save.copyTime, save.fileTime)) +
           TemporaryCopyNote(save) + kParagraph + TableText(u"Put that content back into \"%ls\"?", name) +
           kParagraph + OfferAnswers(copyName);
  }
  const CComposedText file = save.fileFound
                                 ? TableText(u"The file: %llu bytes, %ls (%ls).", Bytes(save.fileSize),
                                             fileTime, NewerOrOlder(save.fileTime, save.copyTime))
                                 : TableText(u"The file: not there (that save was its first).");
  return TableText(
             u"The program stopped while it was saving \"%ls\", before the new content took the "
             u"file's place. The new content was kept complete in \"%ls\"; the file holds what it held "
             u"before that save.",
             name, copyName) +
         kParagraph + file + kLine +
         TableText(u"The new content: %llu bytes, %ls (%ls).", Bytes(save.copySize), copyTime,
                   save.fileFound ? NewerOrOlder(save.copyTime, save.fileTime) : TableText(u"newer")) +
         kParagraph + TableText(u"Put the new content into \"%ls\"?", name) + kParagraph +
         OfferAnswers(copyName);
}

// The question whether to delete a kept content, and what the answers do.
CComposedText DeleteQuestion(const InterruptedSave& save) {
  const CComposedText copyName = Named(save.copy);
  return TemporaryCopyNote(save) + kParagraph + TableText(u"Delete \"%ls\"?", copyName) + kParagraph +
         TableText(u"Yes deletes \"%ls\". No keeps it and asks again at the next start.", copyName);
}

// The user's answer deletes a kept content (DiscardInterruptedSave): one that cannot be deleted (its
// file system shows it as another user's, say) is said, and stays with its record.
void DeleteKept(const InterruptedSave& save) {
  bool copyStays = false;
  const int err = DiscardInterruptedSave(save, &copyStays);
  if (copyStays)
    AfxMessageBox(TableText(u"\"%ls\" could not be deleted (%ls). It stays, and so does its record \"%ls\": "
                            u"the next start asks about it again.",
                            Named(save.copy), RemovalErrorName(err), Named(save.record)),
                  MB_OK | MB_ICONEXCLAMATION);
}

// A kept content whose file is not where its save left it: the user may delete it.
void AskAboutKept(const InterruptedSave& save) {
  const CComposedText copyTime = FormatFileTime(save.copyTime);
  if (save.target.empty()) {
    // No record says whose it is: it is only named.
    GetMessageSink().AppendInformation(
        TableText(u"A copy of a file's content from before a save that stopped is kept in \"%ls\" (%llu "
                  u"bytes, %ls); no record says which file it belongs to. Delete it when it is no longer "
                  u"needed.",
                  Named(save.copy), Bytes(save.copySize), copyTime) +
        kLine);
    return;
  }
  // A file at that path holding another content: the record cannot tell a later save of it
  // (one that could not mark the record: its state folder not used then, say) from another
  // program's. Opening that file asks the same. A file not there is offered the content once it
  // is back as that save left it.
  CComposedText text;
  if (save.fileFound) {
    text = TableText(
        u"The program stopped while it was saving \"%ls\", and the file was saved since or replaced: the "
        u"file there now (%llu bytes, %ls) holds neither the content from before that save nor the content "
        u"it was writing, nor a part of both.",
        Named(save.target), Bytes(save.fileSize), FormatFileTime(save.fileTime));
    text += kLine + TableText(save.copyIsNew ? u"The content that save was writing is kept in \"%ls\" (%llu "
                                               u"bytes, %ls); it is not offered over the file there now."
                                             : u"Its content from before that save is kept in \"%ls\" (%llu "
                                               u"bytes, %ls); it is not offered over the file there now.",
                              Named(save.copy), Bytes(save.copySize), copyTime);
  } else {
    text = TableText(
        u"The program stopped while it was saving \"%ls\", and the file is not there now: it was moved or "
        u"renamed, or its folder or drive is not there now.",
        Named(save.target));
    text +=
        kLine + TableText(save.copyIsNew ? u"The content that save was writing is kept in \"%ls\" (%llu "
                                           u"bytes, %ls). Should the file be back at that path as that save "
                                           u"left it, the start and the opening of the file offer it."
                                         : u"Its content from before that save is kept in \"%ls\" (%llu "
                                           u"bytes, %ls). Should the file be back at that path as that save "
                                           u"left it, the start and the opening of the file offer it back.",
                          Named(save.copy), Bytes(save.copySize), copyTime);
  }
  text += DeleteQuestion(save);
  if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES) {
    DeleteKept(save);
  } else {
    RecordKeptContent(save);
  }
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
    const CComposedText otherName = Named(other.path);
    const CComposedText otherTime = FormatFileTime(other.time);
    if (fileWhole || !whole || (fileRead && bytes == fileBytes)) {
      GetMessageSink().AppendInformation(
          TableText(other.newContent
                        ? u"Beside \"%ls\" lies \"%ls\" (%llu bytes, %ls), the content a save of "
                          u"it was writing when it stopped. It is kept until you delete it."
                        : u"Beside \"%ls\" lies \"%ls\" (%llu bytes, %ls), its content from "
                          u"before a save that stopped. It is kept until you delete it.",
                    AsIs(VisibleName(path)), otherName, Bytes(other.size), otherTime) +
          kLine);
      continue;
    }
    CComposedText text =
        TableText(other.newContent ? u"\"%ls\" cannot be opened whole. Beside it lies \"%ls\", a "
                                     u"complete diagram: the content a save of it was writing "
                                     u"when it stopped."
                                   : u"\"%ls\" cannot be opened whole. Beside it lies \"%ls\", a "
                                     u"complete diagram: its content from before a save that "
                                     u"stopped.",
                  AsIs(VisibleName(path)), otherName);
    text += kParagraph;
    text += fileThere ? TableText(u"The file: %llu bytes, %ls (%ls).",
                                  Bytes(static_cast<std::uint64_t>(st.st_size)), FormatFileTime(st.st_mtime),
                                  NewerOrOlder(st.st_mtime, other.time))
                      : TableText(u"The file: not readable.");
    text += kLine + TableText(u"The diagram beside it: %llu bytes, %ls (%ls).", Bytes(other.size), otherTime,
                              fileThere ? NewerOrOlder(other.time, st.st_mtime) : TableText(u"newer"));
    text += kParagraph + TableText(u"Put that diagram into the file?") + kParagraph +
            TableText(u"Yes puts it in (the file beside it stays). No keeps the file as it is.");
    if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) continue;
    CComposedText notice;
    bool declined = false;
    if (const std::string error = SaveBytesAtomically(file, bytes, SaveLinks::kFollow,
                                                      FileDurability::kDurable, &notice, &declined);
        !error.empty()) {
      if (!declined) AfxMessageBox(AsIs(error), MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    ShowSaveNotice(notice);
    return;  // the file is whole now
  }
}

}  // namespace

namespace {

// The records that this version does not act on (another program's, damaged, a newer
// version's, or keeping nothing any more), however many: one line in the information window that says how
// many and where, and a list of them (each with the files it names) in a file beside the records, rewritten
// at each start.
void NameVoidRecords(std::vector<const InterruptedSave*> records) {
  bool temporary = false;
  const std::filesystem::path recordFolder = GetSaveRecordFolder(&temporary);
  const std::filesystem::path list = recordFolder.empty()
                                         ? std::filesystem::path()
                                         : recordFolder.parent_path() / "records-not-acted-on.txt";
  std::error_code ec;
  if (records.empty()) {
    if (!list.empty()) std::filesystem::remove(list, ec);
    return;
  }
  std::sort(records.begin(), records.end(),
            [](const InterruptedSave* a, const InterruptedSave* b) { return a->record < b->record; });
  CComposedText text, saidToo;
  std::vector<std::filesystem::path> folders;
  for (const InterruptedSave* save : records) {
    const std::filesystem::path folder = save->record.parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    if (save->voidReason == InterruptedSave::VoidReason::kNotRemoved) {
      // What the save left, which the record would take away with it: said in the information
      // window too, for the user to delete.
      const CComposedText line =
          TableText(
              u"\"%ls\": a save of \"%ls\" stopped and left \"%ls\", which the file no longer needs, but "
              u"the editor could not delete it (%ls). Delete it when you no longer need it; its record "
              u"goes at the first start after that.",
              Named(save->record), Named(save->target), Named(save->copy),
              RemovalErrorName(save->removeErr)) +
          kLine;
      text += line;
      saidToo += line;
      continue;
    }
    if (save->voidReason == InterruptedSave::VoidReason::kExchanged) {
      // Not the program's: another program's file, under the name of the save's temporary file;
      // said in the information window too (saidToo).
      const CComposedText line =
          TableText(
              u"\"%ls\": a save of \"%ls\" stopped as another program put a file at that path; the save "
              u"moved that program's file to \"%ls\", where it is kept.",
              Named(save->record), Named(save->target), Named(save->copy)) +
          kLine;
      text += line;
      saidToo += line;
      continue;
    }
    const CComposedText why =
        TableText(save->voidReason == InterruptedSave::VoidReason::kUnknownForm
                      ? u"a form of record this version does not know (a newer version's)"
                  : save->voidReason == InterruptedSave::VoidReason::kDamaged ? u"it cannot be read (damaged)"
                  : save->voidReason == InterruptedSave::VoidReason::kNothingKept
                      ? u"its other file no longer holds what that save kept: it keeps nothing any more"
                  : save->voidReason == InterruptedSave::VoidReason::kOpenFolder
                      ? u"the copy of the file's old content that it names lay in the program's private "
                        u"folder in a temporary folder, which others may enter now (another's, or open to "
                        u"others): the program neither looks at nor removes anything there"
                      : u"it names as its other file one the program never makes for that save");
    const CComposedText reason =
        save->voidReason == InterruptedSave::VoidReason::kMisnamed
            ? TableText(
                  u"its other file is not there, but \"%ls\" in the same folder has the name that save "
                  u"would give it but for its last characters (the name in the record may be damaged), "
                  u"and no record names it",
                  Named(save->lookAlike))
        : save->voidReason == InterruptedSave::VoidReason::kUnreadable
            ? TableText(u"its other file cannot be read (%ls), so what it holds is not known",
                        RemovalErrorName(save->removeErr))
            : why;
    const bool namesFiles = save->voidReason == InterruptedSave::VoidReason::kForeign ||
                            save->voidReason == InterruptedSave::VoidReason::kNothingKept ||
                            save->voidReason == InterruptedSave::VoidReason::kOpenFolder ||
                            save->voidReason == InterruptedSave::VoidReason::kMisnamed ||
                            save->voidReason == InterruptedSave::VoidReason::kUnreadable;
    text += namesFiles ? TableText(u"\"%ls\": %ls; it names \"%ls\" and \"%ls\".", Named(save->record),
                                   reason, Named(save->target), Named(save->copy))
                       : TableText(u"\"%ls\": %ls.", Named(save->record), reason);
    text += kLine;
  }
  const std::string bytes = text.Shown().ToUtf8();
  const bool listed =
      !list.empty() && SaveBytesAtomically(list, std::vector<BYTE>(bytes.begin(), bytes.end()),
                                           SaveLinks::kReplace, FileDurability::kScratch)
                           .empty();
  // The folders in the quotes of the text below, each in its own.
  CComposedText where;
  for (const std::filesystem::path& folder : folders)
    where += where.IsEmpty() ? Named(folder) : TableText(u"\", \"") + Named(folder);
  const int count = static_cast<int>(records.size());
  GetMessageSink().AppendInformation(
      (listed
           ? TableText(u"Records of saves that this version does not act on (another program's, damaged, of "
                       u"a newer version, or keeping nothing any more): %d in \"%ls\". They are kept as "
                       u"they are, and nothing they name is changed or removed; \"%ls\" lists each with the "
                       u"files it names. Delete a record when you no longer need it.\n",
                       count, where, Named(list))
           : TableText(u"Records of saves that this version does not act on (another program's, damaged, of "
                       u"a newer version, or keeping nothing any more): %d in \"%ls\". They are kept as "
                       u"they are, and nothing they name is changed or removed. Delete a record when you no "
                       u"longer need it.\n",
                       count, where)));
  if (!saidToo.IsEmpty()) GetMessageSink().AppendInformation(saidToo);
}

// A file opened that has the device and inode that a record's file had.
void NameMaybeMoved(const InterruptedSave& save) {
  GetMessageSink().AppendInformation(TableText(
      save.copyIsNew ? u"\"%ls\" is a file that may be \"%ls\" moved (or another file given the same "
                       u"numbers): a save of \"%ls\" stopped, and the content it was writing is kept in "
                       u"\"%ls\". Nothing is changed; put the file back at \"%ls\" and open it there to "
                       u"be offered that content.\n"
                     : u"\"%ls\" is a file that may be \"%ls\" moved (or another file given the same "
                       u"numbers): a save of \"%ls\" stopped, and its content from before that save is "
                       u"kept in \"%ls\". Nothing is changed; put the file back at \"%ls\" and open it "
                       u"there to be offered that content.\n",
      Named(save.opened), Named(save.target), Named(save.target), Named(save.copy), Named(save.target)));
}

// Kept content whose file was saved since its save stopped: no longer offered over the
// newer file; the user may delete it (No, the default, keeps it).
void AskAboutSavedSince(const InterruptedSave& save) {
  CComposedText text =
      TableText(save.copyIsNew
                    ? u"The program stopped while it was saving \"%ls\", and the file was saved since (%ls). "
                      u"The content that save was writing is kept in \"%ls\" (%llu bytes, %ls); it is no "
                      u"longer offered over the newer file."
                    : u"The program stopped while it was saving \"%ls\", and the file was saved since (%ls). "
                      u"Its content from before that save is kept in \"%ls\" (%llu bytes, %ls); it is no "
                      u"longer offered over the newer file.",
                Named(save.target), FormatFileTime(save.savedTime), Named(save.copy), Bytes(save.copySize),
                FormatFileTime(save.copyTime));
  text += kLine + TableText(u"The file: %llu bytes, %ls (%ls).", Bytes(save.fileSize),
                            FormatFileTime(save.fileTime), NewerOrOlder(save.fileTime, save.copyTime));
  text += DeleteQuestion(save);
  if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES) {
    DeleteKept(save);
  } else {
    RecordKeptContent(save);
  }
}

// A save in place whose record does not say what the file held before it: its copy is
// named, never put back; the user may delete it (No, the default, keeps it).
void AskAboutUnchecked(const InterruptedSave& save) {
  CComposedText text = TableText(
      save.fileTorn
          ? u"The program stopped while it was saving \"%ls\", so the file is incomplete: the save stopped "
            u"part way through it. What the file held before that save was copied to \"%ls\" (%llu bytes, "
            u"%ls), but the record of that save does not say what that content was (it may be damaged), so "
            u"the copy cannot be checked and is not offered back. Open a copy of it under a name ending in "
            u"\".bfb\" or \".bld\" to see what it holds."
          : u"The program stopped while it was saving \"%ls\". What the file held before that save was "
            u"copied to \"%ls\" (%llu bytes, %ls), but the record of that save does not say what that "
            u"content was (it may be damaged), so the copy cannot be checked and is not offered back. Open "
            u"a copy of it under a name ending in \".bfb\" or \".bld\" to see what it holds.",
      Named(save.target), Named(save.copy), Bytes(save.copySize), FormatFileTime(save.copyTime));
  if (save.fileTorn)
    text += kLine + TableText(u"The file now: %llu bytes, %ls (%ls, incomplete).", Bytes(save.fileSize),
                              FormatFileTime(save.fileTime), NewerOrOlder(save.fileTime, save.copyTime));
  else if (save.fileFound)
    text +=
        kLine + TableText(u"The file: %llu bytes, %ls.", Bytes(save.fileSize), FormatFileTime(save.fileTime));
  text += DeleteQuestion(save);
  if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES) {
    DeleteKept(save);
  } else {
    RecordKeptContent(save);
  }
}

// Puts a save's kept old content back into its file at the user's Yes and says what was done;
// true when the file took it. Not written at the user's answer to the save's own question: both
// contents stay, and the next start asks again.
bool PutBack(const InterruptedSave& save) {
  CComposedText notice;
  bool declined = false;
  if (const std::string error = RestoreInterruptedSave(save, &notice, &declined); !error.empty()) {
    if (!declined) AfxMessageBox(AsIs(VisibleName(CString::FromUtf8(error))), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  ShowSaveNotice(notice);
  return true;
}

// A save in place whose record (an earlier version's, no hash of its own guarding it) cannot tell
// the file cut off part way by that save from one changed since: the copy of its old content is
// offered back, never for deletion. Yes puts it in (what the file holds now is lost, and the
// question says so); No, the default, changes nothing and asks again at the next start. True
// when the answer put the content into the file (a save of the file).
bool AskAboutMayBeTorn(const InterruptedSave& save) {
  const CComposedText name = Named(save.target);
  const CComposedText copyName = Named(save.copy);
  CComposedText text =
      TableText(
          u"The program stopped while it was saving \"%ls\" in place. The file holds neither its content "
          u"from before that save nor all of what that save was writing, and the record of that save, "
          u"written by an earlier version, cannot tell whether the save cut it off part way or it was "
          u"changed since: a damaged byte in that record would hide a cut. Its content from before that "
          u"save is kept in \"%ls\".",
          name, copyName) +
      kParagraph +
      TableText(u"The file: %llu bytes, %ls (%ls).", Bytes(save.fileSize), FormatFileTime(save.fileTime),
                NewerOrOlder(save.fileTime, save.copyTime)) +
      kLine +
      TableText(u"The content kept: %llu bytes, %ls (%ls, complete).", Bytes(save.copySize),
                FormatFileTime(save.copyTime), NewerOrOlder(save.copyTime, save.fileTime)) +
      TemporaryCopyNote(save) + kParagraph + TableText(u"Put that content back into \"%ls\"?", name) +
      kParagraph +
      TableText(
          u"Yes puts it into the file: what the file holds now is lost. No changes nothing and asks again "
          u"at the next start; delete \"%ls\" yourself once you no longer need it.",
          copyName);
  return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES && PutBack(save);
}

// What stands at the private folder of a temporary folder that others may enter now, for the
// user ("... is a folder, owned by user ..."), told by a look at that folder alone.
CComposedText OpenFolderShape(const std::filesystem::path& folder) {
  const CComposedText shape = DescribeNotPrivate(folder.string());
  return shape.IsEmpty() ? TableText(u"\"%ls\" cannot be looked at", Named(folder)) : shape;
}

// The end of a question about a save whose file stays as it is whatever the answer: whether to
// forget it. No, the default, keeps its record and says it again; Yes deletes the record alone.
void AskToForget(const InterruptedSave& save, CComposedText text) {
  text += kParagraph + TableText(u"Forget that save?") + kParagraph +
          TableText(
              u"Yes deletes its record \"%ls\"; the file stays as it is. No keeps the record, and this "
              u"is said again at the next start and when the file is opened.",
              Named(save.record));
  if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) return;
  if (const int err = DiscardInterruptedSave(save); err != 0)
    AfxMessageBox(TableText(u"The record \"%ls\" could not be deleted (%ls): this is said again at the next "
                            u"start and when the file is opened.",
                            Named(save.record), ErrorName(err)),
                  MB_OK | MB_ICONEXCLAMATION);
}

// A save in place whose copy of the old content lay in the temporary folder and cannot be
// used: the file is named, nothing can be put back. Where the copy went with that folder, or
// lay in a folder others may enter now, the user may let its record go (No, the default,
// keeps it and asks again); where it lies on a file system not mounted now, the record stays
// until it can be reached, and is said again.
void AskAboutLost(const InterruptedSave& save) {
  const CComposedText name = Named(save.target);
  CComposedText text =
      save.fileTorn ? TableText(
                          u"The program stopped while it was saving \"%ls\", so the file is incomplete: "
                          u"the save stopped part way through it.",
                          name)
      : save.fileFound
          ? TableText(
                u"The program stopped while it was saving \"%ls\" in place. The file holds neither its "
                u"content from before that save nor all of what that save was writing.",
                name)
          : TableText(
                u"The program stopped while it was saving \"%ls\" in place, and the file is not there "
                u"now (moved, renamed, or its folder or drive not there).",
                name);
  // Records of an older form do not say when that content was the file's.
  const bool copyTimeKnown = save.copyTime > 0;
  const CComposedText copyTime =
      copyTimeKnown ? FormatFileTime(save.copyTime) : TableText(u"an unknown time");
  switch (save.copyLoss) {
    case InterruptedSave::CopyLoss::kGone:
      text += kLine + TableText(
                          u"Its content from before that save (%llu bytes, %ls) was kept in \"%ls\", in the "
                          u"temporary folder, which a restart empties. It is gone: no copy of it is left to "
                          u"put back.",
                          Bytes(save.copySize), copyTime, Named(save.copy));
      break;
    case InterruptedSave::CopyLoss::kNotMounted:
      text += kLine + TableText(
                          u"Its content from before that save (%llu bytes, %ls) is kept in \"%ls\", in the "
                          u"temporary folder, on the file system that was mounted at \"%ls\" when it was "
                          u"saved. That file system is not mounted there now: the content cannot be reached "
                          u"now, and nothing is changed.",
                          Bytes(save.copySize), copyTime, Named(save.copy), Named(save.copyPlace));
      break;
    case InterruptedSave::CopyLoss::kOpenFolder:
      text += kLine + TableText(
                          u"Its content from before that save (%llu bytes, %ls) was kept in \"%ls\", in the "
                          u"temporary folder. That folder is another's or open to others now (%ls): the "
                          u"editor does not use that content, and neither looks at nor changes anything "
                          u"there.",
                          Bytes(save.copySize), copyTime, Named(save.copy), OpenFolderShape(save.copyPlace));
      break;
  }
  if (save.fileFound)
    text +=
        kLine +
        (save.fileTorn && copyTimeKnown
             ? TableText(u"The file now: %llu bytes, %ls (%ls, incomplete).", Bytes(save.fileSize),
                         FormatFileTime(save.fileTime), NewerOrOlder(save.fileTime, save.copyTime))
             : TableText(u"The file: %llu bytes, %ls.", Bytes(save.fileSize), FormatFileTime(save.fileTime)));
  if (save.copyLoss == InterruptedSave::CopyLoss::kNotMounted) {
    // Nothing to decide: the copy may come back.
    text +=
        kParagraph + TableText(
                         u"Mount that file system at \"%ls\" again, then start the editor: its start offers "
                         u"that content back. Until then its record \"%ls\" stays, and this is said again "
                         u"at each start and when the file is opened.",
                         Named(save.copyPlace), Named(save.record));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  AskToForget(save, std::move(text));
}

// A new file that a save made at its path and that was cut off before it was whole: the file is
// named, nothing stood there before to put back. The user may let its record go (No, the default,
// keeps it and says it again); the file stays either way.
void AskAboutNewFileCut(const InterruptedSave& save) {
  const CComposedText name = Named(save.target);
  CComposedText text =
      (save.fileTorn
           ? TableText(u"The program stopped while it was saving \"%ls\", a new file, so the file is "
                       u"incomplete: the save stopped part way through it.",
                       name)
           : TableText(u"The program stopped while it was saving \"%ls\", a new file. The file does not "
                       u"hold all of what that save was writing.",
                       name)) +
      kLine + TableText(u"The file: %llu bytes, %ls.", Bytes(save.fileSize), FormatFileTime(save.fileTime)) +
      kLine +
      TableText(
          u"Nothing stood at that path before that save, so there is no content to put back: save the "
          u"diagram there again, or delete the file yourself.");
  AskToForget(save, std::move(text));
}

// The questions of one interrupted save; true when the answer put its content into the
// file (a save of the file).
bool AskAbout(const InterruptedSave& save) {
  if (save.kind == InterruptedSave::Kind::kNewFileCut) {
    AskAboutNewFileCut(save);
    return false;
  }
  if (save.kind == InterruptedSave::Kind::kCopyLost) {
    AskAboutLost(save);
    return false;
  }
  if (save.kind == InterruptedSave::Kind::kKept) {
    AskAboutKept(save);
    return false;
  }
  if (save.kind == InterruptedSave::Kind::kSavedSince) {
    AskAboutSavedSince(save);
    return false;
  }
  if (save.kind == InterruptedSave::Kind::kUnchecked) {
    AskAboutUnchecked(save);
    return false;
  }
  if (save.kind == InterruptedSave::Kind::kMayBeTorn) return AskAboutMayBeTorn(save);
  switch (AfxMessageBox(OfferText(save), MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3)) {
    case IDYES:
      return PutBack(save);
    case IDNO:
      DeleteKept(save);
      return false;
    default:
      RecordKeptContent(save);
      return false;
  }
}

// The most saves one list names; the rest are counted.
constexpr size_t kListedSaves = 20;

// One save of a list: its file, and where its content is, or was.
CComposedText SaveLine(const InterruptedSave& save) {
  const bool lost = save.kind == InterruptedSave::Kind::kCopyLost;
  if (save.kind == InterruptedSave::Kind::kNewFileCut)
    return TableText(u"\"%ls\" (a new file, stopped part way): nothing stood there before that save.",
                     Named(save.target));
  return TableText(save.kind == InterruptedSave::Kind::kTorn ? u"\"%ls\" (stopped part way): "
                                                               u"its old content is in \"%ls\"."
                   : lost && save.copyLoss == InterruptedSave::CopyLoss::kNotMounted
                       ? u"\"%ls\" (stopped part way): its old content is in \"%ls\", on a file system "
                         u"that is not mounted now, and cannot be reached now."
                   : lost && save.copyLoss == InterruptedSave::CopyLoss::kOpenFolder
                       ? u"\"%ls\" (stopped part way): its old content lay in \"%ls\", in a temporary "
                         u"folder that others may enter now, and is not used."
                   : lost ? u"\"%ls\" (stopped part way): its old content was in \"%ls\", in the temporary "
                            u"folder, and is gone."
                   : save.kind == InterruptedSave::Kind::kMayBeTorn
                       ? u"\"%ls\" (it may be cut off part way; its record cannot tell): its old content is "
                         u"in \"%ls\"."
                   : save.kind == InterruptedSave::Kind::kUnchecked
                       ? (save.fileTorn ? u"\"%ls\" (stopped part way): what it held before that save may "
                                          u"be in \"%ls\" (its record cannot say)."
                                        : u"\"%ls\": what it held before that save may be in \"%ls\" (its "
                                          u"record cannot say).")
                   : save.kind == InterruptedSave::Kind::kSavedSince
                       ? (save.copyIsNew ? u"\"%ls\" (saved since): the content that save was writing is "
                                           u"in \"%ls\"."
                                         : u"\"%ls\" (saved since): its content from before that save is "
                                           u"in \"%ls\".")
                   : save.copyIsNew ? u"\"%ls\": the content that save was writing is in \"%ls\"."
                                    : u"\"%ls\": its content from before that save is in \"%ls\".",
                   save.target.empty() ? TableText(u"(a file no record names)") : Named(save.target),
                   Named(save.copy));
}

// The saves of a list, at most kListedSaves, the rest counted.
CComposedText SaveLines(const std::vector<const InterruptedSave*>& saves) {
  CComposedText text;
  for (size_t i = 0; i < saves.size() && i < kListedSaves; ++i) text += kLine + SaveLine(*saves[i]);
  if (saves.size() > kListedSaves)
    text += kLine + TableText(u"... and %d more.", static_cast<int>(saves.size() - kListedSaves));
  return text;
}

// Many saves at once: one list that names each file and where its content is (or was),
// and one question whether to decide each now (the default: later; opening a file asks
// about its own).
bool AskToDecideEach(const std::vector<const InterruptedSave*>& saves) {
  CComposedText text =
      TableText(
          u"The program stopped while it was saving, %d times; each save, and where its content is or "
          u"was:",
          static_cast<int>(saves.size())) +
      kLine + SaveLines(saves);
  if (std::any_of(saves.begin(), saves.end(),
                  [](const InterruptedSave* save) { return save->copyTemporary; }))
    text += kParagraph + TableText(
                             u"What is kept in a temporary folder is gone after the next restart of the "
                             u"computer.");
  text += kParagraph + TableText(u"Decide about each of them now?") + kParagraph +
          TableText(
              u"Yes asks about each in turn. No (the default) changes nothing: opening a file asks about "
              u"its own, and the next start asks again.");
  return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

// Without a state folder of the user's own, saves in place keep their records in the
// private folder in the temporary folder, which a restart may empty: said once for each
// life of that folder (the note lies in it). Where that folder cannot be used either,
// saves in place are refused: said at each start, with what stands in the way.
void NoteTemporaryRecords() {
  bool temporary = false;
  const std::filesystem::path folder = GetSaveRecordFolder(&temporary);
  if (!temporary) return;
  // A state folder of the user's own that is read-only is said as such; otherwise why the
  // user has none.
  std::filesystem::path readOnly;
  int err = 0;
  CComposedText why = TableText(u"You have no state folder of your own: %ls", GetStateRecordFolderProblem());
  if (IsStateRecordFolderReadOnly(&readOnly, &err))
    why = readOnly == std::filesystem::path(StateFolderPath()).parent_path()
              ? TableText(u"Your state folder \"%ls\" is read-only (%ls)", Named(readOnly), ErrorName(err))
              : TableText(u"The folder \"%ls\" of your state folder is read-only (%ls)", Named(readOnly),
                          ErrorName(err));
  if (folder.empty()) {
    AfxMessageBox(
        TableText(
            u"%ls, and the private folder in the temporary folder cannot be used either: %ls. A diagram "
            u"that can only be saved in place (it has a second name, an owner or group you cannot give a "
            u"new file, a mode its file system cannot give one, an access list or extended attributes a new "
            u"file cannot carry, or its folder takes no new file or keeps each file to its owner) cannot be "
            u"saved; Save As under a name in a "
            u"folder you may write works.",
            why, GetPrivateRecordFolderProblem(EACCES)),
        MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::filesystem::path marker = folder / ".records-are-temporary";
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(marker, ec))) return;
  AfxMessageBox(TableText(u"%ls. The records that keep a save in place safe from a crash are kept in \"%ls\" "
                          u"instead, which does not outlive a restart: after a crash, start the editor again "
                          u"before you restart the computer.",
                          why, Named(folder)),
                MB_OK | MB_ICONINFORMATION);
  (void)SaveBytesAtomically(marker, std::vector<BYTE>{}, SaveLinks::kReplace, FileDurability::kScratch);
}

// The records of saves that stopped in the program's state folder while it is not used (a
// folder of the user's own that others may enter, say): never acted on, but each file they
// name is named in a box with where its content is (or was), at each start (and when that
// file is opened), until the state folder is the user's alone again and its start asks.
void NameSavesInUnusedStateFolder(const std::filesystem::path* target) {
  const std::vector<InterruptedSave> found = FindSavesInUnusedStateFolder(target);
  if (found.empty()) return;
  std::vector<const InterruptedSave*> saves;
  for (const InterruptedSave& save : found) saves.push_back(&save);
  const CComposedText text =
      TableText(
          u"The editor does not use your state folder now: %ls. So it does not act on the records of "
          u"saves that stopped in \"%ls\", and changes nothing they name. The saves that stopped, and "
          u"where each one's content is or was:",
          GetStateFolderProblem(), Named(found[0].record.parent_path())) +
      kLine + SaveLines(saves) + kParagraph +
      TableText(
          u"Once your state folder is yours alone again (no one else may enter it), the next start asks "
          u"about each. Until then this is said at each start and when such a file is opened.");
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void OfferInterruptedSaves(const CString* path) {
  if (!path) NoteTemporaryRecords();
  const std::filesystem::path target = path ? ToPath(*path) : std::filesystem::path();
  NameSavesInUnusedStateFolder(path ? &target : nullptr);
  const std::vector<InterruptedSave> found = FindInterruptedSaves(path ? &target : nullptr);
  std::vector<const InterruptedSave*> questions, voids;
  for (const InterruptedSave& save : found) {
    if (save.kind == InterruptedSave::Kind::kVoid) {
      voids.push_back(&save);
    } else if (save.kind == InterruptedSave::Kind::kMaybeMoved) {
      NameMaybeMoved(save);
    } else if (save.kind == InterruptedSave::Kind::kKept && save.target.empty()) {
      AskAboutKept(save);  // only named
    } else {
      questions.push_back(&save);
    }
  }
  if (!path) NameVoidRecords(voids);
  if (questions.size() > 1 && !AskToDecideEach(questions)) {
    RecordKeptContent(questions);
    questions.clear();
  }
  // Each as it stands now: putting an earlier one's content in (a completed save of its
  // file) may have settled the others of that file, or made the file newer than their
  // kept content; they are judged again (the others as they were found).
  std::vector<std::filesystem::path> saved;
  for (const InterruptedSave* save : questions) {
    InterruptedSave now = *save;
    std::error_code ec;
    if (std::find(saved.begin(), saved.end(), save->target) != saved.end()) {
      if (!JudgeInterruptedSaveAgain(*save, &now)) continue;
    } else if (!save->record.empty() && !std::filesystem::exists(save->record, ec)) {
      continue;
    }
    if (AskAbout(now)) saved.push_back(now.target);
  }
  if (path) OfferLeftFilesBeside(*path);
}

CComposedText SayRecordWorkNews(const RecordWorkNews& news) {
  return UnmarkedRecordsText(news.unmarked);
}

CComposedText UnwrittenRecordWorkText(const UnwrittenRecordWork& left) {
  if (left.IsEmpty()) return {};
  CComposedText text =
      TableText(u"This editor holds what it could not yet write into the records of saves that stopped:") +
      kLine;
  for (const UnmarkedRecord& mark : left.marks)
    text +=
        kLine + TableText(
                    u"\"%ls\" was saved, but the record \"%ls\" of an earlier save of it does not "
                    u"note that yet (%ls). Should this editor end first, another start cannot tell "
                    u"this save from another program's: it names the file as one saved since or "
                    u"replaced; what that save kept stays in \"%ls\".",
                    Named(mark.requested), Named(mark.record), RecordErrorName(mark.err), Named(mark.copy));
  for (const UnrecordedAnswer& answer : left.answers)
    text +=
        kLine + TableText(answer.inPlace
                              ? u"Your answer to keep \"%ls\" (what \"%ls\" held before a save that "
                                u"stopped) is not yet in its record \"%ls\" (%ls). Should this editor end "
                                u"first, the next start asks about it again, but deletes it if the file then "
                                u"holds exactly what that save was writing."
                              : u"Your answer to keep \"%ls\" (what a save of \"%ls\" that stopped was "
                                u"writing) is not yet in its record \"%ls\" (%ls). Should this editor end "
                                u"first, the next start asks about it again.",
                          Named(answer.copy), Named(answer.target), Named(answer.record),
                          RecordErrorName(answer.recordErr));
  return text + kParagraph + TableText(u"End the editor now?") + kParagraph +
         TableText(
             u"Yes ends it. No (the default) keeps it running, and it writes them as soon as the records "
             u"take them.");
}

CString DescribeUndecidedSave(const CString& path) {
  const std::filesystem::path target = ToPath(path);
  bool waiting = false, lost = false, away = false, open = false, cut = false;
  for (const InterruptedSave& save : FindInterruptedSaves(&target, SaveTidying::kLeave)) {
    const bool copyLost = save.kind == InterruptedSave::Kind::kCopyLost;
    cut = cut || save.kind == InterruptedSave::Kind::kNewFileCut;
    lost = lost || (copyLost && save.copyLoss == InterruptedSave::CopyLoss::kGone);
    away = away || (copyLost && save.copyLoss == InterruptedSave::CopyLoss::kNotMounted);
    open = open || (copyLost && save.copyLoss == InterruptedSave::CopyLoss::kOpenFolder);
    waiting =
        waiting ||
        (save.kind != InterruptedSave::Kind::kVoid && save.kind != InterruptedSave::Kind::kMaybeMoved &&
         save.kind != InterruptedSave::Kind::kSavedSince && save.kind != InterruptedSave::Kind::kCopyLost &&
         save.kind != InterruptedSave::Kind::kNewFileCut);
  }
  if (waiting)
    return CString(
        u"a save of it stopped part way and the program kept its other content: start the editor without the "
        u"print switch to decide which to keep");
  if (away)
    return CString(
        u"a save of it stopped part way, and its content from before that save lies on a file system that "
        u"is not mounted now: start the editor without the print switch to see what it says of the file");
  if (open)
    return CString(
        u"a save of it stopped part way, and its content from before that save lay in a temporary folder "
        u"that others may enter now: start the editor without the print switch to see what it says of the "
        u"file");
  if (lost)
    return CString(
        u"a save of it stopped part way, and its content from before that save, kept in the temporary "
        u"folder, is gone: start the editor without the print switch to see what it says of the file");
  if (cut)
    return CString(
        u"the save that made it stopped part way, so it may be incomplete: start the editor without the "
        u"print "
        u"switch to see what it says of the file");
  if (!FindSavesInUnusedStateFolder(&target).empty())
    return CString(
        u"a save of it stopped, and its record lies in your state folder, which the editor does not use "
        u"now: start the editor without the print switch to see what it says of the file");
  return {};
}
