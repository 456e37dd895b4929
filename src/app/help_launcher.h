// The help launcher: opens the help file of the interface language in the desktop's
// viewer, or reports "Can't Find %s, Please Check!" when the file is missing.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/types.h"

// Opens the help file at the topic's page. The file is looked for beside the
// program (HelpFilePath). A CHM viewer that takes a page (kchmviewer, xchm) opens
// it at the page; without one the desktop's viewer opens the file.
void ShowHelpTopic(WORD topic);

// The command line that sends the viewer (kchmviewer or xchm, by its file name) to
// the page inside the file; another viewer gets the file alone.
QStringList HelpViewerArguments(const QString& viewer, const QString& file, const QString& page);
// Opens the file at the page with the first CHM viewer found on the PATH, else in
// the desktop's viewer (xdg-open), and tells `shown` whether something shows it: at
// once when a viewer started or nothing could be, else when xdg-open ends (it says by
// its exit status whether it found a program; it may run as long as the program it
// started, so nothing waits for it).
void OpenHelpInViewer(const QString& file, const QString& page, std::function<void(bool shown)> shown);

// How the file is handed to the desktop (tests replace it). Receives the file's
// path and the topic's page (empty for a topic without one); false when the
// desktop could not open it.
using HelpOpener = std::function<bool(const QString& file, const QString& page)>;
// Installs an opener (null: the desktop's viewer) and returns the previous one.
HelpOpener SetHelpOpener(HelpOpener opener);
// The program file the help path is made from (tests set it; empty: this program).
void SetHelpProgramPath(const QString& path);
