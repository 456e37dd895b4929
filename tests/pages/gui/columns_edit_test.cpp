// The box that stands labels and values in columns, as it lays them out on the screen:
// where each value starts, measured in the laid-out text.
#include "pages/gui/columns_edit.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTest>
#include <QTextBlock>
#include <vector>

namespace {

// A line as the box shows it: where its text starts, and where its value starts (after
// the tab; -1 without one), in pixels of the box's text.
struct ShownLine {
  QString text;
  int top = 0;
  int left = 0;
  int value = -1;
};

std::vector<ShownLine> Shown(CColumnsEdit& box) {
  std::vector<ShownLine> lines;
  for (QTextBlock b = box.document()->firstBlock(); b.isValid(); b = b.next()) {
    QTextCursor at(b);
    ShownLine line{b.text(), box.cursorRect(at).top(), box.cursorRect(at).left()};
    if (const int tab = b.text().indexOf(QLatin1Char('\t')); tab >= 0) {
      at.setPosition(b.position() + tab + 1);
      line.value = box.cursorRect(at).left();
    }
    lines.push_back(line);
  }
  return lines;
}

struct Box {
  explicit Box(int width) {
    box.resize(width, 300);
    box.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
  }
  CColumnsEdit box;
};

}  // namespace

// Values beside their labels start in one column, a gap right of the widest such label,
// whatever the runs of tabs in the text; a line without a tab stands as it is.
TEST(ColumnsEdit, ValuesBesideTheirLabelsStandInOneColumn) {
  Box b(400);
  const QString text = QStringLiteral(
      "Maximum Resources:\r\nFunction "
      "Blocks\t\t\t1024\r\nREM\t\t\t\tUnlimited\r\n功能块\t1024\r\n移位寄存器位\t16\r\n128");
  b.box.SetColumnsText(text);
  const std::vector<ShownLine> lines = Shown(b.box);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].text, QStringLiteral("Maximum Resources:"));
  EXPECT_EQ(lines[0].value, -1);
  EXPECT_EQ(lines[5].text, QStringLiteral("128"));
  const QFontMetricsF fm(b.box.font());
  qreal widest = 0;
  for (const QString& label : {QStringLiteral("Function Blocks"), QStringLiteral("REM"),
                               QStringLiteral("功能块"), QStringLiteral("移位寄存器位")})
    widest = std::max(widest, fm.horizontalAdvance(label));
  for (size_t i = 1; i <= 4; ++i) {
    SCOPED_TRACE(lines[i].text.toStdString());
    EXPECT_EQ(lines[i].text.count(QLatin1Char('\t')), 1);  // one column break, however many tabs
    EXPECT_EQ(lines[i].value, lines[1].value);
  }
  // The column keeps a gap from the widest label, and no more than a wide one.
  EXPECT_GE(lines[1].value - lines[1].left, widest + fm.height() / 2);
  EXPECT_LE(lines[1].value - lines[1].left, widest + 2 * fm.height());
}

// A value too long to stand right of the column starts on the line below its label, at
// the left, and leaves the column to the labels whose values fit; when the box grows wide
// enough, it stands beside its label again.
TEST(ColumnsEdit, AValueTooLongForTheColumnGoesBelowItsLabel) {
  Box b(300);
  const QString list =
      QStringLiteral("Input,Shift register bit,Analog input,Output,Analog output,Open connector");
  b.box.SetColumnsText(QStringLiteral("Constants/Connectors:\t\t") + list +
                       QStringLiteral("\nFlag\t\t\t\t512"));
  std::vector<ShownLine> lines = Shown(b.box);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, QStringLiteral("Constants/Connectors:"));
  EXPECT_EQ(lines[1].text, list);
  EXPECT_EQ(lines[1].left, lines[0].left);
  EXPECT_GT(lines[1].top, lines[0].top);
  ASSERT_GE(lines[2].value, 0);
  const QFontMetricsF fm(b.box.font());
  EXPECT_LT(lines[2].value - lines[2].left, fm.horizontalAdvance(QStringLiteral("Constants/Connectors:")));

  b.box.resize(static_cast<int>(fm.horizontalAdvance(QStringLiteral("Constants/Connectors:") + list)) + 200,
               300);
  lines = Shown(b.box);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].value, lines[1].value);
  EXPECT_GT(lines[0].value - lines[0].left, fm.horizontalAdvance(QStringLiteral("Constants/Connectors:")));
}
