// A work file found where a command wants to write its own is often what an
// interrupted run left behind (a crash, a power cut, a killed program), and
// can be the only complete copy of the user's data. It is never overwritten or
// removed; the user is told what it holds and how to get the data back.
#pragma once

#include "commands/CommandSteps.h"

// Shows what the work file holds: an encrypted file that matches this password
// and setting or not, the complete or partial plain text of an interrupted
// decryption, or a file of unknown origin. The key is derived to find out when
// the passwords given can be used.
void DescribeLeftWorkFile(TCommandUi& ui, TCommandJob& job, bool passwordUsable);
