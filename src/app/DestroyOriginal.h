// Getting rid of the plain file once its encrypted form is complete and
// verified: overwrite it in place with random bytes, move it to a random free
// name, delete it, and move the encrypted file into its name.
#pragma once

#include "app/CommandUi.h"
#include "util/FileSystem.h"

enum class TDestroyStage {
  NotStarted,    // the original could not be opened for writing: it is untouched
  Overwriting,   // the overwrite pass failed: the original is partly overwritten
  Renaming,      // the overwritten original is still under its name
  Deleting,      // the overwritten original is under the random name
  Replacing,     // the original is gone; the encrypted file is still the temporary file
  Done,
};

struct TDestroyResult {
  TDestroyStage FailedAt = TDestroyStage::Done;
  TText RandomName;  // where the overwritten original went
  std::string Detail;
};

// Every step is checked; the result says where a failure left the data.
TDestroyResult DestroyAndReplace(TCommandUi& ui, TFileSystem& fs, const TText& fileName,
                                 const TText& encryptedName);

// The folder part of a path, up to and including its last "\", "/" or ":".
TText FolderOf(const TText& path);
