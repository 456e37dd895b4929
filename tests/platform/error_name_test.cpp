// The system's texts of error numbers in a message: in the interface's language for every
// number the C library knows, from an error code of std::filesystem as from errno, and
// English in English whatever language the process's locale gives the C library.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <optional>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/composed_text.h"
#include "platform/file_util.h"
#include "platform/paths.h"
#include "platform/string_table.h"

namespace {

namespace fs = std::filesystem;

class ErrorNameTest : public ::testing::Test {
 protected:
  void TearDown() override { g_LanguageIsChinese = 0; }

  static std::string Shown(const CComposedText& text, bool chinese) {
    g_LanguageIsChinese = chinese ? 1 : 0;
    const std::string shown = text.Shown().ToUtf8();
    g_LanguageIsChinese = 0;
    return shown;
  }
};

// A process whose C library speaks German (a locale of the user's; LANGUAGE picks the
// messages' language), while it lives.
class GermanCLibrary {
 public:
  GermanCLibrary() {
    if (const char* language = std::getenv("LANGUAGE")) m_language = language;
    m_locale = std::setlocale(LC_ALL, nullptr);
    ::setenv("LANGUAGE", "de", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
  }
  ~GermanCLibrary() {
    std::setlocale(LC_ALL, m_locale.c_str());
    if (m_language) {
      ::setenv("LANGUAGE", m_language->c_str(), 1);
    } else {
      ::unsetenv("LANGUAGE");
    }
  }
  GermanCLibrary(const GermanCLibrary&) = delete;
  GermanCLibrary& operator=(const GermanCLibrary&) = delete;

 private:
  std::optional<std::string> m_language;
  std::string m_locale;
};

// Every error number the C library has (1 to 133 on Linux; 41 and 58 have no name) reads
// in English as the C library writes it, and in Chinese in the Chinese interface: a
// Chinese text, no English sentence (names such as "ioctl" or "XENIX" stand as they are).
TEST_F(ErrorNameTest, EveryErrorNumberReadsInTheInterfacesLanguage) {
  const std::regex sentence("[A-Za-z]+ +[A-Za-z]+");
  const std::regex ideograph("[\xE4-\xE9][\x80-\xBF][\x80-\xBF]");  // U+4000..U+9FFF in UTF-8
  for (int err = 1; err <= 133; ++err) {
    SCOPED_TRACE(err);
    const CComposedText name = ErrorName(err);
    // strerror in the C locale the tests start in: the C library's own English.
    EXPECT_EQ(Shown(name, false), std::strerror(err));
    EXPECT_EQ(name.English().ToUtf8(), std::strerror(err));
    const std::string chinese = Shown(name, true);
    EXPECT_NE(chinese, Shown(name, false));
    EXPECT_FALSE(std::regex_search(chinese, sentence)) << chinese;
    EXPECT_TRUE(std::regex_search(chinese, ideograph)) << chinese;
  }
  // Some of them, as a Chinese reader expects them.
  const std::pair<int, const char*> known[] = {{ENOENT, "文件或目录不存在"}, {EACCES, "没有权限"},
                                               {ENOTEMPTY, "目录不为空"},    {EAGAIN, "资源暂时不可用"},
                                               {ETIMEDOUT, "连接超时"},      {ENODEV, "设备不存在"},
                                               {41, "未知错误 41"},          {134, "未知错误 134"}};
  for (const auto& [err, chinese] : known) EXPECT_EQ(Shown(ErrorName(err), true), chinese) << err;
  EXPECT_EQ(Shown(ErrorName(134), false), "Unknown error 134");
}

// An error code of the system or generic category is said by its number; another
// category's message stands as it is.
TEST_F(ErrorNameTest, AnErrorCodeReadsAsItsNumber) {
  const std::error_code codes[] = {std::make_error_code(std::errc::directory_not_empty),
                                   std::error_code(ENOTEMPTY, std::system_category())};
  for (const std::error_code& ec : codes) {
    EXPECT_EQ(Shown(ErrorName(ec), false), "Directory not empty");
    EXPECT_EQ(Shown(ErrorName(ec), true), "目录不为空");
  }
  const std::error_code stream = std::make_error_code(std::io_errc::stream);
  EXPECT_EQ(Shown(ErrorName(stream), true), stream.message());
}

// Real failures, a file opened below a regular file and a folder made there, while the C
// library speaks German: the message reads English in English and Chinese in Chinese,
// never German.
TEST_F(ErrorNameTest, AFailingPathIsSaidInTheInterfacesLanguageWhateverTheLocale) {
  const fs::path root(MakeUniqueFolder(GetTempFolder(), u"error_name_").ToUtf8());
  ASSERT_FALSE(root.empty());
  std::ofstream(root / "plain") << "x";
  const fs::path below = root / "plain" / "inner";
  {
    GermanCLibrary german;
    std::vector<BYTE> bytes;
    g_LanguageIsChinese = 0;
    EXPECT_EQ(ReadFileBytes(below, bytes, 1024), "Cannot open \"" + below.string() + "\": Not a directory");
    g_LanguageIsChinese = 1;
    const std::string chinese = ReadFileBytes(below, bytes, 1024);
    g_LanguageIsChinese = 0;
    EXPECT_NE(chinese.find("不是目录"), std::string::npos) << chinese;
    EXPECT_EQ(chinese.find("Verzeichnis"), std::string::npos) << chinese;

    std::error_code ec;
    fs::create_directories(below / "more", ec);
    ASSERT_EQ(ec.value(), ENOTDIR) << ec.message();
    const CComposedText said = TableText(u"%s: %s", AsIs(u"x"), ErrorName(ec));
    EXPECT_EQ(Shown(said, false), "x: Not a directory");
    EXPECT_EQ(Shown(said, true), "x：不是目录");
    // (Where the C library has German messages, strerror says so here.)
    RecordProperty("strerror", std::strerror(ENOTDIR));
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
