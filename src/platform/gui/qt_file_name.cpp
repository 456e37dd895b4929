/*
 * Turns URLs and QStrings into file names without losing bytes that are not UTF-8, and hands Qt a
 * /proc path to an open descriptor where it could not spell such a name itself.
 */
#include "platform/gui/qt_file_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_util.h"
#include "platform/gui/qt_string.h"

QString LocalFileOfUrl(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // A file on another host ("file://server/share/a.bfb") as Qt names it ("//server/share/a.bfb").
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return url.toLocalFile();
  // Escapes are undone on bytes, not on text: the fully encoded path is plain ASCII, so toLatin1
  // loses nothing and %FF comes out as the one byte 0xFF.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  return ToQString(FileNameToCString(bytes.toStdString()));
}

QByteArray FileNameBytes(const QString& name) {
  return QByteArray::fromStdString(CStringToFileName(ToCString(name)));
}

QString QtOpenableFileName(const QString& name, int flags, int* fd) {
  *fd = -1;
  const QByteArray bytes = FileNameBytes(name);
  if (bytes == name.toUtf8()) return name;
  *fd = ::open(bytes.constData(), flags | O_CLOEXEC);
  if (*fd < 0) return {};
  // The descriptor's own name, which opens the file it has open.
  const QByteArray own = "/proc/self/fd/" + QByteArray::number(*fd);
  struct stat byName = {}, byDescriptor = {};
  // The path is given out only if it leads to the very file the descriptor has open, by device and
  // inode.
  if (::stat(own.constData(), &byName) != 0 || ::fstat(*fd, &byDescriptor) != 0 ||
      byName.st_dev != byDescriptor.st_dev || byName.st_ino != byDescriptor.st_ino) {
    // Kept before close, which may set errno itself.
    const int err = errno != 0 ? errno : ENOENT;
    ::close(*fd);
    *fd = -1;
    errno = err;
    return {};
  }
  return QString::fromLatin1(own);
}
