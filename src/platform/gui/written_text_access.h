// What screen readers and other assistive technology read of a window that shows a text
// with joiners (wrapped_text.h: a message box, the information window): the text as it was
// written. Its accessible text holds no joiner and plain line feeds, the places in it (the
// caret, the selection, a character's rectangle) count no joiner, and a change of the text,
// of its caret or of its selection is told to assistive technology in the same terms.
#pragma once

#include <functional>

class QAccessibleEvent;
class QLabel;
class QMessageBox;
class QPlainTextEdit;

// A message box: its name and value (its text) as written. Its text label (below) too.
void ReadAsWritten(QMessageBox* box);
// A label: its name, the text it holds when called, as written.
void ReadAsWritten(QLabel* label);
// A plain text edit (its text may change): its text, caret and selection, what is typed
// through assistive technology, and the changes told.
void ReadAsWritten(QPlainTextEdit* edit);

// What an accessibility event of such a window (of any other: the event as it is) tells
// assistive technology, given to tell: a change of the text as what it removed and inserted
// in the text as written (nothing where only joiners came or went), the caret and the
// selection at their places there. Once a window reads as written, the program's
// accessibility events all pass here on their way out.
void TellAsWritten(QAccessibleEvent* event, const std::function<void(QAccessibleEvent*)>& tell);
