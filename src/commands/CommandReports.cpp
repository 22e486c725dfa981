/*
 * Builds the closing messages of a command in Swedish and English and hands them to the front end
 * through ErrorBox and DoneBox. ReportFailureAndCleanUp and RemoveWorkFile first try to drop the
 * work file, because what they say depends on whether it could go. ProtectionLossText shows
 * nothing itself: its text is meant as the note of ShowSpeedReport. No state is kept between
 * calls; the job, work file or folder comes in as an argument.
 */
#include "commands/CommandReports.h"

#include "base/ShownName.h"
#include "commands/CommandProgress.h"
#include "commands/FileProblemText.h"
#include "platform/Language.h"
#include "platform/Toolz.h"

void ShowSpeedReport(TCommandUi& ui, int64_t bytes, uint32_t startTick, uint32_t endTick,
                     TCommandKind kind, const TText& note) {
  // Unsigned subtraction gives the right span even when the tick counter wraps once in between:
  // start 4294967290 and end 10 give 16 ms.
  const uint32_t milliseconds = endTick - startTick;
  // Bytes go to MB by 1024 twice, milliseconds to seconds by 1000: 52428800 bytes in 2000 ms is 50
  // / 2 = 25. A span of 0 ms shows 0 rather than dividing by zero.
  const double speed =
      milliseconds == 0 ? 0.0 : double(bytes) / 1024 / 1024 / (double(milliseconds) / 1000);
  const TText number = FormatTwoDecimals(speed);
  if (kind == TCommandKind::Encrypt)
    ui.DoneBox(PickText(u"Klart! Hastighet för krypteringen: " + number + u" MB / sekund.",
                        u"Done! Speed for the encryption: " + number + u" MB / second."),
               note);
  else
    ui.DoneBox(PickText(u"Klart! Hastighet för dekrypteringen: " + number + u" MB / sekund.",
                        u"Done! Speed for the decryption: " + number + u" MB / second."),
               note);
}

bool RemoveWorkFile(TCommandUi& ui, TWorkFile& work) {
  // Discard tells only whether it worked, so the message has a name to give but no technical
  // detail.
  if (work.Discard()) return true;
  const TText name = ShownName(work.Name());
  ui.ErrorBox(PickText(u"Den temporära filen kunde inte tas bort: " + name,
                       u"The temporary file could not be removed: " + name),
              "");
  return false;
}

TCommandOutcome ReportFailureAndCleanUp(TCommandUi& ui, TWorkFile& work,
                                        const std::exception& error, const TText& intactSv,
                                        const TText& intactEn) {
  // No percentage of the failed phase stays in view behind the message.
  ClearLines(ui);
  // This has to come before the text is built: the sentence naming the work file is added only if
  // the file stayed.
  const bool removed = work.Discard();
  // The exception's dynamic type decides the wording and the outcome. A stop is told apart first;
  // a TFileError gets the text for its problem; any other exception gets the general sentence,
  // with its what() as the detail.
  const bool stopped = dynamic_cast<const TStopRequested*>(&error) != nullptr;
  TText text;
  if (stopped)
    text = PickText(u"Avbrutet.", u"Stopped.");
  else if (const auto* fileError = dynamic_cast<const TFileError*>(&error))
    text = FileProblemText(*fileError);
  else
    text = PickText(u"Ett fel uppstod.", u"An error occurred.");
  text += u" " + PickText(intactSv, intactEn);
  if (!removed)
    text += PickText(u" Den ofullständiga temporära filen kunde inte tas bort; ta bort den själv: ",
                     u" The incomplete temporary file could not be removed; delete it yourself: ") +
            ShownName(work.Name());
  // A stop has no technical cause to add: "Stopped." says it in the run's language.
  ui.ErrorBox(text, stopped ? std::string() : std::string(error.what()));
  return stopped ? TCommandOutcome::Stopped : TCommandOutcome::Failed;
}

void FlushFolderOrWarn(TCommandUi& ui, TFolder& folder, const TText& name) {
  // A TFileError ends here as a warning, so the caller goes on just as after a flush that worked.
  // Other exceptions pass through.
  try {
    folder.Flush();
  } catch (const TFileError& error) {
    ui.ErrorBox(PickText(u"Filen är klar som " + name +
                             u", men mappen kunde inte skrivas till disken. Ett strömavbrott "
                             u"inom kort kan ångra ändringen.",
                         u"The file is done as " + name +
                             u", but its folder could not be written to the disk. A power cut "
                             u"in the next moments could undo the change."),
                error.what());
  }
}

// `lost` is a set of bits. Owner and attributes together give " Note: X could not be given the
// original's owner, file attributes; ...", in the order of the table. The group has a sentence of
// its own, as its consequence differs. Each sentence begins with a space because the text is
// appended to a report.
TText ProtectionLossText(unsigned lost, const TText& resultName) {
  if (lost == ProtectionKept) return TText();
  const struct {
    unsigned Part;
    const char16_t* Swedish;
    const char16_t* English;
  } kParts[] = {
      {ProtectionOwner, u"ägare", u"owner"},
      {ProtectionAccessList, u"åtkomstlista", u"access list"},
      {ProtectionExtended, u"utökade attribut", u"extended attributes"},
      {ProtectionAttributes, u"filattribut", u"file attributes"},
  };
  // Both lists grow in the same step, so sv.empty() answers for the English one too. The first
  // part brings a leading space and later ones a comma, which is why the sentence has no space
  // before the list.
  TText sv, en;
  for (const auto& part : kParts) {
    if (!(lost & part.Part)) continue;
    sv += (sv.empty() ? u" " : u", ") + TText(part.Swedish);
    en += (en.empty() ? u" " : u", ") + TText(part.English);
  }
  TText text;
  if (!sv.empty())
    text = PickText(u" Observera: " + resultName + u" kunde inte få originalets" + sv +
                        u"; den har dina egna i stället. Kontrollera vem som kan läsa den.",
                    u" Note: " + resultName + u" could not be given the original's" + en +
                        u"; it has your own instead. Check who can read it.");
  // The group it has instead is another one (yours, or its folder's), which
  // the copy gives no rights.
  if (lost & ProtectionGroup)
    text += sv.empty() ? PickText(u" Observera: " + resultName +
                                      u" kunde inte få originalets grupp, så gruppen den har i "
                                      u"stället har ingen åtkomst till den.",
                                  u" Note: " + resultName +
                                      u" could not be given the original's group, so the group it "
                                      u"has instead has no access to it.")
                       : PickText(
                             u" Den kunde inte heller få originalets grupp, så gruppen den "
                             u"har i stället har ingen åtkomst till den.",
                             u" Nor could it be given the original's group, so the group it "
                             u"has instead has no access to it.");
  return text;
}

bool ReportResultFolderMoved(TCommandUi& ui, TCommandJob& job) {
  // False covers two cases: the folder is still at its name, or the check itself failed for
  // another reason. Only the kind Changed proves a move and leads to a message.
  try {
    job.CheckResultFolderStillNamed();
    return false;
  } catch (const TFileError& error) {
    // A check that could not be made says nothing against the result, which
    // went into place in the folder that was held.
    if (error.Kind != TFileErrorKind::Changed) return false;
    ui.ErrorBox(
        PickText(u"Resultatet är klart, men dess mapp flyttades eller ersattes av ett "
                 u"annat program under arbetet: det ligger i den flyttade mappen och "
                 u"inte under namnet " +
                     job.ResultName() + u". Inget i den mapp som nu har det namnet har rörts.",
                 u"The result is done, but its folder was moved or replaced by another "
                 u"program while the command ran: it is in the folder that was moved, "
                 u"not at the name " +
                     job.ResultName() +
                     u". Nothing in the folder that now has that name was touched."),
        error.what());
    return true;
  }
}
