// The bodies of the three commands, which RunCommand (commands/Commands.h)
// dispatches to; everyone else goes through RunCommand.
#pragma once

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
