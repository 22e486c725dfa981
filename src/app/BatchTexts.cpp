/*
 * Turns the outcome of a batch into interface-language text in two shapes. BatchSummary gathers
 * the files into groups within one message. BatchReport makes one row per file, and
 * BatchReportText later flattens those rows for the clipboard. Both shapes start from CountsText
 * and sort files by the same tests on Fits, Outcome and Messages, so a change to one test has to
 * be made in CountsText, ResultText and BatchSummary alike. The remaining functions word the
 * questions and the file line; nothing here keeps state between calls.
 */
#include "app/BatchTexts.h"

#include "base/ShownName.h"
#include "platform/FileSystem.h"
#include "platform/Language.h"
#include "platform/Toolz.h"

namespace {

// The number is narrowed to int32_t, so it is right only up to 2,147,483,647.
TText Count(std::size_t n) {
  return IntText(int32_t(n));
}

// "1 file" / "3 files" in the interface language.
TText Files(std::size_t n) {
  // Only exactly 1 takes the singular; zero gives "0 files".
  return Count(n) + (n == 1 ? PickText(u" fil", u" file") : PickText(u" filer", u" files"));
}

// A file stopped at the user's request is counted as stopped, not failed: it
// is as it was.
bool IsFailure(TCommandOutcome outcome) {
  return outcome == TCommandOutcome::Rejected || outcome == TCommandOutcome::Failed;
}

// Names one after the other on a line of their own, after `title`.
void AddGroup(TText& text, const TText& title, const TText& names) {
  // An empty group adds nothing, not even its title, so callers can pass every group without
  // checking.
  if (!names.empty()) text += u"\n" + title + u" " + names;
}

void AddName(TText& names, const TText& name) {
  // The separator is chosen while `names` still holds the earlier names: "a.txt" and then "b.txt"
  // give "a.txt, b.txt", with no comma in front of the first.
  names += (names.empty() ? TText() : TText(u", ")) + ShownName(name);
}

// "\nNAME: what its command said", on a line of its own.
TText FileLine(const TBatchFileReport& file) {
  // The message keeps its own line breaks here, unlike in a report row.
  return u"\n" + ShownName(file.Name) + u": " + file.Messages;
}

// The summary's second line: why the files not begun were left; nothing when
// every file was begun.
TText WhyItEnded(TBatchEnd end) {
  // Each reason begins with its own line break, so the caller appends it directly and an empty
  // result leaves no blank line.
  switch (end) {
    case TBatchEnd::Finished: break;
    case TBatchEnd::Stopped:
      return PickText(u"\nAvbrutet på din begäran.", u"\nStopped at your request.");
    case TBatchEnd::FirstRejected:
      return PickText(
          u"\nDen första filen gick inte att öppna med detta lösenord och denna inställning, så "
          u"inga fler filer prövades.",
          u"\nThe first file did not open with this password and setting, so no other file was "
          u"tried.");
    case TBatchEnd::OutOfOpenFiles:
      return PickText(u"\nSystemet kan inte hålla fler filer öppna, så inga fler filer påbörjades.",
                      u"\nThe system cannot keep more files open, so no further file was "
                      u"started.");
  }
  return TText();
}

// The summary's head: done, skipped, failed and (when any) stopped, and why
// the files not begun were left.
TText CountsText(TCommandKind kind, const std::vector<TBatchFileReport>& files, TBatchEnd end) {
  std::size_t done = 0, failed = 0, stopped = 0;
  for (const TBatchFileReport& file : files) {
    // The outcome of a file that does not fit is ignored. A missing file is also left out only
    // through Fits, so whoever sets Missing must clear Fits too.
    if (!file.Fits) continue;
    if (file.Outcome == TCommandOutcome::Done) ++done;
    if (IsFailure(file.Outcome)) ++failed;
    if (file.Outcome == TCommandOutcome::Stopped) ++stopped;
  }
  // Skipped is the remainder: files that do not fit, are missing, were not begun or were passed
  // over. With 5 files, 2 done, 1 failed and none stopped it is 5 - 2 - 1 - 0 = 2. It cannot go
  // below zero, because a file raises at most one of the three counters.
  const std::size_t skipped = files.size() - done - failed - stopped;
  TText text = (kind == TCommandKind::Encrypt ? PickText(u"Krypterade: ", u"Encrypted: ")
                                              : PickText(u"Dekrypterade: ", u"Decrypted: ")) +
               Count(done) + PickText(u" av ", u" of ") + Files(files.size()) + u". " +
               PickText(u"Överhoppade: ", u"Skipped: ") + Count(skipped) + u". " +
               PickText(u"Misslyckade: ", u"Failed: ") + Count(failed) + u".";
  if (stopped > 0) text += PickText(u" Stoppade: ", u" Stopped: ") + Count(stopped) + u".";
  return text + WhyItEnded(end);
}

// What became of one file, in a word or a few.
TText ResultText(TCommandKind kind, const TBatchFileReport& file) {
  const bool encrypt = kind == TCommandKind::Encrypt;
  // This must come before the Fits test: a missing file does not fit either, and would otherwise
  // be called already encrypted or not encrypted.
  if (file.Missing) return PickText(u"Finns inte längre", u"No longer there");
  if (!file.Fits)
    return encrypt ? PickText(u"Redan krypterad", u"Already encrypted")
                   : PickText(u"Inte krypterad", u"Not encrypted");
  switch (file.Outcome) {
    case TCommandOutcome::Done:
      return encrypt ? PickText(u"Krypterad", u"Encrypted")
                     : PickText(u"Dekrypterad", u"Decrypted");
    case TCommandOutcome::Rejected:
    case TCommandOutcome::Failed: return PickText(u"Misslyckades", u"Failed");
    case TCommandOutcome::Stopped: return PickText(u"Stoppad", u"Stopped");
    default: break;
  }
  // For the remaining outcomes the message decides: a file nothing was said about was not begun,
  // one with a message was skipped. BatchSummary draws the same line.
  return file.Messages.empty()
             ? PickText(u"Inte påbörjad, lämnad som den var", u"Not started, left as it was")
             : PickText(u"Överhoppad", u"Skipped");
}

// A row's cell and a clipboard line hold no line break or tab of a message:
// each run of them becomes `gap`.
TText OnOneLine(const TText& text, const TText& gap = u" ") {
  TText line;
  // True while inside a run, so "a\r\n\tb" becomes "a b" with one gap, and an empty line in a
  // message vanishes as well.
  bool inGap = false;
  for (const char16_t c : text) {
    if (c == u'\n' || c == u'\r' || c == u'\t') {
      if (!inGap) line += gap;
      inGap = true;
    } else {
      line += c;
      inGap = false;
    }
  }
  return line;
}

}  // namespace

TText FileListLine(const std::vector<TText>& files, std::size_t shown) {
  TText line = Files(files.size()) + u":";
  for (std::size_t i = 0; i < files.size() && i < shown; ++i)
    line += (i == 0 ? u" " : u", ") + ShownName(SplitPath(files[i]).Name);
  // The ellipsis appears only when names were left out. For 3 files, `shown` 1 gives "3 files:
  // a.txt, …" and `shown` 0 gives "3 files: …".
  if (shown < files.size()) line += shown == 0 ? u" …" : u", …";
  return line;
}

TText FileCounterText(std::size_t number, std::size_t count) {
  return PickText(u"Fil ", u"File ") + Count(number) + PickText(u" av ", u" of ") + Count(count);
}

// Both numbers are printed as passed; `count` must already exclude the `skipped` files.
TText BatchQuestion(TCommandKind kind, std::size_t count, std::size_t skipped) {
  TText text = kind == TCommandKind::Encrypt ? PickText(Files(count) + u" kommer att krypteras.",
                                                        Files(count) + u" will be encrypted.")
                                             : PickText(Files(count) + u" kommer att dekrypteras.",
                                                        Files(count) + u" will be decrypted.");
  if (skipped > 0)
    text += PickText(u" " + Files(skipped) + u" i listan hoppas över.",
                     u" " + Files(skipped) + u" of the list will be skipped.");
  return text + PickText(u"\n\nFortsätta?", u"\n\nContinue?");
}

// The wording holds only once the first file's temporary file is complete and while every original
// still exists.
TText BatchFinalQuestion(std::size_t count) {
  return PickText(
      u"Den första filen är nu krypterad till en temporär fil; de andra följer en i "
      u"taget. Vill du fullfölja krypteringen av " +
          Files(count) +
          u" och förstöra varje originalfil och ersätta den med dess krypterade "
          u"temporära fil?",
      u"The first file is now encrypted to a temporary file; the others follow one "
      u"after the other. Would you like to complete the encryption of " +
          Files(count) +
          u" and destroy each original file and replace it with its encrypted "
          u"temporary file?");
}

TText BatchOtherSettingQuestion(const TCipherItem& item) {
  const TText caption = item.Caption;
  return PickText(
      u"Den första filen går att öppna med " + caption +
          u". Vill du dekryptera alla filerna med den inställningen?",
      u"The first file opens with " + caption + u". Decrypt all the files with that setting?");
}

namespace {

// What a stop leaves, after the question.
TText StopQuestionTail() {
  // Shared by both stop questions, so they promise the same about the file in progress.
  return PickText(
      u"\n\nFilen som bearbetas lämnas som den var; en fil vars original redan håller på att "
      u"förstöras görs klar först. Inga fler filer påbörjas.",
      u"\n\nThe file being worked on is left as it was; a file whose original is already being "
      u"destroyed is finished first. No further file is started.");
}

}  // namespace

TText StopQuestion() {
  return PickText(u"Arbetet pågår fortfarande. Vill du avbryta det och stänga fönstret?",
                  u"The work is still going on. Would you like to stop it and close the window?") +
         StopQuestionTail();
}

TText StopWorkQuestion() {
  return PickText(u"Arbetet pågår fortfarande. Vill du avbryta det?",
                  u"The work is still going on. Would you like to stop it?") +
         StopQuestionTail();
}

TBatchSummary BatchSummary(TCommandKind kind, const std::vector<TBatchFileReport>& files,
                           TBatchEnd end) {
  // Files with a message each get a line; those left alone for one reason
  // share one, so a long list stays a short box.
  TText failures, stops, skips, notes, unfit, missing, notStarted;
  for (const TBatchFileReport& file : files) {
    // Missing is tested before Fits for the same reason as in ResultText.
    if (file.Missing) {
      AddName(missing, file.Name);
    } else if (!file.Fits) {
      AddName(unfit, file.Name);
    } else if (file.Outcome == TCommandOutcome::Done) {
      // A file done without a message gets no line; it shows only in the counts.
      if (!file.Messages.empty()) notes += FileLine(file);
    } else if (IsFailure(file.Outcome)) {
      failures += FileLine(file);
    } else if (file.Outcome == TCommandOutcome::Stopped) {
      stops += FileLine(file);
    } else if (file.Messages.empty()) {
      AddName(notStarted, file.Name);
    } else {
      skips += FileLine(file);
    }
  }
  // The shared lines are added to `skips` before it is tested below, so the "Skipped" heading also
  // appears when no file has a line of its own there.
  AddGroup(skips,
           kind == TCommandKind::Encrypt ? PickText(u"Redan krypterade:", u"Already encrypted:")
                                         : PickText(u"Inte krypterade:", u"Not encrypted:"),
           unfit);
  AddGroup(skips, PickText(u"Finns inte längre:", u"No longer there:"), missing);
  AddGroup(skips,
           PickText(u"Inte påbörjade, lämnade som de var:", u"Not started, left as they were:"),
           notStarted);
  TBatchSummary summary;
  // FileLine never returns an empty text, so `failures` is empty exactly when no file failed, even
  // if a failed file had no message.
  summary.AnyFailed = !failures.empty();
  summary.Text = CountsText(kind, files, end);
  if (!failures.empty()) summary.Text += PickText(u"\n\nMisslyckade:", u"\n\nFailed:") + failures;
  if (!stops.empty()) summary.Text += PickText(u"\n\nStoppade:", u"\n\nStopped:") + stops;
  if (!skips.empty()) summary.Text += PickText(u"\n\nÖverhoppade:", u"\n\nSkipped:") + skips;
  if (!notes.empty())
    summary.Text += PickText(u"\n\nKlara, med en anmärkning:", u"\n\nDone, with a note:") + notes;
  return summary;
}

TBatchReport BatchReport(TCommandKind kind, const std::vector<TBatchFileReport>& files,
                         TBatchEnd end) {
  TBatchReport report;
  report.Counts = CountsText(kind, files, end);
  for (const TBatchFileReport& file : files) {
    // Fits is required here as in CountsText, so the flag agrees with the failed count.
    report.AnyFailed = report.AnyFailed || (file.Fits && IsFailure(file.Outcome));
    const TPathParts parts = SplitPath(file.Name);
    // The real path is split first and each part is then made showable. The values follow the
    // field order of TBatchReportRow.
    report.Rows.push_back({ShownName(parts.Name), ShownName(parts.Folder), ResultText(kind, file),
                           OnOneLine(file.Messages)});
  }
  return report;
}

// Titles and cells are matched by position alone, so a change of order here needs the same change
// in BatchReportText's row.
std::vector<TText> BatchReportColumns() {
  return {PickText(u"Namn", u"Name"), PickText(u"Mapp", u"Folder"),
          PickText(u"Vad som hände", u"What happened"),
          PickText(u"Var dess data finns", u"Where its data is")};
}

TText BatchReportText(const TBatchReport& report) {
  const auto line = [](const std::vector<TText>& cells) {
    TText text;
    // The tab goes before every cell but the first, so a line has no trailing tab and an empty
    // cell still keeps its column.
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? u"\t" : u"") + cells[i];
    return text + u"\r\n";
  };
  // The counts may hold a second line saying why the batch ended; its "\n" becomes "\r\n" here, to
  // match the other line ends.
  TText text = OnOneLine(report.Counts, u"\r\n") + u"\r\n\r\n" + line(BatchReportColumns());
  for (const TBatchReportRow& row : report.Rows)
    text += line({row.Name, row.Folder, row.Result, row.Messages});
  return text;
}
