// The main window on a real X server with a window manager: what Qt's offscreen
// platform never does (window activation passing through no focus widget,
// transient windows kept above their owner, keys typed through the X server)
// is driven here with xdotool, as a user's mouse and keyboard would.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDrag>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/close_all_dlg.h"
#include "app/gui/shell_fixture.h"
#include "app/information_bar.h"
#include "app/qt_message_sink.h"
#include "blocks/analog_range_tracer.h"
#include "blocks/block_factory.h"
#include "controls/gui/flat_icon_button.h"
#include "controls/gui/grid_widget.h"
#include "device/device_link.h"
#include "device/gui/clock_dlg.h"
#include "device/gui/device_controller.h"
#include "editor/diagram_editor.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/sim_bars.h"
#include "editor/gui/zarad_view.h"
#include "model/block_kind.h"
#include "model/zarad_doc.h"
#include "msgtext/gui/msgtext_preview.h"
#include "msgtext/gui/popup_value_editor.h"
#include "msgtext/msg_element_editor.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/composed_text.h"
#include "platform/gui/qt_string.h"
#include "platform/message_sink.h"
#include "platform/resource_ids.h"
#include "properties/gui/qt_block_sheet.h"
#include "support/fixture_files.h"
#include "x11/x11_input.h"

namespace {

// Shows each event an object receives to a function (the object takes it as before).
class EventWatch : public QObject {
 public:
  EventWatch(QObject* watched, std::function<void(QEvent*)> see) : m_see(std::move(see)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    m_see(event);
    return false;
  }

 private:
  std::function<void(QEvent*)> m_see;
};

class DesktopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    m_frame->setGeometry(20, 40, 1200, 900);
    ASSERT_TRUE(
        WaitUntil([this] { return m_frame->windowHandle() && m_frame->windowHandle()->isExposed(); }));
    m_frame->activateWindow();
    ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == m_frame; }));
  }

  // A new start of the program, in the Chinese interface where asked, as the user chose it
  // in the language file; the main window active.
  void Restart(bool chinese) {
    m_app.reset();
    Flush();
    QFile language(Path("language.ini"));
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    const QString text = chinese ? QStringLiteral("language=zh_CN\n") : QStringLiteral("language=en_US\n");
    language.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    language.close();
    m_app = MakeApp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    ASSERT_TRUE(m_app->InitInstance({}));
    ASSERT_EQ(g_LanguageIsChinese, chinese ? 1 : 0);
    m_frame = m_app->GetMainFrame();
    m_frame->show();
    m_frame->setGeometry(20, 40, 1200, 900);
    ASSERT_TRUE(
        WaitUntil([this] { return m_frame->windowHandle() && m_frame->windowHandle()->isExposed(); }));
    m_frame->activateWindow();
    ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == m_frame; }));
  }

  // Opens a diagram of an input, an output and a message text in a diagram window.
  CChildFrame* OpenDiagram() {
    {
      CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
      const BlockContext ctx = BlockContext::For(&doc);
      doc.AddBlock(MakeBlockOfType(600, ctx))->m_ptPos = CPoint(60, 60);
      doc.AddBlock(MakeBlockOfType(605, ctx))->m_ptPos = CPoint(300, 60);
      m_message = doc.AddBlock(MakeBlockOfType(810, ctx));
      m_message->m_ptPos = CPoint(160, 160);
      CString error;
      EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path("desktop.bfb")), &error));
    }
    EXPECT_NE(m_app->OpenDocumentFile(ToCString(Path("desktop.bfb"))), nullptr);
    Settle();
    auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
    if (child) m_message = child->GetDocument()->m_blocks.GetAt(2);
    return child;
  }

  // Real input through the X server's test extension.
  static bool Xdo(const QStringList& args) { return x11_input::Xdo(args); }
  static void Settle() { x11_input::Settle(); }
  static void Click(QWidget* widget, QPoint local, int clicks = 1) {
    x11_input::Click(widget, local, clicks);
  }
  static void Click(QWidget* widget) { x11_input::Click(widget); }
  static void Type(const QString& text) {
    ASSERT_TRUE(Xdo({"type", "--delay", "60", text}));
    Settle();
  }
  // The point of a field's line edit just before the character at position.
  static QPoint BeforeCharacter(QLineEdit* line, int position) {
    // Read once the window is shown and a new text has been laid out (its field may
    // have grown, its text scrolled).
    x11_input::WaitUntilShown(line);
    for (int x = 0; x < line->width(); ++x)
      if (line->cursorPositionAt(QPoint(x, line->height() / 2)) == position)
        return {x + 1, line->height() / 2};
    return line->rect().center();
  }
  // Drags with the left button from one point of the widget to another, as a user
  // selects text; done once the program has the release.
  static void Drag(QWidget* widget, QPoint from, QPoint to) {
    x11_input::WaitUntilShown(widget);
    const QPoint a = x11_input::OnScreen(widget, from);
    const QPoint b = x11_input::OnScreen(widget, to);
    ASSERT_TRUE(Xdo({"mousemove", "--sync", QString::number(a.x()), QString::number(a.y())}));
    ASSERT_TRUE(WaitUntil([widget] { return x11_input::UnderThePointer(widget); }));
    const uint32_t released = x11_input::Marker().Releases();
    ASSERT_TRUE(Xdo({"mousedown", "1"}));
    Settle();
    ASSERT_TRUE(Xdo({"mousemove", "--sync", QString::number(b.x()), QString::number(b.y())}));
    Settle();
    ASSERT_TRUE(Xdo({"mouseup", "1"}));
    ASSERT_TRUE(WaitUntil([released] { return x11_input::Marker().Releases() > released; }));
    Settle();
  }
  // The X windows from the bottom of the stack to the top.
  static QStringList Stacking() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(-1);  // xprop ends once it has read the list; no clock decides it
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    QStringList ids;
    for (const QString& part : out.section('#', 1).split(',', Qt::SkipEmptyParts))
      ids << QString::number(part.trimmed().toULongLong(nullptr, 16));
    return ids;
  }

  CBlockObj* m_message = nullptr;
};

// What the user copies from the information window and from a message box reads as the
// program wrote it: a selection dragged with the mouse (which X offers to a middle click)
// and Ctrl+C hold none of the joiners that keep "PC->设备" on one line where the windows
// wrap their text.
TEST_F(DesktopTest, CopiedTextHoldsNoJoiners) {
  ASSERT_NE(OpenDiagram(), nullptr);
  const QChar joiner(0x2060);
  const QString line = QString::fromUtf16(u"下载 PC->设备 失败！");
  QClipboard* clipboard = QApplication::clipboard();
  ASSERT_TRUE(clipboard->supportsSelection());
  m_frame->AppendInformation(AsIs(ToCString(line + u'\n')));
  QPlainTextEdit* edit = m_frame->GetInfoBar()->Edit();
  ASSERT_TRUE(edit->toPlainText().contains(joiner));
  x11_input::WaitUntilShown(edit);
  const QTextBlock block = edit->document()->lastBlock().previous();
  ASSERT_TRUE(block.text().contains(joiner));
  QTextCursor at(block);
  const QRect first = edit->cursorRect(at);
  at.movePosition(QTextCursor::EndOfBlock);
  const QRect last = edit->cursorRect(at);
  Drag(edit->viewport(), QPoint(first.left(), first.center().y()),
       QPoint(last.right() + 1, last.center().y()));
  ASSERT_TRUE(edit->textCursor().hasSelection());
  EXPECT_EQ(clipboard->text(QClipboard::Selection), line);
  clipboard->setText(QStringLiteral("before the copy"));
  Settle();
  ASSERT_TRUE(Xdo({"key", "ctrl+c"}));
  Settle();
  EXPECT_EQ(clipboard->text(), line);
  // Ctrl+A offers the whole log, its lines ending in line feeds.
  ASSERT_TRUE(Xdo({"key", "ctrl+a"}));
  Settle();
  const QString log = clipboard->text(QClipboard::Selection);
  EXPECT_TRUE(log.contains(line + u'\n')) << log.toStdString();
  EXPECT_FALSE(log.contains(joiner) || log.contains(QChar::ParagraphSeparator)) << log.toStdString();

  // A message box: Ctrl+C copies its text; a part dragged over is offered as it reads.
  QtMessageSink boxes(m_frame);
  ScopedMessageSink scoped(&boxes);
  const QString written = line + QString::fromUtf16(u"\n\n没有向设备发送任何内容。");
  QString copied, dragged, shown;
  OnNextDialog<QMessageBox>([&](QMessageBox* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return box->reject();
    shown = label->text();
    x11_input::WaitUntilActive(box);
    clipboard->setText(QStringLiteral("before the copy"));
    Settle();
    Xdo({"key", "ctrl+c"});
    Settle();
    copied = clipboard->text();
    const int y = label->contentsRect().top() + label->fontMetrics().height() / 2;
    Drag(label, QPoint(label->contentsRect().left(), y), QPoint(label->contentsRect().right(), y));
    dragged = clipboard->text(QClipboard::Selection);
    box->accept();
  });
  AfxMessageBox(AsIs(ToCString(written)), MB_OK | MB_ICONSTOP);
  EXPECT_TRUE(shown.contains(joiner)) << shown.toStdString();
  EXPECT_EQ(copied, written);
  EXPECT_TRUE(dragged.contains(QStringLiteral("PC->"))) << dragged.toStdString();
  EXPECT_TRUE(written.startsWith(dragged)) << dragged.toStdString();
}

// What leaves a message box's text reads as the message was written, in an English and in
// a Chinese box: a selection dragged over its lines with the mouse, and the whole text
// selected with Ctrl+A, are offered to a middle click with the text's line feeds and none
// of the joiners that keep "PC->Device" and "PC->设备" on one line; Ctrl+C copies the
// whole selection so; the selection dragged out of the box into a text field goes so.
TEST_F(DesktopTest, TextLeavesAMessageBoxAsWritten) {
  const QChar joiner(0x2060);
  QClipboard* clipboard = QApplication::clipboard();
  ASSERT_TRUE(clipboard->supportsSelection());
  QtMessageSink boxes(m_frame);
  ScopedMessageSink scoped(&boxes);
  struct Case {
    const char16_t* text;
    int joiners;  // between the letters of its "PC->..." as the box shows it
  };
  for (const Case& c : {Case{u"Download PC->Device failed!\n\nNothing was sent to the device.", 9},
                        Case{u"下载 PC->设备 失败！\n\n没有向设备发送任何内容。", 5}}) {
    const QString written = QString::fromUtf16(c.text);
    SCOPED_TRACE(written.toStdString());
    QString shown, draggedOver, selectedAll, copied, dropped;
    OnNextDialog<QMessageBox>([&](QMessageBox* box) {
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      auto* grid = qobject_cast<QGridLayout*>(box->layout());
      if (!label || !grid) return box->reject();
      shown = label->text();
      // A text field below the box's text, to drop into.
      auto* field = new QPlainTextEdit(box);
      grid->addWidget(field, grid->rowCount(), 0, 1, -1);
      x11_input::WaitUntilActive(box);
      x11_input::WaitUntilShown(field);
      const QRect text = label->contentsRect();
      const QPoint first(text.left(), text.top() + label->fontMetrics().height() / 2);

      // From the first letter to the end of the text.
      Drag(label, first, text.bottomRight());
      draggedOver = clipboard->text(QClipboard::Selection);
      clipboard->setText(QStringLiteral("before the selection"), QClipboard::Selection);
      Settle();
      Xdo({"key", "ctrl+a"});
      Settle();
      selectedAll = clipboard->text(QClipboard::Selection);
      clipboard->setText(QStringLiteral("before the copy"));
      Settle();
      Xdo({"key", "ctrl+c"});
      Settle();
      copied = clipboard->text();

      // The whole selection, taken at its first line and dropped into the field: once the
      // drag has started, the pointer goes over the field, and once the field has seen the
      // drag there, the button comes up.
      bool over = false;
      EventWatch overField(field->viewport(),
                           [&over](QEvent* e) { over = over || e->type() == QEvent::DragMove; });
      int step = 0;
      QTimer steps;
      QObject::connect(&steps, &QTimer::timeout, [&] {
        if (step == 0 && label->findChild<QDrag*>() != nullptr) {
          const QPoint to = x11_input::OnScreen(field->viewport(), field->viewport()->rect().center());
          Xdo({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
          step = 1;
        } else if (step == 1 && over) {
          Xdo({"mouseup", "1"});
          step = 2;
        }
      });
      steps.start(10);
      const QPoint at = x11_input::OnScreen(label, first + QPoint(20, 0));
      Xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
      Xdo({"mousedown", "1"});
      Settle();
      const QPoint away = at + QPoint(3 * QApplication::startDragDistance() + 4, 0);
      Xdo({"mousemove", "--sync", QString::number(away.x()), QString::number(away.y())});
      EXPECT_TRUE(WaitUntil([&] { return step == 2 && !field->toPlainText().isEmpty(); }))
          << "the drag reached step " << step;
      steps.stop();
      if (step < 2) Xdo({"mouseup", "1"});
      Settle();
      dropped = field->toPlainText();
      box->accept();
    });
    AfxMessageBox(AsIs(ToCString(written)), MB_OK | MB_ICONSTOP);
    // The box showed the joiners (the test would prove nothing without them).
    EXPECT_EQ(shown.count(joiner), c.joiners) << shown.toStdString();
    EXPECT_EQ(draggedOver, written);
    EXPECT_EQ(selectedAll, written);
    EXPECT_EQ(copied, written);
    EXPECT_EQ(dropped, written);
  }
}

// A double click on the arrow of "PC->设备" offers the arrow to a middle click, in a message
// box and in the information window, as a double click on a plain text offers the word it
// selects (the joiner between the arrow's letters alone offered an empty text); Ctrl+A in a
// box just shown, its button focused, offers the whole text.
TEST_F(DesktopTest, ADoubleClickOnAnArrowOffersTheArrow) {
  ASSERT_NE(OpenDiagram(), nullptr);
  QClipboard* clipboard = QApplication::clipboard();
  ASSERT_TRUE(clipboard->supportsSelection());
  const QString line = QString::fromUtf16(u"下载 PC->设备 失败！");
  const auto doubleClick = [](QWidget* widget, QPoint at) {
    x11_input::WaitUntilShown(widget);
    const QPoint global = x11_input::OnScreen(widget, at);
    ASSERT_TRUE(Xdo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())}));
    ASSERT_TRUE(WaitUntil([widget] { return x11_input::UnderThePointer(widget); }));
    const uint32_t released = x11_input::Marker().Releases();
    ASSERT_TRUE(Xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    ASSERT_TRUE(WaitUntil([released] { return x11_input::Marker().Releases() >= released + 2; }));
    Settle();
  };

  // The information window: the left of the "-".
  m_frame->AppendInformation(AsIs(ToCString(line + u'\n')));
  QPlainTextEdit* edit = m_frame->GetInfoBar()->Edit();
  x11_input::WaitUntilShown(edit);
  QTextCursor at(edit->document()->lastBlock().previous());
  at.setPosition(at.position() +
                 static_cast<int>(edit->document()->lastBlock().previous().text().indexOf(u'-')));
  const QRect dash = edit->cursorRect(at);
  clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
  Settle();
  doubleClick(edit->viewport(), QPoint(dash.left() + 1, dash.center().y()));
  EXPECT_EQ(clipboard->text(QClipboard::Selection), QStringLiteral("->"));

  // A message box: Ctrl+A as it opens, then a double click on the right of the "-".
  QtMessageSink boxes(m_frame);
  ScopedMessageSink scoped(&boxes);
  QString selectedAll, arrow;
  OnNextDialog<QMessageBox>([&](QMessageBox* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return box->reject();
    x11_input::WaitUntilActive(box);
    clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
    Settle();
    Xdo({"key", "ctrl+a"});
    Settle();
    selectedAll = clipboard->text(QClipboard::Selection);
    const QString shown = label->text();
    const qsizetype dashAt = shown.indexOf(u'-');
    const QFontMetrics metrics(label->font());
    const int x = label->contentsRect().left() + metrics.horizontalAdvance(shown.left(dashAt + 1)) - 1;
    clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
    Settle();
    doubleClick(label, QPoint(x, label->contentsRect().top() + metrics.height() / 2));
    arrow = clipboard->text(QClipboard::Selection);
    box->accept();
  });
  const QString written = line + QString::fromUtf16(u"\n\n没有向设备发送任何内容。");
  AfxMessageBox(AsIs(ToCString(written)), MB_OK | MB_ICONSTOP);
  EXPECT_EQ(selectedAll, written);
  EXPECT_EQ(arrow, QStringLiteral("->"));
}

// Set Clock: a click into the year or the hour and typed digits change it; the
// dialog stays above the main window when the user clicks the Inputs bar; leaving
// the simulation closes it.
TEST_F(DesktopTest, SetClockTakesTypedDigitsAndStaysAboveTheMainWindow) {
  CChildFrame* child = OpenDiagram();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  Settle();
  CSimControlBar* bar = child->ControlBar();
  ASSERT_NE(bar, nullptr);
  Click(bar->SetClockButton());
  QPointer<CSimClockDlg> dialog = bar->ClockDialog();
  ASSERT_NE(dialog, nullptr);
  x11_input::WaitUntilActive(dialog);

  const int year = dialog->DateEdit()->date().year();
  const int next = year == 2099 ? 2098 : year + 1;
  auto* dateLine = dialog->DateEdit()->findChild<QLineEdit*>();
  Click(dateLine, BeforeCharacter(dateLine, 1));
  Type(QString::number(next));
  EXPECT_EQ(dialog->DateEdit()->date().year(), next) << dateLine->text().toStdString();
  const int hour = dialog->TimeEdit()->time().hour() == 11 ? 12 : 11;
  auto* timeLine = dialog->TimeEdit()->findChild<QLineEdit*>();
  Click(timeLine, BeforeCharacter(timeLine, 1));
  Type(QString::number(hour));
  EXPECT_EQ(dialog->TimeEdit()->time().hour(), hour) << timeLine->text().toStdString();

  // A click on the Inputs bar leaves the dialog above the main window.
  Click(child->InputsBar());
  const QStringList stack = Stacking();
  const QString mainId = QString::number(m_frame->winId());
  const QString dialogId = QString::number(dialog->winId());
  ASSERT_TRUE(stack.contains(mainId) && stack.contains(dialogId)) << stack.join(' ').toStdString();
  EXPECT_GT(stack.indexOf(dialogId), stack.indexOf(mainId));

  // Leaving the simulation takes the dialog with the bars.
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  Settle();
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  EXPECT_EQ(child->ControlBar(), nullptr);
}

// The date and time fields of Set Clock and of Clock Setting, typed as a user
// types: Left and Right select the section beside the current one, which takes
// the digits typed next; a section filled by typing moves on by itself, and a Tab
// right after that does not skip the section it moved to.
TEST_F(DesktopTest, DateAndTimeFieldsTakeDigitsAfterArrowsAndTabs) {
  CChildFrame* child = OpenDiagram();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  Settle();
  CSimControlBar* bar = child->ControlBar();
  ASSERT_NE(bar, nullptr);
  Click(bar->SetClockButton());
  QPointer<CSimClockDlg> dialog = bar->ClockDialog();
  ASSERT_NE(dialog, nullptr);
  x11_input::WaitUntilActive(dialog);

  // yyyy-MM-dd: a click into the day, Left, "11" gives month 11; Right, "07" day 7.
  QDateEdit* date = dialog->DateEdit();
  date->setDate(QDate(2030, 4, 20));
  auto* dateLine = date->findChild<QLineEdit*>();
  Click(dateLine, BeforeCharacter(dateLine, 9));
  ASSERT_EQ(date->currentSection(), QDateTimeEdit::DaySection)
      << "cursor at " << dateLine->cursorPosition() << " of " << dateLine->text().toStdString();
  Xdo({"key", "Left"});
  Type("11");
  EXPECT_EQ(date->date(), QDate(2030, 11, 20)) << dateLine->text().toStdString();
  Click(dateLine, BeforeCharacter(dateLine, 1));
  Xdo({"key", "Right"});
  Xdo({"key", "Right"});
  Type("07");
  EXPECT_EQ(date->date(), QDate(2030, 11, 7)) << dateLine->text().toStdString();

  // "08", Tab, "30", Tab, "45" into the time: 08:30:45.
  QTimeEdit* time = dialog->TimeEdit();
  time->setTime(QTime(1, 2, 3));
  auto* timeLine = time->findChild<QLineEdit*>();
  Click(timeLine, BeforeCharacter(timeLine, 1));
  Type("08");
  Xdo({"key", "Tab"});
  Type("30");
  Xdo({"key", "Tab"});
  Type("45");
  EXPECT_EQ(time->time(), QTime(8, 30, 45)) << timeLine->text().toStdString();
  dialog->reject();
  Settle();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  Settle();

  // The device's Clock Setting: the same rules in its date field.
  ASSERT_TRUE(m_frame->SendCommand(ID_CLOCK_SETTING));
  Settle();
  CSetClockDlg* clock = m_frame->GetDeviceController()->ClockDialog();
  ASSERT_NE(clock, nullptr);
  x11_input::WaitUntilActive(clock);
  auto* clockDate = clock->findChild<QDateEdit*>("clockDate");
  ASSERT_NE(clockDate, nullptr);
  clockDate->setDate(QDate(2030, 4, 20));
  auto* clockLine = clockDate->findChild<QLineEdit*>();
  Click(clockLine, BeforeCharacter(clockLine, 9));
  Xdo({"key", "Left"});
  Type("11");
  EXPECT_EQ(clockDate->date(), QDate(2030, 11, 20)) << clockLine->text().toStdString();
  // The month moved on to the day: two sections back is the year.
  Xdo({"key", "Left"});
  Xdo({"key", "Left"});
  Type("2031");
  Xdo({"key", "Tab"});
  Type("05");
  EXPECT_EQ(clockDate->date(), QDate(2031, 5, 20)) << clockLine->text().toStdString();

  // A year typed past the range ("20" stays, the "99" are refused), then a click on
  // Write: the field keeps what was typed and nothing is written; the message says so.
  Click(clockLine, BeforeCharacter(clockLine, 1));
  Type("2099");
  EXPECT_EQ(clockLine->text(), "20-05-20");
  auto* write = clock->findChild<QPushButton*>("clockWrite");
  ASSERT_NE(write, nullptr);
  const size_t said = m_sink.texts().size();
  Click(write);
  ASSERT_EQ(m_sink.texts().size(), said + 1);
  EXPECT_EQ(m_sink.texts().back().Find(u"The date \"20-05-20\" is not a whole date"), 0)
      << m_sink.texts().back().ToUtf8();
  EXPECT_EQ(clockDate->date(), QDate(2031, 5, 20));
  EXPECT_EQ(clockLine->text(), "2031-05-20");
  EXPECT_FALSE(m_frame->GetDeviceController()->Link().IsBusy());
  clock->reject();
  Settle();
}

// A click on a cell of a block sheet's grid, then on the main window's Edit menu:
// the menu's Copy and Select All act on the grid.
TEST_F(DesktopTest, EditMenuReachesTheGridOfAnotherWindow) {
  CChildFrame* child = OpenDiagram();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  Settle();
  CZaradView* view = child->GetActiveView();
  const CPoint centre = view->Core().DiagramToClient(CPoint(m_message->m_ptPos.x + m_message->m_nWidth / 2,
                                                            m_message->m_ptPos.y + m_message->m_nHeight / 2));
  Click(view->viewport(), QPoint(centre.x, centre.y), 2);
  CQtBlockSheet* sheet = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<CQtBlockSheet*>(w); s && s->isVisible()) sheet = s;
  ASSERT_NE(sheet, nullptr) << "the double click opened no sheet";
  x11_input::WaitUntilShown(sheet);
  CGridWidget* grid = sheet->findChild<CGridWidget*>();
  ASSERT_NE(grid, nullptr);
  CRect cell;
  ASSERT_TRUE(grid->Grid().GetCellRect(1, 2, &cell));
  Click(grid->viewport(), QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
  // The window manager gives the sheet's window the focus.
  ASSERT_TRUE(WaitUntil([grid] { return grid->hasFocus(); }));

  QMenuBar* menus = m_frame->menuBar();
  QAction* edit = nullptr;
  for (QAction* a : menus->actions())
    if (a->menu() && a->menu()->actions().contains(m_frame->GetAction(ID_EDIT_SELECT_ALL))) edit = a;
  ASSERT_NE(edit, nullptr);
  Click(menus, menus->actionGeometry(edit).center());
  EXPECT_TRUE(edit->menu()->isVisible());
  EXPECT_EQ(m_frame->GetEditGrid(), grid);
  EXPECT_TRUE(m_frame->GetAction(ID_EDIT_COPY)->isEnabled());
  EXPECT_TRUE(m_frame->GetAction(ID_EDIT_SELECT_ALL)->isEnabled());

  // Select All from the menu selects every cell of the grid.
  CGridCtrl& cells = grid->Grid();
  const size_t all = static_cast<size_t>(cells.GetRowCount() - cells.GetFixedRowCount()) *
                     static_cast<size_t>(cells.GetColumnCount() - cells.GetFixedColumnCount());
  ASSERT_GT(all, 1u);
  EXPECT_LT(cells.GetSelectedCount(), all);
  Click(edit->menu(), edit->menu()->actionGeometry(m_frame->GetAction(ID_EDIT_SELECT_ALL)).center());
  EXPECT_FALSE(edit->menu()->isVisible());
  EXPECT_EQ(cells.GetSelectedCount(), all);

  // Copy from the menu puts the grid's cells on the clipboard, as the grid itself
  // copies them.
  QApplication::clipboard()->setText(QStringLiteral("before the copy"));
  Settle();
  const std::optional<CGridDataObject> expected = cells.CopyTextFromGrid();
  ASSERT_TRUE(expected && expected->text);
  std::u16string want = *expected->text;
  want.resize(std::min(want.size(), want.find(u'\0')));
  Click(menus, menus->actionGeometry(edit).center());
  ASSERT_TRUE(edit->menu()->isVisible());
  EXPECT_EQ(m_frame->GetEditGrid(), grid);
  Click(edit->menu(), edit->menu()->actionGeometry(m_frame->GetAction(ID_EDIT_COPY)).center());
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdU16String(want));
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QChar('\t')));
  sheet->reject();
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  Settle();
}

// A ladder flasher simulated by the window's own timer on a real X server:
// in every frame the view paints, each coil is drawn in the colour of the
// wire that runs into it (red for power, blue for none).
TEST_F(DesktopTest, ALadderFlashersCoilsAgreeWithTheirRungsInEveryFrame) {
  {
    CZaradDoc doc(NewDocumentSettings{kDocLadder, 0x5188});
    doc.MakePowerBus();
    const BlockContext ctx = BlockContext::For(&doc);
    auto add = [&](int type, int operand, int x, int y) {
      CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, ctx));
      b->m_ptPos = CPoint(x, y);
      if (operand != 0) b->m_nOperand = operand;
      return b;
    };
    // An on-delay fed by I1 & /M1 whose contact drives M1; Q1 = M1, Q2 = /M1.
    CBlockObj* timer = add(kTypeDPR, 0, 300, 80);
    timer->m_nParam9 = 10;  // 0.10 s
    timer->m_nParam11 = 2;
    CBlockObj* m1 = add(kTypeRelayCoil, kFirstFlagOperand, 460, 200);
    CBlockObj* q1 = add(kTypeRelayCoil, kFirstOutputOperand, 460, 280);
    CBlockObj* q2 = add(kTypeRelayCoil, kFirstOutputOperand + 1, 460, 360);
    CBlockObj* i1 = add(kTypeMakeContact, kFirstInputOperand, 100, 100);
    CBlockObj* notM1 = add(kTypeBreakContact, m1->m_nNumber, 200, 100);
    CBlockObj* onTimer = add(kTypeMakeContact, timer->m_nNumber, 100, 200);
    CBlockObj* onM1 = add(kTypeMakeContact, m1->m_nNumber, 100, 280);
    CBlockObj* offM1 = add(kTypeBreakContact, m1->m_nNumber, 100, 360);
    CBlockObj* bus = doc.m_powerBus.GetHead();
    CDiagramEditor core(&doc);
    for (auto [from, to] : {std::pair{bus, i1},
                            {i1, notM1},
                            {notM1, timer},
                            {bus, onTimer},
                            {onTimer, m1},
                            {bus, onM1},
                            {onM1, q1},
                            {bus, offM1},
                            {offM1, q2}})
      EXPECT_NE(core.ConnectBlockPins(from, kFirstOutputPin, to, 0, true), nullptr);
    CString error;
    EXPECT_TRUE(doc.OnSaveDocument(ToCString(Path("flasher.bld")), &error));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path("flasher.bld"))), nullptr);
  Settle();
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradView* view = child->GetActiveView();
  std::vector<const CBlockObj*> coils;
  const CBlockObj* i1 = nullptr;
  for (const CBlockObj* b : child->GetDocument()->m_blocks) {
    if (b->m_nType == kTypeRelayCoil) coils.push_back(b);
    if (b->m_nType == kTypeMakeContact && b->m_nOperand == kFirstInputOperand) i1 = b;
  }
  ASSERT_EQ(coils.size(), 3u);
  ASSERT_NE(i1, nullptr);
  Click(view->viewport());
  ASSERT_TRUE(Xdo({"key", "F3"}));
  Settle();
  ASSERT_TRUE(child->IsSimulating());
  const CDiagramEditor& core = view->Core();
  auto client = [&](int x, int y) {
    const CPoint p = core.DiagramToClient(CPoint(x, y));
    return QPoint(p.x, p.y);
  };
  // A click on I1 starts the flasher.
  Click(view->viewport(), client(i1->m_ptPos.x + i1->m_nWidth / 2, i1->m_ptPos.y + i1->m_nHeight / 2));

  // The red and the blue pixels of a rectangle of the frame (diagram units).
  struct Count {
    int red = 0, blue = 0;
  };
  auto count = [&](const QImage& frame, CPoint from, CPoint to) {
    Count c;
    const qreal ratio = frame.devicePixelRatio();
    const QPoint a = client(from.x, from.y) * ratio, b = client(to.x, to.y) * ratio;
    for (int y = std::max(a.y(), 0); y <= std::min(b.y(), frame.height() - 1); ++y)
      for (int x = std::max(a.x(), 0); x <= std::min(b.x(), frame.width() - 1); ++x) {
        const QColor p = frame.pixelColor(x, y);
        if (p.red() > 200 && p.green() < 60 && p.blue() < 60) ++c.red;
        if (p.blue() > 200 && p.red() < 60 && p.green() < 60) ++c.blue;
      }
    return c;
  };
  int frames = 0, disagreeing = 0, m1Lit = 0, m1Dark = 0;
  qint64 lastFrame = view->LastPicture().cacheKey();
  const QString keep = qEnvironmentVariable("ZOVUZI_FRAMES");  // a folder to keep the frames in
  // Frames until M1 has been seen on and off several times each.
  const bool seen = WaitUntil([&] {
    const QImage& frame = view->LastPicture();
    if (frame.cacheKey() == lastFrame) return false;
    lastFrame = frame.cacheKey();
    ++frames;
    if (!keep.isEmpty())
      frame.save(QStringLiteral("%1/frame%2.png").arg(keep).arg(frames, 4, 10, QChar('0')));
    for (const CBlockObj* coil : coils) {
      const CPoint pos = coil->m_ptPos;
      const int pinY = pos.y + coil->m_nHeight / 2;
      const Count body = count(frame, pos, CPoint(pos.x + coil->m_nWidth, pos.y + coil->m_nHeight));
      const Count wire = count(frame, CPoint(pos.x - 14, pinY - 1), CPoint(pos.x - 7, pinY + 1));
      const bool bodyRed = body.red > body.blue, wireRed = wire.red > wire.blue;
      if (body.red + body.blue > 0 && wire.red + wire.blue > 0 && bodyRed != wireRed) ++disagreeing;
      if (coil == coils.front() && body.red + body.blue > 0) (bodyRed ? m1Lit : m1Dark) += 1;
    }
    return m1Lit >= 6 && m1Dark >= 6 && frames >= 60;
  });
  EXPECT_TRUE(seen) << frames << " frames, M1 lit in " << m1Lit << ", dark in " << m1Dark;
  EXPECT_EQ(disagreeing, 0) << "coils drawn against their rungs, in " << frames << " frames";
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
}

}  // namespace

// A value typed into the Inputs bar of a ladder's simulation, then Ctrl+F4 there: the
// box asks whether to save while the simulation runs on, Escape answers Cancel, and the
// field has the keyboard again, where F3 ends the simulation (the rail is drawn black,
// not red), once.
TEST_F(DesktopTest, F3EndsTheSimulationAfterTheClosingQuestionIsCancelled) {
  {
    CZaradDoc doc(NewDocumentSettings{kDocLadder, 0x5188});
    doc.MakePowerBus();
    const BlockContext ctx = BlockContext::For(&doc);
    CBlockObj* contact = doc.AddBlock(MakeBlockOfType(kTypeAnalogContact, ctx));
    contact->m_ptPos = CPoint(120, 100);
    contact->m_nOperand = kFirstAnalogInputOperand;
    CBlockObj* coil = doc.AddBlock(MakeBlockOfType(kTypeRelayCoil, ctx));
    coil->m_ptPos = CPoint(400, 100);
    coil->m_nOperand = kFirstOutputOperand;
    CDiagramEditor core(&doc);
    ASSERT_NE(core.ConnectBlockPins(doc.m_powerBus.GetHead(), kFirstOutputPin, contact, 0, true), nullptr);
    ASSERT_NE(core.ConnectBlockPins(contact, kFirstOutputPin, coil, 0, true), nullptr);
    CString error;
    ASSERT_TRUE(doc.OnSaveDocument(ToCString(Path("analog.bld")), &error));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path("analog.bld"))), nullptr);
  Settle();
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  QtMessageSink boxes(m_frame);
  ScopedMessageSink scoped(&boxes);
  Click(child->GetActiveView()->viewport(), QPoint(600, 400));
  ASSERT_TRUE(Xdo({"key", "F3"}));
  ASSERT_TRUE(WaitUntil([&] { return child->IsSimulating() && child->InputsBar() != nullptr; }));
  Settle();
  auto* field = qobject_cast<QLineEdit*>(child->InputsBar()->Control("AI0"));
  ASSERT_NE(field, nullptr);
  Click(field);
  ASSERT_TRUE(Xdo({"key", "ctrl+a"}));
  Type(QStringLiteral("500"));
  ASSERT_TRUE(child->IsModified());
  bool asked = false;
  OnNextDialog<QMessageBox>([&](QMessageBox* box) {
    asked = true;
    EXPECT_TRUE(child->IsSimulating());
    x11_input::WaitUntilActive(box);
    Xdo({"key", "Escape"});
  });
  ASSERT_TRUE(Xdo({"key", "ctrl+F4"}));
  ASSERT_TRUE(WaitUntil([&] { return asked && QApplication::activeModalWidget() == nullptr; }));
  Settle();
  ASSERT_EQ(m_app->GetDocManager()->GetCount(), 1);
  EXPECT_TRUE(child->IsSimulating());
  // The window manager gives the main window the focus back in its own time.
  EXPECT_TRUE(WaitUntil([&] { return field->hasFocus(); }));
  ASSERT_TRUE(Xdo({"key", "F3"}));
  EXPECT_TRUE(WaitUntil([&] { return !child->IsSimulating(); }));
  Settle();
  EXPECT_FALSE(child->IsSimulating());
  // The value typed is the user's: it stays, unsaved.
  EXPECT_TRUE(child->IsModified());
  EXPECT_EQ(child->GetDocument()->m_analogSimSettings[kFirstAnalogInputOperand].nValues[kSimSettingValue],
            500);
}

// The keys of closing typed through the X server, with the keyboard in the value pop-up (its
// slider moved with the arrow keys), in the Inputs bar (a value typed) or in a block sheet of a
// simulating diagram, the questions real message boxes answered with the keyboard. Ctrl+F4 asks
// whether to save the diagram wherever the keyboard is, and Enter (Yes) saves what the user set.
// Alt+F4 closes the window the keyboard is in, as the window manager does: from the pop-up (which
// passes the close on) and the Inputs bar the main window, whose Close All lists the diagram (Escape
// keeps it all running); from the sheet the sheet alone, asking nothing.
TEST_F(DesktopTest, ClosingKeysFromThePopupTheInputsBarAndASheetAskOnce) {
  QtMessageSink boxes(m_frame);
  ScopedMessageSink scoped(&boxes);
  enum Place { kPopup, kInputsBar, kSheet };
  int run = 0;
  for (Place place : {kPopup, kInputsBar, kSheet}) {
    for (const char* key : {"ctrl+F4", "alt+F4"}) {
      SCOPED_TRACE(place);
      SCOPED_TRACE(key);
      const QString path = Path(QStringLiteral("tank%1.bfb").arg(++run));
      ASSERT_TRUE(QFile::copy(QString::fromStdString(FixturePath("tank_heater.bfb")), path));
      QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
      const QByteArray filed = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
      }();
      ASSERT_NE(m_app->OpenDocumentFile(ToCString(path)), nullptr);
      Settle();
      QPointer<CChildFrame> child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
      ASSERT_NE(child, nullptr);
      CZaradView* view = child->GetActiveView();
      const CDiagramEditor& core = view->Core();
      auto centre = [&](const CBlockObj* b) {
        const CPoint p =
            core.DiagramToClient(CPoint(b->m_ptPos.x + b->m_nWidth / 2, b->m_ptPos.y + b->m_nHeight / 2));
        return QPoint(p.x, p.y);
      };
      CBlockObj* input = nullptr;
      CBlockObj* other = nullptr;
      for (CBlockObj* b : child->GetDocument()->m_blocks) {
        if (b->m_nType == kTypeAnalogInput && !input) input = b;
        if (b->m_nType != kTypeAnalogInput && b->m_nType != kTypeInput && !other && b->m_nWidth > 0)
          other = b;
      }
      ASSERT_TRUE(input && other);
      Click(view->viewport(), QPoint(5, 5));
      ASSERT_TRUE(Xdo({"key", "F3"}));
      ASSERT_TRUE(WaitUntil([&] { return child->IsSimulating() && child->InputsBar() != nullptr; }));
      Settle();
      QWidget* keys = nullptr;
      // The input in the middle of the window.
      view->Core().CenterOnBlock(input->m_nNumber);
      Settle();
      if (place == kPopup) {
        Click(view->viewport(), centre(input));
        ASSERT_NE(view->ValuePopup(), nullptr);
        keys = view->ValuePopup()->Slider();
        x11_input::WaitUntilActive(keys);
        ASSERT_TRUE(Xdo({"key", "Right", "Right"}));
      } else {
        auto* field = qobject_cast<QLineEdit*>(child->InputsBar()->Control(
            QStringLiteral("AI%1").arg(input->m_nNumber - kFirstAnalogInputOperand)));
        ASSERT_NE(field, nullptr);
        Click(field);
        ASSERT_TRUE(Xdo({"key", "ctrl+a"}));
        Type(QStringLiteral("321"));
        keys = field;
      }
      if (place == kSheet) {
        view->Core().CenterOnBlock(other->m_nNumber);
        Settle();
        Click(view->viewport(), centre(other), 2);
        CQtBlockSheet* sheet = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
          for (CQtBlockSheet* s : view->findChildren<CQtBlockSheet*>())
            if (s->isVisible()) sheet = s;
          return sheet != nullptr;
        }));
        x11_input::WaitUntilActive(sheet);
        keys = sheet;
      }
      Settle();
      ASSERT_TRUE(WaitUntil([&] { return child->IsModified(); }));
      const int value = input->m_nSimValue;
      const int number = input->m_nNumber;
      QPointer<QWidget> keysWindow = keys->window();

      QStringList asked;
      auto answer = [&](QWidget* modal, const char* with) {
        x11_input::WaitUntilActive(modal);
        Xdo({"key", with});
      };
      QPointer<QTimer> watch = OnNextDialog<QDialog>([&](QDialog* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
          asked << box->text();
          answer(box, "Return");
        } else if (auto* list = qobject_cast<CCloseAllDlg*>(modal)) {
          asked << QStringLiteral("Close All");
          answer(list, "Escape");
        } else {
          asked << modal->metaObject()->className();
          modal->reject();
        }
      });
      ASSERT_TRUE(Xdo({"key", key}));
      const bool altInSheet = place == kSheet && QString(key) == "alt+F4";
      if (altInSheet) {
        // The window manager closes the sheet: no question, the diagram still simulates.
        ASSERT_TRUE(WaitUntil([&] { return keysWindow.isNull() || !keysWindow->isVisible(); }));
        Settle();
        EXPECT_TRUE(asked.isEmpty()) << asked.join(' ').toStdString();
        delete watch.data();  // no dialog is to come
      } else {
        ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty() && !QApplication::activeModalWidget(); }));
        Settle();
        EXPECT_EQ(asked.size(), 1) << asked.join(" | ").toStdString();
      }
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QByteArray now = file.readAll();
      if (QString(key) == "ctrl+F4") {
        // Asked about the diagram; Enter saves what the user set and closes the window.
        EXPECT_EQ(asked.value(0), QStringLiteral("Save changes to %1?").arg(path));
        EXPECT_TRUE(child.isNull());
        EXPECT_NE(now, filed);
        CZaradDoc saved;
        CString error;
        ASSERT_TRUE(saved.OnOpenDocument(ToCString(path), &error)) << error.ToUtf8();
        const CBlockObj* kept = saved.FindBlockByNumber(number);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->m_nSimValue, value);
        continue;
      }
      if (!altInSheet) {
        EXPECT_EQ(asked.value(0), QStringLiteral("Close All"));
      }
      // Escape in Close All (or the sheet closed alone): all goes on, unsaved.
      ASSERT_FALSE(child.isNull());
      EXPECT_TRUE(m_frame->isVisible());
      EXPECT_TRUE(child->IsSimulating());
      EXPECT_TRUE(child->IsModified());
      EXPECT_EQ(now, filed);
      ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
      child->SetModifiedFlag(false);
      ASSERT_TRUE(m_frame->SendCommand(ID_FILE_CLOSE));
      Settle();
    }
  }
}

// Alt+F4 with the keyboard in the value pop-up whose slider was just dragged with the mouse,
// typed through the X server in the English and the Chinese interface: at once (as a
// program types it), by hand (the program has the Alt before F4 comes), and with a window
// manager that is late (the program has had the Alt go down and up before the window
// manager's close of the pop-up, which it sent as F4 came, reaches it). Each time the pop-up
// goes and the main window's close comes, its Close All list naming the diagram; Escape there
// keeps it all running, unsaved.
TEST_F(DesktopTest, AltF4FromADraggedPopupListsTheDiagramEveryTime) {
  QtMessageSink boxes(m_frame);
  ScopedMessageSink scoped(&boxes);
  enum Typed { kAtOnce, kByHand, kWindowManagerLate };
  int run = 0;
  for (bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    ASSERT_NO_FATAL_FAILURE(Restart(chinese));
    for (Typed typed : {kAtOnce, kByHand, kWindowManagerLate}) {
      SCOPED_TRACE(typed == kAtOnce ? "at once" : typed == kByHand ? "by hand" : "window manager late");
      const QString path = Path(QStringLiteral("dragged%1.bfb").arg(++run));
      ASSERT_TRUE(QFile::copy(QString::fromStdString(FixturePath("tank_heater.bfb")), path));
      QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
      const QByteArray filed = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
      }();
      ASSERT_NE(m_app->OpenDocumentFile(ToCString(path)), nullptr);
      Settle();
      QPointer<CChildFrame> child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
      ASSERT_NE(child, nullptr);
      CZaradView* view = child->GetActiveView();
      CBlockObj* input = nullptr;
      for (CBlockObj* b : child->GetDocument()->m_blocks)
        if (b->m_nType == kTypeAnalogInput && !input) input = b;
      ASSERT_NE(input, nullptr);
      Click(view->viewport(), QPoint(5, 5));
      ASSERT_TRUE(Xdo({"key", "F3"}));
      ASSERT_TRUE(WaitUntil([&] { return child->IsSimulating() && child->InputsBar() != nullptr; }));
      view->Core().CenterOnBlock(input->m_nNumber);
      Settle();
      const CPoint centre = view->Core().DiagramToClient(
          CPoint(input->m_ptPos.x + input->m_nWidth / 2, input->m_ptPos.y + input->m_nHeight / 2));
      Click(view->viewport(), QPoint(centre.x, centre.y));
      QPointer<CAnalogSliderDlg> popup = view->ValuePopup();
      ASSERT_NE(popup, nullptr);
      QSlider* slider = popup->Slider();
      x11_input::WaitUntilActive(slider);
      const auto popupWindow = static_cast<xcb_window_t>(popup->winId());
      // The handle dragged to the right with the mouse.
      QStyleOptionSlider option;
      option.initFrom(slider);
      option.orientation = slider->orientation();
      option.minimum = slider->minimum();
      option.maximum = slider->maximum();
      option.sliderPosition = option.sliderValue = slider->value();
      const QPoint handle = slider->style()
                                ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
                                .center();
      Drag(slider, handle, handle + QPoint(slider->width() / 4, 0));
      ASSERT_TRUE(child->IsModified());
      ASSERT_EQ(QApplication::activeWindow(), popup.data());

      QStringList asked;
      QPointer<QTimer> watch = OnNextDialog<QDialog>([&](QDialog* modal) {
        if (auto* list = qobject_cast<CCloseAllDlg*>(modal)) {
          asked << QStringLiteral("Close All");
          x11_input::WaitUntilActive(list);
          Xdo({"key", "Escape"});
        } else {
          asked << modal->metaObject()->className();
          modal->reject();
        }
      });
      switch (typed) {
        case kAtOnce:
          ASSERT_TRUE(Xdo({"key", "alt+F4"}));
          break;
        case kByHand:
          ASSERT_TRUE(Xdo({"keydown", "alt"}));
          Settle();
          ASSERT_TRUE(Xdo({"key", "F4"}));
          ASSERT_TRUE(Xdo({"keyup", "alt"}));
          break;
        case kWindowManagerLate:
          ASSERT_TRUE(Xdo({"keydown", "alt"}));
          Settle();
          ASSERT_TRUE(Xdo({"keyup", "alt"}));
          Settle();
          x11_input::SendWindowManagerClose(popupWindow);
          break;
      }
      const bool came =
          WaitUntil([&] { return !asked.isEmpty() && !QApplication::activeModalWidget(); }, 10000);
      if (!came) delete watch.data();
      Settle();
      EXPECT_TRUE(came) << "no question came; the pop-up " << (view->ValuePopup() ? "stayed" : "went");
      EXPECT_EQ(asked, QStringList{QStringLiteral("Close All")});
      EXPECT_EQ(view->ValuePopup(), nullptr);
      ASSERT_FALSE(child.isNull());
      EXPECT_TRUE(m_frame->isVisible());
      EXPECT_TRUE(child->IsSimulating());
      EXPECT_TRUE(child->IsModified());
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), filed);
      ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
      child->SetModifiedFlag(false);
      ASSERT_TRUE(m_frame->SendCommand(ID_FILE_CLOSE));
      Settle();
    }
  }
}

// The keys of closing typed through the X server with the keyboard in the simulation's
// message-text preview, on its page or in its value editor: Ctrl+F4 asks whether to save the
// diagram, whose value the user typed into the Inputs bar (Escape keeps it all running);
// Alt+F4 closes the preview alone, asking nothing, the diagram still simulating.
TEST_F(DesktopTest, ClosingKeysFromTheMessageTextPreviewAndItsValueEditor) {
  {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    const BlockContext ctx = BlockContext::For(&doc);
    doc.AddBlock(MakeBlockOfType(kTypeAnalogInput, ctx))->m_ptPos = CPoint(40, 300);
    CBlockObj* in = doc.AddBlock(MakeBlockOfType(kTypeInput, ctx));
    in->m_ptPos = CPoint(40, 100);
    CBlockObj* delay = doc.AddBlock(MakeBlockOfType(400, ctx));
    delay->m_ptPos = CPoint(200, 60);
    auto* msg = static_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(kTypeMessageText, ctx)));
    msg->m_ptPos = CPoint(200, 180);
    delay->m_nSource[0] = in->m_nNumber;
    msg->m_nSource[0] = in->m_nNumber;
    auto preset = std::make_unique<CWidget>(0, 0, 10, 10, 0x00FFFF);
    preset->m_nRow = 3, preset->m_nCol = 1, preset->m_nWidth = 7, preset->m_nKind = 1, preset->m_nParam = 4;
    preset->m_nNumber = delay->m_nNumber, preset->m_pBlock = delay;
    msg->m_ElementsSet1[2].push_back(std::move(preset));
    CString error;
    ASSERT_TRUE(doc.OnSaveDocument(ToCString(Path("message.bfb")), &error));
  }
  ASSERT_NE(m_app->OpenDocumentFile(ToCString(Path("message.bfb"))), nullptr);
  Settle();
  QPointer<CChildFrame> child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  CZaradView* view = child->GetActiveView();
  QtMessageSink boxes(m_frame);
  ScopedMessageSink scoped(&boxes);
  Click(view->viewport(), QPoint(600, 400));
  ASSERT_TRUE(Xdo({"key", "F3"}));
  ASSERT_TRUE(WaitUntil([&] { return child->IsSimulating() && child->InputsBar() != nullptr; }));
  Settle();
  auto* field = qobject_cast<QLineEdit*>(child->InputsBar()->Control("AI0"));
  ASSERT_NE(field, nullptr);
  Click(field);
  ASSERT_TRUE(Xdo({"key", "ctrl+a"}));
  Type(QStringLiteral("321"));
  ASSERT_TRUE(child->IsModified());
  QWidget* switchInput = child->InputsBar()->Control("I0");
  ASSERT_NE(switchInput, nullptr);
  for (const bool inEditor : {false, true}) {
    for (const char* key : {"ctrl+F4", "alt+F4"}) {
      SCOPED_TRACE(inEditor ? "value editor" : "preview");
      SCOPED_TRACE(key);
      // I0 on: the message comes on, and its preview shows.
      if (view->GetMessageTextSheet() == nullptr) {
        if (switchInput->property("lit").toBool()) {
          Click(switchInput);
          // Away from the button, whose tip would come up over it before the next click.
          const QPoint away = x11_input::OnScreen(view->viewport(), QPoint(600, 400));
          ASSERT_TRUE(Xdo({"mousemove", "--sync", QString::number(away.x()), QString::number(away.y())}));
          ASSERT_TRUE(WaitUntil([&] { return !switchInput->property("lit").toBool(); }));
        }
        Click(switchInput);
      }
      ASSERT_TRUE(
          WaitUntil([&] { return view->GetMessageTextSheet() && view->GetMessageTextSheet()->isVisible(); }));
      QPointer<CAllDisplayMsgTxts> preview = view->GetMessageTextSheet();
      CMsgTxtDisplay* page = preview->Page(0);
      Click(page->Grid()->viewport(), QPoint(2, 2));
      x11_input::WaitUntilActive(preview);
      if (inEditor) {
        const CRect r = page->Grid()->Grid().GetShownElements(2)[0]->m_rect;
        Click(page->Grid()->viewport(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), 2);
        ASSERT_TRUE(WaitUntil([&] { return page->GetElementEditor() != nullptr; }));
        QWidget* value = page->GetElementEditor()->Control(kEditorEdit1);
        ASSERT_NE(value, nullptr);
        Click(value);
        ASSERT_TRUE(WaitUntil([&] { return value->hasFocus(); }));
      }
      QStringList asked;
      QPointer<QTimer> watch = OnNextDialog<QDialog>([&](QDialog* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
          asked << box->text();
          x11_input::WaitUntilActive(box);
          Xdo({"key", "Escape"});
        } else {
          asked << modal->metaObject()->className();
          modal->reject();
        }
      });
      ASSERT_TRUE(Xdo({"key", key}));
      if (QString(key) == "alt+F4") {
        ASSERT_TRUE(WaitUntil([&] { return preview.isNull() || !preview->isVisible(); }));
        Settle();
        EXPECT_TRUE(asked.isEmpty()) << asked.join(' ').toStdString();
        delete watch.data();  // no dialog is to come
      } else {
        ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty() && !QApplication::activeModalWidget(); }));
        Settle();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Save changes to %1?").arg(Path("message.bfb"))});
      }
      ASSERT_FALSE(child.isNull());
      EXPECT_TRUE(child->IsSimulating());
      EXPECT_TRUE(child->IsModified());
      if (!preview.isNull() && preview->isVisible()) preview->close();
      Settle();
    }
  }
  ASSERT_TRUE(m_frame->SendCommand(ID_SIMULATION));
  child->SetModifiedFlag(false);
}
