// The work of the three commands, which RunCommand (commands/Commands.h) runs
// in the frame every command shares: the request checked, the first question
// answered, the busy state begun. What a body throws left the user's file as
// it was; the frame removes the work file and says so.
#pragma once

#include <cstdint>

#include "commands/CommandJob.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"
#include "platform/FileSystem.h"

// What a command's work gives its frame.
struct TCommandWork {
  TCommandOutcome Outcome = TCommandOutcome::Done;
  // For the report of a done encrypt or decrypt: the bytes the cipher took
  // and the ticks around it.
  int64_t Bytes = 0;
  uint32_t StartTick = 0, EndTick = 0;
  // The parts of the source's protection the result could not be given.
  unsigned ProtectionLost = ProtectionKept;
};

void EncryptWork(TCommandUi& ui, TCommandJob& job, TCommandWork& done);
void DecryptWork(TCommandUi& ui, TCommandJob& job, TCommandWork& done);
// Decrypts without writing anything and compares the check block.
void VerifyWork(TCommandUi& ui, TCommandJob& job, TCommandWork& done);
