// Reads arbitrary bytes as the record of a save that another start finds: "$W" in it
// stands for the folder of a small world of files (diagrams, a torn one, their copies and
// temporary files, another document), and "$S" in a last line "end $S" for the hash of all
// the text before that line, as a record of the eighth form ends (so that what the fuzzer
// changes in such a record still reads where the rest allows). The start's look for interrupted saves (with
// and without a file opened), a completed save's clean-up and the user's answers (Yes and No to each offer)
// run over it. Two properties:
// - No file changes and none is removed unless the record is one the program writes for
//   such a save, and then only its file (which can only get the content kept for it) and
//   its own copy or temporary file.
// - No kept content goes while a question about it is pending: what a start asks about,
//   and the user keeps (Cancel, which the record then says), stays through later completed
//   saves of its file (other content, or exactly the content that save was writing) and
//   the next start asks about it again; it stays through the restore of another kept
//   content, until the user answers its own question or the file holds exactly that
//   content.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/file_util.h"
#include "platform/save_records.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecordName = "4242-fuzzed";

struct World {
  fs::path root, files, records, copies;
};

std::string Content(char c, size_t n) {
  return std::string(n, c);
}

// The files of the world, by name under files/ (and copies/ in the state folder).
std::map<std::string, std::string> Files() {
  const std::string oldContent = Content('o', 2000), newContent = Content('n', 3000);
  return {
      {"plan.bfb", newContent.substr(0, 1000) + oldContent.substr(1000)},  // torn
      {"plan.bfb.bak-4242-abcdef", oldContent},
      {"plan.bfb.tmp-4242-abcdef", newContent},
      {"b.bfb", newContent},
      {"b.bfb.bak-4242-abcdef", oldContent},
      {"c.bfb", oldContent},
      {"c.bfb.tmp-4242-abcdef", newContent.substr(0, 1000)},
      {"thesis.doc", "the thesis"},
  };
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

const World& Setup() {
  static World world = [] {
    UsePrivateTempFolder();
    World w;
    w.root = fs::path(getenv("TMPDIR"));
    setenv("XDG_STATE_HOME", (w.root / "state").c_str(), 1);
    w.files = w.root / "files";
    w.records = w.root / "state" / "zovuzi-editor" / "saves";
    w.copies = w.root / "state" / "zovuzi-editor" / "copies";
    atexit([] {
      std::error_code ec;
      fs::remove_all(fs::path(getenv("TMPDIR")) / "files", ec);
      fs::remove_all(fs::path(getenv("TMPDIR")) / "state", ec);
    });
    return w;
  }();
  return world;
}

// Every file under folder with its content.
void Snapshot(const fs::path& folder, std::map<std::string, std::string>* out) {
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    (*out)[e.path().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
}

// The record's text with "$W" standing for the world's folder; a name's length before it
// (a line of digits) grows with it.
std::string Expand(const World& w, std::string text) {
  const std::string folder = w.files.string();
  for (size_t at = text.find("$W"); at != std::string::npos; at = text.find("$W", at)) {
    text.replace(at, 2, folder);
    size_t digits = at;
    if (digits > 0 && text[digits - 1] == '\n') {
      size_t start = digits - 1;
      while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
      if (start < digits - 1 && digits - 1 - start <= 6) {
        const size_t n = std::stoul(text.substr(start, digits - 1 - start)) + folder.size() - 2;
        const std::string number = std::to_string(n);
        text.replace(start, digits - 1 - start, number);
        at += number.size() - (digits - 1 - start);
      }
    }
    at += folder.size();
  }
  constexpr std::string_view kEnd = "end $S\n";
  if (text.size() >= kEnd.size() && text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) == 0) {
    const size_t body = text.size() - kEnd.size();
    char sum[24];
    std::snprintf(sum, sizeof sum, "%016llx",
                  static_cast<unsigned long long>(XXH3_64bits(text.data(), body)));
    text.replace(body + 4, 2, sum);
  }
  return text;
}

// The world as it is before a start, with the record in the record folder.
void Reset(const World& w, const std::string& record) {
  std::error_code ec;
  fs::remove_all(w.files, ec);
  fs::remove_all(w.root / "state", ec);
  fs::create_directories(w.files);
  if (GetSaveRecordFolder().empty() || GetCopyFolder(CopyPlace::kState).folder.empty()) std::abort();
  for (const auto& [name, text] : Files()) Write(w.files / name, text);
  Write(w.copies / "plan.bfb.bak-4242-abcdef", Content('o', 2000));
  Write(w.records / kRecordName, record);
}

bool IsQuestion(const InterruptedSave& save) {
  return !save.target.empty() && save.kind != InterruptedSave::Kind::kVoid &&
         save.kind != InterruptedSave::Kind::kMaybeMoved;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first property: only the program's own record acts, and only on its own files.
void OnlyOwnRecordsAct(const World& w, const std::string& text) {
  Reset(w, text);
  std::map<std::string, std::string> before;
  Snapshot(w.files, &before);
  Snapshot(w.copies, &before);

  // Whose the record is: the program's own for a save of its file, or no one's.
  SaveRecord r;
  const bool own = DecodeSaveRecord(text, &r) && NamesOwnFile(r, 4242);

  const fs::path plan = w.files / "plan.bfb";
  for (const InterruptedSave& save : FindInterruptedSaves(&plan, SaveTidying::kTidy)) {
    DiscardInterruptedSave(save);
    (void)RestoreInterruptedSave(save);
  }
  for (const InterruptedSave& save : FindInterruptedSaves(nullptr, SaveTidying::kTidy)) {
    if (save.target.empty()) continue;  // a copy no record names is only named, never asked about
    (void)RestoreInterruptedSave(save);
    DiscardInterruptedSave(save);
  }
  // Completed saves of other content than any kept one: the file saved is not compared.
  const std::string later = Content('l', 2500);
  const std::vector<BYTE> laterBytes(later.begin(), later.end());
  for (const fs::path& saved : {w.files / "b.bfb", plan}) {
    if (SaveBytesAtomically(saved, laterBytes).empty()) before[saved.string()] = later;
  }

  std::map<std::string, std::string> after;
  Snapshot(w.files, &after);
  Snapshot(w.copies, &after);
  for (const auto& [path, content] : before) {
    const auto now = after.find(path);
    if (now != after.end() && now->second == content) continue;
    if (!own) std::abort();  // a record not the program's changed or removed a file
    if (path == r.copy) {
      if (now != after.end()) std::abort();  // its copy may go, never change
      continue;
    }
    if (path != r.target) std::abort();
    // The file may only get the content kept for it.
    const auto kept = before.find(r.copy);
    if (now == after.end() || kept == before.end() || now->second != kept->second) std::abort();
  }
  // Nothing new but the content put back into the record's own file.
  for (const auto& [path, content] : after) {
    if (before.count(path)) continue;
    const auto kept = before.find(r.copy);
    if (!own || path != r.target || kept == before.end() || content != kept->second) std::abort();
  }
}

// The second property: a pending question keeps its content.
void PendingQuestionsKeepTheirContent(const World& w, const std::string& text) {
  Reset(w, text);
  // The start asks; the user keeps each content for now (Cancel), which its record says.
  struct Pending {
    std::string content, file;
  };
  std::map<std::string, Pending> pending;  // kept content (and its file) by path
  std::set<std::string> files;
  for (const InterruptedSave& save : FindInterruptedSaves(nullptr, SaveTidying::kTidy)) {
    if (!IsQuestion(save)) continue;
    pending[save.copy.string()] = {ReadText(save.copy), save.target.string()};
    (void)KeepInterruptedSave(save);
    // Only files of the world are saved again.
    if (save.target.parent_path() == w.files) files.insert(save.target.string());
  }
  if (pending.empty()) return;
  // A kept content may go only where its file holds exactly that content.
  const auto kept = [&](const char* step) {
    for (auto it = pending.begin(); it != pending.end();) {
      if (ReadText(it->first) == it->second.content) {
        ++it;
      } else if (ReadText(it->second.file) == it->second.content) {
        it = pending.erase(it);
      } else {
        std::fprintf(stderr, "%s: \"%s\" went or changed\n", step, it->first.c_str());
        std::abort();
      }
    }
  };
  // The user edits and saves each of those files: other content, twice, then exactly the
  // new content the world's saves were writing (the same diagram saved again), and other
  // content once more.
  for (const std::string& later :
       {Content('l', 2500), Content('m', 2500), Content('n', 3000), Content('k', 10)}) {
    for (const std::string& file : files)
      (void)SaveBytesAtomically(file, std::vector<BYTE>(later.begin(), later.end()));
    kept("a later save");
  }
  // The next start asks again about each.
  std::vector<InterruptedSave> questions;
  for (const InterruptedSave& save : FindInterruptedSaves(nullptr, SaveTidying::kTidy))
    if (IsQuestion(save)) questions.push_back(save);
  kept("the next start");
  if (pending.empty()) return;
  for (const auto& entry : pending) {
    const std::string& copy = entry.first;
    if (std::none_of(questions.begin(), questions.end(),
                     [&](const InterruptedSave& q) { return q.copy.string() == copy; })) {
      std::fprintf(stderr, "\"%s\" is kept but no longer asked about\n", copy.c_str());
      std::abort();
    }
  }
  // Yes to the first: the others stay for their own questions.
  const InterruptedSave first = questions.front();
  if (!RestoreInterruptedSave(first).empty()) return;
  pending.erase(first.copy.string());
  kept("the restore of another content");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const World& w = Setup();
  const std::string text = Expand(w, std::string(reinterpret_cast<const char*>(data), size));
  OnlyOwnRecordsAct(w, text);
  PendingQuestionsKeepTheirContent(w, text);
  return 0;
}
