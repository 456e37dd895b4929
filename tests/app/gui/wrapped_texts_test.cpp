// Texts in windows that wrap them: a term an arrow joins ("PC->设备", "PC->Device",
// "选项->属性->常规") stays on one line at every width of a message box or the information
// window, in both languages; the text reads as it was written, also to a screen reader.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "app/gui/shell_fixture.h"
#include "app/information_bar.h"
#include "app/main_frame.h"
#include "app/qt_message_sink.h"
#include "platform/composed_text.h"
#include "platform/gui/qt_string.h"
#include "platform/gui/wrapped_text.h"
#include "platform/gui/written_text_access.h"
#include "platform/message_sink.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"

namespace {

// The terms an arrow joins in the program's texts, as a reader takes each: one name
// ("PC->设备" is the command), a menu path, a code and what follows its arrow.
const char16_t* const kArrowTerms[] = {u"PC->Device",      u"PC->设备",    u"Device->PC",
                                       u"设备->PC",        u"Device-->PC", u"设备-->PC",
                                       u"PC-->PLC",        u"Error->",     u"错误->",
                                       u"102->",           u"-->",         u"Options->Properties->General",
                                       u"选项->属性->常规"};

struct Place {
  qsizetype at;  // in the text as written
  qsizetype length;
};

// The places of the terms in the text; every arrow of the text lies in one.
std::vector<Place> TermsIn(const QString& text) {
  std::vector<Place> places;
  std::vector<bool> covered(static_cast<size_t>(text.size()), false);
  for (const char16_t* term : kArrowTerms) {
    const QString t = QString::fromUtf16(term);
    for (qsizetype at = text.indexOf(t); at >= 0; at = text.indexOf(t, at + 1)) {
      places.push_back({at, t.size()});
      for (qsizetype k = at; k < at + t.size(); ++k) covered[static_cast<size_t>(k)] = true;
    }
  }
  for (qsizetype at = text.indexOf(QStringLiteral("->")); at >= 0;
       at = text.indexOf(QStringLiteral("->"), at + 1))
    EXPECT_TRUE(covered[static_cast<size_t>(at)])
        << "an arrow in no term of the list: " << text.toStdString();
  return places;
}

// The places where the lines of the shown text begin, laid out width wide as a window
// that wraps it lays them out, counted in the text as written.
std::vector<qsizetype> LineStarts(const QString& shown, const QFont& font, QTextOption::WrapMode wrap,
                                  int width) {
  QString text = shown;
  text.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(wrap);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<qsizetype> starts;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    starts.push_back(AsWritten(shown.left(line.textStart())).size());
  }
  layout.endLayout();
  return starts;
}

// No line of the shown text begins inside a term of the text as written, at any width from
// the narrowest (a window that breaks a word too long for its line: from one that holds
// the longest term).
void ExpectTermsWhole(const QString& written, const QString& shown, const QFont& font,
                      QTextOption::WrapMode wrap, int narrowest) {
  ASSERT_EQ(AsWritten(shown), written);
  const std::vector<Place> terms = TermsIn(written);
  for (int width = narrowest; width <= 640; width += 3) {
    for (const qsizetype start : LineStarts(shown, font, wrap, width))
      for (const Place& term : terms)
        EXPECT_FALSE(start > term.at && start < term.at + term.length)
            << "\"" << written.mid(term.at, term.length).toStdString() << "\" broken at width " << width
            << " in: " << written.toStdString();
  }
}

// Every text of the tables that holds an arrow, in both languages, shown in a message box.
TEST(WrappedTexts, AnArrowsTermStaysOnOneLineInAMessageBox) {
  std::vector<QString> texts;
  for (const CaptionEntry& e : CaptionEntries())
    for (const char16_t* text : {e.english, e.chinese})
      if (QString::fromUtf16(text).contains(QStringLiteral("->"))) texts.push_back(QString::fromUtf16(text));
  for (const StringTableEntry& e : StringTableEntries())
    for (const char16_t* text : {e.english, e.chinese})
      if (text && QString::fromUtf16(text).contains(QStringLiteral("->")))
        texts.push_back(QString::fromUtf16(text));
  ASSERT_GE(texts.size(), 20u);
  // Two of the program's messages as they are composed, the arrow's term at each place a
  // line could break around it.
  texts.push_back(QStringLiteral(
      "B0：只有梯级 B0 & I002 读取它，而该梯级的线圈被略去：在功能块图中没有块读取它，PC->设备 "
      "不会发送这样的图。"));
  texts.push_back(QStringLiteral("RTU Function Code 100(0x64) Error->Machine version mismatch Error!"));
  for (const QString& text : texts) {
    QMessageBox box;
    Message m;
    m.text = ToCString(text);
    QtMessageSink::Compose(box, m);
    const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    // Laid out as the box's label lays out a text too wide for the box: wrapped at words.
    ExpectTermsWhole(text, label->text(), label->font(), QTextOption::WordWrap, 20);
  }
}

// The information window wraps its lines too: a logged line keeps its arrow's term on one
// line, and the log reads back as it was written.
TEST(WrappedTexts, AnArrowsTermStaysOnOneLineInTheInformationWindow) {
  CInformationBar bar;
  const CString lines(
      u"RTU Function Code 102->Check Sum Error!\r\nRTU 功能码 102->校验和错误！\r\n下载 PC->设备 失败！\r\n");
  bar.AppendText(lines);
  EXPECT_EQ(bar.GetText(), lines);
  const QString shown = bar.Edit()->toPlainText();
  const QStringList written = ToQString(lines).split(QStringLiteral("\r\n"));
  const QStringList shownLines = shown.split(u'\n');
  ASSERT_GE(shownLines.size(), 3);
  const QFontMetrics metrics(bar.Edit()->font());
  for (int i = 0; i < 3; ++i) {
    // The edit breaks a word too long for its line anywhere: from the width of the widest term.
    int narrowest = 0;
    for (const Place& term : TermsIn(written[i]))
      narrowest = std::max(narrowest, metrics.horizontalAdvance(written[i].mid(term.at, term.length)) + 2);
    ExpectTermsWhole(written[i], shownLines[i], bar.Edit()->font(), bar.Edit()->wordWrapMode(), narrowest);
  }
}

// What a screen reader reads of the information window is the log as it was written: no
// joiner, and every place in it (the caret, the selection, a word, a paragraph, a
// character's rectangle, a typed insertion) counted in that text.
class WrittenTextAccessTest : public ShellTest {
 protected:
  static QString Unjoined(QString shown) { return shown.remove(QChar(0x2060)); }
};

TEST_F(WrittenTextAccessTest, AScreenReaderReadsTheInformationWindowAsWritten) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));  // the window shows with a document
  QPlainTextEdit* edit = m_frame->GetInfoBar()->Edit();
  ASSERT_TRUE(edit->toPlainText().isEmpty());
  m_frame->AppendInformation(
      AsIs(CString(u"RTU Function Code 102->Check Sum Error!\n下载 PC->设备 失败！\n")));
  const QString written =
      QString::fromUtf16(u"RTU Function Code 102->Check Sum Error!\n下载 PC->设备 失败！\n");
  ASSERT_TRUE(edit->toPlainText().contains(QChar(0x2060)));  // shown with joiners
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(edit);
  ASSERT_NE(access, nullptr);
  QAccessibleTextInterface* text = access->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(access->text(QAccessible::Value), written);
  EXPECT_EQ(text->characterCount(), written.size());
  EXPECT_EQ(text->text(0, text->characterCount()), written);

  // The caret just after "PC->设备": the edit's caret stands after those letters.
  const int term = static_cast<int>(written.indexOf(QString::fromUtf16(u"PC->设备")));
  const int after = term + 6;
  text->setCursorPosition(after);
  EXPECT_EQ(Unjoined(edit->toPlainText().left(edit->textCursor().position())), written.left(after));
  EXPECT_EQ(text->cursorPosition(), after);
  // The term selected.
  text->setSelection(0, term, after);
  EXPECT_EQ(Unjoined(edit->textCursor().selectedText()), QString::fromUtf16(u"PC->设备"));
  int start = -1, end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(start, term);
  EXPECT_EQ(end, after);
  // Selected in the edit: the same places.
  QTextCursor cursor = edit->document()->find(QStringLiteral("Sum"));
  ASSERT_FALSE(cursor.isNull());
  edit->setTextCursor(cursor);
  const int sum = static_cast<int>(written.indexOf(QStringLiteral("Sum")));
  text->selection(0, &start, &end);
  EXPECT_EQ(start, sum);
  EXPECT_EQ(end, sum + 3);

  // Words, paragraphs and characters, at places past joiners ("Check" is shown joined).
  const int check = static_cast<int>(written.indexOf(QStringLiteral("Check")));
  EXPECT_EQ(text->textAtOffset(check + 2, QAccessible::WordBoundary, &start, &end), QStringLiteral("Check"));
  EXPECT_EQ(start, check);
  EXPECT_EQ(end, check + 5);
  EXPECT_EQ(text->textAtOffset(after, QAccessible::ParagraphBoundary, &start, &end),
            QString::fromUtf16(u"下载 PC->设备 失败！"));
  EXPECT_EQ(text->textAtOffset(check, QAccessible::CharBoundary, &start, &end), QStringLiteral("C"));
  EXPECT_EQ(text->textAfterOffset(check, QAccessible::CharBoundary, &start, &end), QStringLiteral("h"));
  EXPECT_EQ(text->textBeforeOffset(check, QAccessible::CharBoundary, &start, &end), QStringLiteral(">"));
  // The rectangle of a letter leads back to it.
  const QRect c = text->characterRect(after - 1);  // 备
  ASSERT_FALSE(c.isEmpty());
  EXPECT_EQ(text->offsetAtPoint(c.center()), after - 1);

  // Typed through the screen reader after the term: it stands there.
  QAccessibleEditableTextInterface* typing = access->editableTextInterface();
  ASSERT_NE(typing, nullptr);
  typing->insertText(after, QStringLiteral("X"));
  EXPECT_EQ(Unjoined(edit->toPlainText()), written.left(after) + u'X' + written.mid(after));
  EXPECT_EQ(access->text(QAccessible::Value), written.left(after) + u'X' + written.mid(after));
}

// A message box reads as its message was written: the box's value and its text's name.
TEST_F(WrittenTextAccessTest, AScreenReaderReadsAMessageBoxAsWritten) {
  QtMessageSink boxes(m_frame);
  ScopedMessageSink scoped(&boxes);
  const QString written = QString::fromUtf16(u"下载 PC->设备 失败！\n\n没有向设备发送任何内容。");
  QString shown, value, name;
  OnNextDialog<QMessageBox>([&](QMessageBox* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return box->reject();
    shown = label->text();
    if (QAccessibleInterface* access = QAccessible::queryAccessibleInterface(box))
      value = access->text(QAccessible::Value);
    if (QAccessibleInterface* access = QAccessible::queryAccessibleInterface(label))
      name = access->text(QAccessible::Name);
    box->accept();
  });
  AfxMessageBox(AsIs(ToCString(written)), MB_OK | MB_ICONSTOP);
  EXPECT_TRUE(shown.contains(QChar(0x2060))) << shown.toStdString();
  EXPECT_EQ(value, written);
  EXPECT_EQ(name, written);
}

// The joiners are no places the user sees: a double click on a term of a message box selects
// the word of the text as written, as a plain text's double click at that place would ("->"
// on its arrow, "PC" on its letters; never the neighbouring word, nor a joiner alone, which
// copies nothing); Ctrl+C copies that word, and Ctrl+A selects the whole text
// while a button has the focus, as the box opens.
TEST_F(WrittenTextAccessTest, ADoubleClickInAMessageBoxSelectsAWordAsWritten) {
  QtMessageSink boxes(m_frame);
  ScopedMessageSink scoped(&boxes);
  QClipboard* clipboard = QApplication::clipboard();
  struct Case {
    const char16_t* text;
    const char16_t* at;    // the letters double clicked on: the first of them
    const char16_t* word;  // what the double click selects
  };
  const Case cases[] = {
      {u"下载 PC->设备 失败！\n\n没有向设备发送任何内容。", u"->", u"->"},
      {u"下载 PC->设备 失败！\n\n没有向设备发送任何内容。", u">", u"->"},
      {u"下载 PC->设备 失败！\n\n没有向设备发送任何内容。", u"C->", u"PC"},
      {u"Download PC->Device failed!\n\nNothing was sent to the device.", u"->", u"->"},
      {u"Download PC->Device failed!\n\nNothing was sent to the device.", u"vice", u"Device"},
  };
  for (const Case& c : cases) {
    const QString written = QString::fromUtf16(c.text);
    SCOPED_TRACE(written.toStdString() + " at " + QString::fromUtf16(c.at).toStdString());
    QString shown, selected, copied, selectedAll, all;
    OnNextDialog<QMessageBox>([&](QMessageBox* box) {
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      if (!label) return box->reject();
      box->show();
      QApplication::processEvents();
      shown = label->text();
      // Ctrl+A on the button that has the focus, then Ctrl+C.
      box->defaultButton()->setFocus();
      clipboard->setText(QStringLiteral("before"));
      QTest::keyClick(box->defaultButton(), Qt::Key_A, Qt::ControlModifier);
      selectedAll = AsWritten(label->selectedText());
      QTest::keyClick(box->defaultButton(), Qt::Key_C, Qt::ControlModifier);
      all = clipboard->text();
      // The left of the first letter of at (nearer its start than its end), on the first line.
      const QString at = QString::fromUtf16(c.at);
      const qsizetype letter = ShownOffset(shown, written.indexOf(at));
      const QFontMetrics metrics(label->font());
      const QPoint point(label->contentsRect().left() + metrics.horizontalAdvance(shown.left(letter)) +
                             metrics.horizontalAdvance(shown.at(letter)) / 4,
                         label->contentsRect().top() + metrics.height() / 2);
      QTest::mouseDClick(label, Qt::LeftButton, {}, point);
      QTest::mouseRelease(label, Qt::LeftButton, {}, point);
      selected = AsWritten(label->selectedText());
      clipboard->setText(QStringLiteral("before"));
      QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
      copied = clipboard->text();
      box->accept();
    });
    AfxMessageBox(AsIs(ToCString(written)), MB_OK | MB_ICONSTOP);
    ASSERT_TRUE(shown.contains(QChar(0x2060))) << shown.toStdString();
    EXPECT_EQ(selectedAll, written);
    EXPECT_EQ(all, written);
    EXPECT_EQ(selected, QString::fromUtf16(c.word));
    EXPECT_EQ(copied, QString::fromUtf16(c.word));
  }
}

// So in the information window: a double click selects the word as written, and a key that
// moves a character at a time moves over a letter, never over a joiner alone (a selection
// made so holds the letters the keys passed, and Ctrl+C copies them).
TEST_F(WrittenTextAccessTest, TheInformationWindowsPlacesAreTheLettersAsWritten) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  QPlainTextEdit* edit = m_frame->GetInfoBar()->Edit();
  m_frame->AppendInformation(
      AsIs(CString(u"下载 PC->设备 失败！\nRTU Function Code 102->Check Sum Error!\n")));
  const QString written =
      QString::fromUtf16(u"下载 PC->设备 失败！\nRTU Function Code 102->Check Sum Error!\n");
  const QString shown = edit->toPlainText();
  ASSERT_EQ(AsWritten(shown), written);
  ASSERT_TRUE(shown.contains(QChar(0x2060)));
  QClipboard* clipboard = QApplication::clipboard();
  edit->show();
  QApplication::processEvents();
  const auto copy = [&] {
    clipboard->setText(QStringLiteral("before"));
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    return clipboard->text();
  };
  // Double clicks.
  const struct {
    const char16_t* at;
    const char16_t* word;
  } words[] = {
      {u"->设备", u"->"}, {u">设备", u"->"}, {u"->Check", u"->"}, {u"02->", u"102"}, {u"heck", u"Check"}};
  for (const auto& w : words) {
    SCOPED_TRACE(QString::fromUtf16(w.at).toStdString());
    QTextCursor at(edit->document());
    at.setPosition(static_cast<int>(ShownOffset(shown, written.indexOf(QString::fromUtf16(w.at)))));
    const QRect left = edit->cursorRect(at);
    at.movePosition(QTextCursor::NextCharacter);
    const QRect right = edit->cursorRect(at);
    const QPoint point((3 * left.left() + right.left()) / 4, left.center().y());  // nearer its start
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(edit->viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(AsWritten(edit->textCursor().selectedText()), QString::fromUtf16(w.word));
    EXPECT_EQ(copy(), QString::fromUtf16(w.word));
  }
  // Shift+Right from before "PC": a letter each, then Left and Right a letter each.
  QTextCursor cursor(edit->document());
  cursor.setPosition(static_cast<int>(ShownOffset(shown, written.indexOf(QStringLiteral("PC")))));
  edit->setTextCursor(cursor);
  const QString term = QString::fromUtf16(u"PC->设备");
  for (int n = 1; n <= term.size(); ++n) {
    QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(AsWritten(edit->textCursor().selectedText()), term.left(n)) << n;
  }
  EXPECT_EQ(copy(), term);
  for (int n = term.size() - 1; n >= 1; --n) {
    QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(AsWritten(edit->textCursor().selectedText()), term.left(n)) << n;
  }
  // The caret alone: Right from before "PC" passes one letter a key.
  edit->setTextCursor(cursor);
  for (int n = 1; n <= term.size(); ++n) {
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_EQ(AsWritten(shown.left(edit->textCursor().position())),
              written.left(written.indexOf(QStringLiteral("PC")) + n))
        << n;
  }
}

// What the information window's changes tell a screen reader: the lines appended as
// written, where they stand in the log as written; the caret and a selection at their
// places there; a change of joiners alone tells nothing.
TEST_F(WrittenTextAccessTest, TheInformationWindowsChangesAreToldAsWritten) {
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_NEW));
  QPlainTextEdit* edit = m_frame->GetInfoBar()->Edit();
  m_frame->AppendInformation(AsIs(CString(u"下载开始\n")));
  std::vector<std::unique_ptr<QAccessibleEvent>> told;
  const auto tell = [&told](QAccessibleEvent* e) {
    switch (e->type()) {
      case QAccessible::TextInserted: {
        auto* i = static_cast<QAccessibleTextInsertEvent*>(e);
        told.push_back(std::make_unique<QAccessibleTextInsertEvent>(e->object(), i->changePosition(),
                                                                    i->textInserted()));
        break;
      }
      case QAccessible::TextRemoved: {
        auto* r = static_cast<QAccessibleTextRemoveEvent*>(e);
        told.push_back(
            std::make_unique<QAccessibleTextRemoveEvent>(e->object(), r->changePosition(), r->textRemoved()));
        break;
      }
      case QAccessible::TextCaretMoved:
        told.push_back(std::make_unique<QAccessibleTextCursorEvent>(
            e->object(), static_cast<QAccessibleTextCursorEvent*>(e)->cursorPosition()));
        break;
      case QAccessible::TextSelectionChanged: {
        auto* s = static_cast<QAccessibleTextSelectionEvent*>(e);
        told.push_back(std::make_unique<QAccessibleTextSelectionEvent>(e->object(), s->selectionStart(),
                                                                       s->selectionEnd()));
        break;
      }
      default:
        told.push_back(std::make_unique<QAccessibleEvent>(e->object(), e->type()));
    }
  };
  // What the log held so far was told.
  {
    QAccessibleTextInsertEvent change(edit, 0, edit->toPlainText());
    TellAsWritten(&change, tell);
  }
  told.clear();
  const QString before = QString::fromUtf16(u"下载开始\n");
  const QString line = QString::fromUtf16(u"下载 PC->设备 失败！\n");
  m_frame->AppendInformation(AsIs(CString(u"下载 PC->设备 失败！\n")));
  const QString shown = edit->toPlainText();
  ASSERT_TRUE(shown.contains(QChar(0x2060)));
  // The edit tells of its whole text, as shown, set anew.
  QAccessibleTextUpdateEvent change(edit, 0, before, shown);
  TellAsWritten(&change, tell);
  ASSERT_EQ(told.size(), 1u);
  ASSERT_EQ(told[0]->type(), QAccessible::TextInserted);
  EXPECT_EQ(static_cast<QAccessibleTextInsertEvent*>(told[0].get())->textInserted(), line);
  EXPECT_EQ(static_cast<QAccessibleTextInsertEvent*>(told[0].get())->changePosition(), before.size());
  // The caret after "设备" (its place in the text as shown).
  const qsizetype shownAfter = shown.indexOf(QString::fromUtf16(u"备")) + 1;
  QAccessibleTextCursorEvent caret(edit, static_cast<int>(shownAfter));
  TellAsWritten(&caret, tell);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(static_cast<QAccessibleTextCursorEvent*>(told[1].get())->cursorPosition(),
            before.size() + line.indexOf(QString::fromUtf16(u"备")) + 1);
  QAccessibleTextSelectionEvent selection(edit, static_cast<int>(shown.indexOf(u'P')),
                                          static_cast<int>(shownAfter));
  TellAsWritten(&selection, tell);
  ASSERT_EQ(told.size(), 3u);
  const auto* selected = static_cast<QAccessibleTextSelectionEvent*>(told[2].get());
  EXPECT_EQ(selected->selectionStart(), before.size() + line.indexOf(u'P'));
  EXPECT_EQ(selected->selectionEnd(), before.size() + line.indexOf(QString::fromUtf16(u"备")) + 1);
  // The same text told again (its joiners alone could differ): nothing to tell.
  QAccessibleTextUpdateEvent again(edit, 0, shown, shown);
  TellAsWritten(&again, tell);
  EXPECT_EQ(told.size(), 3u);
}

}  // namespace
