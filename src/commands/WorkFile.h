// The file a command writes its result to before it goes into place. The
// command creates it, and it is either moved into place (Keep) or removed
// again (Discard); a decrypted one is overwritten before it goes, so plain
// text never stays behind on the disk's free blocks either.
#pragma once

#include <memory>

#include "platform/FileSystem.h"

enum class TWorkContent { Encrypted, PlainText };

class TWorkFile {
 public:
  TWorkFile(TFileSystem& fs, const TText& name, TWorkContent content)
      : fs_(fs), name_(name), content_(content) {}
  // Nothing is removed on the way out: a file the command did not decide on
  // may hold the only copy of the data (after the original was destroyed).
  ~TWorkFile() = default;
  TWorkFile(const TWorkFile&) = delete;
  TWorkFile& operator=(const TWorkFile&) = delete;

  // Creates the file (CreateNew: a file of that name that is not ours is never
  // touched) and returns it open for writing and reading.
  TFile& Create();
  TFile& File() { return *file_; }
  // Closes the file without removing it.
  void Close();
  // The file was moved into place or is to be left where it is: it is no
  // longer ours to remove.
  void Keep() { owned_ = false; }
  // Removes the file if we created it and still own it. False when that
  // failed: the caller's message must then name the file.
  [[nodiscard]] bool Discard();

  const TText& Name() const { return name_; }
  bool Exists() const { return owned_; }

 private:
  TFileSystem& fs_;
  TText name_;
  TWorkContent content_;
  std::unique_ptr<TFile> file_;
  bool owned_ = false;
};
