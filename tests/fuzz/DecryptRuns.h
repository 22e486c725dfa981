// The decrypt and verify commands on one file in an in-memory file system,
// started in each way a user can start them, and what every run must leave
// behind. The fuzz target of the commands and the sample replay share it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "../unit/MemoryStreams.h"
#include "commands/Commands.h"

struct TDecryptRuns {
  // What the runs agreed on; when they did not, what verify gave.
  TCommandOutcome Outcome = TCommandOutcome::Failed;
  // What a decryption that ended in Done wrote.
  TMemoryBytes Plain;
  // One line for each rule that did not hold.
  std::vector<std::string> Broken;
};

// How a decrypt is started: in place (the window and the tool), or with
// an output name (the tool's -o).
enum class TDecryptStart { InPlace, WithOutput };
constexpr std::initializer_list<TDecryptStart> AllDecryptStarts = {TDecryptStart::InPlace,
                                                                   TDecryptStart::WithOutput};

// Runs verify, then decrypt started in each of `starts` (RunCommand); each on a
// fresh file system that holds `encrypted` alone, with the sample password and
// the setting `cipherIndex`, answering Yes to every question. The rules:
//   - the outcome is Done or Rejected, or Refused exactly when the file does not
//     begin with the signature; all runs give the same;
//   - Rejected and Refused: one error message, and the file system holds the
//     encrypted file, unchanged, and nothing else;
//   - Done: no error message; in place, one file remains, under the original
//     name; with an output name, the encrypted file unchanged and the output;
//     every decryption writes the same bytes, and the encrypted file is exactly
//     as long as the format makes the file of that many plain bytes;
//   - the busy state is left as often as it was entered.
// The sample key deriver (SampleKeys.h) must be installed.
TDecryptRuns RunDecryptCommands(const TMemoryBytes& encrypted, int cipherIndex,
                                std::initializer_list<TDecryptStart> starts = AllDecryptStarts);

const char* OutcomeName(TCommandOutcome outcome);
