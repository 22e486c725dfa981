/*
 * Write-protects a folder through Unix commands, then tries real Windows file calls to see whether
 * the protection holds. The locked paths are remembered from before the first command until
 * unlocking, so a lock that failed halfway is still undone by the next Lock, Unlock or the
 * destructor.
 */
#include "FolderLock.h"

#include <windows.h>

#include <exception>

#include "TestFiles.h"
#include "UnixCommands.h"

TFolderLock::TFolderLock(const std::wstring& folder, const std::wstring& file)
    : folder_(folder), file_(file) {}

TFolderLock::~TFolderLock() {
  try {
    Unlock();
  } catch (const std::exception&) {
    // The start script unlocks the folder when the run ends.
  }
}

bool TFolderLock::Lock() {
  // Releases the paths of an earlier lock before the list is overwritten.
  Unlock();
  locked_ = {UnixPath(folder_)};
  if (FileExists(file_)) locked_.push_back(UnixPath(file_));
  std::vector<std::string> command = {"chattr", "+i"};
  command.insert(command.end(), locked_.begin(), locked_.end());
  if (RunUnix(command) != 0) {
    command = {"chmod", "a-w"};
    command.insert(command.end(), locked_.begin(), locked_.end());
    if (RunUnix(command) != 0) return false;
  }
  // Appending to the file and making one beside it must both fail.
  if (FileExists(file_)) {
    // Opening for append changes nothing in the file, even if it succeeds.
    const HANDLE file = CreateFileW(file_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return false;
    }
  }
  const std::wstring probe = folder_ + L"\\probe";
  const HANDLE created = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created != INVALID_HANDLE_VALUE) {
    CloseHandle(created);
    DeleteFileW(probe.c_str());
    return false;
  }
  return true;
}

// Which command took effect is not recorded, so both are undone and their results ignored. The
// immutable attribute goes first, because chmod fails while it is set.
void TFolderLock::Unlock() {
  if (locked_.empty()) return;
  std::vector<std::string> command = {"chattr", "-i"};
  command.insert(command.end(), locked_.begin(), locked_.end());
  RunUnix(command);
  command = {"chmod", "u+w"};
  command.insert(command.end(), locked_.begin(), locked_.end());
  RunUnix(command);
  locked_.clear();
}
