/*
 * Checks how LoadStartupBitmap turns a monochrome 108 x 64 bitmap file into logo bytes and how it
 * turns down other files. MakeBmp builds the file bytes from a BmpSpec, the fixture writes them to
 * a folder of its own, and the loader reads them back by path while a recording sink collects its
 * messages. The logo is stored in 8 bands of 120 columns: the pixel at (row, column) is bit row %
 * 8 of byte row / 8 * 120 + column, and a set bit is dark.
 */
#include "image/startup_bitmap.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "image/image_layout.h"
#include "platform/message_sink.h"

namespace {

// The defaults describe a file that is accepted; a test names just the fields it changes.
// Designated initializers must follow the declaration order, so infoSize comes before height.
struct BmpSpec {
  int infoSize = 40;
  int width = kLogoWidth;
  int height = kLogoHeight;  // negative: top-down rows
  int bits = 1;
  int compression = 0;
  bool blackFirst = true;  // palette entry 0 is black
  size_t cut = 0;          // bytes cut off the end
};

// Appends the n low bytes, low byte first. A negative value keeps its two's complement form: a
// height of -64 becomes C0 FF FF FF.
void Put(std::vector<BYTE>& v, long long value, int n) {
  for (int i = 0; i < n; ++i) v.push_back(static_cast<BYTE>((value >> (8 * i)) & 0xFF));
}

// A bitmap whose pixels are all white except a black top-left pixel; the
// padding bits of each row are 0.
std::vector<BYTE> MakeBmp(const BmpSpec& s) {
  std::vector<BYTE> f = {'B', 'M'};
  // File header, info header and two palette entries of 4 bytes: 14 + 40 + 8 = 62 by default. Each
  // row takes 16 bytes, as 108 bits need 14 and rows are padded to a multiple of 4.
  const int offBits = 14 + s.infoSize + 8;
  Put(f, offBits + 64 * 16, 4);
  Put(f, 0, 4);
  Put(f, offBits, 4);
  Put(f, s.infoSize, 4);
  Put(f, s.width, 4);
  Put(f, s.height, 4);
  Put(f, 1, 2);
  Put(f, s.bits, 2);
  Put(f, s.compression, 4);
  // Zero-fills the rest of the info header. With infoSize 12 it shortens the data to 26 bytes
  // instead, dropping the planes, bit count and compression just written.
  f.resize(14 + static_cast<size_t>(s.infoSize), 0);
  const BYTE black[4] = {0, 0, 0, 0};
  const BYTE white[4] = {0xFF, 0xFF, 0xFF, 0};
  const BYTE* first = s.blackFirst ? black : white;
  const BYTE* second = s.blackFirst ? white : black;
  f.insert(f.end(), first, first + 4);
  f.insert(f.end(), second, second + 4);
  const int whiteBit = s.blackFirst ? 1 : 0;
  for (int fileRow = 0; fileRow < 64; ++fileRow) {
    // With a positive height the rows are stored bottom-up, so file row 0 is picture row 63.
    const int row = s.height < 0 ? fileRow : 63 - fileRow;
    std::vector<BYTE> bytes(16, 0);
    for (int c = 0; c < kLogoWidth; ++c) {
      const int bit = (row == 0 && c == 0) ? 1 - whiteBit : whiteBit;
      // The leftmost pixel is the highest bit: column 9 is 0x40 in byte 1.
      if (bit) bytes[static_cast<size_t>(c / 8)] |= static_cast<BYTE>(0x80 >> (c % 8));
    }
    f.insert(f.end(), bytes.begin(), bytes.end());
  }
  f.resize(f.size() - s.cut);
  return f;
}

class StartupBitmapTest : public ::testing::Test {
 protected:
  // Replaces the file of an earlier call. The stream is closed before it is tested, so an error
  // while flushing is noticed too.
  CString Write(const std::vector<BYTE>& bytes) {
    std::ofstream out(m_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) ADD_FAILURE() << m_path << " could not be written";
    return CString(m_path.string());
  }
  ~StartupBitmapTest() override {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
  int SetBits(const BYTE* logo) {
    int n = 0;
    for (int i = 0; i < kLogoBytes; ++i) n += std::popcount(static_cast<unsigned>(logo[i]));
    return n;
  }

  // A folder of the test's own: no other process (another run of the same test among them)
  // writes or removes the bitmap while the test reads it.
  static std::filesystem::path MakeFolder() {
    // mkdtemp overwrites the X characters in place, so the string must be writable and afterwards
    // holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "zovuzi-logo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      ADD_FAILURE() << "no temporary folder: " << std::strerror(errno);
    return pattern;
  }
  // The order of these members matters: m_path is built from m_folder, and m_scope points to
  // m_sink and must be destroyed before it.
  std::filesystem::path m_folder = MakeFolder();
  std::filesystem::path m_path = m_folder / "logo.bmp";
  RecordingMessageSink m_sink;
  ScopedMessageSink m_scope{&m_sink};
};

TEST_F(StartupBitmapTest, HeaderFormsAndRowOrdersGiveTheSameLogo) {
  for (const BmpSpec& spec : {BmpSpec{}, BmpSpec{.infoSize = 124}, BmpSpec{.infoSize = 108, .height = -64},
                              BmpSpec{.height = -64}}) {
    BYTE logo[kLogoBytes];
    ASSERT_EQ(LoadStartupBitmap(Write(MakeBmp(spec)), true, logo), kBitmapOk) << spec.infoSize;
    // A black palette entry 0: set bits are dark. The top-left pixel is bit 0
    // of byte 0; the padding columns 108..119 come out dark too.
    EXPECT_EQ(logo[0], 0x01);
    EXPECT_EQ(logo[1], 0x00);
    EXPECT_EQ(logo[120], 0x00);
    EXPECT_EQ(logo[107], 0x00);
    EXPECT_EQ(logo[108], 0xFF);
    EXPECT_EQ(logo[7 * 120 + 119], 0xFF);
    // One black pixel plus 12 padding columns of 64 rows: 769 bits.
    EXPECT_EQ(SetBits(logo), 1 + 12 * 64);
  }
  EXPECT_TRUE(m_sink.messages().empty());

  BYTE logo[kLogoBytes];
  // With white as entry 0 the zero padding bits select white, so just the one black pixel is left.
  ASSERT_EQ(LoadStartupBitmap(Write(MakeBmp({.blackFirst = false})), true, logo), kBitmapOk);
  EXPECT_EQ(logo[0], 0x01);
  EXPECT_EQ(SetBits(logo), 1);
}

TEST_F(StartupBitmapTest, UnsuitableFilesAreRefusedWithTheirMessage) {
  const CString path = Write(MakeBmp({.bits = 24}));
  BYTE logo[kLogoBytes] = {};
  EXPECT_EQ(LoadStartupBitmap(path, true, logo), kBitmapInvalid);
  EXPECT_EQ(LoadStartupBitmap(path, false, nullptr), kBitmapInvalid);
  ASSERT_EQ(m_sink.texts().size(), 2u);
  EXPECT_EQ(m_sink.texts()[0],
            path + CString(u" is not a 108(Width) x 64(Height) pixels and Monochrone Bitmap File "
                           u"Format,Please Check Options->Properties->General's [Company logo] "
                           u"Field!"));
  EXPECT_EQ(m_sink.texts()[1],
            path + CString(u" is not a 108(Width) x 64(Height) pixels and Monochrone Bitmap File Format!"));
  EXPECT_EQ(logo[0], 0);

  // 364 and 320 have the low bytes 108 and 64, so a comparison of single bytes would wrongly
  // accept them.
  for (const BmpSpec& spec : {BmpSpec{.width = 108 + 256}, BmpSpec{.height = 64 + 256},
                              BmpSpec{.compression = 1}, BmpSpec{.cut = 1}, BmpSpec{.infoSize = 12}}) {
    EXPECT_EQ(LoadStartupBitmap(Write(MakeBmp(spec)), false, nullptr), kBitmapInvalid) << spec.width;
  }
}

TEST_F(StartupBitmapTest, MissingFileGivesNoLogoAndNoMessage) {
  BYTE logo[kLogoBytes] = {};
  // These calls come before any Write, so the file does not exist yet.
  EXPECT_EQ(LoadStartupBitmap(CString(m_path.string()), true, logo), kBitmapNotFound);
  EXPECT_EQ(LoadStartupBitmap(CString(), true, logo), kBitmapNotFound);
  EXPECT_TRUE(m_sink.messages().empty());
  EXPECT_EQ(LoadStartupBitmap(Write(MakeBmp({})), false, nullptr), kBitmapOk);
}

}  // namespace
