#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the scope and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(Paths, TempFolder) {
  struct Case {
    const char* tmpdir;
    const char16_t* want;
  };
  const Case cases[] = {
      {nullptr, u"/tmp/"},         {"", u"/tmp/"}, {"relative/dir", u"/tmp/"}, {"/var/tmp", u"/var/tmp/"},
      {"/var/tmp/", u"/var/tmp/"},
  };
  for (const auto& c : cases) {
    ScopedEnv env("TMPDIR", c.tmpdir);
    EXPECT_EQ(GetTempFolder(), c.want) << (c.tmpdir ? c.tmpdir : "(unset)");
  }
}

TEST(Paths, SettingsFolder) {
  std::string own = (std::filesystem::temp_directory_path() / "zpaths-home-XXXXXX").string();
  ASSERT_NE(mkdtemp(own.data()), nullptr);
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", (own + "/cfg/x").c_str());  // made when first written
    EXPECT_EQ(GetSettingsFolder(), CString::FromUtf8(own + "/cfg/x/"));
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "not/absolute");
    ScopedEnv home("HOME", (own + "/").c_str());  // a home folder that exists
    EXPECT_EQ(GetSettingsFolder(), CString::FromUtf8(own + "/.config/"));
  }
  // A folder others may write, or (through a link) another user's, is not the user's
  // own: the settings go to the private folder instead.
  std::string tmp = (std::filesystem::temp_directory_path() / "zpaths-tmp-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmp.data()), nullptr);
  ScopedEnv tmpdir("TMPDIR", tmp.c_str());
  const CString privateFolder = CString::FromUtf8(tmp + "/zovuzi-" + std::to_string(geteuid()) + "/");
  const std::string shared = own + "/shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  std::filesystem::create_directory_symlink(shared, own + "/link");
  for (const std::string& folder : {shared, shared + "/not-yet", own + "/link"}) {
    ScopedEnv xdg("XDG_CONFIG_HOME", folder.c_str());
    EXPECT_EQ(GetSettingsFolder(), privateFolder) << folder;
    // Why, for the note that tells the user.
    const SettingsFolderRefusal refusal = GetSettingsFolderRefusal();
    EXPECT_EQ(refusal.folder, CString::FromUtf8(folder + "/"));
    ASSERT_NE(refusal.reason, nullptr);
    EXPECT_EQ(CString(refusal.reason), CString(kSettingsFolderOpen)) << folder;
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", own.c_str());
    EXPECT_TRUE(GetSettingsFolderRefusal().folder.IsEmpty());
    EXPECT_EQ(GetSettingsFolderRefusal().reason, nullptr);
  }
  std::filesystem::remove_all(own);
  std::filesystem::remove_all(tmp);
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    ScopedEnv noTmpdir("TMPDIR", nullptr);  // the folder above is gone
    CString s = GetSettingsFolder();        // from the user database, or the temporary folder
    EXPECT_EQ(s.Left(1), u"/");
    EXPECT_EQ(s.Right(1), u"/");
  }
}

// A settings folder (or home folder) of another user is not the user's own: the
// settings go to the private folder. Giving a folder to another user needs root.
TEST(Paths, AnotherUsersSettingsFolderIsRefused) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root can give a folder to another user (run as root to check this)";
  std::string own = (std::filesystem::temp_directory_path() / "zpaths-home-XXXXXX").string();
  ASSERT_NE(mkdtemp(own.data()), nullptr);
  std::string tmp = (std::filesystem::temp_directory_path() / "zpaths-tmp-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmp.data()), nullptr);
  ScopedEnv tmpdir("TMPDIR", tmp.c_str());
  const CString privateFolder = CString::FromUtf8(tmp + "/zovuzi-" + std::to_string(geteuid()) + "/");
  const std::string others = own + "/others";
  std::filesystem::create_directory(others);
  ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", others.c_str());
    EXPECT_EQ(GetSettingsFolder(), privateFolder);
    ASSERT_NE(GetSettingsFolderRefusal().reason, nullptr);
    EXPECT_EQ(CString(GetSettingsFolderRefusal().reason), CString(kSettingsFolderOtherUser));
  }
  {
    ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", others.c_str());
    EXPECT_EQ(GetSettingsFolder(), privateFolder);
  }
  std::filesystem::remove_all(own);
  std::filesystem::remove_all(tmp);
}

// A user without a home folder gets a private folder of their own in the shared
// temporary folder; one someone else planted there is refused.
TEST(Paths, WithoutAHomeTheSettingsLiveInAPrivateFolder) {
  std::string base = (std::filesystem::temp_directory_path() / "zpaths-private-XXXXXX").string();
  ASSERT_NE(mkdtemp(base.data()), nullptr);
  ScopedEnv tmp("TMPDIR", base.c_str());
  ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", "/no-such-home-folder");
  const std::string own = base + "/zovuzi-" + std::to_string(geteuid());
  EXPECT_EQ(GetSettingsFolder(), CString::FromUtf8(own + "/"));
  struct stat st = {};
  ASSERT_EQ(lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  // Planted: open to others, a link to another folder, another user's.
  ASSERT_EQ(chmod(own.c_str(), 0777), 0);
  EXPECT_TRUE(GetSettingsFolder().IsEmpty());
  std::filesystem::remove(own);
  std::filesystem::create_directory(base + "/elsewhere");
  std::filesystem::create_directory_symlink(base + "/elsewhere", own);
  EXPECT_TRUE(GetPrivateTempFolder().IsEmpty());
  std::filesystem::remove_all(base);
}

// A private folder that another user made in the user's place is refused. Making a
// folder another user's needs root.
TEST(Paths, AnotherUsersPrivateFolderIsRefused) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root can give a folder to another user (run as root to check this)";
  std::string base = (std::filesystem::temp_directory_path() / "zpaths-private-XXXXXX").string();
  ASSERT_NE(mkdtemp(base.data()), nullptr);
  ScopedEnv tmp("TMPDIR", base.c_str());
  const std::string own = base + "/zovuzi-" + std::to_string(geteuid());
  ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
  ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
  EXPECT_TRUE(GetPrivateTempFolder().IsEmpty());
  std::filesystem::remove_all(base);
}

// The state folder (records of saves, copies) is the program's own folder in the user's
// state folder, made readable by the user alone; one that is not the user's, or open to
// others, is refused rather than used.
TEST(Paths, StateFolder) {
  std::string own = (std::filesystem::temp_directory_path() / "zpaths-state-XXXXXX").string();
  ASSERT_NE(mkdtemp(own.data()), nullptr);
  const auto modeOf = [](const std::string& path) {
    struct stat st = {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  };
  {
    ScopedEnv xdg("XDG_STATE_HOME", (own + "/st/x").c_str());  // made when first asked for
    EXPECT_EQ(GetStateFolder(), CString::FromUtf8(own + "/st/x/zovuzi-editor/"));
    EXPECT_EQ(modeOf(own + "/st/x/zovuzi-editor"), 0700u);
    EXPECT_EQ(modeOf(own + "/st/x"), 0700u);
  }
  {
    ScopedEnv xdg("XDG_STATE_HOME", "not/absolute");
    ScopedEnv home("HOME", own.c_str());
    EXPECT_EQ(GetStateFolder(), CString::FromUtf8(own + "/.local/state/zovuzi-editor/"));
    EXPECT_EQ(modeOf(own + "/.local/state/zovuzi-editor"), 0700u);
  }
  // Open to others, another user's, a link where the program's folder stands, or a
  // program folder others may enter: refused.
  const std::string shared = own + "/shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  // The problem names the folder it lies in: one not made yet, the folder it would be made in.
  const struct {
    std::string base;
    std::string said;
  } refused[] = {
      {shared, "the state folder \"" + shared + "\" is not yours to use (others may write into it)"},
      {shared + "/not-yet/x", "the state folder \"" + shared + "/not-yet/x\" cannot be made in \"" + shared +
                                  "\", which is not yours to use (others may write into it)"},
  };
  for (const auto& r : refused) {
    ScopedEnv xdg("XDG_STATE_HOME", r.base.c_str());
    EXPECT_TRUE(GetStateFolder().IsEmpty()) << r.base;
    EXPECT_EQ(GetStateFolderProblem().Shown().ToUtf8(), r.said);
    EXPECT_FALSE(std::filesystem::exists(shared + "/not-yet"));
  }
  const std::string linked = own + "/linked";
  std::filesystem::create_directories(linked);
  std::filesystem::create_directory(own + "/elsewhere");
  std::filesystem::create_directory_symlink(own + "/elsewhere", linked + "/zovuzi-editor");
  const std::string open = own + "/open";
  std::filesystem::create_directories(open + "/zovuzi-editor");
  ASSERT_EQ(chmod((open + "/zovuzi-editor").c_str(), 0755), 0);
  for (const std::string& base : {linked, open}) {
    ScopedEnv xdg("XDG_STATE_HOME", base.c_str());
    EXPECT_TRUE(GetStateFolder().IsEmpty()) << base;
  }
  if (geteuid() == 0) {
    const std::string others = own + "/others";
    std::filesystem::create_directory(others);
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    ScopedEnv xdg("XDG_STATE_HOME", others.c_str());
    EXPECT_TRUE(GetStateFolder().IsEmpty());
  }
  std::filesystem::remove_all(own);
}

TEST(Paths, MakeUniqueFolder) {
  std::string error;
  CString base = MakeUniqueFolder(GetTempFolder(), u"zpaths-test-", &error);
  ASSERT_FALSE(base.IsEmpty()) << error;
  EXPECT_EQ(base.Right(1), u"/");
  CString a = MakeUniqueFolder(base, u"Undo中", &error);
  CString b = MakeUniqueFolder(base, u"Undo中", &error);
  ASSERT_FALSE(a.IsEmpty()) << error;
  ASSERT_FALSE(b.IsEmpty()) << error;
  EXPECT_NE(a, b);
  struct stat st {};
  ASSERT_EQ(stat(a.ToUtf8().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  EXPECT_TRUE(MakeUniqueFolder(base + u"missing/", u"x", &error).IsEmpty());
  EXPECT_NE(error.find("missing"), std::string::npos);
  EXPECT_TRUE(MakeUniqueFolder(base, u"a/b", &error).IsEmpty());
  std::filesystem::remove_all(base.ToUtf8());
}

TEST(Paths, NativePath) {
  EXPECT_EQ(ToNativePath(u"/tmp/RazadUdezazir\\DizevOdaved.ini"), u"/tmp/RazadUdezazir/DizevOdaved.ini");
}

}  // namespace
