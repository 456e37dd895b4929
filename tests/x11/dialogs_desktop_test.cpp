// Dialogs of the main window on a real X server with a window manager, driven by
// xdotool as a user's keys and clicks: Escape closes the I/O status monitor, and
// the special-character popup of the message-text editor opens at its button.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/gui/shell_fixture.h"
#include "blocks/block_factory.h"
#include "controls/grid_ctrl.h"
#include "device/gui/io_status_dlg.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "pages/block_param_page.h"
#include "pages/gui/qt_page_host.h"
#include "pages/msg_text_page.h"
#include "platform/gui/qt_string.h"
#include "platform/resource_ids.h"
#include "properties/gui/qt_block_sheet.h"
#include "x11/x11_input.h"

namespace {

class DialogsDesktopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_ShowPropertiesOnNew = 0;
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    m_frame->setGeometry(20, 40, 1200, 900);
    ASSERT_TRUE(
        WaitUntil([this] { return m_frame->windowHandle() && m_frame->windowHandle()->isExposed(); }));
    m_frame->activateWindow();
    ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == m_frame; }));
  }
};

using x11_input::Click;
using x11_input::Settle;
using x11_input::Xdo;

// Tools > I/O Status opens the monitor; Escape typed at it closes it.
TEST_F(DialogsDesktopTest, EscapeClosesTheIoStatusMonitor) {
  bool shown = false;
  bool closed = false;
  QTimer::singleShot(0, [&] {
    QPointer<CIOStatus> monitor;
    const bool active = WaitUntil([&] {
      monitor = qobject_cast<CIOStatus*>(QApplication::activeModalWidget());
      return monitor && QApplication::activeWindow() == monitor;
    });
    EXPECT_TRUE(active);
    shown = monitor != nullptr;
    if (!monitor) return;
    Xdo({"key", "Return"});  // Enter leaves it open
    Settle();
    const bool stillOpen = monitor && monitor->isVisible();
    Xdo({"key", "Escape"});
    Settle();
    closed = stillOpen && (monitor.isNull() || !monitor->isVisible());
    if (monitor && monitor->isVisible()) monitor->reject();
  });
  m_frame->UpdateCommandUI();
  m_frame->GetAction(ID_IO_STATUS)->trigger();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(closed);
}

// A click on the editor's special-character button opens the popup just below it
// (not over the block name at the page's corner); a click on a character writes it.
TEST_F(DialogsDesktopTest, SpecialCharacterPopupOpensAtItsButton) {
  {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    doc.AddBlock(MakeBlockOfType(800))->m_ptPos = CPoint(100, 100);
    CBlockObj* text = doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc)));
    text->m_ptPos = CPoint(300, 150);
    static_cast<CBlockMSGTEXT*>(text)->SetPriority(0);
    CString error;
    ASSERT_TRUE(doc.OnSaveDocument(ToCString(Path("popup.bfb")), &error));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path("popup.bfb"))), nullptr);
  Settle();
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradView* view = child->GetActiveView();
  const CBlockObj* block = child->GetDocument()->m_blocks.GetAt(1);
  QRect popupAt, buttonAt, nameAt;
  CString written;
  // The sheet is modal: the script runs from its own event loop once it shows.
  OnNextDialog<CQtBlockSheet>([&](CQtBlockSheet* sheet) {
    x11_input::WaitUntilActive(sheet);
    CQtPageHost* host = sheet->PageHost(0);
    QWidget* button = host->Control(CMessageTexts_New::kIdSpecial);
    QWidget* name = host->Control(kIdBlockName);
    Click(button);
    if (auto* popup = host->findChild<QWidget*>(QStringLiteral("specialChars"));
        popup && popup->isVisible()) {
      popupAt = popup->frameGeometry();
      buttonAt = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
      nameAt = QRect(name->mapToGlobal(QPoint(0, 0)), name->size());
      if (auto* degree = popup->findChild<QAbstractButton*>(QStringLiteral("SC3"))) Click(degree);
    }
    auto* page = dynamic_cast<CMessageTexts_New*>(sheet->Sheet().TypePage());
    if (page && page->Grid()) written = page->Grid()->GetItemText(1, 1);
    sheet->reject();
  });
  const CPoint centre = view->Core().DiagramToClient(
      CPoint(block->m_ptPos.x + block->m_nWidth / 2, block->m_ptPos.y + block->m_nHeight / 2));
  Click(view->viewport(), QPoint(centre.x, centre.y), 2);
  ASSERT_FALSE(popupAt.isNull()) << "no popup";
  EXPECT_LE(std::abs(popupAt.top() - (buttonAt.bottom() + 1)), 3)
      << popupAt.top() << " " << buttonAt.bottom();
  EXPECT_LE(std::abs(popupAt.left() - buttonAt.left()), 3);
  EXPECT_FALSE(popupAt.intersects(nameAt));
  EXPECT_EQ(written, CString(u"\u2103"));
}

}  // namespace
