#include "pages/gui/columns_edit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <vector>

namespace {

// A line of the text: a label and its value, or (without a tab) a text of its own.
struct Row {
  QString label;
  QString value;
  bool pair = false;
};

std::vector<Row> RowsOf(const QString& text) {
  std::vector<Row> rows;
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
      rows.push_back({line, QString(), false});
      continue;
    }
    qsizetype value = tab;
    while (value < line.size() && line[value] == QLatin1Char('\t')) ++value;
    rows.push_back({line.left(tab), line.mid(value), true});
  }
  return rows;
}

}  // namespace

CColumnsEdit::CColumnsEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
}

void CColumnsEdit::SetColumnsText(const QString& text) {
  m_text = text;
  Lay();
}

void CColumnsEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) Lay();
}

void CColumnsEdit::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) Lay();
}

void CColumnsEdit::Lay() {
  const QFontMetricsF fm(font());
  // The room a line has: the box without its frame, the text's margins and a scroll bar
  // (kept in the reckoning whether it shows or not, so that its coming does not move the
  // column), less a pixel for the cursor.
  const qreal room = contentsRect().width() -
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) -
                     2 * document()->documentMargin() - 2;
  const qreal gap = fm.height();
  const std::vector<Row> rows = RowsOf(m_text);
  // The column: right of the widest label whose value fits beside it.
  qreal column = 0;
  for (const Row& r : rows) {
    const qreal label = fm.horizontalAdvance(r.label) + gap;
    if (r.pair && label + fm.horizontalAdvance(r.value) <= room) column = std::max(column, label);
  }
  QStringList lines;
  for (const Row& r : rows) {
    if (!r.pair) {
      lines << r.label;
    } else if (column > 0 && fm.horizontalAdvance(r.label) + gap <= column &&
               column + fm.horizontalAdvance(r.value) <= room) {
      lines << r.label + QLatin1Char('\t') + r.value;
    } else {
      lines << r.label << r.value;  // the value on the line below, over the whole width
    }
  }
  if (column > 0) setTabStopDistance(column);
  setPlainText(lines.join(QLatin1Char('\n')));
}
