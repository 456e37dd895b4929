// The work on records of saves that waits: a completed save's mark of a record of its file,
// and the user's answer to keep a content, where the record did not take it at once (another
// process held its lock, or it took no change: a read-only or full folder). Such work does
// not hold the window: the program goes on with it from its event loop (ContinueRecordWork)
// and tries it again for as long as it runs, until the record takes it or ends. Meanwhile
// the program judges those records as if they said it (ApplyHeldWork), and it says what it
// still holds before it ends (FindUnwrittenRecordWork).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/save_records.h"

// How long the record of another start or save of the editor that holds it for a moment
// (while it reads or marks it) is waited for before the user is told; one held longer is a
// save at work. The program goes on meanwhile, and goes on trying after it.
inline constexpr auto kRecordWait = std::chrono::seconds(5);

// What ended since the last call: marks whose wait for another process ended without the
// record (still tried), to be said to the user; next: when to call again (none: nothing
// waits).
struct RecordWorkNews {
  std::vector<UnmarkedRecord> unmarked;
  std::optional<std::chrono::milliseconds> next;
};
RecordWorkNews ContinueRecordWork();
// Called when work starts to wait (the program then calls ContinueRecordWork when next
// says); none by default.
void SetRecordWorkWaker(std::function<void()> wake);

// What this program holds that no record or copy says yet, after one more try: marks of its
// saves, and answers to keep that neither the record nor a copy made read-only took.
struct UnwrittenRecordWork {
  std::vector<UnmarkedRecord> marks;
  std::vector<UnrecordedAnswer> answers;
  bool IsEmpty() const { return marks.empty() && answers.empty(); }
};
UnwrittenRecordWork FindUnwrittenRecordWork();

// The program ends: a last try of what waits; what is still left is given up with the
// program (the window said so before it closed, FindUnwrittenRecordWork).
void EndRecordWork();

// ---- For the records of saves (save_records.cpp) ----------------------------------------

// What waits goes on once before a save or a start acts on records: the answers held first,
// then the marks. What ended is said from the program's event loop.
void CatchUpRecordWork();
// The record read as r from the record file at path, as this program judges it: an answer
// to keep that it holds for that record counts as written.
void ApplyHeldAnswer(const std::filesystem::path& record, SaveRecord* r);
// The same, and the marks of its saves that wait: the last of them counts as written.
void ApplyHeldWork(const std::filesystem::path& record, SaveRecord* r);
// Why the last mark of the record that waits here was not written (RecordErrorName); none
// when none waits (a later save's mark waits behind it).
std::optional<int> HeldMarkError(const std::filesystem::path& record);
// A completed save's mark of record (a record of the file at path, keeping copy) that was
// not written: held, and written as soon as the record takes it. err: why
// (kHeldByAnotherProcess: said when the wait for the record ends without it; any other was
// said by the save).
void HoldMark(const std::filesystem::path& record, const std::filesystem::path& path, const SaveRecord& r,
              const CompletedSave& saved, int err);
// An answer to keep that the record did not take (read as r, or known by the files it
// names alone when it could not be read: namesOnly): held, and written as soon as the record
// takes it; why says what took it (the copy made read-only, or nothing).
void HoldAnswer(const std::filesystem::path& record, const SaveRecord& r, bool namesOnly,
                const UnrecordedAnswer& why);
// An answer that the user's Yes or No replaced: not held any more.
void ForgetAnswer(const std::filesystem::path& record);
