// Pasting what another program holds on the clipboard, on a real X server: the
// data of another program comes through the X server, in pieces when it is large;
// a payload larger than any selection is refused by the size its owner announces
// before a byte of it comes, and where the owner says no size (xclip), once more
// than the limit has come. Nothing that did not arrive is called damaged.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

#include "app/gui/shell_fixture.h"
#include "editor/diagram_editor.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/diagram_limits.h"
#include "model/zarad_doc.h"
#include "platform/resource_ids.h"
#include "support/diagram_builder.h"
#include "x11/x11_input.h"

namespace {

class ClipboardDesktopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_ShowPropertiesOnNew = 0;
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame, 60000));
  }
  void TearDown() override {
    StopOwner();
    ShellTest::TearDown();
  }

  // Another program (this one started again) takes the clipboard with the bytes of
  // source ("zeros:N" or a file); more arguments: "--no-size".
  void StartOwner(const QString& source, QStringList more = {}) {
    m_owner.start(QCoreApplication::applicationFilePath(), QStringList{"--own-clipboard=" + source} + more);
    ASSERT_TRUE(m_owner.waitForStarted(-1)) << m_owner.errorString().toStdString();
    // It says so once the X server has made it the owner.
    while (!m_owner.canReadLine())
      ASSERT_TRUE(m_owner.waitForReadyRead(-1)) << "the owner ended: " << m_owner.exitCode();
    ASSERT_EQ(m_owner.readLine().trimmed(), "owning");
    // This program has been told of the new owner then: what the server sent it so far
    // is taken in.
    x11_input::Settle();
    ASSERT_TRUE(SeesAnotherOwner());
  }
  // xclip takes the clipboard with the bytes of file; false when xclip is missing.
  bool StartXclip(const QString& file) {
    if (QStandardPaths::findExecutable("xclip").isEmpty()) return false;
    m_owner.start("xclip", {"-quiet", "-selection", "clipboard", "-t",
                            QLatin1String(CZaradView::kSelectionMimeType), "-i", file});
    EXPECT_TRUE(m_owner.waitForStarted(-1));
    // xclip tells nothing when it owns the clipboard: the X server's word on the
    // change of owner comes to this program.
    EXPECT_TRUE(QTest::qWaitFor([] { return SeesAnotherOwner(); }, 120000)) << "xclip took no clipboard";
    return true;
  }
  static bool SeesAnotherOwner() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return !QGuiApplication::clipboard()->ownsClipboard() && data &&
           data->hasFormat(QLatin1String(CZaradView::kSelectionMimeType));
  }
  // Ends the owner; the bytes of data it sent (-1 when it did not say).
  long long StopOwner() {
    if (m_owner.state() == QProcess::NotRunning) return -1;
    m_owner.closeWriteChannel();
    if (m_owner.program() == "xclip") m_owner.terminate();
    m_owner.waitForFinished(-1);
    const QList<QByteArray> lines = m_owner.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> words = lines.back().split(' ');
    return words.size() == 2 && words[0] == "sent" ? words[1].toLongLong() : -1;
  }
  // A file of bytes zero bytes (sparse: it costs no disk).
  QString ZeroFile(long long bytes) {
    QFile file(Path(QStringLiteral("zeros-%1").arg(bytes)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(bytes));
    return file.fileName();
  }
  // A selection of an input, a gate and an output, copied in another diagram.
  QString SelectionFile(std::vector<BYTE>* payload) {
    CDiagramBuilder source(kDocFbd, 0x5188);
    source.AddInputGateOutput();
    CDiagramEditor editor(&source.Doc());
    for (CBlockObj* b : source.Doc().m_blocks) editor.SelectBlock(b);
    *payload = editor.CopySelection();
    EXPECT_FALSE(payload->empty());
    QFile file(Path("selection.bin"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(payload->data()), static_cast<qsizetype>(payload->size()));
    return file.fileName();
  }

  // Edit > Paste in a new diagram; the diagram.
  CZaradDoc* PasteIntoANewDiagram() {
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
    QCoreApplication::processEvents();
    return Paste();
  }
  CZaradDoc* Paste() {
    m_frame->UpdateCommandUI();
    QAction* paste = m_frame->GetAction(ID_EDIT_PASTE);
    EXPECT_TRUE(paste->isEnabled());
    QElapsedTimer took;
    took.start();
    paste->trigger();
    QCoreApplication::processEvents();
    m_tookMs = took.elapsed();
    return m_frame->GetActiveDocument();
  }
  void CloseDiagrams() {
    m_app->GetDocManager()->CloseAllDocuments();
    Flush();
  }

  static CString TooLarge(long long megabytes) {
    return FormatString(
        u"The clipboard content is too large to paste: %d MB, more than the %d MB a diagram selection may "
        u"take.",
        static_cast<int>(megabytes), static_cast<int>(kMaxClipboardPayloadBytes >> 20));
  }
  static CString MoreThanTheLimit() {
    return FormatString(
        u"The clipboard content is too large to paste: more than the %d MB a diagram selection may take.",
        static_cast<int>(kMaxClipboardPayloadBytes >> 20));
  }

  QProcess m_owner;
  long long m_tookMs = 0;
};

// 100 MB and 20 MB from another program that announces the size: refused as too
// large before a byte of the data comes (fetching 20 MB holds the window for
// seconds). Announced as nothing (the pieces come without a size): refused once
// more than the limit has come; the rest is taken away unread.
TEST_F(ClipboardDesktopTest, AnotherProgramsPayloadOverTheLimitIsRefusedAsTooLarge) {
  for (const bool sized : {true, false}) {
    for (const long long megabytes : {100, 20}) {
      SCOPED_TRACE(testing::Message() << megabytes << " MB" << (sized ? "" : ", no size"));
      m_sink.Clear();
      StartOwner(QStringLiteral("zeros:%1").arg(megabytes << 20),
                 sized ? QStringList() : QStringList{"--no-size"});
      CZaradDoc* doc = PasteIntoANewDiagram();
      ASSERT_NE(doc, nullptr);
      ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
      EXPECT_EQ(m_sink.messages()[0].text, sized ? TooLarge(megabytes) : MoreThanTheLimit());
      EXPECT_EQ(doc->m_blocks.GetCount(), 0);
      const long long sent = StopOwner();
      if (sized) {
        EXPECT_EQ(sent, 0);
      } else {
        // Past the limit the rest is taken away unread, so that the owner's transfer ends.
        EXPECT_GT(sent, static_cast<long long>(kMaxClipboardPayloadBytes));
        EXPECT_LE(sent, megabytes << 20);
      }
      CloseDiagrams();
    }
  }
}

// A selection copied in another program pastes: whole, or in pieces (as large data
// comes) with its size told first or not.
TEST_F(ClipboardDesktopTest, ASelectionFromAnotherProgramPastes) {
  std::vector<BYTE> payload;
  const QString small = SelectionFile(&payload);
  for (const QStringList& more :
       {QStringList(), QStringList{"--piece=100"}, QStringList{"--piece=100", "--no-size"}}) {
    SCOPED_TRACE(more.join(' ').toStdString());
    m_sink.Clear();
    StartOwner(small, more);
    CZaradDoc* doc = PasteIntoANewDiagram();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_EQ(doc->m_blocks.GetCount(), 3);
    EXPECT_EQ(StopOwner(), static_cast<long long>(payload.size()));
    CloseDiagrams();
  }
}

// xclip as the owner: it announces no size for large data. 100 MB and 20 MB are
// refused as too large at once (not after seconds, not as damaged), again on a
// second Paste; a selection it holds pastes.
TEST_F(ClipboardDesktopTest, XclipsLargeClipboardIsRefusedAndASmallOnePastes) {
  for (const long long megabytes : {100, 20}) {
    SCOPED_TRACE(testing::Message() << megabytes << " MB");
    m_sink.Clear();
    if (!StartXclip(ZeroFile(megabytes << 20))) GTEST_SKIP() << "xclip is not installed";
    CZaradDoc* doc = PasteIntoANewDiagram();
    ASSERT_NE(doc, nullptr);
    std::printf("xclip, %lld MB: refused in %lld ms\n", megabytes, m_tookMs);
    ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
    EXPECT_EQ(m_sink.messages()[0].text, MoreThanTheLimit());
    Paste();
    std::printf("xclip, %lld MB: again refused in %lld ms\n", megabytes, m_tookMs);
    ASSERT_EQ(m_sink.messages().size(), 2u) << Shown();
    EXPECT_EQ(m_sink.messages()[1].text, MoreThanTheLimit()) << Shown();
    EXPECT_EQ(doc->m_blocks.GetCount(), 0);
    StopOwner();
    CloseDiagrams();
  }
  std::vector<BYTE> payload;
  m_sink.Clear();
  ASSERT_TRUE(StartXclip(SelectionFile(&payload)));
  CZaradDoc* doc = PasteIntoANewDiagram();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(doc->m_blocks.GetCount(), 3);
}

}  // namespace
