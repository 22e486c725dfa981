/*
 * Opens a folder entry and keeps the handle with the stamp taken then, the reference for all later
 * checks. A mismatch is thrown as Changed under the user's name for the file. Once Release,
 * DeleteAndClose or ReplaceWith has dropped the handle, methods that read through it must not be
 * called.
 */
#include "commands/HeldInput.h"

#include "base/Utf8.h"

namespace {

[[noreturn]] void ThrowChanged(const TText& name) {
  throw TFileError(TFileErrorKind::Changed, 0, name,
                   "'" + Utf8FromText(name) + "' was changed or replaced by another program");
}

}  // namespace

THeldInput::THeldInput(TFolder& folder, const TText& entry, const TText& name, TOpenMode mode)
    : folder_(folder),
      entry_(entry),
      name_(name),
      file_(folder.Open(entry, mode)),
      stamp_(file_->Stamp()) {}

bool THeldInput::WrittenSinceStart() {
  return file_->Stamp() != stamp_;
}

void THeldInput::CheckUnchanged() {
  // The handle shows writes to the held file; the entry's stamp below shows a name that now leads
  // elsewhere.
  if (WrittenSinceStart()) ThrowChanged(name_);
  TFileStamp entry;
  try {
    entry = folder_.StampOf(entry_);
  } catch (const TFileError&) {
    // An entry that cannot be examined counts as changed, whatever the error was.
    ThrowChanged(name_);
  }
  if (entry != stamp_) ThrowChanged(name_);
}

void THeldInput::Reacquire(TOpenMode mode) {
  CheckUnchanged();
  Release();
  file_ = folder_.Open(entry_, mode);
  // Between Release and Open nothing was held, so the new handle is compared with the first stamp
  // again.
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

void THeldInput::ReplaceWith(TFile& replacement, const TText& asideEntry) {
  file_->ReplaceWith(replacement, asideEntry);
  file_.reset();
}
