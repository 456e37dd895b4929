// Texts for a window that wraps them (a message box, the information window).
//
// Qt breaks a line where Unicode's line breaking (UAX #14) allows it, which is also after a
// hyphen and on either side of a Chinese character: a message box could break "PC->设备"
// into "PC-" and ">设备", or "PC->Device" into "PC-" and ">Device".
#pragma once

#include <QString>
#include <utility>

// U+2060 WORD JOINER: no line breaks on either side of it, and it draws nothing.
inline constexpr QChar kWordJoiner(0x2060);

// The text with each term an arrow joins ("PC->设备", "设备-->PC", "选项->属性->常规",
// "Error->...") kept on one line: U+2060 WORD JOINER, which draws nothing, between each two
// of its characters. A term reaches over the letters and digits on either side of its
// arrows, at most 16 on a side; a space or a punctuation mark ends it.
QString WithArrowTermsWhole(const QString& text);

// What leaves such a window (copied, offered to a middle click, dragged out, read by a
// screen reader) of a text it shows: the text as it was written, without the joiners, its
// lines ending in plain line feeds where a text control's selection ends them in U+2029
// PARAGRAPH SEPARATOR (or U+2028 LINE SEPARATOR).
QString AsWritten(QString shown);
// The place in the text as written of a place in the text as shown (the joiners before it
// left out).
qsizetype WrittenOffset(const QString& shown, qsizetype shownOffset);
// The place in the text as shown of a place in the text as written: just before its letter
// (after the joiners that stand before that letter), or the end of the text.
qsizetype ShownOffset(const QString& shown, qsizetype writtenOffset);
// Whether the text as shown from start to end (in either order) holds letters of the text
// as written; only joiners, or nothing, between them hold none.
bool HoldsWrittenText(const QString& shown, qsizetype start, qsizetype end);
// The word a double click selects at a place of the text as shown, as a text control selects
// the word under its caret in the text as written: [first, last) in the text as shown, no
// joiner at either end. A double click on "->" in "PC->Device" selects "->", where the text
// as shown would give the joiner between its two letters alone.
std::pair<qsizetype, qsizetype> ShownWordAt(const QString& shown, qsizetype shownOffset);
