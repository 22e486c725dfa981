#include "commands/Commands.h"

#include <exception>

#include "base/Wipe.h"
#include "commands/CommandBodies.h"
#include "commands/CommandChecks.h"
#include "commands/CommandProgress.h"
#include "commands/CommandReports.h"
#include "platform/Language.h"

TCommandRequest::~TCommandRequest() {
  for (TText* text : {&Password, &RepeatPassword})
    if (!text->empty()) SecureWipe(&(*text)[0], text->size() * sizeof(char16_t));
}

TCommandOutcome RunCommand(TCommandKind kind, TCommandUi& ui, TFileSystem& fs,
                           const TCommandRequest& request) {
  try {
    switch (kind) {
      case TCommandKind::Encrypt: return EncryptCommand(ui, fs, request);
      case TCommandKind::Decrypt: return DecryptCommand(ui, fs, request);
      case TCommandKind::Verify: return VerifyCommand(ui, fs, request);
    }
  } catch (const std::exception& error) {
    ui.ErrorBox(PickText(u"Ett fel uppstod. Filen är oförändrad.",
                         u"An error occurred. The file is unchanged."),
                error.what());
  }
  return TCommandOutcome::Failed;
}

TCommandOutcome RunCommandFrame(TCommandUi& ui, TCommandJob& job, TCommandKind kind,
                                const std::function<void(TCommandWork&)>& work) {
  TCommandOutcome refused;
  if (RefuseInvalidRequest(ui, job, kind, refused)) return refused;
  if (kind != TCommandKind::Verify && !ui.Confirm(TQuestion::Begin, TText()))
    return TCommandOutcome::Cancelled;

  ui.BeginWork();
  TCommandWork done;
  try {
    work(done);
  } catch (const std::exception& error) {
    // The steps that change the user's file report their own failures, so
    // the file is intact here; the command's work file goes.
    done.Outcome =
        kind == TCommandKind::Decrypt
            ? ReportFailureAndCleanUp(ui, job.Work(), error, u"Den krypterade filen är oförändrad.",
                                      u"The encrypted file is unchanged.")
            : ReportFailureAndCleanUp(ui, job.Work(), error, u"Filen är oförändrad.",
                                      u"The file is unchanged.");
  }

  ClearLines(ui);
  ui.WorkEnded();
  if (done.Outcome == TCommandOutcome::Done && kind != TCommandKind::Verify)
    ShowSpeedReport(ui, done.Bytes, done.StartTick, done.EndTick, kind,
                    ProtectionLossText(done.ProtectionLost, job.ResultName()));
  ui.CommandEnded();
  return done.Outcome;
}
