#include "app/help_launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "model/help_topics.h"
#include "platform/gui/qt_string.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"

namespace {

HelpOpener& Opener() {
  static HelpOpener opener;
  return opener;
}

constexpr const char16_t* kNoHelpViewer =
    u"The help file %s cannot be shown: no program that opens it was found.\n"
    u"Install a CHM viewer, such as kchmviewer or xchm, to read it.";

QString& ProgramPath() {
  static QString path;
  return path;
}

}  // namespace

HelpOpener SetHelpOpener(HelpOpener opener) {
  HelpOpener previous = std::move(Opener());
  Opener() = std::move(opener);
  return previous;
}

void SetHelpProgramPath(const QString& path) {
  ProgramPath() = path;
}

void ShowHelpTopic(WORD topic) {
  const QString program = ProgramPath().isEmpty() ? QCoreApplication::applicationFilePath() : ProgramPath();
  const CString path = HelpFilePath(ToCString(program), g_LanguageIsChinese == 1);
  const QFileInfo info(ToQString(path));
  if (!info.exists() || !info.isFile()) {
    CString text;
    text.Format(u"Can't Find %s, Please Check!", path.GetString());
    AfxMessageBox(text, MB_OK);
    return;
  }
  const char16_t* page = HelpTopicPage(topic);
  const QString pageName = page ? ToQString(CString(page)) : QString();
  const bool opened = Opener() ? Opener()(info.absoluteFilePath(), pageName)
                               : OpenHelpInViewer(info.absoluteFilePath(), pageName);
  if (opened) return;
  // The file is there but nothing on this system shows it: the user learns what is
  // missing rather than seeing nothing happen.
  CString text;
  text.Format(kNoHelpViewer, ToCString(QDir::toNativeSeparators(info.absoluteFilePath())).GetString());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

QStringList HelpViewerArguments(const QString& viewer, const QString& file, const QString& page) {
  const QString name = QFileInfo(viewer).fileName();
  if (page.isEmpty()) return {file};
  if (name == "kchmviewer") return {"-showPage", page, file};
  if (name == "xchm") return {"file:" + file + "#xchm:/" + page};
  return {file};
}

bool OpenHelpInViewer(const QString& file, const QString& page) {
  // A help viewer that can be sent to a page inside the file, when one is installed;
  // the desktop's viewer for the file otherwise.
  for (const char* name : {"kchmviewer", "xchm"}) {
    const QString viewer = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!viewer.isEmpty() && QProcess::startDetached(viewer, HelpViewerArguments(viewer, file, page)))
      return true;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
