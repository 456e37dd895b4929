// The keys of the windows a diagram window opens over itself while it simulates (its block
// sheets, its message-text preview and the value editor in it), as in the diagram itself:
// F3 ends the simulation, and Ctrl+F4 closes the diagram window as File > Close does, asking
// first where the diagram holds unsaved changes (the windows over it go with it). Both act on
// the diagram window the window belongs to, once the key's handling is over. (Alt+F4 there
// is the window manager's: it closes that window alone.)
#pragma once

class CShell;
class DocumentWindow;
class QWidget;

void InstallDiagramWindowKeys(QWidget* window, CShell& shell);

// The diagram window a window opened over it belongs to (the one whose window holds its
// owner); null when none does, or the window is gone.
DocumentWindow* DiagramWindowHolding(const CShell& shell, const QWidget* window);
