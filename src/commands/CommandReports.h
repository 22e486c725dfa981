// What the commands tell the user at their end: the speed of a done command,
// a failure that left the user's file intact, a work file that could not go,
// a folder that could not be put on the disk or was moved, and what a result
// could not be given of its source's protection.
#pragma once

#include <cstdint>
#include <exception>

#include "base/Types.h"
#include "commands/CommandJob.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"
#include "commands/WorkFile.h"
#include "platform/FileSystem.h"

// "Done! Speed for the ..." box; `note` follows it (what could not be kept).
void ShowSpeedReport(TCommandUi& ui, int64_t bytes, uint32_t startTick, uint32_t endTick,
                     TCommandKind kind, const TText& note = TText());

// After the result took its name: true, with a message, when another program
// moved the result's folder away meanwhile, so the result is not at the name
// given (it is in the folder that was moved, and nothing else was touched).
[[nodiscard]] bool ReportResultFolderMoved(TCommandUi& ui, TCommandJob& job);

// Removes the work file after the user answered No; when that fails, says
// where it is and returns false.
bool RemoveWorkFile(TCommandUi& ui, TWorkFile& work);

// After a failure that left the user's file intact: the command's own work
// file goes, and the message says what happened, that `intactSv`/`intactEn`
// (the user's file is unchanged), and names the work file if it stayed.
// Returns Stopped for a stop the user asked for, Failed otherwise.
TCommandOutcome ReportFailureAndCleanUp(TCommandUi& ui, TWorkFile& work,
                                        const std::exception& error, const TText& intactSv,
                                        const TText& intactEn);

// A move that has happened is reported as done even when its folder could not
// be put on the disk; the user is told that a power cut could still undo it.
void FlushFolderOrWarn(TCommandUi& ui, TFolder& folder, const TText& name);

// The parts of the original's protection that the result could not be given,
// as a sentence for the final message; empty when everything was kept.
TText ProtectionLossText(unsigned lost, const TText& resultName);
