#include "app/editor_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QSettings>
#include <QTranslator>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/app_icon.h"
#include "app/caption_translator.h"
#include "app/close_all_dlg.h"
#include "app/file_dialogs.h"
#include "app/main_frame.h"
#include "app/page_setup_dlg.h"
#include "app/qt_message_sink.h"
#include "app/shell_commands.h"
#include "app/workspace_view.h"
#include "controls/gui/pane_status_bar.h"
#include "editor/document_save.h"
#include "model/astro_city_table.h"
#include "model/catalogues.h"
#include "model/language_setting.h"
#include "model/shell_context.h"
#include "model/zarad_doc.h"
#include "platform/composed_text.h"
#include "platform/file_util.h"
#include "platform/gui/free_hands.h"
#include "platform/gui/qt_file_name.h"
#include "platform/gui/qt_string.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/record_work.h"
#include "platform/resource_ids.h"
#include "platform/save_records.h"
#include "platform/string_table.h"

namespace {

constexpr char kRegistryKey[] = "Local AppWizard-Generated Applications";
constexpr char kProfileName[] = "Zovuzi Editor";
const char16_t kAllFilter[] = u"All Files (*.*)";
const char16_t kSaveAsTitle[] = u"Save As";

// Clipboard formats registered by name get numbers from 0xC000 on, as the system gives them.
QStringList& ClipboardFormatNames() {
  static QStringList names;
  return names;
}

UINT RegisterClipboardFormatName(const QString& name) {
  QStringList& names = ClipboardFormatNames();
  qsizetype index = names.indexOf(name);
  if (index < 0) {
    names.append(name);
    index = names.size() - 1;
  }
  return 0xC000u + static_cast<UINT>(index);
}

// The symbols the texts use beyond letters and CJK (the message-text editor's
// special characters among them).
const char16_t kSymbols[] = u"\u2103\u2109\u20AC\u25BA\u25C4\u25BC\u25B2\u00B1\u2551\u25A0";

// Whether the face alone draws every symbol: a face may list a character and
// draw it as an empty glyph (WenQuanYi Micro Hei does so for ℃ and ℉).
bool DrawsSymbols(const QString& family) {
  QFont font(family);
  font.setStyleStrategy(QFont::NoFontMerging);
  font.setPixelSize(24);
  const QFontMetrics metrics(font);
  for (const char16_t* p = kSymbols; *p; ++p) {
    const QChar ch(*p);
    if (!metrics.inFontUcs4(ch.unicode())) return false;
    QImage image(32, 32, QImage::Format_Grayscale8);
    image.fill(255);
    {
      QPainter painter(&image);
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(image.rect(), Qt::AlignCenter, QString(ch));
    }
    bool ink = false;
    for (int y = 0; y < image.height() && !ink; ++y) {
      const uchar* line = image.constScanLine(y);
      for (int x = 0; x < image.width() && !ink; ++x) ink = line[x] < 128;
    }
    if (!ink) return false;
  }
  return true;
}

// The Chinese interface shows its texts in a CJK face; the usual face stays first
// for Latin text where it has the glyphs. The symbols come from a face that draws
// them, ahead of any face that would show them blank.
void UseChineseFont() {
  static const QStringList kCjkFamilies = {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC",
                                           "Droid Sans Fallback"};
  static const QStringList kSymbolFamilies = {"DejaVu Sans", "Liberation Sans", "Noto Sans", "FreeSans"};
  const QStringList installed = QFontDatabase::families();
  QFont font = QApplication::font();
  QStringList families = font.families();
  if (families.isEmpty()) families << font.family();
  // A named face that draws them all goes first: the usual family is often an
  // alias, which with a CJK face in the list may resolve to that face.
  for (const QString& family : kSymbolFamilies) {
    if (installed.contains(family) && DrawsSymbols(family)) {
      families.removeAll(family);
      families.prepend(family);
      break;
    }
  }
  for (const QString& family : kCjkFamilies) {
    if (installed.contains(family) && !families.contains(family)) families << family;
  }
  font.setFamilies(families);
  QApplication::setFont(font);
}

QString RegisteredClipboardFormatName(UINT format) {
  const QStringList& names = ClipboardFormatNames();
  const qsizetype index = static_cast<qsizetype>(format) - 0xC000;
  return index >= 0 && index < names.size() ? names[index] : QString();
}

QString ProgramFolder() {
  QString folder = QCoreApplication::applicationDirPath();
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

}  // namespace

QString CEditorApp::ClipboardFormatName(UINT format) {
  return RegisteredClipboardFormatName(format);
}

CEditorApp::CEditorApp() : CEditorApp(Options()) {}

CEditorApp::CEditorApp(Options options) : m_options(std::move(options)) {
  // The program's clipboard formats: a spare one nothing reads, and the one of
  // diagram selections (Copy, Cut and Paste of the diagram view).
  m_nSpareClipFormat = static_cast<WORD>(RegisterClipboardFormatName("ZazovORE"));
  m_nDiagramClipFormat = static_cast<WORD>(RegisterClipboardFormatName("RavavIDIVizir"));
  m_pFbdTemplate = &m_fbdTemplate;
  m_pLadTemplate = &m_ladTemplate;
  if (ReadLanguageSetting(GetLanguageFile())) g_LanguageIsChinese = 1;
  if (g_LanguageIsChinese == 1) m_bDocMenuTranslated = 0;
  m_pFileDialogs = std::make_unique<QtFileDialogs>();
}

CEditorApp::~CEditorApp() {
  // What still waits for another process is tried once more and given up with the program.
  SetRecordWorkWaker({});
  EndRecordWork();
  if (m_pMessageSink) m_pMessageSink->SetInformationWindow({});  // the frame goes first
  m_pMainWnd.reset();
  if (m_pMessageSink) SetMessageSink(m_pPreviousSink);
  m_pUnattendedSink.reset();
}

QString CEditorApp::LanguageSettingsPath() {
  // Each user's own: a file in the shared temporary folder could be planted by anyone.
  // Without a folder of the user's own the choice is not kept.
  const CString folder = GetSettingsFolder();
  return folder.IsEmpty() ? QString() : ToQString(folder) + "RazadUdezazir/DizevOdaved.ini";
}

QString CEditorApp::GetLanguageFile() const {
  return m_options.languageFile.isEmpty() ? LanguageSettingsPath() : m_options.languageFile;
}

bool CEditorApp::ReadLanguageSetting(const QString& path) {
  // Only a regular file of the user's own counts: no link, no pipe that would hold the start.
  return ::ReadLanguageSetting(std::filesystem::path(path.toStdString()));
}

bool CEditorApp::HasDiagramExtension(const CString& path) {
  const CString ending = path.Right(4);
  return ending.CompareNoCase(CString(u".bfb")) == 0 || ending.CompareNoCase(CString(u".bld")) == 0;
}

DocumentManager* CEditorApp::GetDocManager() const {
  return m_pMainWnd ? m_pMainWnd->GetDocManager() : nullptr;
}

void CEditorApp::SetDocumentFactory(DocumentManager::Factory factory) {
  m_factory = std::move(factory);
  if (DocumentManager* manager = GetDocManager()) manager->SetFactory(m_factory);
}

void CEditorApp::SetFileDialogs(std::unique_ptr<FileDialogs> dialogs) {
  if (dialogs) m_pFileDialogs = std::move(dialogs);
}

BOOL CEditorApp::InitInstance(const QStringList& arguments) {
  m_strProgramFolder = ToCString(ProgramFolder());
  // The print switch is known before anything could ask the user a question.
  const bool printing = std::any_of(arguments.begin(), arguments.end(), IsPrintSwitch);
  if (printing) m_pUnattendedSink = std::make_unique<ScopedMessageSink>(nullptr);

  // Printer defaults: the program starts in landscape (the printer itself is
  // looked for when something first needs it).
  SetLandscape(TRUE);

  m_nWidgetClipFormat = RegisterClipboardFormatName("Widget");

  // The recent-file list names the user's files: it goes into the user's own settings
  // folder (where Qt would put it, unless that folder is not the user's), and without
  // one, or when the file there cannot be used, it is kept only while the program runs.
  m_strSettingsPath = m_options.settingsFile;
  if (m_strSettingsPath.isEmpty()) {
    if (const CString folder = GetSettingsFolder(); !folder.IsEmpty())
      m_strSettingsPath = ToQString(folder) + kRegistryKey + "/" + kProfileName + ".conf";
  }
  const CComposedText settingsProblem = SettingsFileProblem();
  if (!m_strSettingsPath.isEmpty() && settingsProblem.IsEmpty())
    m_pSettings = std::make_unique<QSettings>(m_strSettingsPath, QSettings::IniFormat);
  if (m_pSettings) m_recentFiles.ReadList(*m_pSettings);

  if (g_LanguageIsChinese == 1) {
    UseChineseFont();
    m_translators = InstallChineseQtTranslators();
  }
  m_pMainWnd = std::make_unique<CMainFrame>(this);
  m_pMainWnd->setWindowIcon(AppIcon());
  if (m_factory) m_pMainWnd->GetDocManager()->SetFactory(m_factory);
  // The Chinese interface: the text tables, then the menu bar without a document.
  if (g_LanguageIsChinese == 1) {
    BuildChineseTextTables();
    m_pMainWnd->TranslateMenu(false, 0);
  } else {
    ClearChineseTextTables();
  }
  if (m_options.installMessageSink && !printing) {
    m_pMessageSink = std::make_unique<QtMessageSink>(m_pMainWnd.get());
    CMainFrame* frame = m_pMainWnd.get();
    m_pMessageSink->SetInformationWindow(
        [frame](const CComposedText& text) { frame->AppendInformation(text); });
    m_pPreviousSink = SetMessageSink(m_pMessageSink.get());
  }

  // The catalogues are built once a process; a later application object (tests)
  // reads the city file of its own user folder.
  const CString cityProblem =
      CataloguesBuilt() ? BuildCityTable(GetUserFolderPath()) : BuildCatalogues(GetUserFolderPath());
  // A city file that could not be read is left as it is at the end.
  m_bCityFileRead = cityProblem.IsEmpty();
  if (!m_bCityFileRead)
    AfxMessageBox(AsIs(cityProblem), MB_OK | MB_ICONEXCLAMATION);  // in the interface's language
  if (!settingsProblem.IsEmpty()) AfxMessageBox(settingsProblem, MB_OK | MB_ICONEXCLAMATION);
  // The language file is read before anything can be said (the constructor); one that is
  // no file is said here.
  if (const QString language = GetLanguageFile(); !language.isEmpty()) {
    if (const CComposedText what = NotARegularFile(language.toStdString()); !what.IsEmpty())
      AfxMessageBox(TableText(kLanguageFileRefusedText, AsIs(ToCString(language)), what),
                    MB_OK | MB_ICONEXCLAMATION);
  }

  // Idle work runs each time the event loop is about to wait after events came; the retries
  // of record work that waits (every second while another process holds a record) do not
  // wake it.
  qApp->installEventFilter(this);
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (!m_bIdleDue) return;
      OnIdle(0);
      m_bIdleDue = false;  // what the pass itself sent is no reason for another
    });
  }

  // Files named on the command line open; the program starts without a document otherwise.
  for (const QString& argument : arguments) {
    const QString lower = argument.toLower();
    if (lower == "/embedding" || lower == "-embedding" || lower == "/automation" || lower == "-automation") {
      return TRUE;
    }
  }
  // The application's cursors: the arrow, and the block cursor of placing a block.
  m_hArrowCursor = QCursor(Qt::ArrowCursor);
  m_hBlockCursor = CWorkspaceView::BlockCursor();
  if (printing) {
    // Unattended: what saves cut off by a crash left stays for the next start that can ask.
    QStringList files;
    for (const QString& argument : arguments)
      if (!IsPrintSwitch(argument) && !argument.startsWith("-")) files << argument;
    return PrintFiles(files);
  }
  NoteTemporarySettings();

  // Work on records of saves that waits for another process goes on as the program runs.
  m_recordWork.setSingleShot(true);
  connect(&m_recordWork, &QTimer::timeout, this, [this] { OnRecordWork(); });
  SetRecordWorkWaker([this] {
    if (!m_recordWork.isActive() || m_recordWork.remainingTime() > 0) m_recordWork.start(0);
  });
  // Saves that a crash cut off: the user chooses between their files' contents.
  OfferInterruptedSaves(nullptr);
  // Each file opens on its own: one that cannot be opened is reported (by the opening)
  // and the others still open.
  for (const QString& argument : arguments) {
    if (argument.startsWith("-")) continue;
    OpenDocumentFile(ToCString(argument));
  }

  if (m_options.showWindow) {
    // Without a window manager a maximise request does nothing: the window takes the
    // screen's free area first, so it fills the screen either way.
    if (QScreen* screen = m_pMainWnd->screen()) m_pMainWnd->setGeometry(screen->availableGeometry());
    m_pMainWnd->showMaximized();
  }
  return TRUE;
}

bool CEditorApp::IsPrintSwitch(const QString& argument) {
  const QString lower = argument.toLower();
  return lower == "/p" || lower == "-p" || lower == "--print";
}

namespace {

// A PDF file beside the diagram that no file had: NAME.pdf, else NAME-1.pdf ... NAME-9999.pdf,
// made here (empty) so that nothing else takes the name before the print writes it; empty,
// with the reason in *why, when none can be made. NAME keeps the diagram's bytes, also where
// they are not UTF-8.
QString ReservePdfPath(const QString& diagram, std::string* why) {
  const QFileInfo info(diagram);
  const QString base = info.dir().filePath(info.completeBaseName());
  for (int n = 0; n < 10000; ++n) {
    const QString pdf = n == 0 ? base + ".pdf" : QString("%1-%2.pdf").arg(base).arg(n);
    const int fd = ::open(FileNameBytes(pdf).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return pdf;
    }
    if (errno != EEXIST) {
      *why = "its PDF file cannot be made (" + std::string(std::strerror(errno)) + ")";
      return QString();
    }
  }
  *why = "every name for its PDF file (NAME.pdf to NAME-9999.pdf) is taken";
  return QString();
}

// Whether a PDF file was written whole: it ends with its end-of-file marker (a write that
// failed part way, a full disk, leaves a file without one).
bool IsWholePdf(const QString& path) {
  QFile file;
  const int fd = ::open(FileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) || file.size() < 8) {
    if (fd >= 0 && !file.isOpen()) ::close(fd);
    return false;
  }
  file.seek(std::max<qint64>(0, file.size() - 32));
  return file.readAll().contains("%%EOF");
}

void ReportUnprinted(const QString& path, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", FileNameBytes(path).constData(), why.c_str());
}

// The manager's documents are opened unattended while the object lives.
class UnattendedOpening {
 public:
  explicit UnattendedOpening(DocumentManager* manager) : m_manager(manager) {
    if (m_manager) m_manager->SetUnattended(true);
  }
  ~UnattendedOpening() {
    if (m_manager) m_manager->SetUnattended(false);
  }
  UnattendedOpening(const UnattendedOpening&) = delete;
  UnattendedOpening& operator=(const UnattendedOpening&) = delete;

 private:
  DocumentManager* m_manager;
};

}  // namespace

BOOL CEditorApp::PrintFiles(const QStringList& paths) {
  // Printing from the command line runs unattended: no message box waits for an
  // answer, and nothing of the user's files changes. What the opening or the printing
  // reports goes to standard error with its default answer, and each file that was not
  // printed whole is named there.
  ScopedMessageSink unattended(nullptr);
  UnattendedOpening opening(GetDocManager());
  QPrinter* printer = GetPrinter();
  const bool toPdf = printer->outputFormat() == QPrinter::PdfFormat;
  const QString previousFile = printer->outputFileName();
  BOOL ok = TRUE;
  for (const QString& path : paths) {
    // A save of the file that a crash cut off waits for the user: the file is not used.
    if (const CString undecided = DescribeUndecidedSave(ToCString(path)); !undecided.IsEmpty()) {
      ReportUnprinted(path, "not printed: " + undecided.ToUtf8());
      ok = FALSE;
      continue;
    }
    DocumentWindow* doc = OpenDocumentFile(ToCString(path));
    if (!doc) {
      ReportUnprinted(path, "not printed: the file could not be opened");
      ok = FALSE;
      continue;
    }
    QString pdf;
    int pdfFd = -1;  // the PDF file held open where Qt cannot open it by its name
    bool printed = true;
    if (toPdf) {
      // A PDF already beside the file is kept: the print goes to a new name.
      std::string why;
      pdf = ReservePdfPath(path, &why);
      const QString openable = pdf.isEmpty() ? QString() : QtOpenableFileName(pdf, O_WRONLY, &pdfFd);
      if (pdf.isEmpty()) {
        ReportUnprinted(path, "not printed: " + why);
        printed = false;
      } else if (openable.isEmpty()) {
        ReportUnprinted(
            path, "not printed: its PDF file cannot be written (" + std::string(std::strerror(errno)) + ")");
        ::unlink(FileNameBytes(pdf).constData());
        pdf.clear();
        printed = false;
      } else {
        printer->setOutputFileName(openable);
      }
    }
    if (printed) printed = doc->PrintDirect();
    if (pdfFd >= 0) ::close(pdfFd);
    if (printed && toPdf) printed = IsWholePdf(pdf);
    if (!printed) {
      if (!pdf.isEmpty()) {
        ReportUnprinted(path, "not printed: the printing failed");
        ::unlink(FileNameBytes(pdf).constData());  // the file this print made, not a whole print
      } else if (!toPdf) {
        ReportUnprinted(path, "not printed: the printing failed");
      }
      ok = FALSE;
    } else {
      if (toPdf) {
        std::printf("%s: printed to %s\n", FileNameBytes(path).constData(), FileNameBytes(pdf).constData());
        std::fflush(stdout);
      }
      // A diagram opened without parts of its file printed without them.
      if (doc->IsOpenedWithLosses()) {
        ReportUnprinted(path, "printed incomplete: parts of the file are damaged and were left out");
        ok = FALSE;
      }
    }
    const std::vector<DocumentWindow*> open = GetDocManager()->GetDocuments();
    if (std::find(open.begin(), open.end(), doc) != open.end()) {
      // Printing changes nothing of the user's file: it closes without a question.
      doc->SetModifiedFlag(false);
      GetDocManager()->CloseDocument(doc);
    }
  }
  printer->setOutputFileName(previousFile);
  return ok;
}

void CEditorApp::NoteTemporarySettings() {
  // Only where the program keeps its settings in the user's settings folder.
  if (!m_options.userFolder.isEmpty() || !m_options.settingsFile.isEmpty()) return;
  const SettingsFolderRefusal refusal = GetSettingsFolderRefusal();
  const CString folder = GetSettingsFolder();
  if (refusal.reason == nullptr || folder.IsEmpty()) return;
  // Said once for each life of the private folder: the note lies in it and goes
  // with the settings when the computer restarts, and so is said again then.
  const std::filesystem::path marker =
      std::filesystem::path(folder.ToUtf8()) / "RazadUdezazir" / kTemporaryNote;
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(marker, ec))) return;
  AfxMessageBox(TableText(kTemporarySettingsText,
                          AsIs(refusal.folder.IsEmpty() ? CString(u"~/.config/") : refusal.folder),
                          TableText(refusal.reason), AsIs(folder)),
                MB_OK | MB_ICONINFORMATION);
  std::filesystem::create_directories(marker.parent_path(), ec);
  (void)SaveBytesAtomically(marker, std::vector<BYTE>{}, SaveLinks::kReplace);
}

CComposedText CEditorApp::SettingsFileProblem() const {
  if (m_strSettingsPath.isEmpty()) return {};
  // Settings are read from the file by its name, and its lock file beside it is looked
  // at whenever they are written: a named pipe at either would hold the program for good.
  const QString lock = m_strSettingsPath + ".lock";
  for (const QString& path : {m_strSettingsPath, lock}) {
    const bool isLock = path == lock;
    if (const CComposedText what = NotARegularFile(path.toStdString()); !what.IsEmpty())
      return TableText(isLock ? kSettingsLockRefusedText : kSettingsFileRefusedText, AsIs(ToCString(path)),
                       what);
    // Qt reads the settings file whole, and a lock file that it finds there too.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path.toStdString(), ec);
    if (ec || size <= kMaxSettingsFileBytes) continue;
    const CComposedText shown = AsIs(MegabytesText(size, kMaxSettingsFileBytes));
    if (isLock) return TableText(kSettingsLockTooLargeText, AsIs(ToCString(path)), shown);
    return TableText(kSettingsFileTooLargeText, AsIs(ToCString(path)), shown,
                     static_cast<int>(kMaxSettingsFileBytes >> 20));
  }
  // A settings file the user may not read, or not write: its list could not be read, or
  // what changes in it would not be kept (the file is opened as Qt opens it to write).
  const int fd = ::open(QFile::encodeName(m_strSettingsPath).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
  } else if (const int err = errno; err == EACCES || err == EPERM || err == EROFS) {
    return TableText(kSettingsFileDeniedText, AsIs(ToCString(m_strSettingsPath)), ErrorName(err));
  }
  return {};
}

void CEditorApp::OnRecordWork() {
  const RecordWorkNews news = ContinueRecordWork();
  if (const CComposedText said = SayRecordWorkNews(news); !said.IsEmpty()) {
    if (!m_recordWorkSaid.IsEmpty()) m_recordWorkSaid += AsIs(u"\n");
    m_recordWorkSaid += said;
  }
  if (news.next) m_recordWork.start(static_cast<int>(news.next->count()));
  SayRecordWork();
}

bool CEditorApp::MayEndWithRecordWork() {
  if (m_pUnattendedSink) return true;
  const CComposedText said = UnwrittenRecordWorkText(FindUnwrittenRecordWork());
  return said.IsEmpty() || AfxMessageBox(said, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

void CEditorApp::SayRecordWork() {
  if (m_recordWorkSaid.IsEmpty()) return;
  if (!HandsFree()) {
    if (!m_pRecordWorkWatch) m_pRecordWorkWatch = new FreeHandsWatch(this, [this] { SayRecordWork(); });
    return;
  }
  if (m_pRecordWorkWatch) m_pRecordWorkWatch->deleteLater();
  m_pRecordWorkWatch = nullptr;
  const CComposedText said = std::exchange(m_recordWorkSaid, CComposedText());
  AfxMessageBox(said, MB_OK | MB_ICONEXCLAMATION);
}

int CEditorApp::ExitInstance() {
  // A settings file that turned into something else while the program ran is left alone.
  if (m_pSettings && SettingsFileProblem().IsEmpty()) {
    m_recentFiles.WriteList(*m_pSettings);
    m_pSettings->sync();
  }
  if (m_bCityFileRead) {
    const CString problem = SaveCityTable(GetUserFolderPath());
    if (!problem.IsEmpty())
      AfxMessageBox(AsIs(problem), MB_OK | MB_ICONEXCLAMATION);  // in the interface's language
  }
  return 0;
}

std::filesystem::path CEditorApp::GetUserFolderPath() const {
  // Each user's own, as the language setting: not the shared temporary folder.
  const CString folder =
      m_options.userFolder.isEmpty() ? GetSettingsFolder() : ToCString(m_options.userFolder);
  return std::filesystem::path(folder.ToUtf8());
}

CString CEditorApp::GetZoomText() const {
  int percent = 100;
  float zoom = 1.0f;
  DocumentWindow* doc = m_pMainWnd ? m_pMainWnd->GetActiveDocumentWindow() : nullptr;
  if (doc && doc->GetZoom(&zoom)) percent = static_cast<int>(static_cast<double>(zoom) * 100.0);
  CString text;
  text.Format(LoadString(IDS_ZOOM_FORMAT).GetString(), percent);
  return text + u"%";
}

bool CEditorApp::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &m_recordWork || event->type() != QEvent::Timer) m_bIdleDue = true;
  return QObject::eventFilter(watched, event);
}

BOOL CEditorApp::OnIdle(long count) {
  if (!m_pMainWnd || m_bInIdle) return FALSE;
  m_bInIdle = true;
  CPaneStatusBar* bar = m_pMainWnd->GetStatusBar();
  const int index = bar->CommandToIndex(ID_INDICATOR_ZOOM);
  if (index >= 0) {
    const CString text = GetZoomText();
    StatusPaneInfo info;
    bar->GetPaneInfo(index, &info);
    const int width = QFontMetrics(bar->font()).horizontalAdvance(ToQString(text));
    if (info.text != text || info.width != width) {
      info.text = text;
      info.width = width;
      bar->SetPaneInfo(index, &info);
    }
  }
  m_pMainWnd->UpdateCommandUI();
  m_pMainWnd->UpdateTitles();
  m_bInIdle = false;
  return FALSE;
}

DocumentWindow* CEditorApp::OpenDocumentFile(const CString& path) {
  DocumentManager* manager = GetDocManager();
  return manager ? manager->OpenDocument(path) : nullptr;
}

BOOL CEditorApp::SaveAllModified() {
  DocumentManager* manager = GetDocManager();
  if (!manager) return TRUE;
  // One dialog lists every document with unsaved changes; the user ticks the ones to save.
  CCloseAllDlg dialog(m_pMainWnd.get());
  std::vector<DocumentWindow*> modified;
  for (DocumentWindow* doc : manager->GetDocuments()) {
    if (!doc->IsModified()) continue;
    if (!dialog.AddDocument(doc->GetPathName(), doc->GetTitle())) {
      AfxMessageBox(TableText(u"There are too much Documents to be Saved!"), MB_OK | MB_ICONSTOP);
      return FALSE;
    }
    modified.push_back(doc);
  }
  if (modified.empty()) return TRUE;
  if (dialog.exec() != QDialog::Accepted) return FALSE;

  // Each ticked document is saved (through Save As when it was never saved): the list was
  // its question, which is not asked again. A failed or cancelled save keeps the program
  // running with every other document as it was, its changes and mark kept; only once all
  // are saved do the unticked ones lose their changes.
  const std::vector<CCloseAllList::Action> actions = dialog.Documents().Decisions();
  for (size_t i = 0; i < modified.size(); ++i) {
    if (actions[i] == CCloseAllList::Action::kSave && modified[i]->IsModified() &&
        !manager->DoFileSave(modified[i]))
      return FALSE;
  }
  for (size_t i = 0; i < modified.size(); ++i) {
    if (actions[i] == CCloseAllList::Action::kDiscard) modified[i]->SetModifiedFlag(false);
  }
  return TRUE;
}

// ---- Commands ----------------------------------------------------------------------

bool CEditorApp::OnUpdateCmdUI(CCmdUI* ui) {
  switch (ui->m_nID) {
    case ID_FILE_NEW:
    case ID_FILE_NEW_LAD:
    case ID_FILE_OPEN:
    case ID_FILE_PAGE_SETUP:
    case ID_APP_ABOUT:
      return true;
    default:
      break;
  }
  if (ui->m_nID >= ID_FILE_MRU_FILE1 && ui->m_nID < ID_FILE_MRU_FILE1 + 4) {
    ui->Enable(static_cast<int>(ui->m_nID - ID_FILE_MRU_FILE1) < m_recentFiles.GetCount());
    return true;
  }
  return false;
}

bool CEditorApp::OnCmdMsg(UINT id) {
  switch (id) {
    case ID_FILE_NEW:
      OnFileNewFbd();
      return true;
    case ID_FILE_NEW_LAD:
      OnFileNewLad();
      return true;
    case ID_FILE_OPEN:
      OnFileOpen();
      return true;
    case ID_FILE_PAGE_SETUP:
      OnFilePageSetup();
      return true;
    case ID_APP_ABOUT:
      OnAppAbout();
      return true;
    default:
      break;
  }
  if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 4) {
    OpenRecentFile(static_cast<int>(id - ID_FILE_MRU_FILE1));
    return true;
  }
  return false;
}

void CEditorApp::OnFileNewFbd() {
  NewDocument(kDocFbd);
}

void CEditorApp::NewDocument(int kind) {
  if (!m_pMainWnd) return;
  DocumentWindow* doc = GetDocManager()->NewDocument(kind);
  if (!doc) return;
  m_pMainWnd->SetTransferMenuTexts();
  TranslateDocumentMenu();
  if (m_pMainWnd->ShowsPropertiesOnNew()) m_pMainWnd->SendCommand(ID_PROPERTIES);
}

void CEditorApp::TranslateDocumentMenu() {
  // Once a run, with the first document: the document menu bar is shared by all.
  if (g_LanguageIsChinese != 1 || m_pMainWnd->m_bDocMenuTranslated) return;
  m_pMainWnd->TranslateMenu(true, 1);
  m_pMainWnd->m_bDocMenuTranslated = true;
  m_bDocMenuTranslated = 1;
}

void CEditorApp::OnFileNewLad() {
  NewDocument(kDocLadder);
}

// The file list of the program's file dialogs in the interface's language: its
// dates in the interface's locale, the diagrams' types by their names.
void CEditorApp::DescribeFileList(FileDialogRequest* request) {
  request->locale = InterfaceLocale();
  request->typeNames = {{"bfb", ToQString(GetDocString(IDS_FBD_TEMPLATE, kDocRegFileTypeName))},
                        {"bld", ToQString(GetDocString(IDS_LAD_TEMPLATE, kDocRegFileTypeName))}};
}

void CEditorApp::OnFileOpen() {
  if (!m_pMainWnd) return;
  CString filter;
  filter.Format(LoadString(IDS_OPEN_FILTER).GetString(), LoadString(IDS_APP_TITLE).GetString(),
                m_pFbdTemplate->GetDocString(kDocFileNewName).GetString(),
                m_pLadTemplate->GetDocString(kDocFileNewName).GetString());
  FileDialogRequest request;
  request.open = true;
  request.multiSelect = true;
  request.filters = ParseFileFilter(ToQString(filter));
  DescribeFileList(&request);
  QStringList paths;
  if (!m_pFileDialogs->Run(m_pMainWnd.get(), request, &paths)) return;
  try {
    int opened = 0;
    for (const QString& qpath : paths) {
      const CString path = ToCString(qpath);
      if (!HasDiagramExtension(path)) {
        CString text;  // the string table's own
        text.Format(LoadString(IDS_BAD_FILE_TYPE).GetString(), LoadString(IDS_APP_TITLE).GetString(),
                    path.Right(4).GetString());
        AfxMessageBox(AsIs(text), MB_OK | MB_ICONINFORMATION);
        continue;
      }
      if (OpenDocumentFile(path)) ++opened;
    }
    if (opened > 0) m_pMainWnd->SetTransferMenuTexts();
    if (opened > 0) TranslateDocumentMenu();
  } catch (const std::exception&) {
    AfxMessageBox(TableText(u"Open file error!"), MB_OK | MB_ICONSTOP);
  }
}

void CEditorApp::OpenRecentFile(int index) {
  const QString path = m_recentFiles[index];
  if (path.isEmpty()) return;
  if (!OpenDocumentFile(ToCString(path))) {
    // A file that no longer opens leaves the list.
    m_recentFiles.Remove(index);
    if (m_pSettings) m_recentFiles.WriteList(*m_pSettings);
    if (m_pMainWnd) m_pMainWnd->UpdateRecentFileMenu();
  }
  // Like files from the command line or dropped files, a recent file leaves the
  // Transfer texts alone: only New and Open set them.
}

void CEditorApp::OnAppAbout() {
  QDialog dialog(m_pMainWnd.get());
  dialog.setObjectName("aboutDlg");
  const QString title = ToQString(LoadString(IDS_APP_TITLE));
  dialog.setWindowTitle(QtCaption("About %1").arg(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* row = new QHBoxLayout;
  auto* picture = new QLabel(&dialog);
  picture->setPixmap(AppIcon().pixmap(64, 64));
  row->addWidget(picture, 0, Qt::AlignTop);
  // The name and version stand out in a larger, bold face.
  auto* version = new QLabel(QString("%1   %2").arg(title, "V3.6.0"), &dialog);
  version->setObjectName("aboutVersion");
  QFont font = version->font();
  font.setPointSizeF(font.pointSizeF() * 1.6);
  font.setBold(true);
  version->setFont(font);
  row->addWidget(version, 1, Qt::AlignVCenter);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
}

// ---- File dialogs --------------------------------------------------------------------

BOOL CEditorApp::DoPromptFileName(CString& fileName, const CString& title, bool open,
                                  const CDocTemplate* tmpl, const CSavableDocument* doc) {
  if (!tmpl) return FALSE;
  FileDialogRequest request;
  request.open = open;
  request.title = ToQString(CaptionText(title));
  const QString projects = ToQString(m_strProgramFolder) + "Projects";
  if (QFileInfo(projects).isDir()) request.initialFolder = projects;
  request.fileName = ToQString(fileName);
  DescribeFileList(&request);

  const CString filterExt = tmpl->GetDocString(kDocFilterExt);
  const CString filterName = tmpl->GetDocString(kDocFilterName);
  QString name = ToQString(filterName);
  QString pattern;
  if (!filterExt.IsEmpty() && !filterName.IsEmpty()) {
    request.defaultExtension = ToQString(filterExt.Mid(1));
    request.filterIndex = 1;
    pattern = "*" + ToQString(filterExt);
  }
  if (!doc && m_pMainWnd) doc = m_pMainWnd->GetActiveDocumentWindow();
  if (doc && doc->GetKind() == 2) {
    const QString ladderExt = ToQString(LoadString(IDS_LADDER_EXT));
    name.replace(".bfb", ladderExt);
    pattern.replace(".bfb", ladderExt);
    name.replace(ToQString(GetDocString(IDS_FBD_TEMPLATE, kDocFileNewName)),
                 ToQString(GetDocString(IDS_LAD_TEMPLATE, kDocFileNewName)));
    request.defaultExtension = "bld";
  }
  if (!pattern.isEmpty()) request.filters.push_back({name, pattern});
  request.filters.push_back({ToQString(CaptionText(CString(kAllFilter))), "*.*"});

  QStringList paths;
  if (!m_pFileDialogs->Run(m_pMainWnd.get(), request, &paths) || paths.isEmpty()) return FALSE;
  fileName = ToCString(WithDefaultExtension(paths.front(), request.defaultExtension));
  return TRUE;
}

bool CEditorApp::PromptSaveFileName(CSavableDocument& doc, CString* path) {
  CString name = *path;
  if (!DoPromptFileName(name, CString(kSaveAsTitle), false, m_pFbdTemplate, &doc)) return false;
  *path = name;
  return true;
}

void CEditorApp::AddToRecentFileList(const CString& path) {
  m_recentFiles.Add(ToQString(path));
  if (m_pSettings) m_recentFiles.WriteList(*m_pSettings);
  if (m_pMainWnd) m_pMainWnd->UpdateRecentFileMenu();
}

// ---- Printer defaults ------------------------------------------------------------------

BOOL CEditorApp::HasDefaultPrinter() {
  return !QPrinterInfo::defaultPrinterName().trimmed().isEmpty();
}

void CEditorApp::LoadPrinterDefaults() {
  if (m_bPrinterLoaded) return;
  m_bPrinterLoaded = true;
  if (HasDefaultPrinter()) {
    m_pPrinter = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter());
  } else {
    // Without a printer the program prints into PDF files.
    m_pPrinter = std::make_unique<QPrinter>();
    m_pPrinter->setOutputFormat(QPrinter::PdfFormat);
  }
  m_pPrinter->setPageOrientation(m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QPrinter* CEditorApp::GetPrinter() {
  LoadPrinterDefaults();
  return m_pPrinter.get();
}

CString CEditorApp::GetPaperName() {
  QPrinter* printer = GetPrinter();
  return printer ? ToCString(printer->pageLayout().pageSize().name()) : CString();
}

CString CEditorApp::GetPrinterName() {
  QPrinter* printer = GetPrinter();
  if (!printer) return CString();
  if (printer->outputFormat() == QPrinter::PdfFormat && printer->printerName().isEmpty()) {
    return CaptionText(CString(u"Print to File (PDF)"));
  }
  return ToCString(printer->printerName());
}

BOOL CEditorApp::IsLandscape() {
  if (!m_pPrinter) return m_bLandscape;
  return m_pPrinter->pageLayout().orientation() == QPageLayout::Landscape;
}

void CEditorApp::SetLandscape(BOOL landscape) {
  // Asking the system for its default printer takes long: the orientation
  // waits for the printer until something needs it.
  m_bLandscape = landscape ? 1 : 0;
  if (m_pPrinter) m_pPrinter->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

std::function<bool(QPrinter*)> CEditorApp::s_pageSetupRunner;

void CEditorApp::PageSetup() {
  QPrinter* printer = GetPrinter();
  if (!printer) return;
  // The dialog shows the margins of the active diagram (0 in a new one).
  DocumentWindow* active = m_pMainWnd ? m_pMainWnd->GetActiveDocumentWindow() : nullptr;
  const CRect current = active ? active->GetPageMargins() : CRect();
  printer->setPageMargins(
      QMarginsF(current.left / 1000.0, current.top / 1000.0, current.right / 1000.0, current.bottom / 1000.0),
      QPageLayout::Millimeter);
  bool accepted = false;
  if (s_pageSetupRunner) {
    accepted = s_pageSetupRunner(printer);
  } else if (printer->outputFormat() == QPrinter::NativeFormat) {
    QPageSetupDialog dialog(printer, m_pMainWnd.get());
    accepted = dialog.exec() == QDialog::Accepted;
  } else {
    // The system's dialog serves real printers only; PDF output has its own.
    CPageSetupDlg dialog(printer, m_pMainWnd.get());
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (!accepted) return;
  // Margins go to every open document in thousandths of a millimetre.
  const QMarginsF m = printer->pageLayout().margins(QPageLayout::Millimeter);
  auto units = [](double mm) { return static_cast<int>(std::lround(mm * 1000)); };
  const CRect margins(units(m.left()), units(m.top()), units(m.right()), units(m.bottom()));
  if (DocumentManager* manager = GetDocManager()) {
    for (DocumentWindow* doc : manager->GetDocuments()) doc->SetPageMargins(margins);
  }
}
