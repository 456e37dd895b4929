/*
 * Keeps the list of locations in memory and moves the user's part of it to and from a text file.
 * BuildCityTable fills g_AstroCityTable with the built-in rows and appends what ParseCityFile
 * finds; SaveCityTable takes the rows after the built-in ones and writes them through
 * FormatCityFile. The two sides share one line format, so a change to the field order or widths
 * must be made in both. Rows are told apart by position alone, so the built-in ones have to stay
 * in front.
 */
#include "model/astro_city_table.h"

#include <algorithm>
#include <system_error>

#include "platform/composed_text.h"
#include "platform/file_util.h"

// Empty until BuildCityTable has run; AstroCityRowOf answers -1 until then.
std::vector<AstroCity> g_AstroCityTable;

namespace {

constexpr int kFieldCount = 9;
constexpr int kFieldChars = 2 * kFieldCount;

// The nine numeric fields in file order.
constexpr int AstroCity::*kFields[kFieldCount] = {
    &AstroCity::m_nLonHemisphere, &AstroCity::m_nLonDegrees,    &AstroCity::m_nLonMinutes,
    &AstroCity::m_nLonSeconds,    &AstroCity::m_nLatHemisphere, &AstroCity::m_nLatDegrees,
    &AstroCity::m_nLatMinutes,    &AstroCity::m_nLatSeconds,    &AstroCity::m_nTimeZone};

// The line must hold at least 18 characters, which ParseCityFile checks, or the subtraction below
// would wrap. The fields are found from the end of the line, so a name of another length than 25
// does not shift them.
AstroCity ParseLine(std::u16string_view line) {
  AstroCity city;
  const size_t nameChars = line.size() - kFieldChars;
  CString name(line.substr(0, std::min<size_t>(nameChars, kCityNameLength)));
  name.TrimRight(u' ');
  city.m_strName = name;
  const char16_t* fields = line.data() + nameChars;
  for (int j = 0; j < kFieldCount; ++j) {
    // The digits "1A" give 16 + 10 = 26.
    city.*kFields[j] = HexDigitValue(fields + 2 * j, TRUE) + HexDigitValue(fields + 2 * j + 1, FALSE);
  }
  // Two digits can reach 255, so the coded fields are cut to their highest code; HexDigitValue is
  // never negative and needs no lower bound.
  city.m_nLonHemisphere = std::min(city.m_nLonHemisphere, 1);
  city.m_nLatHemisphere = std::min(city.m_nLatHemisphere, 1);
  city.m_nTimeZone = std::min(city.m_nTimeZone, 23);
  return city;
}

CString FromUtf8(const std::string& text) {
  return CString::FromUtf8(text);
}

}  // namespace

int HexDigitValue(const char16_t* p, BOOL high) {
  if (!p) return 0;
  const char16_t ch = *p;
  int value = 0;
  if (ch >= u'0' && ch <= u'9') {
    value = ch - u'0';
  } else if (ch >= u'A' && ch <= u'F') {
    value = ch - u'A' + 10;
  } else if (ch >= u'a' && ch <= u'f') {
    value = ch - u'a' + 10;
  }
  return high ? value * 16 : value;
}

std::filesystem::path CityFolder(const std::filesystem::path& baseFolder) {
  return baseFolder / "RazadUdezazir";
}

std::filesystem::path CityFilePath(const std::filesystem::path& baseFolder) {
  return CityFolder(baseFolder) / "Astro.Property";
}

// The numbers follow the order of the struct's fields. Washington's leading 1 is west and its
// closing 17 is GMT-5, as 13 stands for GMT-1. The count must stay equal to kBuiltInCityCount, by
// which SaveCityTable skips these rows.
std::vector<AstroCity> BuiltInCities() {
  return {
      {u"User-defined", 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {u"Germany - Berlin", 0, 13, 24, 41, 0, 52, 31, 24, 1},
      {u"US - Washington", 1, 77, 2, 10, 0, 38, 53, 42, 17},
      {u"UK - London", 1, 0, 7, 34, 0, 51, 30, 1, 0},
      {u"France - Paris", 0, 2, 21, 4, 0, 48, 51, 24, 1},
      {u"Russia - Moscow", 0, 37, 37, 3, 0, 55, 45, 21, 3},
      {u"Netherland - Amsterdam", 0, 4, 53, 32, 0, 52, 22, 23, 1},
      {u"China - Beijing", 0, 116, 24, 27, 0, 39, 54, 15, 8},
      {u"Japan - Tokyo", 0, 139, 41, 30, 0, 35, 41, 22, 9},
      {u"Turkey - Ankara", 0, 32, 51, 15, 0, 39, 55, 15, 2},
      {u"Italy - Rome", 0, 12, 28, 56, 0, 41, 53, 44, 1},
      {u"Spain - Madrid", 1, 3, 42, 1, 0, 40, 25, 0, 1},
  };
}

std::vector<AstroCity> ParseCityFile(std::span<const BYTE> bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // The low byte comes first: 41 00 (hexadecimal) is "A". An odd last byte has no partner and is
  // dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  std::vector<AstroCity> rows;
  std::u16string_view rest(text);
  for (size_t end = rest.find(u'\n'); end != std::u16string_view::npos; end = rest.find(u'\n')) {
    std::u16string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.size() < static_cast<size_t>(kFieldChars)) continue;
    rows.push_back(ParseLine(line));
  }
  return rows;
}

CString FormatCityLine(const AstroCity& city) {
  // The name is padded by hand rather than with "%-25ls", which would stop at
  // an embedded null character.
  CString line = city.m_strName.Left(kCityNameLength);
  // A line feed left in the name would split the row in two when ParseCityFile reads it back.
  line.Replace(u'\n', u' ');
  line.Replace(u'\r', u' ');
  line += CString(u' ', kCityNameLength - line.GetLength());
  // Without the clamp, 300 would print as the three digits 12C and shift the fields before it,
  // which are counted from the line's end; clamped, it prints FF.
  for (int j = 0; j < kFieldCount; ++j) line.AppendFormat(u"%02X", std::clamp(city.*kFields[j], 0, 255));
  line += u'\n';
  return line;
}

std::vector<BYTE> FormatCityFile(std::span<const AstroCity> rows) {
  std::vector<BYTE> bytes;
  // A line takes 44 x 2 = 88 bytes.
  bytes.reserve(rows.size() * kCityLineLength * 2);
  for (const AstroCity& city : rows) {
    const CString line = FormatCityLine(city);
    for (char16_t ch : line.str()) {
      bytes.push_back(static_cast<BYTE>(ch & 0xFF));
      bytes.push_back(static_cast<BYTE>(ch >> 8));
    }
  }
  return bytes;
}

int AstroCityRowOf(const CString& location) {
  if (g_AstroCityTable.empty()) return -1;
  int row = 0;
  // The search runs on after a match, so of several rows with one name the last wins: a user's row
  // comes before a built-in one.
  for (size_t i = 0; i < g_AstroCityTable.size(); ++i)
    if (g_AstroCityTable[i].m_strName == location) row = static_cast<int>(i);
  return row;
}

CString BuildCityTable(const std::filesystem::path& baseFolder) {
  // Assigning rather than appending lets a repeated call start afresh, and leaves the built-in
  // rows in place when the file cannot be read.
  g_AstroCityTable = BuiltInCities();
  if (baseFolder.empty()) return {};  // no folder of the user's own: the table lives in memory
  const std::filesystem::path file = CityFilePath(baseFolder);
  std::error_code ec;
  // The link itself is looked at, not its target, so a dangling link still counts as present and
  // goes on to ReadOwnFileBytes.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return {};
  std::vector<BYTE> bytes;
  // Only the user's own file: no link, nothing another user made.
  std::string error = ReadOwnFileBytes(file, bytes, kMaxCityFileBytes);
  if (!error.empty()) return FromUtf8(error);
  std::vector<AstroCity> rows = ParseCityFile(bytes);
  g_AstroCityTable.insert(g_AstroCityTable.end(), rows.begin(), rows.end());
  g_AstroCityTable.shrink_to_fit();
  return {};
}

CString SaveCityTable(const std::filesystem::path& baseFolder) {
  if (baseFolder.empty()) return {};
  const std::filesystem::path folder = CityFolder(baseFolder);
  const std::filesystem::path file = CityFilePath(baseFolder);
  const auto cannotKeep = [](const CComposedText& why) {
    return TableText(u"The cities added to the astronomical clock's list cannot be kept: %s", why).Shown();
  };
  const auto systemError = [](const std::filesystem::path& path, const std::error_code& ec) {
    return TableText(u"%s: %s", Quoted(ShownFileName(path)), ErrorName(ec));
  };
  std::error_code ec;
  std::span<const AstroCity> userRows(g_AstroCityTable);
  // The min keeps the offset within the span when the table holds fewer than 12 rows, as before
  // BuildCityTable has run. The span views the global table, which must not change size while it
  // is in use.
  userRows = userRows.subspan(std::min(userRows.size(), static_cast<size_t>(kBuiltInCityCount)));
  const std::vector<BYTE> bytes = FormatCityFile(userRows);
  // Whether the file already holds these cities (however its lines are written):
  // then nothing is written, as no city changed (the file, or its folder, may be one
  // the user cannot write).
  bool same = false;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) {
    std::vector<BYTE> stored;
    if (ReadOwnFileBytes(file, stored, kMaxCityFileBytes).empty()) {
      const std::vector<AstroCity> rows = ParseCityFile(stored);
      // Rows are compared after parsing, not as bytes, so a file with lower-case digits or CR LF
      // line ends can still count as the same.
      same = std::equal(rows.begin(), rows.end(), userRows.begin(), userRows.end());
    }
  }
  // Nothing of the user's own: a file of an earlier list goes, and no folder is made.
  // An empty file that cannot go holds no city either.
  if (userRows.empty()) {
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return {};
    // Removing a link takes away the link and leaves its target alone.
    std::filesystem::remove(file, ec);
    if (ec && !same) return cannotKeep(systemError(file, ec));
    return {};
  }
  if (same) return {};
  // A folder that already exists is no error here. Only a list that has user rows and differs from
  // the file gets this far.
  std::filesystem::create_directories(folder, ec);
  if (ec) return cannotKeep(systemError(folder, ec));
  const std::string error = SaveBytesAtomically(file, bytes, SaveLinks::kReplace);
  return error.empty() ? CString() : cannotKeep(AsIs(FromUtf8(error)));
}
