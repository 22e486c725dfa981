// Makes the program's folder, and its settings file if there is one,
// unwritable for real, as C:\Program Files is for a standard user. Wine keeps
// no rights of its own: a read-only mode is all it has, and as root Wine
// writes such files anyway. So root sets the kernel's immutable attribute,
// which holds against root too; another user clears the write bits. Both are
// Unix calls (UnixCommands.h). Unlocked again when the lock ends.
#pragma once

#include <string>
#include <vector>

class TFolderLock {
 public:
  TFolderLock(const std::wstring& folder, const std::wstring& file);
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // True only when writing there does fail afterwards.
  bool Lock();
  void Unlock();

 private:
  std::wstring folder_;
  std::wstring file_;
  std::vector<std::string> locked_;  // Unix paths
};
