#include "app/file_dialogs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QVBoxLayout>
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

// The files of a folder whose names are not UTF-8 (a name Qt's own list leaves out) that a
// filter's patterns take, by name as the program carries it, sorted as they show.
std::vector<QString> FilesNamedOtherwise(const QString& folder, const QStringList& patterns) {
  std::vector<QString> files;
  const std::string where = CStringToFileName(ToCString(folder));
  const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return files;
  std::vector<QRegularExpression> taken;
  for (const QString& p : patterns)
    taken.emplace_back(QRegularExpression::wildcardToRegularExpression(p),
                       QRegularExpression::CaseInsensitiveOption);
  for (const std::string& name : FolderEntries(fd)) {
    const CString text = FileNameToCString(name);
    if (name.empty() || name[0] == '.' || text.ToUtf8() == name) continue;  // hidden, or listed by Qt
    struct stat st = {};
    if (::fstatat(fd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    // As Qt would match it: each byte that is no UTF-8 a character of its own.
    const QString matched = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (!std::any_of(taken.begin(), taken.end(),
                     [&](const QRegularExpression& r) { return r.match(matched).hasMatch(); }))
      continue;
    files.push_back(ToQString(FileNameToCString(where + "/" + name)));
  }
  ::close(fd);
  const auto shown = [](const QString& file) {
    return ToQString(VisibleName(ToCString(QFileInfo(file).fileName())));
  };
  std::sort(files.begin(), files.end(), [&](const QString& a, const QString& b) {
    return shown(a).compare(shown(b), Qt::CaseInsensitive) < 0;
  });
  return files;
}

// Qt's dialog lists and takes only names that are UTF-8. The Open dialog lists the files of
// its folder whose names are not, that the chosen filter takes, below its own list, each
// as a message shows it ("bad\xFF.bfb"); one chosen there is the file it opens. A name
// typed into it with its other bytes escaped ("\326\320.bfb" as `ls -b` shows it, or
// "%D6%D0.bfb") names its file when no file has the name as typed.
class FileDialog : public QFileDialog {
 public:
  FileDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
    // Qt disables Open while the typed name names no file; a name that names one
    // escaped, or one chosen below Qt's list, enables it again.
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      connect(edit, &QLineEdit::textChanged, this, [this] {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (open && !open->isEnabled() && (!ListedChoice().isEmpty() || !EscapedFile().isEmpty()))
          open->setEnabled(true);
      });
    }
  }
  QString escapedChoice;  // the file chosen either way, in the form file names take

  // Lists the files Qt's list leaves out below it, in each folder the dialog shows and for
  // each filter chosen (filters as the dialog was given them). Call once the dialog is set up.
  void ListFilesNamedOtherwise(const std::vector<FileFilter>& filters) {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (grid == nullptr || (fileMode() != ExistingFile && fileMode() != ExistingFiles)) return;
    m_filters = filters;
    m_otherFiles = new QWidget(this);
    m_otherFiles->setObjectName(QStringLiteral("otherNames"));
    auto* column = new QVBoxLayout(m_otherFiles);
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QtCaption(QStringLiteral("Files whose names are not UTF-8:")), m_otherFiles);
    m_otherList = new QListWidget(m_otherFiles);
    m_otherList->setObjectName(QStringLiteral("otherNamesList"));
    m_otherList->setMaximumHeight(4 * m_otherList->fontMetrics().height() + 8);
    label->setBuddy(m_otherList);
    column->addWidget(label);
    column->addWidget(m_otherList);
    grid->addWidget(m_otherFiles, grid->rowCount(), 0, 1, grid->columnCount());
    connect(m_otherList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
      auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (item == nullptr || edit == nullptr) return;
      if (auto* view = findChild<QTreeView*>(QStringLiteral("treeView")); view && view->selectionModel())
        view->selectionModel()->clearSelection();
      edit->setText(item->text());
    });
    connect(m_otherList, &QListWidget::itemActivated, this, [this] { accept(); });
    if (auto* files = qobject_cast<QFileSystemModel*>(proxyModel() ? proxyModel()->sourceModel() : nullptr))
      connect(files, &QFileSystemModel::rootPathChanged, this, [this] { FillOtherList(); });
    connect(this, &QFileDialog::directoryEntered, this, [this] { FillOtherList(); });
    connect(this, &QFileDialog::filterSelected, this, [this] { FillOtherList(); });
    if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      connect(types, &QComboBox::currentIndexChanged, this, [this] { FillOtherList(); });
    FillOtherList();
  }

  void accept() override {
    escapedChoice = ListedChoice();
    if (escapedChoice.isEmpty()) escapedChoice = EscapedFile();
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

  void FillOtherList() {
    if (m_otherList == nullptr) return;
    m_otherList->clear();
    QStringList patterns;
    const QString chosen = selectedNameFilter();
    for (const FileFilter& f : m_filters)
      if (ToQtNameFilter(f) == chosen)
        for (const QString& p : f.pattern.split(';', Qt::SkipEmptyParts)) patterns << p.trimmed();
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    for (const QString& file : FilesNamedOtherwise(directory().absolutePath(), patterns)) {
      auto* item =
          new QListWidgetItem(ToQString(VisibleName(ToCString(QFileInfo(file).fileName()))), m_otherList);
      item->setData(Qt::UserRole, file);
    }
    m_otherFiles->setVisible(m_otherList->count() > 0);
  }

  // The file chosen in the list below Qt's while the name field shows it; else empty.
  QString ListedChoice() const {
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QListWidgetItem* item = m_otherList ? m_otherList->currentItem() : nullptr;
    if (edit == nullptr || item == nullptr || !item->isSelected() || item->text() != edit->text()) return {};
    return item->data(Qt::UserRole).toString();
  }

  std::vector<FileFilter> m_filters;
  QWidget* m_otherFiles = nullptr;  // the list below Qt's and its caption (owned by the dialog)
  QListWidget* m_otherList = nullptr;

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
  dialog.ListFilesNamedOtherwise(request.filters);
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
