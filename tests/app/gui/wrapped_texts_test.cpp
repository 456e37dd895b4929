// Texts in windows that wrap them: a term an arrow joins ("PC->设备", "PC->Device",
// "选项->属性->常规") stays on one line at every width of a message box or the information
// window, in both languages; the text reads as it was written.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "app/information_bar.h"
#include "app/qt_message_sink.h"
#include "platform/gui/qt_string.h"
#include "platform/gui/wrapped_text.h"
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
    starts.push_back(WithoutWordJoiners(shown.left(line.textStart())).size());
  }
  layout.endLayout();
  return starts;
}

// No line of the shown text begins inside a term of the text as written, at any width from
// the narrowest (a window that breaks a word too long for its line: from one that holds
// the longest term).
void ExpectTermsWhole(const QString& written, const QString& shown, const QFont& font,
                      QTextOption::WrapMode wrap, int narrowest) {
  ASSERT_EQ(WithoutWordJoiners(shown), written);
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

}  // namespace
