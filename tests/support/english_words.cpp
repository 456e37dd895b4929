#include "support/english_words.h"

#include <algorithm>
#include <set>

namespace {

const std::set<std::u16string>& KeptWords() {
  static const std::set<std::u16string> words = {
      u"AI", u"AQ", u"AM", u"AND", u"OR", u"NOT", u"NAND", u"NOR", u"XOR", u"PC", u"PLC", u"FBD", u"LAD",
      u"COM", u"PI", u"PWM", u"MUX", u"LCD", u"WiFi", u"Modbus", u"RTU", u"ASC", u"UDC", u"CRC", u"BCD",
      u"BIN", u"ROL", u"ROR", u"SHL", u"SHR", u"MEM", u"RAND", u"GCD", u"LCM", u"TH", u"TL", u"ms", u"bps",
      u"IP", u"SSID", u"DHCP", u"TCP", u"ID", u"MI", u"OT", u"Ax", u"Ay", u"En", u"Trg", u"Par", u"Cnt",
      u"Dir", u"Inv", u"No", u"Ral", u"Fre", u"Sel", u"St", u"PV", u"Lap", u"TD", u"BMP", u"bmp", u"CHM",
      u"mA", u"mV", u"kHz", u"Hz", u"KB", u"MB", u"GB", u"min", u"Pt", u"Ni", u"PT", u"NI", u"MAC", u"USB",
      u"OK", u"Zovuzi", u"Editor", u"bfb", u"bld", u"PDF", u"pdf", u"ln", u"log", u"sin", u"cos", u"tan",
      u"cot", u"sec", u"csc", u"sqrt", u"abs", u"exp", u"mod", u"rem", u"CH", u"EN", u"DE", u"FR", u"IT",
      u"ES", u"NL", u"TR", u"RU", u"GBK", u"UTF", u"ASCII", u"HEX", u"Hex", u"DEC", u"Ctrl", u"Shift", u"Alt",
      u"Del", u"Esc", u"Enter", u"Tab", u"PgUp", u"PgDn", u"F1", u"AS", u"SW", u"FW", u"HW", u"CPU", u"RAM",
      u"EEPROM", u"RTC", u"Tx", u"Rx", u"TX", u"RX", u"GND", u"VDC", u"VAC", u"DC", u"AC", u"RS", u"DI",
      u"DO", u"NC", u"NO", u"STOP", u"RUN", u"CW", u"CCW", u"TRUE", u"FALSE", u"KC", u"TI", u"SP", u"Mq",
      u"dir", u"Amp", u"GMT", u"WIFI", u"IM", u"VM", u"VAM", u"SC", u"TC", u"CS", u"MN", u"rpm", u"ATP",
      u"HTML", u"Bx", u"LED", u"Dunri", u"Pomri", u"Rilo", u"Semka", u"Velka", u"WPA",
      // the keyboard's lock indicators
      u"CAP", u"NUM", u"SCRL"};
  return words;
}

bool IsLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// CJK characters and the wide punctuation of Chinese texts.
bool IsWide(char16_t c) {
  return c >= 0x3000;
}

// The closing quote of an opening one; 0 when c opens none.
char16_t ClosingQuote(char16_t c) {
  switch (c) {
    case u'"':
      return u'"';
    case u'\u201C':
      return u'\u201D';
    case u'\u300C':
      return u'\u300D';
    case u'\u300E':
      return u'\u300F';
    default:
      return 0;
  }
}

// Whether the text names a file or its ending: it holds a dot and one of the endings of
// the files a user meets ("plan.bfb", "NAME.bfb.bak-123-AbCdEf", "Zovuzi Editor.conf",
// ".txt").
bool IsFileName(const std::u16string& text) {
  static const char16_t* const kEndings[] = {u"bfb", u"bld", u"pdf", u"conf", u"ini", u"lock",
                                             u"bmp", u"chm", u"hlp", u"txt",  u"csv", u"png",
                                             u"xml", u"bak", u"tmp", u"json"};
  for (size_t dot = text.find(u'.'); dot != std::u16string::npos; dot = text.find(u'.', dot + 1)) {
    size_t end = dot + 1;
    std::u16string ending;
    while (end < text.size() && (IsLetter(text[end]) || IsDigit(text[end])))
      ending += static_cast<char16_t>(text[end] >= u'A' && text[end] <= u'Z' ? text[end] + 32 : text[end]),
          ++end;
    for (const char16_t* known : kEndings)
      if (ending == known) return true;
  }
  return false;
}

// Blanks out [from, to) of the text.
void Blank(std::u16string& text, size_t from, size_t to) {
  for (size_t i = from; i < to && i < text.size(); ++i) text[i] = u' ';
}

}  // namespace

bool IsKeptEnglishWord(const std::u16string& word) {
  if (word.size() < 2 || KeptWords().count(word) > 0) return true;
  // A code in hexadecimal digits ("EEEE").
  if (std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'A' && c <= u'F'; })) return true;
  // The name of a class of the file format ("CBlockDPR"), as a damaged file names it.
  return word.size() > 2 && word[0] == u'C' && word[1] >= u'A' && word[1] <= u'Z' &&
         std::any_of(word.begin(), word.end(), [](char16_t c) { return c >= u'a' && c <= u'z'; });
}

std::vector<std::u16string> EnglishWordsIn(const CString& in) {
  std::u16string text(in.GetString(), static_cast<size_t>(in.GetLength()));
  // Escaped characters of names: "\x0A", "\u202E".
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'\\') continue;
    if (text[i + 1] == u'x' && i + 3 < text.size()) Blank(text, i, i + 4);
    if (text[i + 1] == u'u' && i + 5 < text.size()) Blank(text, i, i + 6);
  }
  // A quoted path or file name, whatever its characters.
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t close = ClosingQuote(text[i]);
    if (!close) continue;
    const size_t end = text.find(close, i + 1);
    if (end == std::u16string::npos) break;
    const std::u16string quoted = text.substr(i + 1, end - i - 1);
    if (quoted.find(u'/') != std::u16string::npos || IsFileName(quoted)) Blank(text, i, end + 1);
    i = end;
  }
  // A path standing alone: from a '/' that follows no name to the next space, comma or
  // wide character.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'/') continue;
    if (i > 0 &&
        (IsLetter(text[i - 1]) || IsDigit(text[i - 1]) || text[i - 1] == u'_' || text[i - 1] == u'.'))
      continue;
    size_t end = i;
    while (end < text.size() && !IsSpace(text[end]) && text[end] != u',' && !IsWide(text[end])) ++end;
    Blank(text, i, end);
    i = end;
  }
  // A file name standing alone: letters, digits and the like up to its ending.
  for (size_t i = 0; i < text.size();) {
    if (IsSpace(text[i]) || IsWide(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !IsSpace(text[end]) && !IsWide(text[end])) ++end;
    std::u16string token = text.substr(i, end - i);
    while (!token.empty() && (token.back() == u',' || token.back() == u':' || token.back() == u')' ||
                              token.back() == u'!' || token.back() == u'?' || token.back() == u';'))
      token.pop_back();
    if (IsFileName(token)) Blank(text, i, i + token.size());
    i = end;
  }
  std::vector<std::u16string> words;
  for (size_t i = 0; i < text.size();) {
    if (!IsLetter(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && IsLetter(text[end])) ++end;
    const bool alone = (i == 0 || !(IsLetter(text[i - 1]) || IsDigit(text[i - 1]) || text[i - 1] == u'_')) &&
                       (end == text.size() || text[end] != u'_');
    std::u16string word = text.substr(i, end - i);
    if (alone && !IsKeptEnglishWord(word)) words.push_back(std::move(word));
    i = end;
  }
  return words;
}
