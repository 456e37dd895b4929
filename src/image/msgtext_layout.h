// The layout of message texts in the program image, shared by the encoder and
// the decoder: the older series' 16-byte row records in area C (four per
// message text) and the newer series' 1280-byte pages, and the device glyphs
// of the newer display's special characters.
#pragma once

namespace msgtext_layout {

constexpr int kOldCells = 12;          // character cells of an older display row
constexpr int kNewCells = 24;          // character cells of a newer display row
constexpr int kRecord = 16;            // one row record of area C
constexpr int kTextAreaPerBlock = 64;  // older series: four records per message text
constexpr int kAttrRow = 32;           // one attribute row of a page
constexpr int kSetAttrBytes = 128;
constexpr int kTextStart = 256;
constexpr int kSetTextBytes = 192;
constexpr int kTextRowBytes = 48;
constexpr int kIoNameStart = 640;
constexpr int kSetIoNameBytes = 192;
constexpr int kIoNameBytes = 16;
constexpr int kBarStart = 1024;
constexpr int kSetBarBytes = 128;
constexpr int kBarBytes = 16;
constexpr int kMaxBars = 8;
constexpr int kMaxIoNames = 12;
// A block value's record keeps the parameter position (the element's kind) in 4 bits.
constexpr int kMsgValueKinds = 16;

// The block's settings in the spare bytes 24..31 of the attribute rows: where
// setting `setting` (1..12 of CBlockMSGTEXT's settings) stands. Bytes 24, 25,
// 26 and 31 hold none.
struct SettingPlace {
  int set;   // character set 0 or 1
  int line;  // display line 1..4
  int byte;  // byte of that attribute row
  int setting;
};
constexpr SettingPlace kSettingPlaces[] = {
    {0, 1, 27, 3}, {1, 1, 27, 4},  {0, 1, 28, 5},  {1, 1, 28, 6},  {0, 2, 28, 7}, {1, 2, 28, 8},
    {0, 3, 28, 9}, {1, 3, 28, 10}, {0, 4, 28, 11}, {1, 4, 28, 12}, {0, 1, 29, 1}, {0, 1, 30, 2},
};

// The special characters of the newer display, glyphs 14 to 23 in order.
constexpr int kFirstSpecialGlyph = 14;
constexpr char16_t kSpecialChars[] = {0x20AC, 0x2109, 0x25BA, 0x25C4, 0x25BC,
                                      0x25B2, 0x00B1, 0x2103, 0x2551, 0x25A0};
constexpr int kSpecialCharCount = static_cast<int>(sizeof(kSpecialChars) / sizeof(kSpecialChars[0]));

// The highest of them: a character above it (every Chinese one) is looked for no further.
constexpr char16_t kHighestSpecialChar = [] {
  char16_t highest = 0;
  for (char16_t c : kSpecialChars) highest = c > highest ? c : highest;
  return highest;
}();

// The device glyph of a special character, 0 when none.
constexpr int SpecialGlyph(char16_t c) {
  if (c > kHighestSpecialChar) return 0;
  for (int i = 0; i < kSpecialCharCount; ++i)
    if (kSpecialChars[i] == c) return kFirstSpecialGlyph + i;
  return 0;
}

// The special character of a device glyph, 0 when none.
constexpr char16_t SpecialChar(int glyph) {
  const int i = glyph - kFirstSpecialGlyph;
  return i >= 0 && i < kSpecialCharCount ? kSpecialChars[i] : 0;
}

}  // namespace msgtext_layout
