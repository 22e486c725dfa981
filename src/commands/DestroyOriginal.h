// Getting rid of the plain file once its encrypted form is complete and
// verified: overwrite it in place with random bytes, move it to a random free
// name, delete it, and move the encrypted file into its name. Everything is
// done through the handle the command has held since its first read, so the
// file destroyed is the one that was encrypted.
#pragma once

#include "commands/CommandJob.h"
#include "commands/CommandUi.h"
#include "platform/FileSystem.h"

enum class TDestroyStage {
  NotStarted,   // the original changed meanwhile, or could not be written: it is untouched
  Overwriting,  // the overwrite pass failed: the original is partly overwritten
  Renaming,     // the overwritten original is still under its name
  Deleting,     // the overwritten original is under the random name
  Replacing,    // the original is gone; the encrypted file is still the temporary file
  Done,
};

struct TDestroyResult {
  TDestroyStage FailedAt = TDestroyStage::Done;
  TText RandomName;  // where the overwritten original went (its whole name)
  // Another program took the work file's name after the original was
  // destroyed; the encrypted file was then saved under SavedName (empty when
  // even that failed).
  bool WorkNameTaken = false;
  TText SavedName;
  TFileErrorKind Kind = TFileErrorKind::Other;
  TText Problem;  // what went wrong, for the user
  std::string Detail;
};

// Every step is checked; the result says where a failure left the data. The
// job's work file holds the complete, verified encrypted file, flushed, with
// its name on the disk; the job's input is the held original.
[[nodiscard]] TDestroyResult DestroyAndReplace(TCommandUi& ui, TCommandJob& job);
