#include "app/help_launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <memory>
#include <utility>

#include "model/help_topics.h"
#include "platform/composed_text.h"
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
    AfxMessageBox(TableText(u"Can't Find %s, Please Check!", AsIs(path)), MB_OK);
    return;
  }
  const char16_t* page = HelpTopicPage(topic);
  const QString pageName = page ? ToQString(CString(page)) : QString();
  // The file is there but nothing on this system shows it: the user learns what is
  // missing rather than seeing nothing happen.
  const QString file = info.absoluteFilePath();
  auto shown = [file](bool opened) {
    if (opened) return;
    AfxMessageBox(TableText(kNoHelpViewer, AsIs(ToCString(QDir::toNativeSeparators(file)))),
                  MB_OK | MB_ICONEXCLAMATION);
  };
  if (Opener())
    shown(Opener()(file, pageName));
  else
    OpenHelpInViewer(file, pageName, shown);
}

QStringList HelpViewerArguments(const QString& viewer, const QString& file, const QString& page) {
  const QString name = QFileInfo(viewer).fileName();
  if (page.isEmpty()) return {file};
  if (name == "kchmviewer") return {"-showPage", page, file};
  if (name == "xchm") return {"file:" + file + "#xchm:/" + page};
  return {file};
}

void OpenHelpInViewer(const QString& file, const QString& page, std::function<void(bool shown)> shown) {
  // A help viewer that can be sent to a page inside the file, when one is installed;
  // the desktop's viewer for the file otherwise.
  for (const char* name : {"kchmviewer", "xchm"}) {
    const QString viewer = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!viewer.isEmpty() && QProcess::startDetached(viewer, HelpViewerArguments(viewer, file, page))) {
      shown(true);
      return;
    }
  }
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    shown(QDesktopServices::openUrl(QUrl::fromLocalFile(file)));
    return;
  }
  // xdg-open, watched: it starts whatever it finds, but ends with 3 (no program for the
  // file) or 4 (the program failed) when nothing shows it. Without a desktop it runs the
  // program in its place, so it is not waited for; a run still going when the editor
  // quits is left to the program it started.
  auto* process = new QProcess(qApp);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  auto report = std::make_shared<std::function<void(bool)>>(std::move(shown));
  QObject::connect(
      process, &QProcess::finished, process, [process, report](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (*report)
          std::exchange(*report, nullptr)(status != QProcess::NormalExit || (code != 3 && code != 4));
      });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, report](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     process->deleteLater();
                     if (*report) std::exchange(*report, nullptr)(false);
                   });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, process, [process, report] {
    *report = nullptr;
    process->disconnect();
    process->kill();
    process->waitForFinished(-1);
  });
  process->start(opener, {file});
}
