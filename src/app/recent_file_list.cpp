#include "app/recent_file_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "platform/file_util.h"
#include "platform/gui/qt_string.h"

namespace {

constexpr char kSection[] = "Recent File List";
constexpr int kMaxShownLength = 60;

QString Normalised(const QString& path) {
  QFileInfo info(path);
  return QDir::cleanPath(info.absoluteFilePath());
}

}  // namespace

void CRecentFileList::Add(const QString& path) {
  if (path.isEmpty()) return;
  const QString full = Normalised(path);
  m_files.removeAll(full);
  m_files.prepend(full);
  while (m_files.size() > m_nSize) m_files.removeLast();
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < GetCount()) m_files.removeAt(index);
}

void CRecentFileList::ReadList(QSettings& settings) {
  m_files.clear();
  settings.beginGroup(kSection);
  for (int i = 1; i <= m_nSize; ++i) {
    // A name that is not UTF-8 is kept as its bytes (see WriteList).
    const QVariant value = settings.value(QString("File%1").arg(i));
    const QString path = value.typeId() == QMetaType::QByteArray
                             ? ToQString(FileNameToCString(value.toByteArray().toStdString()))
                             : value.toString();
    if (!path.isEmpty() && !m_files.contains(path)) m_files.append(path);
  }
  settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
  settings.beginGroup(kSection);
  settings.remove("");
  for (int i = 0; i < GetCount(); ++i) {
    // A name with bytes that are not UTF-8 would be written with those bytes replaced,
    // so it is written as its bytes instead; the others stay readable text.
    const CString name = ToCString(m_files[i]);
    const std::string bytes = CStringToFileName(name);
    const bool utf8 = FileNameToCString(bytes) == CString::FromUtf8(bytes);
    const QString key = QString("File%1").arg(i + 1);
    if (utf8) {
      settings.setValue(key, m_files[i]);
    } else {
      settings.setValue(key, QByteArray::fromStdString(bytes));
    }
  }
  settings.endGroup();
}

QString CRecentFileList::GetMenuText(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  // Shown readably: a byte that is not UTF-8 as its escape, a control character made visible.
  QString shown = ToQString(VisibleName(ToCString(QDir::toNativeSeparators(m_files[index]))));
  const QString home = QDir::homePath();
  if (!home.isEmpty() && shown.startsWith(home + "/")) shown = "~" + shown.mid(home.size());
  if (shown.size() > kMaxShownLength) {
    const QString name = ToQString(VisibleName(ToCString(QFileInfo(m_files[index]).fileName())));
    const int keep = kMaxShownLength - name.size() - 4;
    shown = keep > 0 ? shown.left(keep) + ".../" + name : name;
  }
  shown.replace("&", "&&");
  return QString("&%1 %2").arg(index + 1).arg(shown);
}
