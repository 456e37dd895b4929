#include "platform/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/composed_text.h"
#include "platform/file_util.h"

namespace {

CString WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return CString::FromUtf8(path);
}

const char* AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? v : nullptr;
}

}  // namespace

CString GetTempFolder() {
  const char* dir = AbsoluteEnv("TMPDIR");
  return WithSlash(dir ? dir : "/tmp");
}

bool IsPrivateFolderStatus(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool IsPrivateFolder(const std::string& path) {
  // A look at what stands there first: a folder that is not private is not opened (nothing in
  // a folder others may use is touched).
  struct stat seen = {};
  if (::lstat(path.c_str(), &seen) != 0 || !IsPrivateFolderStatus(seen)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st = {};
  const bool ours = ::fstat(fd, &st) == 0 && IsPrivateFolderStatus(st);
  ::close(fd);
  return ours;
}

CComposedText NotARegularFile(const std::string& path) {
  struct stat st = {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  const char16_t* kind = S_ISFIFO(st.st_mode)                         ? u"a named pipe"
                         : S_ISDIR(st.st_mode)                        ? u"a folder"
                         : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? u"a device"
                         : S_ISSOCK(st.st_mode)                       ? u"a socket"
                                                                      : u"not a file";
  struct stat link = {};
  const bool linked = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  return linked ? TableText(u"a link to %s", TableText(kind)) : TableText(kind);
}

std::string PrivateTempFolderName() {
  return "zovuzi-" + std::to_string(::geteuid());
}

std::string PrivateTempFolderPath() {
  return GetTempFolder().ToUtf8() + PrivateTempFolderName();
}

CComposedText UserName(unsigned uid) {
  if (uid == ::geteuid()) return TableText(u"you");
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
    return TableText(u"user \"%ls\" (%u)", AsIs(CString::FromUtf8(found->pw_name)),
                     static_cast<unsigned>(uid));
  return TableText(u"user %u", static_cast<unsigned>(uid));
}

CComposedText DescribeNotPrivate(const std::string& path) {
  struct stat st = {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  const CComposedText shown = ShownFileName(path);
  if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
    if ((st.st_mode & 077) == 0) return {};
    return TableText(u"\"%ls\" is a folder of your own that others may enter (mode %04o)", shown,
                     static_cast<unsigned>(st.st_mode & 07777));
  }
  CComposedText kind;
  if (S_ISLNK(st.st_mode)) {
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
    const std::string to = n > 0 ? std::string(target.data(), static_cast<size_t>(n)) : std::string();
    kind = TableText(u"a link to \"%ls\"", ShownFileName(to));
  } else {
    kind = TableText(S_ISDIR(st.st_mode)                          ? u"a folder"
                     : S_ISREG(st.st_mode)                        ? u"a file"
                     : S_ISFIFO(st.st_mode)                       ? u"a named pipe"
                     : S_ISSOCK(st.st_mode)                       ? u"a socket"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? u"a device"
                                                                  : u"not a file");
  }
  return TableText(u"\"%ls\" is %ls, owned by %ls", shown, kind, UserName(st.st_uid));
}

bool MakePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Whatever stands there must be the user's own folder that no one else may enter:
  // not a link, not another user's, not open to others.
  return IsPrivateFolder(path);
}

CComposedText PrivateFolderProblem(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    const int err = errno;
    return TableText(u"\"%ls\" cannot be made (%ls)", ShownFileName(path), ErrorName(err));
  }
  if (IsPrivateFolder(path)) return {};
  CComposedText shape = DescribeNotPrivate(path);
  return shape.IsEmpty() ? TableText(u"\"%ls\" cannot be looked at", ShownFileName(path)) : shape;
}

CString GetPrivateTempFolder() {
  const std::string dir = PrivateTempFolderPath();
  return MakePrivateFolder(dir) ? WithSlash(dir) : CString();
}

CComposedText GetPrivateTempFolderProblem() {
  return PrivateFolderProblem(PrivateTempFolderPath());
}

namespace {

// Whether the user's settings may go into a folder: what stands there (or, while nothing
// does, the nearest folder above it that exists) is a folder of the user's own that
// others may not write. Settings written elsewhere would be the other user's to read and
// change. Null when they may; otherwise why not, for the user, and (in *looked, when given)
// the folder that was looked at.
const char16_t* SettingsFolderProblem(std::string path, std::string* looked = nullptr) {
  struct stat st = {};
  while (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return kSettingsFolderUnreadable;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path == "/") return kSettingsFolderUnreadable;
    path.resize(slash == 0 ? 1 : slash);
  }
  if (looked) *looked = path;
  if (!S_ISDIR(st.st_mode)) return kSettingsFolderNotAFolder;
  if (st.st_uid != ::geteuid()) return kSettingsFolderOtherUser;
  if ((st.st_mode & S_IWOTH) != 0) return kSettingsFolderOpen;
  return nullptr;
}

// $HOME, else the home folder of the user database; empty when there is neither.
std::string HomeFolder() {
  if (const char* h = AbsoluteEnv("HOME")) return h;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

// Creates the folders of path that do not exist yet, each readable by the user alone.
void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) return;
  }
}

// The usual settings folder (ending in '/') and, when it cannot be used, why not.
SettingsFolderRefusal UsualSettingsFolder() {
  SettingsFolderRefusal usual;
  if (const char* xdg = AbsoluteEnv("XDG_CONFIG_HOME")) {
    usual.folder = WithSlash(xdg);
    usual.reason = SettingsFolderProblem(xdg);
    return usual;
  }
  std::string home = HomeFolder();
  struct stat st = {};
  // No home folder at all: a private folder of the user, never the shared temporary folder itself.
  if (home.empty() || ::stat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    usual.folder = home.empty() ? CString() : WithSlash(home);
    usual.reason = kSettingsFolderNoHome;
    return usual;
  }
  if (home.back() != '/') home += '/';
  usual.folder = WithSlash(home + ".config");
  usual.reason = SettingsFolderProblem(home + ".config");
  return usual;
}

}  // namespace

CString GetSettingsFolder() {
  const SettingsFolderRefusal usual = UsualSettingsFolder();
  return usual.reason ? GetPrivateTempFolder() : usual.folder;
}

SettingsFolderRefusal GetSettingsFolderRefusal() {
  SettingsFolderRefusal usual = UsualSettingsFolder();
  if (!usual.reason) usual.folder.Empty();
  return usual;
}

namespace {

// The program's folder in the user's state folder.
constexpr char kProgramStateFolder[] = "/zovuzi-editor";

// The user's state folder ($XDG_STATE_HOME, else ~/.local/state), without '/' at its end;
// empty (and why, when problem is given) when there is no home folder.
std::string StateFolderBase(CComposedText* problem) {
  std::string base;
  if (const char* xdg = AbsoluteEnv("XDG_STATE_HOME")) {
    base = xdg;
  } else {
    base = HomeFolder();
    if (base.empty()) {
      if (problem) *problem = TableText(kSettingsFolderNoHome);
      return {};
    }
    if (base.back() != '/') base += '/';
    base += ".local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// The program's state folder, or (empty) why the user has none.
CString StateFolder(CComposedText* problem) {
  const std::string base = StateFolderBase(problem);
  if (base.empty()) return CString();
  // As with the settings: only a folder (or the nearest folder above it that exists) of
  // the user's own that others may not write.
  std::string looked;
  if (const char16_t* reason = SettingsFolderProblem(base, &looked)) {
    // A state folder not made yet is refused for the folder it would be made in: that one is named.
    if (problem)
      *problem = looked == base ? TableText(u"the state folder \"%ls\" is not yours to use (%ls)",
                                            ShownFileName(base), TableText(reason))
                                : TableText(
                                      u"the state folder \"%ls\" cannot be made in \"%ls\", which is not "
                                      u"yours to use (%ls)",
                                      ShownFileName(base), ShownFileName(looked), TableText(reason));
    return CString();
  }
  const std::string dir = base + kProgramStateFolder;
  MakeFolders(dir);
  if (!IsPrivateFolder(dir)) {
    if (problem) {
      *problem = DescribeNotPrivate(dir);
      if (problem->IsEmpty()) *problem = TableText(u"\"%ls\" cannot be made", ShownFileName(dir));
    }
    return CString();
  }
  return WithSlash(dir);
}

}  // namespace

CString GetStateFolder() {
  return StateFolder(nullptr);
}

CComposedText GetStateFolderProblem() {
  CComposedText problem;
  StateFolder(&problem);
  return problem;
}

std::string StateFolderPath() {
  const std::string base = StateFolderBase(nullptr);
  return base.empty() ? base : base + kProgramStateFolder;
}

CString MakeUniqueFolder(const CString& parent, const CString& prefix, std::string* error) {
  std::string pattern = parent.ToUtf8() + prefix.ToUtf8() + "XXXXXX";
  if (prefix.Find(u'/') >= 0 || pattern.find('\0') != std::string::npos) {
    if (error) *error = TableText(u"The folder name \"%s\" is not valid.", AsIs(prefix)).Shown().ToUtf8();
    return CString();
  }
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    const int err = errno;
    if (error)
      *error =
          TableText(u"Cannot create a folder in \"%s\": %s", AsIs(parent), ErrorName(err)).Shown().ToUtf8();
    return CString();
  }
  if (error) error->clear();
  return WithSlash(buf.data());
}

CString ToNativePath(const CString& path) {
  CString p = path;
  p.Replace(u'\\', u'/');
  return p;
}
