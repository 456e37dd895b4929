#include "app/file_dialogs.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

#include "controls/gui/file_dialog_list.h"
#include "platform/file_util.h"
#include "platform/gui/qt_file_name.h"
#include "platform/gui/qt_string.h"

std::vector<FileFilter> ParseFileFilter(const QString& filter) {
  std::vector<FileFilter> result;
  const QStringList parts = filter.split('|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;  // "||" ends the list
    result.push_back({parts[i], parts[i + 1].trimmed()});
  }
  return result;
}

QString ToQtNameFilter(const FileFilter& filter) {
  QStringList patterns;
  for (const QString& p : filter.pattern.split(';', Qt::SkipEmptyParts)) patterns << p.trimmed();
  // Qt reads the patterns from the label's last bracket, so a label that
  // already shows them in the Windows form ("Files(*.bfb, *.bld)") gets
  // them once, in Qt's form, instead of twice.
  QString name = filter.name.trimmed();
  if (name.endsWith(')') && name.lastIndexOf('(') > 0) name = name.left(name.lastIndexOf('(')).trimmed();
  return QString("%1 (%2)").arg(name, patterns.join(' '));
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
  if (path.isEmpty() || extension.isEmpty()) return path;
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  return path + "." + extension;
}

namespace {

// Qt's dialog lists and takes only names that are UTF-8. A name typed into the Open
// dialog with its other bytes escaped ("\326\320.bfb" as `ls -b` shows it, or
// "%D6%D0.bfb") names its file when no file has the name as typed.
class FileDialog : public QFileDialog {
 public:
  FileDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
    // Qt disables Open while the typed name names no file; a name that names one
    // escaped enables it again.
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      connect(edit, &QLineEdit::textChanged, this, [this] {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (open && !open->isEnabled() && !EscapedFile().isEmpty()) open->setEnabled(true);
      });
    }
  }
  QString escapedChoice;  // the file chosen that way, in the form file names take

  void accept() override {
    escapedChoice = EscapedFile();
    if (!escapedChoice.isEmpty()) {
      QDialog::accept();
      return;
    }
    if (!MayWriteOverUnseenFile()) return;
    QFileDialog::accept();
  }

 private:
  // Qt asks before Save As writes over a file it sees; a file whose name is not UTF-8 it
  // does not see (the name field offers the document's own such name), so that is asked
  // here, as Qt asks: No, the default, goes back to the dialog.
  bool MayWriteOverUnseenFile() {
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (acceptMode() != AcceptSave || !edit || edit->text().isEmpty()) return true;
    QString name = edit->text();
    if (!name.startsWith('/')) name = directory().absolutePath() + '/' + name;
    if (!defaultSuffix().isEmpty() && QFileInfo(name).suffix().isEmpty()) name += '.' + defaultSuffix();
    const QByteArray bytes = FileNameBytes(name);
    std::error_code error;
    if (bytes == name.toUtf8() ||
        !std::filesystem::exists(std::filesystem::symlink_status(bytes.toStdString(), error)))
      return true;
    const QString shown = ToQString(VisibleName(ToCString(QFileInfo(name).fileName())));
    return QMessageBox::warning(this, windowTitle(),
                                QtCaption("%1 already exists.\nDo you want to replace it?").arg(shown),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  }

  // The file the typed name names with its escapes read; empty when the name is not
  // typed that way, or names a file as it stands.
  QString EscapedFile() const {
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const bool open = fileMode() == ExistingFile || fileMode() == ExistingFiles;
    if (!open || !edit || edit->text().isEmpty() || edit->text().startsWith('"')) return {};  // one name only
    const QString typed = edit->text();
    const QString folder = directory().absolutePath();
    if (QFileInfo::exists(QDir(folder).absoluteFilePath(typed))) return {};
    QString name = ToQString(UnescapeTypedFileName(ToCString(typed)));
    if (name.isEmpty()) return {};
    if (!name.startsWith('/')) name = folder + '/' + name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(CStringToFileName(ToCString(name)), error)) return {};
    return QDir::cleanPath(name);
  }
};

}  // namespace

bool QtFileDialogs::Run(QWidget* parent, const FileDialogRequest& request, QStringList* paths) {
  FileDialog dialog(parent, request.title);
  LocalizeFileList(&dialog, request.locale, request.typeNames);
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(request.open
                         ? (request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
                         : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  QStringList filters;
  for (const FileFilter& f : request.filters) filters << ToQtNameFilter(f);
  dialog.setNameFilters(filters);
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  }
  if (!request.initialFolder.isEmpty()) dialog.setDirectory(request.initialFolder);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (!request.defaultExtension.isEmpty()) dialog.setDefaultSuffix(request.defaultExtension);
  // The detail view's size, type and date columns take their contents' width (a
  // Chinese date is wider than the column Qt starts with) and the name the rest;
  // the dialog is wide enough to show them side by side.
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = details->header();
    if (header->count() >= 4) {
      header->setStretchLastSection(false);
      header->setSectionResizeMode(0, QHeaderView::Stretch);
      for (int column = 1; column < 4; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
      const QFontMetrics metrics = details->fontMetrics();
      const QString date =
          request.locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
      int type = metrics.horizontalAdvance(QStringLiteral("unknown"));
      for (const auto& [extension, name] : request.typeNames)
        type = std::max(type, metrics.horizontalAdvance(name));
      const int columns = metrics.horizontalAdvance(date) +
                          metrics.horizontalAdvance(QStringLiteral("1023.99 KiB")) + type +
                          40 * metrics.averageCharWidth();
      dialog.resize(std::max(dialog.width(), columns + 220), dialog.height());
    }
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  *paths = dialog.escapedChoice.isEmpty() ? dialog.selectedFiles() : QStringList{dialog.escapedChoice};
  return !paths->isEmpty();
}
