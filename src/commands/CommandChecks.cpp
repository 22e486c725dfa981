// The checks every command makes before it touches anything.
#include "commands/CommandChecks.h"

#include "commands/FileProblemText.h"
#include "commands/LeftWorkFile.h"
#include "crypto/CipherItems.h"
#include "platform/Language.h"
#include "platform/Toolz.h"

namespace {

bool Refuse(TCommandUi& ui, const TText& swedish, const TText& english) {
  ui.ErrorBox(PickText(swedish, english), "");
  return true;
}

// A file replaced in place must be one ordinary file with one name, that may
// be written: a link's target, a second name's content or a read-only file
// would be changed behind the user's back.
bool RefuseInPlace(TCommandUi& ui, TCommandJob& job) {
  TFolder& folder = *job.InputFolder();
  const TText& name = job.InputName();
  const TText newName =
      PickText(u" Skriv resultatet till ett nytt namn i stället (i kommandoraden: -o NYTTNAMN).",
               u" Write the result to a new name instead (command line: -o NEWNAME).");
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
  const TFileStamp stamp = folder.StampOf(job.InputEntry());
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
    return folder.KindOf(job.Work().Entry()) != TPathKind::Missing ||
           folder.IsLink(job.Work().Entry());
  } catch (const TFileError&) {
    return false;
  }
}

}  // namespace

bool RefuseInvalidRequest(TCommandUi& ui, TCommandJob& job, TCommandKind kind,
                          TCommandOutcome& outcome) {
  outcome = TCommandOutcome::Refused;
  const TCommandRequest& request = job.Request();
  const TPathKind input = job.InputKind();
  const TText& name = job.InputName();
  if (input == TPathKind::Folder)
    return Refuse(ui, u"\"" + name + u"\" är en mapp. Ange en fil.",
                  u"\"" + name + u"\" is a folder. Specify a file.");
  if (input == TPathKind::Special)
    return Refuse(
        ui,
        u"\"" + name + u"\" är ingen vanlig fil (en pipe eller en enhet) och kan inte användas.",
        u"\"" + name + u"\" is not an ordinary file (a pipe or a device) and cannot be used.");

  const bool passwordUsable = !request.Password.empty() &&
                              request.Password == request.RepeatPassword &&
                              !HasNonAnsiChars(request.Password) && request.CipherIndex >= 0 &&
                              request.CipherIndex < CipherItemCount;
  const bool writes = kind != TCommandKind::Verify;
  bool fitsCommand = false;
  try {
    if (input == TPathKind::File && writes && job.InPlace() && RefuseInPlace(ui, job)) return true;
    if (input == TPathKind::File)
      fitsCommand = job.InputStartsWithSignature() == (kind != TCommandKind::Encrypt);
    if (!fitsCommand) {
      // After a crash the named file may be gone or overwritten while the work
      // file beside it holds the data.
      if (writes && WorkFileIsThere(job)) return RefuseExistingWorkFile(ui, job, passwordUsable);
      if (kind == TCommandKind::Encrypt)
        return Refuse(ui, u"Ange en existerande fil som inte redan är krypterad.",
                      u"Specify an existing file that is not already encrypted.");
      return Refuse(ui, u"Ange en existerande fil som är krypterad.",
                    u"Specify an existing file that is encrypted.");
    }
    if (request.Password.empty() || request.RepeatPassword.empty())
      return Refuse(ui, u"Ange lösenordet.", u"Specify the password.");
    if (HasNonAnsiChars(request.Password) || HasNonAnsiChars(request.RepeatPassword))
      return Refuse(ui, u"Lösenordet får endast innehålla ANSI-tecken.",
                    u"The password can only contain ANSI chars.");
    if (request.Password != request.RepeatPassword)
      return Refuse(ui, u"Lösenorden matchar inte.", u"Passwords do not match.");
    if (writes && WorkFileIsThere(job)) return RefuseExistingWorkFile(ui, job, passwordUsable);
    if (!job.InPlace()) {
      const TText output = u" \"" + job.ResultName() + u"\"";
      switch (job.ResultFolder().KindOf(job.ResultEntry())) {
        case TPathKind::Missing:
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
    // A file that cannot be read is never taken for a plain one.
    ui.ErrorBox(FileProblemText(error) + PickText(u" Inget har ändrats.", u" Nothing was changed."),
                error.what());
    outcome = TCommandOutcome::Failed;
    return true;
  }
  if (request.CipherIndex < 0 || request.CipherIndex >= CipherItemCount)
    return Refuse(ui, u"Välj en krypteringsalgoritm.", u"Choose an encryption algorithm.");
  return false;
}
