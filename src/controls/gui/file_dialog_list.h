// The file list of a file dialog in the interface's language: its dates written
// in the interface's locale (Chinese month names in the Chinese interface), and
// the program's own file types named ("Function Block Document") instead of
// "unknown", whether or not the desktop knows them.
#pragma once

#include <QFileDialog>
#include <QLocale>
#include <QString>
#include <utility>
#include <vector>

// The names of file types by extension without the dot ("bfb").
using FileTypeNames = std::vector<std::pair<QString, QString>>;

// Gives the dialog (Qt's own, not the desktop's) the locale and the type names.
// Call before the dialog shows a folder.
void LocalizeFileList(QFileDialog* dialog, const QLocale& locale, const FileTypeNames& typeNames = {});
