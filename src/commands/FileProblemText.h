// What went wrong with a file, said to the user in their language: the file
// is in use, access is denied, the disk is full... rather than "An error
// occurred." alone.
#pragma once

#include "base/Types.h"
#include "platform/FileSystem.h"

// One or two sentences: what happened, and what the user can do about it.
TText FileProblemText(const TFileError& error);
