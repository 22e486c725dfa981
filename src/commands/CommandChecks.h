// The checks of a request, before a command touches anything.
#pragma once

#include "commands/CommandJob.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"

// The checks every command makes before it touches anything, in their fixed
// order; the first failure is shown and true is returned with the outcome
// (Refused, or Failed when the file cannot be read). A work file left by an
// earlier run is described: what it holds and how to get the data back; one
// that another run is writing right now is said to be in use.
[[nodiscard]] bool RefuseInvalidRequest(TCommandUi& ui, TCommandJob& job, TCommandKind kind,
                                        TCommandOutcome& outcome);
