// Printing in the running editor: the page layout from its toolbar command,
// Print and Print Preview from the File menu into PDF files (read back with
// the PDF tools), and Page Setup's margins in every open diagram.
#include <sys/resource.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/page_setup_dlg.h"
#include "blocks/block_factory.h"
#include "editor/diagram_editor.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/page_layout_dlg.h"
#include "editor/gui/print_setup_dlg.h"
#include "editor/gui/zarad_view.h"
#include "model/block_comment.h"
#include "model/diagram_draw.h"
#include "model/shell_context.h"
#include "model/zarad_doc.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "shell_fixture.h"
#include "support/killed_saves.h"

namespace {

namespace fs = std::filesystem;

class PrintTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    g_ShowPropertiesOnNew = 0;
    CZaradView::s_printRunners.setup = [this](CPrintSetupDlg& dlg) {
      ++m_setups;
      dlg.OnOK();
      return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    CZaradView::s_printRunners.print = [this](QPrintDialog& dlg) {
      ++m_printDialogs;
      m_maxPage = dlg.maxPage();
      dlg.printer()->setOutputFormat(QPrinter::PdfFormat);
      dlg.printer()->setOutputFileName(m_pdf);
      if (m_range.first > 0) {
        dlg.printer()->setPrintRange(QPrinter::PageRange);
        dlg.printer()->setFromTo(m_range.first, m_range.second);
      }
      return true;
    };
  }
  void TearDown() override {
    CZaradView::s_printRunners = {};
    CEditorApp::s_pageSetupRunner = nullptr;
    ShellTest::TearDown();
  }

  CChildFrame* NewDiagram() {
    m_frame->SendCommand(ID_FILE_NEW);
    auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
    QCoreApplication::processEvents();
    return child;
  }

  // Sets the page layout through the toolbar's command and the real dialog.
  bool SetLayout(int across, int down) {
    CZaradView::s_printRunners.pageLayout = [&](CPageLayoutDlg& dlg) {
      dlg.AcrossEdit()->setText(QString::number(across));
      dlg.DownEdit()->setText(QString::number(down));
      dlg.OnOK();
      return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    const bool sent = m_frame->SendCommand(ID_PAGE_LAYOUT);
    CZaradView::s_printRunners.pageLayout = nullptr;
    return sent;
  }

  static void AddComment(CZaradDoc* doc, const char16_t* text, CPoint pos) {
    auto comment = std::make_unique<CBlockComment>();
    comment->m_strText = CString(text);
    comment->m_ptPos = pos;
    comment->m_size = CSize(300, 40);
    doc->m_comments.AddTail(std::move(comment));
  }

  // The pages of the PDF, counted from its page objects.
  static int PdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return static_cast<int>(QString::fromLatin1(bytes).count(page));
  }

  // The text of one page, by the PDF tools. Each is waited for until it ends (no time of
  // the clock's: one that runs fast would cut it short).
  static QString PdfPageText(const QString& path, int page) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), path, QStringLiteral("-")});
    if (!p.waitForFinished(-1)) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  static QString PdfInfo(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(-1)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  static std::vector<BYTE> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  QString m_pdf = Path("out.pdf");
  std::pair<int, int> m_range{0, 0};
  int m_setups = 0;
  int m_printDialogs = 0;
  int m_maxPage = 0;
};

TEST_F(PrintTest, TwoByThreeLayoutPrintsSixPagesTopLeftFirst) {
  CChildFrame* child = NewDiagram();
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  ASSERT_TRUE(SetLayout(2, 3));
  ASSERT_EQ(doc->m_nPagesAcross, 2);
  ASSERT_EQ(doc->m_nPagesDown, 3);
  const CSize page = doc->m_sizePage;
  ASSERT_GT(page.cx, 400);
  ASSERT_GT(page.cy, 200);
  AddComment(doc, u"TOPLEFT", CPoint(60, 60));
  AddComment(doc, u"TOPRIGHT", CPoint(page.cx + 60, 60));
  AddComment(doc, u"MIDDLELEFT", CPoint(60, page.cy + 60));
  AddComment(doc, u"BOTTOMRIGHT", CPoint(page.cx + 60, 2 * page.cy + 60));
  // Zoomed and with a selection: printed at the page's scale, nothing selected; the view
  // keeps its zoom.
  child->GetActiveView()->Core().SetZoom(2.0f);
  child->GetActiveView()->Core().SelectAll();

  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
  EXPECT_EQ(m_setups, 1);
  EXPECT_EQ(m_printDialogs, 1);
  EXPECT_EQ(m_maxPage, 6);
  EXPECT_EQ(doc->m_fZoom, 2.0f);
  EXPECT_FALSE(child->GetActiveView()->Core().HasSelection());
  EXPECT_TRUE(m_sink.messages().empty());

  ASSERT_TRUE(QFile::exists(m_pdf));
  EXPECT_EQ(PdfPageCount(m_pdf), 6);
  EXPECT_TRUE(PdfInfo(m_pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+6\\b"))))
      << PdfInfo(m_pdf).toStdString();
  const QString first = PdfPageText(m_pdf, 1);
  EXPECT_TRUE(first.contains("TOPLEFT")) << first.toStdString();
  EXPECT_FALSE(first.contains("TOPRIGHT") || first.contains("BOTTOMRIGHT")) << first.toStdString();
  EXPECT_TRUE(PdfPageText(m_pdf, 2).contains("TOPRIGHT"));
  EXPECT_TRUE(PdfPageText(m_pdf, 3).contains("MIDDLELEFT"));
  const QString last = PdfPageText(m_pdf, 6);
  EXPECT_TRUE(last.contains("BOTTOMRIGHT")) << last.toStdString();
  EXPECT_FALSE(last.contains("TOPLEFT"));
  // No picture file is left in the working folder.
  EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("123.bmp"))));

  // A page range prints only those pages.
  QFile::remove(m_pdf);
  m_range = {2, 3};
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
  EXPECT_EQ(PdfPageCount(m_pdf), 2);
  EXPECT_TRUE(PdfPageText(m_pdf, 1).contains("TOPRIGHT"));
}

TEST_F(PrintTest, CancelledSetupPrintsNothingAndPreviewShowsEveryPage) {
  CChildFrame* child = NewDiagram();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(SetLayout(3, 2));
  CZaradView::s_printRunners.setup = [this](CPrintSetupDlg& dlg) {
    ++m_setups;
    dlg.reject();
    return IDCANCEL;
  };
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
  EXPECT_EQ(m_printDialogs, 0);
  EXPECT_FALSE(QFile::exists(m_pdf));

  CZaradView::s_printRunners.setup = [this](CPrintSetupDlg&) {
    ++m_setups;
    return IDOK;
  };
  int previewPages = -1;
  CZaradView::s_printRunners.preview = [&](QPrintPreviewDialog& dlg) {
    auto* widget = dlg.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    widget->updatePreview();
    previewPages = widget->pageCount();
  };
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT_PREVIEW));
  EXPECT_EQ(m_setups, 2);
  EXPECT_EQ(previewPages, 6);
  // The preview printed nothing: the next Print from the menu goes without the
  // set-up, the one after asks again.
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
  EXPECT_EQ(m_setups, 2);
  EXPECT_EQ(PdfPageCount(m_pdf), 6);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
  EXPECT_EQ(m_setups, 3);

  // A preview whose own Print button printed: the next Print from the menu asks.
  CZaradView::s_printRunners.preview = [](QPrintPreviewDialog& dlg) { dlg.accept(); };
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT_PREVIEW));
  EXPECT_EQ(m_setups, 4);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
  EXPECT_EQ(m_setups, 5);
}

// The Print Setup dialog's paper and scale choices change the printout, and
// the next Print Setup opens with them: a page of the chosen A size; scaling
// by a factor at the diagram's own size times the factor; scaling to the
// paper over the whole sheet, margins or not.
TEST_F(PrintTest, PaperAndScaleChoicesShapeThePrintout) {
  CChildFrame* child = NewDiagram();
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  child->SetPageMargins(CRect(20000, 20000, 20000, 20000));  // 20 mm all round
  AddComment(doc, u"CORNER", CPoint(0, 0));
  AddComment(doc, u"FARAWAY", CPoint(400, 300));
  struct Choice {
    int scaleId;        // 1268, 1269 or 1270
    int paperId;        // 1034 A4, 1035 A3, 1036 A2 (page size only)
    const char* scale;  // the factor's text (scaling only)
  };
  std::vector<QString> opened;
  auto print = [&](Choice c) {
    CZaradView::s_printRunners.setup = [&, c](CPrintSetupDlg& dlg) {
      ++m_setups;
      auto radio = [&](int id) { return qobject_cast<QRadioButton*>(dlg.Control(id)); };
      for (int id : {1268, 1269, 1270})
        if (radio(id)->isChecked()) opened.push_back(QString::number(id));
      radio(c.scaleId)->click();
      if (c.paperId) {
        EXPECT_TRUE(radio(c.paperId)->isEnabled());
        radio(c.paperId)->click();
      }
      if (c.scale) qobject_cast<QLineEdit*>(dlg.Control(1061))->setText(c.scale);
      dlg.OnOK();
      return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    QFile::remove(m_pdf);
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
    // Each Print asks: the flag is set again by a Print that skipped it.
    child->GetActiveView()->m_bAskForSetup = 1;
  };
  // Where a word lies on page 1 (points from the top-left corner).
  auto place = [this](const char* text) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), m_pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(-1));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression word(
        QStringLiteral("xMin=\"(-?[0-9.]+)\" yMin=\"(-?[0-9.]+)\"[^>]*>%1<").arg(text));
    const QRegularExpressionMatch m = word.match(html);
    EXPECT_TRUE(m.hasMatch()) << text << html.toStdString();
    return QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
  };

  print({1269, 1035, nullptr});  // page size, A3
  EXPECT_TRUE(PdfInfo(m_pdf).contains("(A3)")) << PdfInfo(m_pdf).toStdString();
  const QPointF pageCorner = place("CORNER");
  EXPECT_GE(pageCorner.x(), 56.7 - 1);  // the 20 mm margin

  print({1270, 0, "1"});  // by factor 1: the diagram's own size, on the printer's paper
  EXPECT_TRUE(PdfInfo(m_pdf).contains("(A3)"));
  const QPointF one = place("FARAWAY");
  print({1270, 0, "0.5"});
  const QPointF half = place("FARAWAY");
  const QPointF corner = place("CORNER");
  EXPECT_NEAR(corner.x(), 56.7, 2);
  // 400 units at 96 to the inch are 300 points, halved by the factor.
  EXPECT_NEAR(one.x() - corner.x(), 300, 6);
  EXPECT_NEAR(half.x() - corner.x(), 150, 4);
  EXPECT_NEAR(half.y() - corner.y(), (one.y() - corner.y()) / 2, 4);

  print({1268, 0, nullptr});  // the whole sheet: the margins play no part
  EXPECT_LT(place("CORNER").x(), 10);
  // The dialog opened each time with the choice accepted before it.
  EXPECT_EQ(opened, (std::vector<QString>{"1269", "1269", "1270", "1270"}));
  if (qEnvironmentVariableIsSet("ZOVUZI_SHOT"))
    QFile::copy(m_pdf, qEnvironmentVariable("ZOVUZI_SHOT") + ".pdf");
}

// The command line's print switch: each file prints whole to the default
// printer, here (no printer) into a PDF file beside it, and the program ends
// without showing its window; a file that cannot be opened fails the start
// without waiting on a message box.
TEST_F(PrintTest, PrintSwitchPrintsTheNamedFilesAndEnds) {
  if (m_app->HasDefaultPrinter()) GTEST_SKIP() << "a real printer would print";
  auto write = [this](const QString& name, int kind, const char16_t* note) {
    CZaradDoc doc(NewDocumentSettings{kind, 0x5188});
    AddComment(&doc, note, CPoint(60, 60));
    CString error;
    EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path(name)), &error));
    return Path(name);
  };
  const QString fbd = write("first.bfb", kDocFbd, u"FIRSTNOTE");
  const QString lad = write("second.bld", kDocLadder, u"SECONDNOTE");
  m_app.reset();
  m_app = MakeApp();
  m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
  ASSERT_TRUE(m_app->InitInstance({"/p", fbd, lad}));
  m_frame = m_app->GetMainFrame();
  EXPECT_FALSE(m_frame->isVisible());
  EXPECT_EQ(DocCount(), 0);
  ASSERT_TRUE(QFile::exists(Path("first.pdf")));
  ASSERT_TRUE(QFile::exists(Path("second.pdf")));
  EXPECT_TRUE(PdfPageText(Path("first.pdf"), 1).contains("FIRSTNOTE"));
  EXPECT_TRUE(PdfPageText(Path("second.pdf"), 1).contains("SECONDNOTE"));
  EXPECT_TRUE(m_sink.messages().empty());

  // Unattended: a missing file is named on standard error and no message box waits;
  // the other files still print, an existing PDF is kept and the new one takes a
  // free name; the result says that not everything printed.
  QFile keep(Path("first.pdf"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("kept");
  keep.close();
  m_app.reset();
  m_app = MakeApp();
  m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(m_app->InitInstance({"--print", Path("missing.bfb"), fbd}));
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  m_frame = m_app->GetMainFrame();
  EXPECT_TRUE(m_sink.messages().empty());
  EXPECT_NE(err.find(Path("missing.bfb").toStdString() + ": not printed"), std::string::npos) << err;
  QFile kept(Path("first.pdf"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("kept"));
  ASSERT_TRUE(QFile::exists(Path("first-1.pdf")));
  EXPECT_TRUE(PdfPageText(Path("first-1.pdf"), 1).contains("FIRSTNOTE"));
  EXPECT_NE(out.find("printed to " + Path("first-1.pdf").toStdString()), std::string::npos) << out;
}

// The print switch runs unattended from its start: what saves that a crash cut off left
// is neither asked about, nor restored, nor removed. A file whose save waits for the
// user's decision is not printed (it is named, and the status says so); the other files
// print; the next start that can ask offers the decision, and clears what is spent.
TEST_F(PrintTest, PrintSwitchAsksNothingAndLeavesWhatCrashedSavesLeft) {
  if (m_app->HasDefaultPrinter()) GTEST_SKIP() << "a real printer would print";
  ScopedStateFolder state;
  const auto write = [this](const QString& name, int kind, const char16_t* note) {
    CZaradDoc doc(NewDocumentSettings{kind, 0x5188});
    AddComment(&doc, note, CPoint(60, 60));
    const std::vector<BYTE> bytes = doc.SaveToBytes();
    std::ofstream(Path(name).toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  };
  const std::vector<BYTE> torn = write("torn.bfb", kDocFbd, u"TORNNOTE");
  write("spent.bld", kDocLadder, u"SPENTNOTE");
  const fs::path tornPath = Path("torn.bfb").toStdString();
  fs::create_hard_link(tornPath, Path("second-name.bfb").toStdString());  // saved in place
  ASSERT_TRUE(
      KillSave(tornPath, std::vector<BYTE>(torn.size() * 4, 0x33), torn.size() * 2, StopAt::kNowhere));
  ASSERT_TRUE(KillSave(Path("spent.bld").toStdString(), std::vector<BYTE>(100, 1), 0, StopAt::kWrite));
  const std::vector<BYTE> tornNow = ReadBytes(tornPath);
  ASSERT_NE(tornNow, torn);
  const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
  const QStringList recordsBefore =
      QDir(QString::fromStdString(state.Records().string())).entryList(QDir::Files);
  ASSERT_EQ(recordsBefore.size(), 2);

  m_app.reset();
  m_app = MakeApp();
  m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(m_app->InitInstance({"--print", Path("torn.bfb"), Path("spent.bld")}));
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  m_frame = m_app->GetMainFrame();
  EXPECT_TRUE(m_sink.messages().empty()) << "asked nothing";
  EXPECT_NE(err.find(Path("torn.bfb").toStdString() + ": not printed: a save of it stopped"),
            std::string::npos)
      << err;
  EXPECT_EQ(ReadBytes(tornPath), tornNow) << "restored nothing";
  EXPECT_FALSE(QFile::exists(Path("torn.pdf")));
  ASSERT_TRUE(QFile::exists(Path("spent.pdf")));
  EXPECT_TRUE(PdfPageText(Path("spent.pdf"), 1).contains("SPENTNOTE"));
  QStringList filesAfter = QDir(m_dir.path()).entryList(QDir::Files);
  filesAfter.removeAll("spent.pdf");
  EXPECT_EQ(filesAfter, filesBefore) << "removed nothing";
  EXPECT_EQ(QDir(QString::fromStdString(state.Records().string())).entryList(QDir::Files), recordsBefore);

  // The next start that can ask: the torn file is offered (Cancel keeps both), the spent
  // save's leftovers go.
  m_app.reset();
  Flush();
  m_sink.Clear();
  m_app = MakeApp();
  m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
  ASSERT_TRUE(m_app->InitInstance({}));
  m_frame = m_app->GetMainFrame();
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"torn.bfb"), -1);
  EXPECT_EQ(m_sink.messages()[0].default_button, 2);
  EXPECT_EQ(ReadBytes(tornPath), tornNow);
  EXPECT_EQ(QDir(QString::fromStdString(state.Records().string())).entryList(QDir::Files).size(), 1);
  EXPECT_FALSE(QDir(m_dir.path()).entryList(QDir::Files).join(" ").contains("spent.bld.tmp-"));
}

// The print switch's status is 1, and the file is named, whenever a file was not printed
// whole: the printer failed part way (here the disk took no more), no PDF name was free
// (NAME-9999.pdf is never written over), or the file was opened without its damaged parts.
TEST_F(PrintTest, PrintSwitchFailsForEveryFileNotPrintedWhole) {
  if (m_app->HasDefaultPrinter()) GTEST_SKIP() << "a real printer would print";
  const auto write = [this](const QString& name, const std::vector<BYTE>& tail, int pagesAcross) {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    doc.m_nPagesAcross = pagesAcross;
    AddComment(&doc, u"NOTE", CPoint(60, 60));
    std::vector<BYTE> bytes = doc.SaveToBytes();
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    std::ofstream(Path(name).toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return Path(name);
  };
  const QString one = write("one.bfb", {}, 1);
  const QString three = write("three.bfb", {}, 3);
  const QString full = write("full.bfb", {}, 1);
  const QString damaged = write("damaged.bfb", std::vector<BYTE>(5000, 0x5A), 1);
  for (int n = 0; n < 10000; ++n) {
    QFile taken(n == 0 ? Path("full.pdf") : Path(QString("full-%1.pdf").arg(n)));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("taken");
  }
  const auto run = [this](const QStringList& arguments, std::string* err) {
    m_app.reset();
    m_app = MakeApp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const BOOL ok = m_app->InitInstance(arguments);
    testing::internal::GetCapturedStdout();
    *err = testing::internal::GetCapturedStderr();
    m_frame = m_app->GetMainFrame();
    return ok;
  };
  std::string err;
  // The disk takes no more than a few kilobytes: the printer fails on a page, or at the end.
  {
    struct rlimit before = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 3000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const BOOL ok = run({"/p", one, three}, &err);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(ok);
  }
  for (const QString& file : {one, three})
    EXPECT_NE(err.find(file.toStdString() + ": not printed: the printing failed"), std::string::npos) << err;
  EXPECT_FALSE(QFile::exists(Path("one.pdf")));
  EXPECT_FALSE(QFile::exists(Path("three.pdf")));
  // Every PDF name taken: the last is not written over.
  EXPECT_FALSE(run({"--print", full}, &err));
  EXPECT_NE(err.find(full.toStdString() + ": not printed: every name for its PDF file"), std::string::npos)
      << err;
  QFile last(Path("full-9999.pdf"));
  ASSERT_TRUE(last.open(QIODevice::ReadOnly));
  EXPECT_EQ(last.readAll(), QByteArray("taken"));
  // Opened without its damaged parts: printed, named, status 1.
  EXPECT_FALSE(run({"-p", damaged}, &err));
  EXPECT_NE(err.find(damaged.toStdString() + ": printed incomplete"), std::string::npos) << err;
  EXPECT_TRUE(QFile::exists(Path("damaged.pdf")));
  EXPECT_TRUE(m_sink.messages().empty());
  // A whole print of a whole file: status 0.
  EXPECT_TRUE(run({"-p", one, three}, &err)) << err;
  EXPECT_EQ(PdfPageCount(Path("three.pdf")), 3);
}

TEST_F(PrintTest, PageLayoutDialogHoldsItsLimits) {
  CChildFrame* child = NewDiagram();
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  std::vector<QString> seen;
  CZaradView::s_printRunners.pageLayout = [&](CPageLayoutDlg& dlg) {
    EXPECT_EQ(dlg.AcrossEdit()->text(), "1");
    dlg.AcrossEdit()->setText("250");
    seen.push_back(dlg.AcrossEdit()->text());
    dlg.AcrossEdit()->setText("");
    seen.push_back(dlg.AcrossEdit()->text());
    // 11 x 10 is refused and the dialog stays open; 10 x 10 is taken.
    dlg.AcrossEdit()->setText("11");
    dlg.DownEdit()->setText("10");
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    dlg.AcrossEdit()->setText("10");
    dlg.OnOK();
    return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
  };
  ASSERT_TRUE(m_frame->SendCommand(ID_PAGE_LAYOUT));
  EXPECT_EQ(seen, (std::vector<QString>{"100", "1"}));
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(
      m_sink.messages()[0].text,
      CString(
          u"For the total number of pages(horizontal x vertical) only values between 1 and 100  are valid."));
  EXPECT_EQ(doc->m_nPagesAcross, 10);
  EXPECT_EQ(doc->m_nPagesDown, 10);
  EXPECT_EQ(doc->m_rcDiagram.right, 10 * doc->m_sizePage.cx);

  // A comment on the last page row keeps the grid from shrinking below it.
  AddComment(doc, u"note", CPoint(100, 9 * doc->m_sizePage.cy + 10));
  ASSERT_TRUE(SetLayout(10, 5));
  EXPECT_EQ(doc->m_nPagesDown, 10);
  ASSERT_EQ(m_sink.messages().size(), 2u);
  EXPECT_EQ(m_sink.messages()[1].caption, CString(u"Page Size"));
}

// A file whose block lies on a third page opens three pages wide although it
// stores one. Moved back onto the first page, the block no longer holds the grid:
// Page Layout 1 x 1 gives one page on screen and one printed page, and Undo
// gives the three pages back.
TEST_F(PrintTest, PageLayoutMeasuresTheContentsWhenItChanges) {
  CChildFrame* child = NewDiagram();
  ASSERT_NE(child, nullptr);
  const CSize page = child->GetDocument()->m_sizePage;
  ASSERT_GT(page.cx, 400);
  {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    doc.m_sizePage = page;
    doc.AddBlock(MakeBlockOfType(300, BlockContext::For(&doc)))->m_ptPos = CPoint(100, 100);
    doc.AddBlock(MakeBlockOfType(300, BlockContext::For(&doc)))->m_ptPos = CPoint(2 * page.cx + 100, 100);
    CString error;
    ASSERT_TRUE(doc.OnSaveDocument(ToCString(Path("far.bfb")), &error)) << error.ToUtf8();
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path("far.bfb"))), nullptr);
  child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradDoc* doc = child->GetDocument();
  ASSERT_EQ(doc->m_nPagesAcross, 1);
  ASSERT_EQ(DiagramPagesAcross(*doc), 3);
  ASSERT_TRUE(SetLayout(1, 1));  // refused: the block is on the third page
  EXPECT_EQ(DiagramPagesAcross(*doc), 3);
  ASSERT_EQ(m_sink.messages().size(), 1u);

  // The far block dragged back onto the first page, as the view passes the mouse on.
  CDiagramEditor& core = child->GetActiveView()->Core();
  CBlockObj* far = doc->m_blocks.GetTail();
  const CPoint grab(far->m_ptPos.x + far->m_nWidth / 2, far->m_ptPos.y + far->m_nHeight / 2);
  core.OnLButtonDown(grab, MK_LBUTTON);
  for (int x = grab.x; x > 400; x -= 100) core.OnMouseMove(CPoint(x, grab.y), MK_LBUTTON);
  core.OnMouseMove(CPoint(400, grab.y), MK_LBUTTON);
  core.OnLButtonUp(CPoint(400, grab.y), 0);
  ASSERT_LT(far->m_ptPos.x + far->m_nWidth, page.cx);

  ASSERT_TRUE(SetLayout(1, 1));
  EXPECT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(doc->m_nPagesAcross, 1);
  EXPECT_EQ(DiagramPagesAcross(*doc), 1);
  EXPECT_EQ(GetDiagramPageRect(*doc).Width(), page.cx);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
  EXPECT_EQ(m_maxPage, 1);
  EXPECT_EQ(PdfPageCount(m_pdf), 1);

  // The layout is an edit of its own, and so is the move: Undo takes back the
  // layout, then the move, which puts the block on the third page again.
  m_frame->UpdateCommandUI();
  ASSERT_TRUE(m_frame->GetAction(ID_EDIT_UNDO)->isEnabled());
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(DiagramPagesAcross(*child->GetDocument()), 1);
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_EQ(child->GetDocument()->m_blocks.GetTail()->m_ptPos.x, 2 * page.cx + 100);
  EXPECT_EQ(DiagramPagesAcross(*child->GetDocument()), 3);
  child->SetModifiedFlag(false);
}

TEST_F(PrintTest, PageSetupMarginsGoToEveryOpenDiagram) {
  CChildFrame* first = NewDiagram();
  CChildFrame* second = NewDiagram();
  ASSERT_TRUE(first && second);
  QMarginsF shown(-1, -1, -1, -1);
  CEditorApp::s_pageSetupRunner = [&](QPrinter* printer) {
    shown = printer->pageLayout().margins(QPageLayout::Millimeter);
    CPageSetupDlg dlg(printer);
    dlg.MarginBox(0)->setValue(10);
    dlg.MarginBox(1)->setValue(20);
    dlg.MarginBox(2)->setValue(15);
    dlg.MarginBox(3)->setValue(12.5);
    dlg.Apply();
    return true;
  };
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PAGE_SETUP));
  EXPECT_EQ(shown, QMarginsF(0, 0, 0, 0));
  EXPECT_EQ(first->GetPageMargins(), CRect(10000, 20000, 15000, 12500));
  EXPECT_EQ(second->GetPageMargins(), CRect(10000, 20000, 15000, 12500));
  // The next Page Setup shows them again.
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PAGE_SETUP));
  EXPECT_NEAR(shown.left(), 10, 0.01);
  EXPECT_NEAR(shown.bottom(), 12.5, 0.01);
  EXPECT_TRUE(m_sink.messages().empty());

  // The printout starts at the left and top margins (10 mm = 28.3 pt, 20 mm =
  // 56.7 pt), less what whole printer pixels (0.75 pt at 96 dpi) leave off.
  AddComment(second->GetDocument(), u"CORNER", CPoint(0, 0));
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), m_pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(-1));
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>CORNER<"));
  const QRegularExpressionMatch m = word.match(html);
  ASSERT_TRUE(m.hasMatch()) << html.toStdString();
  EXPECT_GE(m.captured(1).toDouble(), 28.3 - 0.75);
  EXPECT_LT(m.captured(1).toDouble(), 28.3 + 20);
  EXPECT_GE(m.captured(2).toDouble(), 56.7 - 0.75);
  EXPECT_LT(m.captured(2).toDouble(), 56.7 + 30);
}

}  // namespace

namespace {

// The printer is looked for only when something needs it: the orientation set
// before then is the one it gets.
// The print dialog proposes a print into a file beside the document, under its
// name; a diagram not saved yet goes by its title into the current folder.
TEST_F(PrintTest, PrintIntoAFileProposesThePdfBesideTheDocument) {
  m_app->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
  QString proposed;
  QString docName;
  CZaradView::s_printRunners.print = [&](QPrintDialog& dlg) {
    proposed = dlg.printer()->outputFileName();
    docName = dlg.printer()->docName();
    return false;
  };
  QDir(m_dir.path()).mkdir("plant");
  {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    CString error;
    ASSERT_TRUE(doc.OnSaveDocument(ToCString(Path("plant/pumps.bfb")), &error));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path("plant/pumps.bfb"))), nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
  EXPECT_EQ(proposed, Path("plant/pumps.pdf"));
  EXPECT_EQ(docName, "pumps.bfb");

  NewDiagram();
  const QString title = ToQString(m_frame->GetActiveDocument()->GetTitle());
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_PRINT));
  EXPECT_EQ(proposed, QDir::current().filePath(QFileInfo(title).completeBaseName() + ".pdf"));
  EXPECT_FALSE(proposed.endsWith("/print.pdf"));
}

// Print Setup is drawn in the dialog font of the other dialogs, its choices lie
// inside their frames below the frames' titles, and the paper's orientation lists
// portrait first, as Page Setup does; in both interfaces.
TEST_F(PrintTest, PrintSetupUsesTheDialogFontAndKeepsItsChoicesInsideTheirFrames) {
  for (int chinese : {0, 1}) {
    g_LanguageIsChinese = chinese;
    CPrintSetupDlg dlg(m_app.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.font().family(), QApplication::font().family()) << chinese;
    EXPECT_EQ(dlg.font().pointSizeF(), QApplication::font().pointSizeF()) << chinese;
    int groups = 0;
    for (QGroupBox* group : dlg.findChildren<QGroupBox*>()) {
      ++groups;
      QStyleOptionGroupBox option;
      option.initFrom(group);
      option.text = group->title();
      option.lineWidth = 1;
      option.textAlignment = group->alignment();
      option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      const QRect contents =
          group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, group);
      int inside = 0;
      for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible()) continue;
        ++inside;
        EXPECT_TRUE(contents.contains(child->geometry()))
            << chinese << " " << child->objectName().toStdString() << " in \"" << group->title().toStdString()
            << "\"";
      }
      EXPECT_GE(inside, 2) << group->title().toStdString();
    }
    EXPECT_EQ(groups, 3);
    QWidget* portrait = dlg.Control(1265);
    QWidget* landscape = dlg.Control(1264);
    EXPECT_LT(portrait->mapTo(&dlg, QPoint()).x(), landscape->mapTo(&dlg, QPoint()).x()) << chinese;
    EXPECT_EQ(qobject_cast<QRadioButton*>(portrait)->text(),
              chinese ? QString::fromUtf8("纵向") : "Vertical ");
    EXPECT_EQ(qobject_cast<QRadioButton*>(landscape)->text(),
              chinese ? QString::fromUtf8("横向") : "Horizontal");
    dlg.reject();
  }
}

TEST_F(PrintTest, OrientationChosenBeforeThePrinterIsNeededReachesIt) {
  EXPECT_TRUE(m_app->IsLandscape());
  m_app->SetLandscape(FALSE);
  EXPECT_FALSE(m_app->IsLandscape());
  QPrinter* printer = m_app->GetPrinter();
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
  m_app->SetLandscape(TRUE);
  EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_TRUE(m_app->IsLandscape());
}

TEST_F(PrintTest, PrintSetupDialogKeepsItsThreeChoicesApart) {
  CPrintSetupDlg dlg(m_app.get());
  auto radio = [&](int id) { return qobject_cast<QRadioButton*>(dlg.Control(id)); };
  EXPECT_EQ(qobject_cast<QLabel*>(dlg.Control(1056))->toolTip(), "Print to File (PDF)");
  // The program starts in landscape, scaled to an A4 page: the three scale
  // choices and the three papers are open, the factor's field is not.
  EXPECT_TRUE(radio(1264)->isChecked());
  EXPECT_TRUE(radio(1269)->isChecked());
  EXPECT_TRUE(radio(1268)->isEnabled() && radio(1270)->isEnabled());
  EXPECT_FALSE(dlg.Control(1061)->isEnabled());
  EXPECT_TRUE(radio(1036)->isEnabled() && radio(1035)->isEnabled());
  EXPECT_TRUE(radio(1034)->isChecked());
  // Scaling by a factor opens the factor and keeps the printer's paper.
  radio(1270)->click();
  EXPECT_TRUE(dlg.Control(1061)->isEnabled());
  EXPECT_FALSE(radio(1036)->isEnabled() || radio(1035)->isEnabled() || radio(1034)->isEnabled());

  // "Vertical " turns the printer at once, even though the dialog is then cancelled.
  radio(1265)->click();
  EXPECT_FALSE(m_app->IsLandscape());
  // "Scale to page size" opens A2 and A3; choosing A2 leaves the other two sets alone.
  radio(1269)->click();
  ASSERT_TRUE(radio(1036)->isEnabled());
  radio(1036)->click();
  EXPECT_EQ(dlg.m_nPaper, 2);
  EXPECT_TRUE(radio(1269)->isChecked());
  EXPECT_TRUE(radio(1265)->isChecked());
  // Enter on a radio button neither presses OK nor closes the dialog.
  QTest::keyClick(radio(1036), Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(dlg.m_bPrintParams, 0);
  dlg.reject();
  EXPECT_FALSE(m_app->IsLandscape());
  m_app->SetLandscape(TRUE);

  // "Setup..." runs Page Setup and shows the orientation it left.
  CEditorApp::s_pageSetupRunner = [](QPrinter* printer) {
    printer->setPageOrientation(QPageLayout::Portrait);
    return true;
  };
  CPrintSetupDlg again(m_app.get());
  EXPECT_TRUE(qobject_cast<QRadioButton*>(again.Control(1264))->isChecked());
  again.OnSetup();
  EXPECT_TRUE(qobject_cast<QRadioButton*>(again.Control(1265))->isChecked());
  EXPECT_EQ(again.m_nOrientation, 0);
}

}  // namespace
