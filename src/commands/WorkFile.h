// The file a command writes its result to before it goes into place. The
// command creates it (readable by its owner only, and locked against a second
// run) and holds it from then to the end: every later step, from the check
// block to the move into place or the removal, goes through that handle, so a
// file another program puts under the same name is never read, moved or
// removed. A decrypted one is overwritten before it goes, so plain text never
// stays behind on the disk's free blocks either.
#pragma once

#include <memory>

#include "platform/FileSystem.h"

enum class TWorkContent { Encrypted, PlainText };

class TWorkFile {
 public:
  // `entry` is the name in the folder given to Create; `folder` the folder as
  // the user wrote it, which makes the whole name for messages.
  TWorkFile(const TText& folder, const TText& entry, TWorkContent content)
      : entry_(entry), name_(folder + entry), content_(content) {}
  // Nothing is removed on the way out: a file the command did not decide on
  // may hold the only copy of the data (after the original was destroyed).
  ~TWorkFile() = default;
  TWorkFile(const TWorkFile&) = delete;
  TWorkFile& operator=(const TWorkFile&) = delete;

  // Creates the file (CreateNew: a file of that name that is not ours is never
  // touched) and returns it open for writing and reading.
  TFile& Create(TFolder& folder);
  TFile& File() { return *file_; }
  // A reader of the work file with a position of its own.
  std::unique_ptr<TFile> Reader() { return file_->Reopen(); }
  // Throws Changed unless the file's name in `folder` still leads to it.
  void CheckStillNamed(TFolder& folder);
  // Gives the file its final name in its folder; from then it is the user's.
  void MoveInto(const TText& entry);
  // When another program took the work file's name from it after the user's
  // original was destroyed, the held handle is the last way to the data: it
  // is copied to a new file `entry` in `folder`, which is the user's from then.
  void SaveCopyAs(TFolder& folder, const TText& entry);
  // The file is in place or is to be left where it is: it is no longer ours
  // to remove. The handle closes.
  void Keep();
  // Removes the file if we created it and still own it. False when that
  // failed: the caller's message must then name the file.
  [[nodiscard]] bool Discard();

  const TText& Entry() const { return entry_; }
  const TText& Name() const { return name_; }
  bool Exists() const { return owned_; }

 private:
  TText entry_, name_;
  TWorkContent content_;
  std::unique_ptr<TFile> file_;
  bool owned_ = false;
};
