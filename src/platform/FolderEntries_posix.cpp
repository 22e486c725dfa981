#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "base/Utf8.h"
#include "platform/FolderEntries.h"

bool ListFolderEntries(const TText& folder, std::vector<TFolderEntry>& entries) {
  const std::string path = folder.empty() ? std::string(".") : Utf8FromText(folder);
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return false;
  entries.clear();
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat facts {};
    // A link is not followed: a link to a folder is listed as what it is, a link.
    const bool isFolder =
        fstatat(dirfd(listing), entry->d_name, &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(facts.st_mode);
    entries.push_back({TextFromUtf8(name), isFolder});
  }
  closedir(listing);
  return true;
}
