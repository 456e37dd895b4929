#include "platform/record_work.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <utility>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// While a record another process holds is waited for, the program comes back every
// kRecordPoll; after that, and for records that took no change, every kRetry.
constexpr auto kRecordPoll = std::chrono::milliseconds(10);
constexpr auto kRetry = std::chrono::milliseconds(1000);

// Whether two records are of the same save: the same files, the same contents.
bool SameSave(const SaveRecord& a, const SaveRecord& b) {
  return a.inPlace == b.inPlace && a.target == b.target && a.copy == b.copy &&
         a.oldHashKnown == b.oldHashKnown && a.oldSize == b.oldSize && a.oldHash == b.oldHash &&
         a.newSize == b.newSize && a.newHash == b.newHash;
}

// An answer to keep that this program took and the record did not take yet.
struct HeldAnswer {
  fs::path record;
  SaveRecord r;  // the record as the answer found it
  // Its text could not be read then (another process was writing it): the record is known
  // by the files it names alone.
  bool namesOnly = false;
  // Until then another process held the record: it is tried every kRecordPoll.
  Clock::time_point busyUntil;
  UnrecordedAnswer why;
};

// A completed save's mark of a record of its file that the record did not take yet.
struct HeldMark {
  fs::path record;
  fs::path path;  // the file saved, as the records name it
  fs::path copy;  // what the record keeps, as it was read
  CompletedSave saved;
  std::vector<BYTE> content;  // what that save wrote, where the mark may need it (its content points here)
  // While another process holds the record, until then it is tried every kRecordPoll; it is
  // said when that ends without the record.
  Clock::time_point deadline;
  int err = 0;  // why the record did not take it the last time (RecordErrorName)
  bool said = false;
};

struct RecordWork {
  std::vector<HeldAnswer> answers;
  std::deque<HeldMark> marks;  // in the order of the saves
  RecordWorkNews news;         // what ended since ContinueRecordWork last gave it
  std::function<void()> wake;
};

RecordWork& Work() {
  static RecordWork work;
  return work;
}

void Wake() {
  if (Work().wake) Work().wake();
}

// Whether the record read as r at path is the one the answer was given for.
bool AnswerFor(const HeldAnswer& a, const fs::path& record, const SaveRecord& r) {
  return a.record == record &&
         (a.namesOnly ? a.r.inPlace == r.inPlace && a.r.target == r.target && a.r.copy == r.copy
                      : SameSave(a.r, r));
}

// The answers held, each tried once: done when the record takes it, ends or is another.
void StepAnswers() {
  std::vector<HeldAnswer>& held = Work().answers;
  for (auto it = held.begin(); it != held.end();) {
    int fd = -1;
    const RecordHold hold = OpenRecord(it->record, &fd);
    bool done = hold == RecordHold::kGone;
    if (hold == RecordHold::kHeld) {
      SaveRecord r;
      // Another record in its place, or one that says the answer already, ends it too.
      done = !ReadRecord(fd, &r) || !AnswerFor(*it, it->record, r) || r.kept;
      if (!done) it->why.recordErr = WriteAnswer(it->record, fd, r);
      done = done || it->why.recordErr == 0;
    } else if (hold == RecordHold::kBusy) {
      it->why.recordErr = kHeldByAnotherProcess;
    }
    if (fd >= 0) ::close(fd);
    it = done ? held.erase(it) : it + 1;
  }
}

// The marks that wait, each tried once in the order of the saves (a record's later marks
// wait behind its first); one whose wait for another process ended is said.
void StepMarks() {
  const auto now = Clock::now();
  RecordWork& work = Work();
  std::vector<fs::path> behind;  // records whose earlier mark is still held
  OwnCopyFolderList own;
  for (auto it = work.marks.begin(); it != work.marks.end();) {
    if (std::find(behind.begin(), behind.end(), it->record) != behind.end()) {
      ++it;
      continue;
    }
    int fd = -1;
    const RecordHold hold = OpenRecord(it->record, &fd);
    bool done = hold == RecordHold::kGone;  // its save ended, or another start ended it
    if (hold == RecordHold::kBusy) {
      it->err = kHeldByAnotherProcess;
    } else if (hold == RecordHold::kHeld) {
      // Another record in its place (or one that cannot be read) ends it too.
      const std::optional<SaveRecord> r = RecordOfFile(it->record, fd, it->path, &own);
      it->saved.content = it->content;
      it->err = r ? SettleAfterSave(it->record, fd, *r, it->saved) : 0;
      done = it->err == 0;
    }
    if (fd >= 0) ::close(fd);
    if (done) {
      it = work.marks.erase(it);
      continue;
    }
    if (!it->said && (it->err != kHeldByAnotherProcess || now >= it->deadline)) {
      it->said = true;
      work.news.unmarked.push_back({it->record, it->copy, it->err, it->saved.requested});
    }
    behind.push_back(it->record);
    ++it;
  }
}

void StepRecordWork() {
  StepAnswers();
  StepMarks();
}

}  // namespace

RecordWorkNews ContinueRecordWork() {
  StepRecordWork();
  RecordWork& work = Work();
  RecordWorkNews news = std::move(work.news);
  work.news = RecordWorkNews();
  const auto now = Clock::now();
  const bool waiting = std::any_of(work.answers.begin(), work.answers.end(),
                                   [&](const HeldAnswer& a) { return now < a.busyUntil; }) ||
                       std::any_of(work.marks.begin(), work.marks.end(), [&](const HeldMark& m) {
                         return !m.said && m.err == kHeldByAnotherProcess;
                       });
  if (waiting) {
    news.next = kRecordPoll;
  } else if (!work.answers.empty() || !work.marks.empty()) {
    news.next = kRetry;
  }
  return news;
}

void SetRecordWorkWaker(std::function<void()> wake) {
  Work().wake = std::move(wake);
}

UnwrittenRecordWork FindUnwrittenRecordWork() {
  StepRecordWork();
  UnwrittenRecordWork left;
  // A record's later marks wait behind its first, for the first's reason: one line each.
  for (const HeldMark& m : Work().marks) {
    const auto same = std::find_if(left.marks.begin(), left.marks.end(),
                                   [&](const UnmarkedRecord& u) { return u.record == m.record; });
    if (same == left.marks.end()) left.marks.push_back({m.record, m.copy, m.err, m.saved.requested});
  }
  // An answer that the copy made read-only says is not lost with the program.
  for (const HeldAnswer& a : Work().answers)
    if (!a.why.inPlace || a.why.copyErr != 0) left.answers.push_back(a.why);
  return left;
}

void EndRecordWork() {
  StepRecordWork();
  RecordWork& work = Work();
  work.answers.clear();
  work.marks.clear();
  work.news = RecordWorkNews();
}

void CatchUpRecordWork() {
  RecordWork& work = Work();
  if (work.answers.empty() && work.marks.empty()) return;
  StepRecordWork();
  if (!work.news.unmarked.empty()) Wake();
}

void ApplyHeldAnswer(const fs::path& record, SaveRecord* r) {
  for (const HeldAnswer& a : Work().answers)
    if (AnswerFor(a, record, *r)) r->kept = true;
}

void ApplyHeldWork(const fs::path& record, SaveRecord* r) {
  ApplyHeldAnswer(record, r);
  const HeldMark* last = nullptr;
  for (const HeldMark& m : Work().marks)
    if (m.record == record && m.copy == r->copy) last = &m;
  if (!last) return;
  r->savedSince = true;
  r->savedSize = last->saved.size;
  r->savedHash = last->saved.hash;
  r->savedTime = last->saved.time;
}

std::optional<int> HeldMarkError(const fs::path& record) {
  std::optional<int> err;
  for (const HeldMark& m : Work().marks)
    if (m.record == record) err = m.err;
  return err;
}

void HoldMark(const fs::path& record, const fs::path& path, const SaveRecord& r, const CompletedSave& saved,
              int err) {
  HeldMark& mark = Work().marks.emplace_back();
  mark.record = record;
  mark.path = path;
  mark.copy = r.copy;
  // Hashed as the record hashes: what the mark writes into it, and what it is judged by.
  mark.saved = CompletedSaveFor(saved, r);
  // Only a save that wrote the old content back may need its bytes (a copy shorter than the
  // old content is compared with their start).
  if (r.inPlace && r.oldHashKnown && mark.saved.size == r.oldSize && mark.saved.hash == r.oldHash)
    mark.content.assign(saved.content.begin(), saved.content.end());
  mark.saved.content = {};
  mark.saved.priorContent = {};
  mark.deadline = Clock::now() + kRecordWait;
  mark.err = err;
  // A mark the record took no change for was said by the save.
  mark.said = err != kHeldByAnotherProcess;
  Wake();
}

void HoldAnswer(const fs::path& record, const SaveRecord& r, bool namesOnly, const UnrecordedAnswer& why) {
  ForgetAnswer(record);
  const bool busy = why.recordErr == kHeldByAnotherProcess;
  Work().answers.push_back(
      {record, r, namesOnly, busy ? Clock::now() + kRecordWait : Clock::time_point(), why});
  Wake();
}

void ForgetAnswer(const fs::path& record) {
  std::erase_if(Work().answers, [&](const HeldAnswer& a) { return a.record == record; });
}
