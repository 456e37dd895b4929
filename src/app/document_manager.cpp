#include "app/document_manager.h"

#include <sys/stat.h>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "platform/composed_text.h"
#include "platform/file_util.h"
#include "platform/free_memory.h"
#include "platform/gui/qt_string.h"
#include "platform/message_sink.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"

namespace {

const char16_t kFailedToOpen[] = u"Failed to open document.";

// The file a path names, by its bytes: Qt's own lookup takes a byte that is not UTF-8 for
// the replacement character, and so "bad\xFF.bfb" for another file, "bad\uFFFD.bfb".
CString CanonicalPath(const CString& path) {
  const std::filesystem::path file(CStringToFileName(path));
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(file, ec);
  if (ec) canonical = std::filesystem::absolute(file, ec).lexically_normal();
  return ec ? path : FileNameToCString(canonical.string());
}

}  // namespace

CString GetDocString(UINT templateId, DocStringIndex index) {
  const CString all = LoadString(templateId);
  int pos = 0;
  for (int i = 0; i < index; ++i) {
    pos = all.Find(u'\n', pos);
    if (pos < 0) return {};
    ++pos;
  }
  const int end = all.Find(u'\n', pos);
  return end < 0 ? all.Mid(pos) : all.Mid(pos, end - pos);
}

DocumentManager::DocumentManager(QMdiArea* area, DocumentManagerHost* host, CShell& shell, QObject* parent)
    : QObject(parent), m_pArea(area), m_pHost(host), m_shell(shell) {
  connect(m_pArea, &QMdiArea::subWindowActivated, this, [this] { emit activeDocumentChanged(); });
}

DocumentManager::~DocumentManager() {
  Detach();
}

void DocumentManager::Detach() {
  for (Entry& e : m_entries) {
    if (!e.window) continue;
    e.window->removeEventFilter(this);
    disconnect(e.window, nullptr, this, nullptr);
  }
  m_entries.clear();
  if (m_pArea) disconnect(m_pArea, nullptr, this, nullptr);
  m_pArea = nullptr;
}

DocumentWindow* DocumentManager::CreateWindow() {
  if (!m_factory || !m_pArea) return nullptr;
  DocumentWindow* doc = m_factory(m_shell);
  if (!doc || !doc->GetWidget()) return nullptr;
  return doc;
}

void DocumentManager::Show(DocumentWindow* doc) {
  if (!m_pArea) return;
  QWidget* widget = doc->GetWidget();
  QMdiSubWindow* window = m_pArea->addSubWindow(widget);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->installEventFilter(this);
  connect(window, &QObject::destroyed, this, [this](QObject* gone) {
    Forget(gone);
    // Once the window and its document are wholly gone, their memory goes back
    // to the system rather than staying with the program.
    QTimer::singleShot(0, this, [] { ReturnFreedMemory(); });
  });
  m_entries.push_back({doc, window, window});
  UpdateWindowTitle(doc);
  // Diagram windows always fill the MDI area.
  window->showMaximized();
  m_pArea->setActiveSubWindow(window);
  emit documentCountChanged(GetCount());
  emit activeDocumentChanged();
}

void DocumentManager::Forget(QObject* window) {
  auto it =
      std::find_if(m_entries.begin(), m_entries.end(), [window](const Entry& e) { return e.key == window; });
  if (it == m_entries.end()) return;
  m_entries.erase(it);
  emit documentCountChanged(GetCount());
  emit activeDocumentChanged();
}

DocumentWindow* DocumentManager::NewDocument(int kind) {
  DocumentWindow* doc = CreateWindow();
  if (!doc) return nullptr;
  // The number stands one space from a Chinese name ("图形 1"), close to a Latin one ("Diagram1").
  const CString name = GetDocString(IDS_FBD_TEMPLATE, kDocName);
  const bool afterChinese = !name.IsEmpty() && IsHanCharacter(name[name.GetLength() - 1]);
  CString title;
  title.Format(afterChinese ? u"%ls %d" : u"%ls%d", name.GetString(), ++m_nUntitledCount);
  doc->SetTitle(title);
  // A new document starts unmarked: what it shows is what it was made as.
  if (!doc->OnNewDocument(kind)) {
    delete doc->GetWidget();
    return nullptr;
  }
  Show(doc);
  return doc;
}

DocumentWindow* DocumentManager::OpenDocument(const CString& path) {
  const CString wanted = CanonicalPath(path);
  for (const Entry& e : m_entries) {
    if (!e.doc->GetPathName().IsEmpty() && CanonicalPath(e.doc->GetPathName()) == wanted) {
      ActivateDocument(e.doc);
      return e.doc;
    }
  }
  // A named pipe, device or folder is refused before anything opens it: opening a pipe
  // would wait for a writer that may never come.
  struct stat st = {};
  if (::stat(CStringToFileName(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    AfxMessageBox(TableText(u"\"%ls\" is not a diagram file.", AsIs(VisibleName(path))),
                  MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  // A save of this file that died half way is dealt with before the file is read.
  if (!m_bUnattended) OfferInterruptedSaves(&path);
  DocumentWindow* doc = CreateWindow();
  if (!doc) return nullptr;
  CString error;
  if (!doc->OnOpenDocument(path, &error)) {
    delete doc->GetWidget();
    AfxMessageBox(error.IsEmpty() ? TableText(kFailedToOpen) : AsIs(error), MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  doc->SetPathName(GetAbsoluteFilePath(path));
  doc->SetTitle(GetFileTitle(path));
  // The opening says whether the diagram holds what its file does (a repair marks it changed).
  Show(doc);
  if (m_pHost) m_pHost->AddToRecentFileList(doc->GetPathName());
  return doc;
}

bool DocumentManager::DoFileSave(DocumentWindow* doc) {
  if (!doc) return false;
  return DoSave(doc, doc->GetPathName());
}

bool DocumentManager::DoSave(DocumentWindow* doc, const CString& path, bool replace) {
  if (!doc || !SaveDocument(*doc, path, m_pHost, replace)) return false;
  if (replace) OnSaved(doc);
  return true;
}

bool DocumentManager::SaveModified(DocumentWindow* doc) {
  if (!doc || !doc->IsModified()) return true;
  if (!SaveModifiedDocument(*doc, m_pHost)) return false;
  if (!doc->IsModified()) OnSaved(doc);  // Yes saved it; No leaves it modified
  return true;
}

void DocumentManager::OnSaved(DocumentWindow* doc) {
  UpdateWindowTitle(doc);
  if (m_pHost) m_pHost->AddToRecentFileList(doc->GetPathName());
  emit activeDocumentChanged();
}

bool DocumentManager::CloseDocument(DocumentWindow* doc) {
  QMdiSubWindow* window = GetSubWindow(doc);
  return window ? window->close() : false;
}

void DocumentManager::CloseAllDocuments() {
  m_bClosingAll = true;
  std::vector<QPointer<QMdiSubWindow>> windows;
  for (const Entry& e : m_entries) windows.push_back(e.window);
  for (auto& w : windows) {
    if (w) w->close();
  }
  m_bClosingAll = false;
}

bool DocumentManager::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [watched](const Entry& e) { return e.key == watched; });
    if (it != m_entries.end()) {
      if (!m_bClosingAll && !SaveModified(it->doc)) {
        event->ignore();
        return true;
      }
      // The window goes now; its deletion follows from the event loop.
      watched->removeEventFilter(this);
      Forget(watched);
      return false;
    }
  }
  return QObject::eventFilter(watched, event);
}

std::vector<DocumentWindow*> DocumentManager::GetDocuments() const {
  std::vector<DocumentWindow*> docs;
  for (const Entry& e : m_entries) docs.push_back(e.doc);
  return docs;
}

DocumentWindow* DocumentManager::GetActiveDocument() const {
  if (!m_pArea) return nullptr;
  QMdiSubWindow* current = m_pArea->currentSubWindow();
  for (const Entry& e : m_entries) {
    if (e.key == current) return e.doc;
  }
  return nullptr;
}

QMdiSubWindow* DocumentManager::GetSubWindow(DocumentWindow* doc) const {
  for (const Entry& e : m_entries) {
    if (e.doc == doc) return e.window;
  }
  return nullptr;
}

void DocumentManager::ActivateDocument(DocumentWindow* doc) {
  if (!m_pArea) return;
  QMdiSubWindow* window = GetSubWindow(doc);
  if (!window) return;
  m_pArea->setActiveSubWindow(window);
  // An activated diagram window fills the MDI area again (after Cascade or Tile).
  if (!window->isMaximized()) window->showMaximized();
}

QString DocumentManager::ShownTitle(DocumentWindow* doc) {
  const QString name = ToQString(VisibleName(doc->GetTitle()));
  return doc->IsModified() ? name + QLatin1Char('*') : name;
}

void DocumentManager::UpdateWindowTitle(DocumentWindow* doc) {
  QMdiSubWindow* window = GetSubWindow(doc);
  if (!window) return;
  const QString title = ShownTitle(doc);
  if (window->windowTitle() != title) window->setWindowTitle(title);
}
