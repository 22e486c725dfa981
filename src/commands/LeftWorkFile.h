// A work file found where a command wants to write its own is often what an
// interrupted run left behind (a crash, a power cut, a killed program), and
// can be the only complete copy of the user's data. It is never overwritten or
// removed; the user is told what it holds and how to get the data back.
#pragma once

#include "base/Types.h"
#include "commands/CommandJob.h"
#include "commands/CommandUi.h"
#include "platform/FileSystem.h"
// Shows what the work file holds: an encrypted file that matches this password
// and setting or not, the complete or partial plain text of an interrupted
// decryption, or a file of unknown origin. The key is derived to find out when
// the passwords given can be used. `prelude` (a sentence in the language
// shown) goes first. An encrypted work file whose input is gone may have left
// the overwritten original under its set-aside name (TCommandJob::AsideEntry):
// such a file is named and said to be safe to delete; nothing is removed.
void DescribeLeftWorkFile(TCommandUi& ui, TCommandJob& job, bool passwordUsable,
                          const TText& prelude = TText());

// The set-aside name in the input's folder that is a second name of the file
// with `stamp`; empty when there is none.
TText LeftAsideTwin(TCommandJob& job, const TFileStamp& stamp);
