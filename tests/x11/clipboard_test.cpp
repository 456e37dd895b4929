// Pasting what another program holds on the clipboard, on a real X server: the
// data of another program comes through the X server, in pieces when it is large,
// and a payload larger than any selection is refused by the size its owner
// announces, before it is fetched.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include "app/gui/shell_fixture.h"
#include "editor/diagram_editor.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/diagram_limits.h"
#include "model/zarad_doc.h"
#include "platform/gui/clipboard_peek.h"
#include "platform/resource_ids.h"
#include "support/diagram_builder.h"

namespace {

class ClipboardDesktopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_ShowPropertiesOnNew = 0;
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
  }
  void TearDown() override {
    StopOwner();
    ShellTest::TearDown();
  }

  // Another program takes the clipboard with the bytes of source ("zeros:N" or a file).
  void StartOwner(const QString& source) {
    m_owner.start(QCoreApplication::applicationFilePath(), {"--own-clipboard=" + source});
    ASSERT_TRUE(m_owner.waitForStarted(10000));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return m_owner.canReadLine() || m_owner.waitForReadyRead(50); }, 20000));
    ASSERT_EQ(m_owner.readLine().trimmed(), "owning");
    // This program learns of the new owner from the X server.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
          const QMimeData* data = QGuiApplication::clipboard()->mimeData();
          return !QGuiApplication::clipboard()->ownsClipboard() && data &&
                 data->hasFormat(QLatin1String(CZaradView::kSelectionMimeType));
        },
        10000));
  }
  // Ends the owner; the bytes of data it sent (-1 when it did not say).
  long long StopOwner() {
    if (m_owner.state() == QProcess::NotRunning) return -1;
    m_owner.closeWriteChannel();
    if (!m_owner.waitForFinished(10000)) m_owner.kill();
    m_owner.waitForFinished(5000);
    const QList<QByteArray> words = m_owner.readAllStandardOutput().trimmed().split(' ');
    return words.size() == 2 && words[0] == "sent" ? words[1].toLongLong() : -1;
  }

  // Edit > Paste in a new diagram; the diagram.
  CZaradDoc* PasteIntoANewDiagram() {
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
    QCoreApplication::processEvents();
    m_frame->UpdateCommandUI();
    QAction* paste = m_frame->GetAction(ID_EDIT_PASTE);
    EXPECT_TRUE(paste->isEnabled());
    paste->trigger();
    QCoreApplication::processEvents();
    return m_frame->GetActiveDocument();
  }

  QProcess m_owner;
};

// 100 MB and 20 MB from another program: refused as too large by the size the owner
// announces, before a byte of the data comes (fetching 20 MB holds the window for
// seconds).
TEST_F(ClipboardDesktopTest, AnotherProgramsPayloadOverTheLimitIsRefusedBeforeItComes) {
  for (long long megabytes : {100, 20}) {
    SCOPED_TRACE(megabytes);
    m_sink.Clear();
    StartOwner(QStringLiteral("zeros:%1").arg(megabytes << 20));
    EXPECT_EQ(AnnouncedClipboardSize(QLatin1String(CZaradView::kSelectionMimeType)), megabytes << 20);
    CZaradDoc* doc = PasteIntoANewDiagram();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_EQ(
        m_sink.messages()[0].text,
        FormatString(u"The clipboard content is too large to paste: %d MB, more than the %d MB a diagram "
                     u"selection may take.",
                     static_cast<int>(megabytes), static_cast<int>(kMaxClipboardPayloadBytes >> 20)));
    EXPECT_EQ(doc->m_blocks.GetCount(), 0);
    EXPECT_EQ(StopOwner(), 0);
    m_app->GetDocManager()->CloseAllDocuments();
    Flush();
  }
}

// A selection copied in another program pastes: its size is told, then it comes.
TEST_F(ClipboardDesktopTest, ASelectionFromAnotherProgramPastes) {
  CDiagramBuilder source(kDocFbd, 0x5188);
  source.AddInputGateOutput();
  CDiagramEditor editor(&source.Doc());
  for (CBlockObj* b : source.Doc().m_blocks) editor.SelectBlock(b);
  const std::vector<BYTE> payload = editor.CopySelection();
  ASSERT_FALSE(payload.empty());
  QFile file(Path("selection.bin"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(payload.data()), static_cast<qint64>(payload.size()));
  file.close();
  StartOwner(file.fileName());
  EXPECT_EQ(AnnouncedClipboardSize(QLatin1String(CZaradView::kSelectionMimeType)),
            static_cast<long long>(payload.size()));
  CZaradDoc* doc = PasteIntoANewDiagram();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(m_sink.messages().empty())
      << (m_sink.messages().empty() ? "" : m_sink.messages()[0].text.ToUtf8());
  EXPECT_EQ(doc->m_blocks.GetCount(), 3);
  EXPECT_GE(StopOwner(), static_cast<long long>(payload.size()));
}

}  // namespace
