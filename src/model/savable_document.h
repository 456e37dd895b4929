// CSavableDocument: an open document as saving sees it. The document owns its
// title, path and modified flag; the save sequence (editor/document_save.h)
// and the windows that show the document read and set them here.
#pragma once

#include "platform/composed_text.h"
#include "platform/cstring.h"

struct FileSeen;

class CSavableDocument {
 public:
  virtual ~CSavableDocument() = default;

  virtual const CString& GetTitle() const = 0;
  virtual void SetTitle(const CString& title) = 0;
  virtual const CString& GetPathName() const = 0;
  virtual void SetPathName(const CString& path) = 0;
  virtual bool IsModified() const = 0;
  virtual void SetModifiedFlag(bool modified) = 0;
  // DocumentKind: 1 FBD, 2 ladder.
  virtual int GetKind() const = 0;
  // Writes the document to the path, replacing the file only when complete; on
  // failure the error holds a text for the user and the old file is untouched.
  // With over, only while the file at the path is the one over describes (nothing there,
  // where over says so); *written (when given) gets the file written (file_util.h).
  virtual bool OnSaveDocument(const CString& path, CString* error, const FileSeen* over,
                              FileSeen* written) = 0;
  // The file at the document's path as this window last opened or saved it, or null (none
  // yet, or not known): a save in place first looks whether that file is still there as it was.
  virtual const FileSeen* GetFileSeen() const { return nullptr; }
  virtual void SetFileSeen(const FileSeen&) {}
  // After a save that succeeded: what it could not note in the records of earlier saves of
  // the file (for the user), or empty; given once.
  virtual CComposedText TakeSaveNotice() { return {}; }
  // After a save that failed: whether the user chose not to write the file (a question of the
  // save's own, already answered: nothing more to say); given once.
  virtual bool TakeSaveDeclined() { return false; }
  // Whether the document was opened with parts of its file left out: saving it over
  // that file asks first.
  virtual bool IsOpenedWithLosses() const { return false; }
  virtual void SetOpenedWithLosses(bool) {}
};
