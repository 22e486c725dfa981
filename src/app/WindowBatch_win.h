// Several files with one password in the window: the batch runs as many files
// at once as the tool does, on threads beside the window's, which keeps the
// window answering and alone touches it; one question for all files, one last
// question before the first original is destroyed, "File k of n" beside the
// percentage and one summary at the end.
#pragma once

#include <vector>

#include "app/MainWindow_win.h"
#include "base/Types.h"
#include "commands/Commands.h"

// files: the list; each file the command does not fit (a plain file for
// Decrypt) is skipped. common: the password, its repetition and the setting.
void RunWindowBatch(TfrmMain& form, TCommandKind kind, const std::vector<TText>& files,
                    const TCommandRequest& common);
