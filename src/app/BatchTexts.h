// What the window says about several files at once: the file-name field's
// line, the counter beside the percentage, the batch's questions, the
// question when the window is closed during a command, and the summary at
// the end. All in the interface language.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Types.h"
#include "commands/Batch.h"
#include "commands/Commands.h"
#include "crypto/CipherItems.h"

// "3 files: a.txt, b.txt, c.txt": the count and the names without folders;
// "3 files: a.txt, …" with `shown` names when that is fewer.
TText FileListLine(const std::vector<TText>& files, std::size_t shown);

// "File 2 of 3", shown before the percentage.
TText FileCounterText(std::size_t number, std::size_t count);

// The one question before the first file is touched; `skipped` files of the
// list do not fit the command and stay as they are.
TText BatchQuestion(TCommandKind kind, std::size_t count, std::size_t skipped);

// Before the first original is destroyed: one answer for every file.
TText BatchFinalQuestion(std::size_t count);

// Asked when the first file of a batch decrypt opens only with `item`, not
// with the setting chosen in the list.
TText BatchOtherSettingQuestion(const TCipherItem& item);

// Asked when the window is closed while a command runs.
TText StopQuestion();
// Asked on Esc while a command runs: the window stays.
TText StopWorkQuestion();

// One file of the list as the batch left it.
struct TBatchFileReport {
  TText Name;
  // The file is of the kind the command works on (plain for Encrypt).
  bool Fits = true;
  TCommandOutcome Outcome = TCommandOutcome::NotStarted;
  // What the command said about the file, its boxes one after the other.
  TText Messages;
  // Not fitting because the name led to nothing when the batch checked it.
  bool Missing = false;
};

struct TBatchSummary {
  bool AnyFailed = false;
  TText Text;
};

// Done, skipped, failed and (when any) stopped, then each failed and each
// stopped file with what its command said (which names where the data is),
// then each skipped file and why.
TBatchSummary BatchSummary(TCommandKind kind, const std::vector<TBatchFileReport>& files,
                           TBatchEnd end);

// The batch's result as its dialog shows it: the counts (the summary's head),
// then one row per file in the list's order.
struct TBatchReportRow {
  TText Name, Folder, Result, Messages;
};
struct TBatchReport {
  bool AnyFailed = false;
  TText Counts;
  std::vector<TBatchReportRow> Rows;
};
TBatchReport BatchReport(TCommandKind kind, const std::vector<TBatchFileReport>& files,
                         TBatchEnd end);

// The list's column titles, in the order of a row.
std::vector<TText> BatchReportColumns();

// The report as one text for the clipboard: the counts, an empty line, the
// column titles, then each row, its cells separated by tabs.
TText BatchReportText(const TBatchReport& report);
