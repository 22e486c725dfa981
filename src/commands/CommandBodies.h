// The bodies of the three commands, which RunCommand (commands/Commands.h)
// dispatches to, and the frame each of them runs in; everyone else goes
// through RunCommand.
#pragma once

#include <cstdint>
#include <functional>

#include "commands/CommandJob.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"
#include "platform/FileSystem.h"

[[nodiscard]] TCommandOutcome EncryptCommand(TCommandUi& ui, TFileSystem& fs,
                                             const TCommandRequest& request);
[[nodiscard]] TCommandOutcome DecryptCommand(TCommandUi& ui, TFileSystem& fs,
                                             const TCommandRequest& request);
// Decrypts without writing anything and compares the check block.
[[nodiscard]] TCommandOutcome VerifyCommand(TCommandUi& ui, TFileSystem& fs,
                                            const TCommandRequest& request);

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

// Checks the request (RefuseInvalidRequest), asks the first question (not for
// Verify, which writes nothing), and runs `work` in the busy state. What it
// throws left the user's file as it was: the work file goes and the message
// says so. A done encrypt or decrypt ends with its speed report.
[[nodiscard]] TCommandOutcome RunCommandFrame(TCommandUi& ui, TCommandJob& job, TCommandKind kind,
                                              const std::function<void(TCommandWork&)>& work);
