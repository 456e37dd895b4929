// The English a text in the Chinese interface may not hold: words of the English
// language, told apart from what stays as it is in every language (names of devices,
// protocols, operands and units, keys, file names and paths).
#pragma once

#include <string>
#include <vector>

#include "platform/cstring.h"

// Whether the word (letters only) stays English in the Chinese interface: an operand,
// unit, protocol, key or device name ("AI", "ms", "Modbus", "Ctrl", "WiFi"), a code in
// hexadecimal digits ("EEEE"), a class name of the file format ("CBlockDPR").
bool IsKeptEnglishWord(const std::u16string& word);

// The English words of the text that the Chinese interface should not show, in their
// order: words of two letters or more (standing alone, or before a number: "Diagram1"),
// leaving out the kept words, paths ("/home/a b/x.bfb" within quotes, /tmp/x standing
// alone), file names ("plan.bfb") and escaped characters of names ("\x0A", "\u202E").
std::vector<std::u16string> EnglishWordsIn(const CString& text);
