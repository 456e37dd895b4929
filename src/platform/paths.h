// Where the program keeps its files: the temporary folder, the settings folder and
// uniquely named working folders. Folders are returned with a trailing '/', as the
// temporary-path query of the original platform returns them with its separator.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/composed_text.h"
#include "platform/cstring.h"

// $TMPDIR when it is set to an absolute path, else /tmp; ends in '/'.
CString GetTempFolder();

// $XDG_CONFIG_HOME when it is set to an absolute path, else $HOME/.config (the home
// folder from the user database when HOME is unset); ends in '/'. Not created here.
// A user without a home folder, or whose settings folder is not the user's own (another
// user's, or one others may write), gets the private folder below; empty when there is
// none either (the settings then live in memory only).
CString GetSettingsFolder();

// Why the usual settings folder ($XDG_CONFIG_HOME, else ~/.config) is not the one
// GetSettingsFolder gives, so that the user can be told that the settings live in the
// private folder, which the computer empties when it restarts.
inline constexpr const char16_t* kSettingsFolderOtherUser = u"it belongs to another user";
inline constexpr const char16_t* kSettingsFolderOpen = u"others may write into it";
inline constexpr const char16_t* kSettingsFolderNotAFolder = u"it is not a folder";
inline constexpr const char16_t* kSettingsFolderUnreadable = u"it cannot be looked at";
inline constexpr const char16_t* kSettingsFolderNoHome = u"there is no home folder";
struct SettingsFolderRefusal {
  CString folder;                    // the usual folder (ending in '/'); empty when it is used
  const char16_t* reason = nullptr;  // one of the texts above; null when it is used
};
SettingsFolderRefusal GetSettingsFolderRefusal();

// Whether what stands at path is a folder of the user's own that no one else may enter
// (not a link, not another user's, not open to others).
bool IsPrivateFolder(const std::string& path);
// The same told by a status already taken (lstat: a link is no folder).
bool IsPrivateFolderStatus(const struct stat& st);

// What stands at a settings file's path when something is there that is not a regular
// file, as a text of the caption table: "a named pipe", "a folder", "a device" or "a
// socket", "a link to ..." when a symbolic link leads there. Such a thing is neither read nor written: a
// named pipe would hold the reader until a writer came, a device may never end. Empty for a regular file
// (also through a link) and where nothing is there (or a link leads nowhere).
CComposedText NotARegularFile(const std::string& path);

// Makes the folder at path (readable by the user alone) when nothing stands there; whether
// what stands there now is a folder of the user's own that no one else may enter.
bool MakePrivateFolder(const std::string& path);
// Why MakePrivateFolder(path) gives false: it cannot be made (and why), or what stands
// there and whose it is; empty when it gives true.
CComposedText PrivateFolderProblem(const std::string& path);

// "<temporary folder>zovuzi-<uid>" (no '/' at the end): where the private folder in the
// temporary folder is, whatever stands there; nothing is made.
std::string PrivateTempFolderPath();
// "zovuzi-<uid>": the name of that folder, in whatever temporary folder.
std::string PrivateTempFolderName();
// "<temporary folder>zovuzi-<uid>/": a folder of the user's own in the shared temporary
// folder, created readable by the user alone. Empty when what stands there is not such a
// folder (a link, another user's folder, or one others may enter).
CString GetPrivateTempFolder();
// Why GetPrivateTempFolder gives no folder: what stands at its path and whose it is
// ("\"/tmp/zovuzi-1000\" is a named pipe, owned by user \"eve\" (1001)"), or why it cannot
// be made; empty when it gives one.
CComposedText GetPrivateTempFolderProblem();

// What stands at path, for the user, when it is not a folder of the user's own that no one
// else may enter: "\"PATH\" is a link to \"...\", owned by
// ...", "... is a folder, owned by user \"eve\" (1001)", "... is a folder of your own that
// others may enter (mode 0755)"; empty for such a folder or where nothing stands.
CComposedText DescribeNotPrivate(const std::string& path);
// A user as a message names them: "user "eve" (1001)" (by number where the user database has
// no name), or "you".
CComposedText UserName(unsigned uid);

// "<state folder>zovuzi-editor/": the program's own folder for what must outlive a
// restart (the records of saves that were under way, and the copies of files written in
// place), in the user's state folder: $XDG_STATE_HOME when it is set to an absolute path,
// else $HOME/.local/state (the home folder from the user database when HOME is unset).
// Missing folders are created readable by the user alone. Empty when the state folder is
// not the user's own (another user's, or one others may write), or what stands at the
// program's folder is not a folder of the user's own that no one else may enter (a link,
// another user's, one open to others).
CString GetStateFolder();
// Why GetStateFolder gives no folder; empty when it gives one.
CComposedText GetStateFolderProblem();
// "<state folder>zovuzi-editor" (no '/' at the end): where the program's state folder is,
// whatever stands there; nothing is made. Empty when there is no home folder.
std::string StateFolderPath();

// Creates a new folder "<parent><prefix>XXXXXX" (six random characters) that no one
// else can have made at the same time, readable only by the user. parent must end in
// '/'. Returns its path ending in '/', or an empty string with a readable reason (in the
// interface's language) in *error (when error is given).
CString MakeUniqueFolder(const CString& parent, const CString& prefix, std::string* error = nullptr);

// Turns the '\' separators of a path written in the original platform's form
// ("%sFolder\File.ini") into '/'.
CString ToNativePath(const CString& path);
