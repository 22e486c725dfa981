// Windows hands a program its arguments as typed: "sealwright encrypt *.txt"
// in cmd.exe arrives as "*.txt", and the program expands the pattern itself.
// A POSIX shell has expanded it already, so there the names stay as given.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/FolderEntries.h"

// Lists a folder as ListFolderEntries does.
using TFolderLister = std::function<bool(const TText& folder, std::vector<TFolderEntry>& entries)>;

// Each name in `files` that holds * or ? becomes the files its last part
// matches in its folder (case-insensitive, on the long names), sorted by name
// without regard to case and then in the folder's order, each written with
// the folder part as it was given. A name that is there as written is kept
// as it is, and folders are matches only when they stand for their files
// (`foldersToo`, the -r of the file commands). 0, or ExitUsage after a message
// naming a pattern that matches nothing to take (`data`: what is said of the
// user's files then, if anything).
[[nodiscard]] int ExpandFilePatterns(std::vector<std::string>& files, const TFolderLister& list,
                                     const std::string& data, bool foldersToo, std::ostream& err);

// The same with this system's listing on Windows; elsewhere 0, `files` unchanged.
[[nodiscard]] int ExpandFilePatternsHere(std::vector<std::string>& files, const std::string& data,
                                         bool foldersToo, std::ostream& err);
