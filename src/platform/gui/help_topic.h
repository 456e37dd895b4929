// The help topic of a window: a dialog whose Help button opens a topic of the help keeps
// it on its window, so that F1 there opens the same page. A window without one (the main
// window, a dialog without a topic of its own) takes its owner's; where none has one, F1
// opens the help's contents, as Help > Contents does.
#pragma once

class QWidget;

// Keeps topic (0: none) on the window.
void SetWindowHelpTopic(QWidget* window, int topic);
// The topic of the window that holds widget, else of the window that owns that one, and
// so on; 0 when none has one.
int WindowHelpTopic(const QWidget* widget);
