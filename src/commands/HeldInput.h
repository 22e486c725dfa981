// The file a command was given, held open from its first read to its last
// step, so that everything the command reads, checks, overwrites and removes
// is that one file, whatever other programs do to its name meanwhile.
#pragma once

#include <memory>

#include "platform/FileSystem.h"

class THeldInput {
 public:
  // Opens `entry` in `folder` with Hold, HoldToRemove or HoldToDestroy; `name`
  // is the file as the user named it. Throws the platform's error.
  THeldInput(TFolder& folder, const TText& entry, const TText& name, TOpenMode mode);

  TFile& File() { return *file_; }
  const TText& Name() const { return name_; }
  // A reader of the held file with a position of its own.
  std::unique_ptr<TFile> Reader() { return file_->Reopen(); }
  // The stamp the file had when it was opened.
  const TFileStamp& StampAtStart() const { return stamp_; }
  int64_t SizeAtStart() const { return stamp_.Size; }

  // Another program wrote to the held file since it was opened (possible
  // where nothing keeps it out, as on POSIX).
  bool WrittenSinceStart();

  // Throws Changed unless the file is as it was when opened (size and change
  // times) and its entry in the folder is still this file. Called right before
  // the steps that destroy or replace it.
  void CheckUnchanged();

  // Holds the file anew in another mode (more rights for destroying it). The
  // entry is opened again and must lead to the same, unchanged file, or
  // Changed is thrown; nothing is done to a file that fails the test.
  void Reacquire(TOpenMode mode);

  // Gives up the hold.
  void Release();

  // TFile::DeleteAndClose and TFile::ReplaceWith; the hold ends with them.
  void DeleteAndClose();
  void ReplaceWith(TFile& replacement, const TText& asideEntry);

 private:
  TFolder& folder_;
  TText entry_, name_;
  std::unique_ptr<TFile> file_;
  TFileStamp stamp_;
};
