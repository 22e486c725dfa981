// The names in a folder, as the system lists them, for the tool's own
// expansion of * and ? (Windows programs are handed patterns unexpanded).
#pragma once

#include <vector>

#include "base/Types.h"

struct TFolderEntry {
  TText Name;  // the long name: never an 8.3 alias
  bool IsFolder = false;
};

// The entries of `folder` ("" for the current folder; "C:" for the current
// folder of that drive) in the order the folder gives them, "." and ".."
// left out. False when the folder cannot be listed.
bool ListFolderEntries(const TText& folder, std::vector<TFolderEntry>& entries);
