// The checks every command makes before it touches anything.
#include "commands/CommandChecks.h"

#include "base/ShownName.h"

#include "commands/FileProblemText.h"
#include "commands/LeftWorkFile.h"
#include "crypto/CipherItems.h"
#include "platform/Language.h"
#include "platform/Toolz.h"

namespace {

// Declared ahead because DescribeTwinName, which stands above its definition, asks it too.
bool WorkFileIsThere(TCommandJob& job);

// Shows the text in the user's language, with no technical cause, and returns true, so that a
// check can end with "return Refuse(...)". The outcome is not touched here: it stays Refused, as
// RefuseInvalidRequest sets it before its first check.
bool Refuse(TCommandUi& ui, const TText& swedish, const TText& english) {
  ui.ErrorBox(PickText(swedish, english), "");
  return true;
}

// The text starts with a space because it is joined to a finished sentence. It is already in the
// user's language when it is added to both texts of a refusal; Refuse then picks the text in that
// same language.
TText NewNameHint() {
  return PickText(u" Skriv resultatet till ett nytt namn i stället (i kommandoraden: -o NYTTNAMN).",
                  u" Write the result to a new name instead (command line: -o NEWNAME).");
}

// Replacing a file in place moves it aside and deletes it: a file this run
// may not move or delete is refused before any work, so nothing of it is
// overwritten and no work is lost.
bool RefuseUnremovable(TCommandUi& ui, TCommandJob& job) {
  const TText name = u"\"" + job.InputName() + u"\"";
  // The input's own folder is asked, not the result's, because the input is what would be moved
  // aside. Each reason has a text of its own, since what the user can do about it differs.
  switch (job.InputFolder()->RemovalOf(job.InputEntry())) {
    case TRemoval::Allowed: return false;
    case TRemoval::FolderDenied:
      return Refuse(ui,
                    name +
                        u" kan inte ersättas på plats: dess mapp kan inte ändras (den ligger på "
                        u"en skrivskyddad disk, eller så saknar du rätt att ändra i den), så "
                        u"filen kan inte flyttas undan och tas bort." +
                        NewNameHint(),
                    name +
                        u" cannot be replaced in place: its folder cannot be changed (it is on a "
                        u"read-only disk, or you lack the right to change it), so the file cannot "
                        u"be moved aside and deleted." +
                        NewNameHint());
    case TRemoval::OthersFile:
      return Refuse(ui,
                    name +
                        u" tillhör en annan användare i en mapp där bara filens ägare får "
                        u"flytta eller ta bort den (mappens sticky-bit), så den ersätts inte på "
                        u"plats." +
                        NewNameHint(),
                    name +
                        u" belongs to another user, in a folder where only a file's owner may "
                        u"move or delete it (the folder's sticky bit), so it is not replaced in "
                        u"place." +
                        NewNameHint());
    case TRemoval::Protected:
      return Refuse(ui,
                    name +
                        u" eller dess mapp är markerad som oföränderlig eller som endast för "
                        u"tillägg, så filen kan inte flyttas eller tas bort och ersätts inte på "
                        u"plats." +
                        NewNameHint(),
                    name +
                        u" or its folder is marked immutable or append-only, so the file cannot "
                        u"be moved or deleted and is not replaced in place." +
                        NewNameHint());
    case TRemoval::Denied:
      return Refuse(ui,
                    u"Du saknar rätt att ta bort " + name +
                        u" (varken dess åtkomstlista eller mappens tillåter det), så den ersätts "
                        u"inte på plats." +
                        NewNameHint(),
                    u"You lack the right to delete " + name +
                        u" (neither its access list nor its folder's allows it), so it is not "
                        u"replaced in place." +
                        NewNameHint());
    // Here closing the other program is enough, so the text offers a new try besides the new name.
    case TRemoval::InUse:
      return Refuse(ui,
                    name +
                        u" används av ett annat program som inte låter den flyttas eller tas "
                        u"bort, så den ersätts inte på plats. Stäng programmet och försök igen." +
                        NewNameHint(),
                    name +
                        u" is in use by another program that does not let it be moved or "
                        u"deleted, so it is not replaced in place. Close that program and try "
                        u"again." +
                        NewNameHint());
  }
  // Reached only by a value that no case names; it does not refuse the file.
  return false;
}

// "<name>.TMP" must be a name the folder takes: a name near the system's
// limit would fail only after all the work.
bool RefuseLongWorkName(TCommandUi& ui, TCommandJob& job) {
  // The work file's name is measured, not the result's, because it can be the longer one. Where a
  // folder takes 255 characters, a name of 252 without an extension fits, but with ".TMP" it needs
  // 256. The result's folder is asked because the work file is made there.
  if (job.ResultFolder().NameFits(job.Work().Entry())) return false;
  const TText result = u"\"" + job.ResultName() + u"\"";
  const TText work = u"\"" + job.WorkName() + u"\"";
  return Refuse(ui,
                u"Namnet " + result + u" är för långt: dess temporära fil " + work +
                    u" får inte plats i mappen, som bara tar namn av en viss längd. Skriv "
                    u"resultatet till ett kortare namn (i kommandoraden: -o NYTTNAMN) eller byt "
                    u"först namn på filen.",
                u"The name " + result + u" is too long: its temporary file " + work +
                    u" would not fit in the folder, which takes names of a limited length. "
                    u"Write the result to a shorter name (command line: -o NEWNAME), or rename "
                    u"the file first.");
}

// A run whose file system moves by a second name that is then dropped (no
// RENAME_NOREPLACE) and that died in between leaves the file with two names.
// The second one is the run's own: its work file, or the name it moved the
// overwritten original to. Told as what it is, not as a hard link of the user's.
bool DescribeTwinName(TCommandUi& ui, TCommandJob& job, const TFileStamp& stamp,
                      bool passwordUsable) {
  TFolder& folder = *job.InputFolder();
  const TText name = u"\"" + job.InputName() + u"\"";
  const TText work = u"\"" + job.WorkName() + u"\"";
  // When the work file's name cannot be looked up, that only rules out the first kind of twin. The
  // error is therefore kept from the caller and the search goes on below.
  try {
    // That a work file exists is not enough: it must be the same file as the input. One with
    // content of its own does not match here and is left to the checks that follow.
    if (folder.StampOf(job.Work().Entry()).IsSameFile(stamp))
      return Refuse(
          ui,
          name + u" och den temporära filen " + work +
              u" är två namn på samma fil: en körning avbröts medan den flyttade sitt "
              u"resultat på plats. Filen är hel och innehåller dina data. Ta bort namnet " +
              work + u" (filen finns kvar under " + name + u") och försök sedan igen.",
          name + u" and the temporary file " + work +
              u" are two names of one file: a run was interrupted while it moved its "
              u"result into place. The file is whole and holds your data. Remove the "
              u"name " +
              work + u" (the file stays under " + name + u"), then try again.");
  } catch (const TFileError&) {
    // No work file: the second name is looked for among the set-aside ones.
  }
  const TText aside = LeftAsideTwin(job, stamp);
  // The text below says that the data is in the temporary file, so it is shown only when that file
  // is there too. Otherwise the answer is false, and the caller tells of the two names as ordinary
  // hard links.
  if (aside.empty() || !WorkFileIsThere(job)) return false;
  DescribeLeftWorkFile(
      ui, job, passwordUsable,
      PickText(name + u" och " + u"\"" + ShownName(job.InputFolderName(aside)) + u"\"" +
                   u" är två namn på samma fil: en körning som krypterade den "
                   u"på plats avbröts medan den flyttade undan originalet, som "
                   u"den redan hade skrivit över med slumpmässiga byte. Dina "
                   u"data finns i den temporära filen. ",
               name + u" and " + u"\"" + ShownName(job.InputFolderName(aside)) + u"\"" +
                   u" are two names of one file: a run that was encrypting it "
                   u"in place was interrupted while it moved the original "
                   u"aside, which it had already overwritten with random "
                   u"bytes. Your data is in the temporary file. "));
  return true;
}

// A file replaced in place must be one ordinary file with one name, that may
// be written: a link's target, a second name's content or a read-only file
// would be changed behind the user's back.
bool RefuseInPlace(TCommandUi& ui, TCommandJob& job, bool passwordUsable) {
  TFolder& folder = *job.InputFolder();
  const TText& name = job.InputName();
  const TText newName = NewNameHint();
  // Asked before the stamp is taken, so that a link is told as a link, and the link count and
  // read-only mark below belong to an entry that is not one.
  if (folder.IsLink(job.InputEntry()))
    return Refuse(ui,
                  u"\"" + name +
                      u"\" är en länk till en annan fil och ersätts inte på plats; välj filen "
                      u"den pekar på." +
                      newName + u" Länken läses då och lämnas som den är.",
                  u"\"" + name +
                      u"\" is a link to another file and is not replaced in place; choose the "
                      u"file it points to." +
                      newName + u" The link is then read through and left as it is.");
  // One stamp serves the tests below, so the link count, the identity and the read-only mark come
  // from the same look at the file.
  const TFileStamp stamp = folder.StampOf(job.InputEntry());
  // A second name left by an interrupted run is looked for first, because it has its own way out.
  // If none is found, the same count leads to the hard link refusal below; a file with one name
  // skips both.
  if (stamp.Links > 1 && DescribeTwinName(ui, job, stamp, passwordUsable)) return true;
  if (stamp.Links > 1)
    return Refuse(ui,
                  u"\"" + name +
                      u"\" har flera namn (hårda länkar). Att ersätta den på plats skulle "
                      u"ändra innehållet under de andra namnen." +
                      newName,
                  u"\"" + name +
                      u"\" has more than one name (hard links). Replacing it in place would "
                      u"change what its other names hold." +
                      newName);
  // Comes after the names, so a read-only file with several names is refused for its names:
  // clearing the mark would not have been enough.
  if (stamp.ReadOnly)
    return Refuse(ui,
                  u"\"" + name +
                      u"\" är skrivskyddad och ersätts inte på plats. Ta bort skrivskyddet "
                      u"först." +
                      newName,
                  u"\"" + name +
                      u"\" is read-only and is not replaced in place. Clear its read-only "
                      u"attribute first." +
                      newName);
  return false;
}

// A work file is there already: another run is writing it right now, or an
// earlier run left it.
bool RefuseExistingWorkFile(TCommandUi& ui, TCommandJob& job, bool passwordUsable) {
  TFolder& folder = job.ResultFolder();
  // The lock tells the two cases apart, so it is asked before the file is described: advice for a
  // file left behind would be wrong for one that is still being written.
  if (folder.IsLocked(job.Work().Entry()))
    return Refuse(ui,
                  u"En annan körning arbetar med " + job.InputName() +
                      u" just nu (dess temporära fil " + job.WorkName() +
                      u" används). Vänta tills den är klar och försök sedan igen.",
                  u"Another run is working on " + job.InputName() +
                      u" right now (its temporary "
                      u"file " +
                      job.WorkName() + u" is in use). Wait until it has finished, then try again.");
  DescribeLeftWorkFile(ui, job, passwordUsable);
  return true;
}

// A folder that cannot be opened holds no work file; the step that needs the
// folder reports it.
bool WorkFileIsThere(TCommandJob& job) {
  try {
    TFolder& folder = job.ResultFolder();
    // A link at this name counts as a work file even when its kind comes back as Missing, since
    // the name is taken all the same.
    return folder.KindOf(job.Work().Entry()) != TPathKind::Missing ||
           folder.IsLink(job.Work().Entry());
  } catch (const TFileError&) {
    return false;
  }
}

}  // namespace

// Returns true when the command must not go on, after telling the user why. The outcome is then
// Refused, or Failed when a file error ended the checks. It is set to Refused on a false return as
// well, so only the returned value tells whether the request passed. The order of the checks
// decides which problem is named when there are several: first the input, then the password, a
// work file in the way, the result's name, and last the setting.
bool RefuseInvalidRequest(TCommandUi& ui, TCommandJob& job, TCommandKind kind,
                          TCommandOutcome& outcome) {
  outcome = TCommandOutcome::Refused;
  const TCommandRequest& request = job.Request();
  const TPathKind input = job.InputKind();
  const TText& name = job.InputName();
  if (input == TPathKind::Folder)
    return Refuse(ui, u"\"" + name + u"\" är en mapp. Ange en fil.",
                  u"\"" + name + u"\" is a folder. Specify a file.");
  // Must come before the signature is read: opening a pipe or reading from it can wait for a
  // writer that never comes.
  if (input == TPathKind::Special)
    return Refuse(
        ui,
        u"\"" + name + u"\" är ingen vanlig fil (en pipe eller en enhet) och kan inte användas.",
        u"\"" + name + u"\" is not an ordinary file (a pipe or a device) and cannot be used.");

  // Worked out this early because a left work file can be described before the password has been
  // checked. It gathers what the later checks ask of the password and the setting, without
  // refusing anything itself.
  const bool passwordUsable = !request.Password.empty() &&
                              request.Password == request.RepeatPassword &&
                              !HasNonAnsiChars(request.Password) && request.CipherIndex >= 0 &&
                              request.CipherIndex < CipherItemCount;
  // A verify makes no work file and replaces nothing, so the checks of those are skipped for it.
  const bool writes = kind != TCommandKind::Verify;
  // Stays false for an input that is missing or a broken link, which then takes the same path as a
  // file with the wrong signature.
  bool fitsCommand = false;
  try {
    // Only for an input that exists: a missing one must get as far as the search for a work file
    // that may hold its data.
    if (input == TPathKind::File && writes && RefuseLongWorkName(ui, job)) return true;
    // Comes before the signature is read: an original that a broken-off run has overwritten and
    // given a second name would otherwise be judged by its random bytes.
    if (input == TPathKind::File && writes && job.InPlace() &&
        RefuseInPlace(ui, job, passwordUsable))
      return true;
    // Encrypting needs a file without the signature, the other two commands one with it. For a
    // signed file an encrypt compares true with false and does not fit, while a decrypt compares
    // true with true and does.
    if (input == TPathKind::File)
      fitsCommand = job.InputStartsWithSignature() == (kind != TCommandKind::Encrypt);
    if (!fitsCommand) {
      // After a crash the named file may be gone or overwritten while the work
      // file beside it holds the data.
      if (writes && WorkFileIsThere(job)) return RefuseExistingWorkFile(ui, job, passwordUsable);
      // A missing file and an encrypted one both end here, so the text names both conditions.
      if (kind == TCommandKind::Encrypt)
        return Refuse(ui, u"Ange en existerande fil som inte redan är krypterad.",
                      u"Specify an existing file that is not already encrypted.");
      return Refuse(ui, u"Ange en existerande fil som är krypterad.",
                    u"Specify an existing file that is encrypted.");
    }
    // Asked before the two are compared, so that an empty repeat is told as a missing password and
    // not as a mismatch. It holds for each of the three commands, so a decrypt or verify needs
    // both fields filled too.
    if (request.Password.empty() || request.RepeatPassword.empty())
      return Refuse(ui, u"Ange lösenordet.", u"Specify the password.");
    // Both fields are tested before they are compared, so a character that is not allowed in just
    // one of them is named as the problem.
    if (HasNonAnsiChars(request.Password) || HasNonAnsiChars(request.RepeatPassword))
      return Refuse(ui, u"Lösenordet får endast innehålla ANSI-tecken.",
                    u"The password can only contain ANSI chars.");
    if (request.Password != request.RepeatPassword)
      return Refuse(ui, u"Lösenorden matchar inte.", u"Passwords do not match.");
    // Here the input does fit the command, but the run would need the work file's name for itself.
    // The password has passed by now, so passwordUsable can be false only because of the setting's
    // index.
    if (writes && WorkFileIsThere(job)) return RefuseExistingWorkFile(ui, job, passwordUsable);
    // RefuseInPlace has already made sure of one ordinary, writable file with one name. What
    // remains is whether it may be moved and deleted, which is a separate right.
    if (writes && job.InPlace() && RefuseUnremovable(ui, job)) return true;
    // A result with a name of its own must not replace anything. Of the kinds listed, only Missing
    // can leave the switch without a refusal.
    if (!job.InPlace()) {
      const TText output = u" \"" + job.ResultName() + u"\"";
      switch (job.ResultFolder().KindOf(job.ResultEntry())) {
        case TPathKind::Missing:
          // A name reported as Missing can still be a link. It then falls through to the refusal
          // below, because the name is taken although nothing was found behind it.
          if (!job.ResultFolder().IsLink(job.ResultEntry())) break;
          [[fallthrough]];
        case TPathKind::Special:
        case TPathKind::BrokenLink:
          return Refuse(
              ui,
              u"Utdatanamnet" + output + u" är redan upptaget (av en länk eller en specialfil).",
              u"The output name" + output + u" is already taken (by a link or a special file).");
        case TPathKind::File:
          return Refuse(ui, u"Utdatafilen" + output + u" finns redan.",
                        u"The output file" + output + u" already exists.");
        case TPathKind::Folder:
          return Refuse(ui, u"Utdatanamnet" + output + u" är en mapp. Ange ett nytt filnamn.",
                        u"The output name" + output + u" is a folder. Specify a new file name.");
      }
    }
  } catch (const TFileError& error) {
    // A run that is destroying the file holds it: nothing is read meanwhile.
    if (error.Kind == TFileErrorKind::Locked)
      return Refuse(ui,
                    u"En annan körning arbetar med " + job.InputName() +
                        u" just nu. Vänta tills den är klar och försök sedan igen.",
                    u"Another run is working on " + job.InputName() +
                        u" right now. Wait until it has finished, then try again.");
    // A file that cannot be read is never taken for a plain one.
    ui.ErrorBox(FileProblemText(error) + PickText(u" Inget har ändrats.", u" Nothing was changed."),
                error.what());
    // The request was not found wrong; a file could not be examined, so this counts as a failure.
    // True is still returned, so that the command does not go on.
    outcome = TCommandOutcome::Failed;
    return true;
  }
  // Indexes count from 0, so both -1 and CipherItemCount itself are refused. This comes last, so a
  // left work file is told of before a missing setting.
  if (request.CipherIndex < 0 || request.CipherIndex >= CipherItemCount)
    return Refuse(ui, u"Välj en krypteringsalgoritm.", u"Choose an encryption algorithm.");
  return false;
}
