// The file a command was given, held open from its first read to its last
// step, so that everything the command reads, checks, overwrites and removes
// is that one file, whatever other programs do to its name meanwhile.
#pragma once

#include <memory>

#include "platform/FileSystem.h"

class THeldInput : public TFileSystem {
 public:
  // Opens `name` with Hold or HoldToDestroy; throws the platform's error.
  THeldInput(TFileSystem& fs, const TText& name, TOpenMode mode);

  // Reads of the held name go to the held file (TFile::Reopen); everything
  // else passes through to the file system underneath.
  std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) override;
  bool FileExists(const TText& path) override { return fs_.FileExists(path); }
  TPathKind KindOf(const TText& path) override { return fs_.KindOf(path); }
  TFileStamp StampOf(const TText& path) override { return fs_.StampOf(path); }
  void Move(const TText& from, const TText& to, bool replace) override {
    fs_.Move(from, to, replace);
  }
  void Delete(const TText& path) override { fs_.Delete(path); }
  void FlushFolderOf(const TText& path) override { fs_.FlushFolderOf(path); }

  TFile& File() { return *file_; }
  const TText& Name() const { return name_; }
  // The size the file had when it was opened.
  int64_t SizeAtStart() const { return stamp_.Size; }

  // Throws Changed unless the file is as it was when opened (size and change
  // times) and its name still leads to it. Called right before the steps that
  // destroy or replace it.
  void CheckUnchanged();

  // Holds the file anew in another mode (more rights for destroying it). The
  // name is opened again and must lead to the same, unchanged file, or Changed
  // is thrown; nothing is done to a file that fails the test.
  void Reacquire(TOpenMode mode);

  // Gives up the hold.
  void Release();

  // TFile::DeleteAndClose and TFile::ReplaceWith; the hold ends with them.
  void DeleteAndClose();
  void ReplaceWith(const TText& replacement, const TText& asideName);

 private:
  TFileSystem& fs_;
  TText name_;
  std::unique_ptr<TFile> file_;
  TFileStamp stamp_;
};
