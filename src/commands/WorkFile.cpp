#include "commands/WorkFile.h"

#include <vector>

namespace {

constexpr std::size_t WipeChunk = 64 * 1024;

// Zeros over the whole length, on the disk before the name goes.
void Overwrite(TFile& file) {
  const int64_t size = file.Size();
  const std::vector<uint8_t> zeros(WipeChunk, 0);
  file.Seek(0);
  for (int64_t done = 0; done < size;) {
    const int64_t count = size - done < int64_t(WipeChunk) ? size - done : int64_t(WipeChunk);
    file.Write(zeros.data(), std::size_t(count));
    done += count;
  }
  file.Flush();
}

}  // namespace

TFile& TWorkFile::Create(TFolder& folder) {
  file_ = folder.Open(entry_, TOpenMode::CreateNew);
  owned_ = true;
  return *file_;
}

void TWorkFile::CheckStillNamed(TFolder& folder) {
  bool named = false;
  try {
    named = folder.StampOf(entry_).IsSameFile(file_->Stamp());
  } catch (const TFileError& error) {
    if (error.Kind != TFileErrorKind::NotFound) throw;
  }
  if (!named) ThrowFileProblem(TFileErrorKind::Changed, 0, "keep", name_);
}

void TWorkFile::SaveCopyAs(TFolder& folder, const TText& entry) {
  const std::unique_ptr<TFile> copy = folder.Open(entry, TOpenMode::CreateNew);
  const std::unique_ptr<TFile> source = file_->Reopen();
  std::vector<uint8_t> buffer(WipeChunk);
  for (;;) {
    const std::size_t n = source->Read(buffer.data(), buffer.size());
    if (n == 0) break;
    copy->Write(buffer.data(), n);
  }
  (void)copy->CopyProtectionFrom(*file_);
  copy->Flush();
  copy->Close();
  folder.Flush();
  Keep();
}

void TWorkFile::MoveInto(const TText& entry) {
  file_->MoveTo(entry);
  Keep();
}

void TWorkFile::Keep() {
  owned_ = false;
  if (!file_) return;
  try {
    file_->Close();
  } catch (const TFileError&) {
    // The file is in place and flushed; a failing close changes nothing of it.
  }
  file_.reset();
}

bool TWorkFile::Discard() {
  if (!owned_) return true;
  if (file_ && content_ == TWorkContent::PlainText) {
    // Through the handle: the plain text goes wherever another program may
    // have moved the file meanwhile.
    try {
      Overwrite(*file_);
    } catch (const TFileError&) {
      // Overwriting is a courtesy to the free blocks; the name must go regardless.
    }
  }
  bool removed = true;
  if (file_) {
    try {
      file_->DeleteAndClose();
    } catch (const TFileError& error) {
      // The name leads elsewhere or nowhere: what is there now is not ours.
      removed = error.Kind == TFileErrorKind::Changed || error.Kind == TFileErrorKind::NotFound;
    }
    file_.reset();
  }
  owned_ = false;
  return removed;
}
