#include "commands/HeldInput.h"

#include "base/Utf8.h"

namespace {

[[noreturn]] void ThrowChanged(const TText& name) {
  throw TFileError(TFileErrorKind::Changed, 0, name,
                   "'" + Utf8FromText(name) + "' was changed or replaced by another program");
}

}  // namespace

THeldInput::THeldInput(TFileSystem& fs, const TText& name, TOpenMode mode)
    : fs_(fs), name_(name), file_(fs.Open(name, mode)), stamp_(file_->Stamp()) {}

std::unique_ptr<TFile> THeldInput::Open(const TText& path, TOpenMode mode) {
  if (path == name_ && mode == TOpenMode::Read && file_) return file_->Reopen();
  return fs_.Open(path, mode);
}

void THeldInput::CheckUnchanged() {
  if (file_->Stamp() != stamp_) ThrowChanged(name_);
  TFileStamp named;
  try {
    named = fs_.StampOf(name_);
  } catch (const TFileError&) {
    ThrowChanged(name_);
  }
  if (named != stamp_) ThrowChanged(name_);
}

void THeldInput::Reacquire(TOpenMode mode) {
  CheckUnchanged();
  Release();
  file_ = fs_.Open(name_, mode);
  if (file_->Stamp() != stamp_) {
    Release();
    ThrowChanged(name_);
  }
}

void THeldInput::Release() {
  if (file_) file_->Close();
  file_.reset();
}

void THeldInput::DeleteAndClose() {
  file_->DeleteAndClose();
  file_.reset();
}

void THeldInput::ReplaceWith(const TText& replacement, const TText& asideName) {
  file_->ReplaceWith(replacement, asideName);
  file_.reset();
}
