// File names between Qt and the file system. Qt turns a name into bytes as UTF-8 and
// replaces what is not; the program keeps each byte of a name that is not UTF-8 as a code
// unit of its own (FileNameToCString), so a name reaches the file system as its own bytes
// through these and the platform's conversions, never through QFile's.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The local file a file URL names, each escaped byte kept ("file:///a/%FF.bfb" names the
// byte 0xFF, where QUrl::toLocalFile would give a replacement character); empty for a URL
// that names no local file.
QString LocalFileOfUrl(const QUrl& url);

// The bytes of a file name, as the file system has them.
QByteArray FileNameBytes(const QString& name);

// A name under which Qt's own file handling (a printer's output file) opens the file that
// name names: the name itself where it is UTF-8; else the file through a descriptor opened
// here with flags (*fd, which the caller closes once Qt is done with the file). Empty, with
// errno set, where the file does not open.
QString QtOpenableFileName(const QString& name, int flags, int* fd);
