// Saving a document and asking to save it: the one Save, Save As and "Save
// changes to ...?" sequence of the program. The document owns its title, path
// and modified flag; the user is asked through the message sink, and for a file
// name through a prompt that the window side supplies (the Save As dialog).
#pragma once

#include "model/savable_document.h"
#include "platform/composed_text.h"
#include "platform/cstring.h"

struct RecordWorkNews;
struct UnwrittenRecordWork;

// The Save As dialog.
class CSaveNamePrompt {
 public:
  virtual ~CSaveNamePrompt() = default;
  // Asks where to save the document, proposing *path; false when the user cancels.
  virtual bool PromptSaveFileName(CSavableDocument& doc, CString* path) = 0;
};

// The absolute, normalised form of a path (unchanged when it cannot be formed),
// and the file name at its end: the path and title a saved or opened document takes.
CString GetAbsoluteFilePath(const CString& path);
CString GetFileTitle(const CString& path);

// The file name proposed for a document without a path: the title up to the
// first of " #%;/\\" and the kind's extension (".bfb", or ".bld" for a ladder).
CString GetDefaultSaveName(const CString& title, int kind);

// Save and Save As: writes the document to path; a document opened without parts of
// its file first asks whether to save under another name instead of over that file; an empty path asks for
// one (proposing the document's path, or the default name when it has none; no prompt counts as a cancel). A
// failure is shown through the message sink. With replace, the document then takes the absolute path, its
// file name as title, and is no longer modified. False when cancelled or failed.
bool SaveDocument(CSavableDocument& doc, const CString& path, CSaveNamePrompt* prompt, bool replace = true);
// Save: under the document's path, or through Save As when it has none.
bool SaveDocument(CSavableDocument& doc, CSaveNamePrompt* prompt);
// Asks "Save changes to <path or title>?" (Yes, No, Cancel) for a modified
// document: Yes saves, No keeps the changes unsaved. False when the user
// cancels or the save fails; true at once for an unmodified document.
bool SaveModifiedDocument(CSavableDocument& doc, CSaveNamePrompt* prompt);

// The name proposed when a document opened without parts of its file is saved under
// another name: "NAME-recovered.bfb" beside the file (or "NAME-recovered-2.bfb" ... when
// that is taken).
CString GetRecoveredName(const CString& path);

// Saves whose program died half way (kill, crash, power cut) may have left a torn file
// beside an intact copy of its old content, or the complete new content of a save that
// did not take the file's place: for each one found (of the file at path, or every one
// when path is null) the user is told which content is newer (sizes and times) and asked
// whether to put the kept content into the file (Yes), keep the file as it is and drop
// the kept content (No), or decide later (Cancel, the default). Kept content whose file
// is not where it was is named and may be deleted (No, the default, keeps it). With a
// path, files beside it that saves left without a record are named, and offered (No,
// the default, keeps the file as it is) when the file does not open whole. A save in place
// whose copy went with the temporary folder, or lay in a private folder there that others may
// enter now, names its file (cut off part way, its old content gone or not used), and the user
// may let its record go (No, the default, keeps it); one whose copy lies on a file system not
// mounted now names its file and that the content cannot be reached now, and keeps the record.
// Records in the state folder while it is not used are never acted on, but each file they name
// is named, with where its content is. What nothing needs any more is removed on the way.
void OfferInterruptedSaves(const CString* path);

// What the work on records that waited for another process came to (ContinueRecordWork),
// for the user: marks of saves whose wait ended without the record, with what that leaves
// (this editor goes on trying); empty when there is nothing to say.
CComposedText SayRecordWorkNews(const RecordWorkNews& news);

// The question before the editor ends while it holds marks or answers to keep that no
// record (or copy made read-only) says yet (FindUnwrittenRecordWork): each, what ending now
// would leave, and whether to end now (No, the default, keeps the editor running); empty
// when it holds none.
CComposedText UnwrittenRecordWorkText(const UnwrittenRecordWork& left);

// For an unattended run, which asks nothing and changes nothing: why the file at path
// should not be used as it is (a save of it stopped and the user has not yet decided
// between its contents; its content from before that save went with the temporary folder,
// lies on a file system not mounted now, or lay in a folder others may enter now; or its
// record lies in a state folder that is not used now), or empty.
CString DescribeUndecidedSave(const CString& path);
