/*
 * Runs one command from request to outcome: it builds the job, refuses an invalid request, asks
 * the first question, does the work and reports. The work functions fill a TCommandWork, whose
 * outcome, times and losses feed the closing report. Exceptions from the work are turned into an
 * outcome inside, so the front end still gets WorkEnded and CommandEnded after BeginWork.
 */
#include "commands/Commands.h"

#include <exception>

#include "base/Wipe.h"
#include "commands/CommandBodies.h"
#include "commands/CommandChecks.h"
#include "commands/CommandProgress.h"
#include "commands/CommandReports.h"
#include "platform/Language.h"

TCommandRequest::~TCommandRequest() {
  // Both passwords are overwritten before their strings release the memory, whichever way the
  // request ends.
  for (TText* text : {&Password, &RepeatPassword})
    if (!text->empty()) SecureWipe(&(*text)[0], text->size() * sizeof(char16_t));
}

TCommandOutcome RunCommand(TCommandKind kind, TCommandUi& ui, TFileSystem& fs,
                           const TCommandRequest& request) {
  try {
    TCommandJob job(
        fs, request,
        kind == TCommandKind::Decrypt ? TWorkContent::PlainText : TWorkContent::Encrypted);
    TCommandOutcome refused;
    // Refusal and Cancelled return before BeginWork, so a front end sees no end of work for them.
    if (RefuseInvalidRequest(ui, job, kind, refused)) return refused;
    // Verify starts without a question; the short-circuit keeps Confirm from being called for it.
    if (kind != TCommandKind::Verify && !ui.Confirm(TQuestion::Begin, TText()))
      return TCommandOutcome::Cancelled;

    ui.BeginWork();
    TCommandWork done;
    try {
      switch (kind) {
        case TCommandKind::Encrypt: EncryptWork(ui, job, done); break;
        case TCommandKind::Decrypt: DecryptWork(ui, job, done); break;
        case TCommandKind::Verify: VerifyWork(ui, job, done); break;
      }
    } catch (const std::exception& error) {
      // The steps that change the user's file report their own failures, so
      // the file is intact here; the command's work file goes.
      done.Outcome = kind == TCommandKind::Decrypt
                         ? ReportFailureAndCleanUp(ui, job.Work(), error,
                                                   u"Den krypterade filen är oförändrad.",
                                                   u"The encrypted file is unchanged.")
                         : ReportFailureAndCleanUp(ui, job.Work(), error, u"Filen är oförändrad.",
                                                   u"The file is unchanged.");
    }

    ClearLines(ui);
    ui.WorkEnded();
    // The report comes after WorkEnded and before CommandEnded, the stretch kept for messages. A
    // Verify that is done gets no speed box here.
    if (done.Outcome == TCommandOutcome::Done && kind != TCommandKind::Verify)
      ShowSpeedReport(ui, done.Bytes, done.StartTick, done.EndTick, kind,
                      ProtectionLossText(done.ProtectionLost, job.ResultName()));
    ui.CommandEnded();
    return done.Outcome;
  } catch (const std::exception& error) {
    // What no step caught (no memory for a name, say) came before anything
    // was touched.
    ui.ErrorBox(PickText(u"Ett fel uppstod. Filen är oförändrad.",
                         u"An error occurred. The file is unchanged."),
                error.what());
  }
  return TCommandOutcome::Failed;
}
