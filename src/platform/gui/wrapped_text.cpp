/*
 * Puts word joiners into arrow terms so that they wrap as one piece, and translates places and
 * selections between that shown text and the text as written. The functions keep no state: each
 * works from the string it is given. Offsets count UTF-16 code units, and one out of range still
 * gives a place within the text.
 */
#include "platform/gui/wrapped_text.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

namespace {

constexpr int kMostTermLetters = 16;  // on each side of an arrow

}  // namespace

QString WithArrowTermsWhole(const QString& text) {
  const qsizetype n = text.size();
  // joined[i]: no break between text[i - 1] and text[i].
  std::vector<bool> joined(static_cast<size_t>(n) + 1, false);
  bool any = false;
  for (qsizetype i = 0; i < n; ++i) {
    if (text[i] != u'-') continue;
    qsizetype tip = i;
    while (tip < n && text[tip] == u'-') ++tip;
    // Hyphens with no > after them are no arrow; the whole run is skipped, and the loop's own step
    // moves on to tip.
    if (tip == n || text[tip] != u'>') {
      i = tip - 1;
      continue;
    }
    qsizetype first = i;
    while (first > 0 && i - first < kMostTermLetters && text[first - 1].isLetterOrNumber()) --first;
    qsizetype end = tip + 1;
    while (end < n && end - tip - 1 < kMostTermLetters && text[end].isLetterOrNumber()) ++end;
    // Starts one past first, so nothing is joined to what precedes the term: in "PC->Device" first
    // is 0 and end 10, which marks 1 to 9. This also keeps joined[0] false, so text[i - 1] below
    // stays in range.
    for (qsizetype k = first + 1; k < end; ++k) joined[static_cast<size_t>(k)] = true;
    any = true;
    i = tip;
  }
  if (!any) return text;
  QString out;
  out.reserve(n + 16);
  for (qsizetype i = 0; i < n; ++i) {
    if (joined[static_cast<size_t>(i)] && text[i - 1] != kWordJoiner && text[i] != kWordJoiner)
      out += kWordJoiner;
    out += text[i];
  }
  return out;
}

QString AsWritten(QString shown) {
  shown.remove(kWordJoiner);
  shown.replace(QChar::ParagraphSeparator, u'\n');
  shown.replace(QChar::LineSeparator, u'\n');
  return shown;
}

qsizetype WrittenOffset(const QString& shown, qsizetype shownOffset) {
  const qsizetype end = std::clamp<qsizetype>(shownOffset, 0, shown.size());
  return end - QStringView(shown).left(end).count(kWordJoiner);
}

qsizetype ShownOffset(const QString& shown, qsizetype writtenOffset) {
  qsizetype letters = 0;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (shown[i] == kWordJoiner) continue;
    // Tested only at letters, so the joiners before the wanted letter are already passed.
    if (letters == writtenOffset) return i;
    ++letters;
  }
  return shown.size();
}

bool HoldsWrittenText(const QString& shown, qsizetype start, qsizetype end) {
  const qsizetype first = std::clamp<qsizetype>(std::min(start, end), 0, shown.size());
  const qsizetype last = std::clamp<qsizetype>(std::max(start, end), 0, shown.size());
  for (qsizetype i = first; i < last; ++i)
    if (shown[i] != kWordJoiner) return true;
  return false;
}

std::pair<qsizetype, qsizetype> ShownWordAt(const QString& shown, qsizetype shownOffset) {
  QTextDocument written(AsWritten(shown));
  QTextCursor cursor(&written);
  cursor.setPosition(static_cast<int>(WrittenOffset(shown, shownOffset)));
  cursor.select(QTextCursor::WordUnderCursor);
  const qsizetype first = cursor.selectionStart();
  const qsizetype last = cursor.selectionEnd();
  if (last <= first) return {ShownOffset(shown, first), ShownOffset(shown, first)};
  // Goes by the last letter plus one, as ShownOffset(last) would take in the joiner after the
  // word: "->" in "PC->Device" is [2, 4) as written and [4, 7) as shown, not [4, 8).
  return {ShownOffset(shown, first), ShownOffset(shown, last - 1) + 1};
}
