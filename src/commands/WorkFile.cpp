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

TFile& TWorkFile::Create() {
  file_ = fs_.Open(name_, TOpenMode::CreateNew);
  owned_ = true;
  return *file_;
}

void TWorkFile::Close() {
  if (file_) file_->Close();
  file_.reset();
}

bool TWorkFile::Discard() {
  if (!owned_) return true;
  try {
    if (content_ == TWorkContent::PlainText) {
      // Through the handle we wrote with when it is still open; by name otherwise.
      std::unique_ptr<TFile> reopened;
      if (!file_) reopened = fs_.Open(name_, TOpenMode::WriteExisting);
      Overwrite(file_ ? *file_ : *reopened);
      if (reopened) reopened->Close();
    }
  } catch (const TFileError&) {
    // Overwriting is a courtesy to the free blocks; the name must go regardless.
  }
  try {
    Close();
  } catch (const TFileError&) {
  }
  try {
    fs_.Delete(name_);
  } catch (const TFileError& error) {
    if (error.Kind != TFileErrorKind::NotFound) return false;
  }
  owned_ = false;
  return true;
}
