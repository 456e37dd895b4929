/*
 * Puts a proxy model between the file system model of Qt's file dialog and its views. The proxy
 * rewords the display text of two columns and passes other requests through, so sorting out rows
 * and files stays with the source model.
 */
#include "controls/gui/file_dialog_list.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace {

// The dialog's model as the list shows it: the type and date columns in the
// interface's words (the rest as the file system model gives it).
class FileListModel : public QIdentityProxyModel {
 public:
  FileListModel(QLocale locale, FileTypeNames typeNames, QObject* parent)
      : QIdentityProxyModel(parent), m_locale(std::move(locale)), m_typeNames(std::move(typeNames)) {}

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && (index.column() == kTypeColumn || index.column() == kDateColumn)) {
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
        // The index belongs to the proxy; the file system model understands only its own indexes.
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn) {
          const QDateTime modified = files->lastModified(source);
          if (modified.isValid()) return m_locale.toString(modified, QLocale::ShortFormat);
        } else if (!files->isDir(source)) {
          // suffix() is the part after the last dot, so "a.tar.gz" is looked up as "gz". The first
          // match wins; without one the model's own text is shown.
          const QString suffix = files->fileInfo(source).suffix();
          for (const auto& [extension, name] : m_typeNames)
            if (suffix.compare(extension, Qt::CaseInsensitive) == 0) return name;
        }
      }
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  static constexpr int kTypeColumn = 2;  // the file system model's columns
  static constexpr int kDateColumn = 3;
  QLocale m_locale;
  FileTypeNames m_typeNames;
};

}  // namespace

void LocalizeFileList(QFileDialog* dialog, const QLocale& locale, const FileTypeNames& typeNames) {
  if (!dialog) return;
  // This comes first because a proxy model works only in Qt's own widget dialog.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setLocale(locale);
  // The dialog is the model's parent and deletes it.
  dialog->setProxyModel(new FileListModel(locale, typeNames, dialog));
}
