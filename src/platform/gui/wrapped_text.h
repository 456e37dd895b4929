// Texts for a window that wraps them (a message box, the information window).
//
// Qt breaks a line where Unicode's line breaking (UAX #14) allows it, which is also after a
// hyphen and on either side of a Chinese character: a message box could break "PC->设备"
// into "PC-" and ">设备", or "PC->Device" into "PC-" and ">Device".
#pragma once

#include <QString>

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
