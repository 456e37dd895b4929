// Who owns a modal box or dialog, and how a window that something posted closes goes.
//
// A modal box or dialog runs an event loop of its own, and what was posted meanwhile runs
// inside it: a tick of the simulation, the value pop-up closing as another window takes the
// activation, a command a key posted, a device operation's end. A window such an event may
// close (the value pop-up, the message-text preview, a modeless sheet, a floating bar, a
// device dialog: a window with an owner that is not modal itself) would take a box it owns
// with it from inside the box's own loop, and the code below that loop would go on in a
// window that is gone. So such a window never owns a box or dialog; and the windows that
// something posted closes while a box may be up (the pop-up, the message-text preview, the
// sheets of a simulation) go through DeleteOutsideModalLoops.
#pragma once

class QWidget;

// The window that owns a modal box or dialog opened now over `from` (the active window when
// null, else the modal dialog that runs): the first window from there through its owners that
// is modal itself (a box or dialog whose loop runs below, which nothing deletes meanwhile) or
// has no owner (the main window). Null where there is none.
QWidget* ModalOwner(QWidget* from = nullptr);

// Closes a window that goes when closed: it hides at once and is deleted from the event
// loop, once no modal box, dialog or menu runs (at once where none does).
void DeleteOutsideModalLoops(QWidget* window);
