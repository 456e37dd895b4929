// The mark of unsaved changes as a window sets it: the undo store alone writes a
// document's mark, and the only other word on it is the window's (a window closed
// without saving). Tests that need a document marked or unmarked without an edit
// give that word here.
#pragma once

#include "model/savable_document.h"

inline void SetWindowMark(CSavableDocument& doc, bool modified) {
  doc.SetModifiedFlag(modified);
}
