#include "engine/FileFormat.h"

#include <exception>

#include "engine/EncryptedHeader.h"

bool IsEncryptedFile(TFileSystem& fs, const TText& name) {
  if (name.empty()) return false;
  // A locked file or missing rights make the file "not encrypted" for the button
  // rule; the command that follows reports the real problem.
  try {
    return fs.FileExists(name) && StartsWithSignature(fs, name);
  } catch (const std::exception&) {
    return false;
  }
}

bool StartsWithSignature(TFileSystem& fs, const TText& name) {
  const std::unique_ptr<TFile> file = fs.Open(name, TOpenMode::Read);
  return StartsWithSignature(*file);
}

TText TemporaryFileName(const TText& name) {
  const TText::size_type dot = name.find_last_of(u'.');
  const TText::size_type separator = name.find_last_of(u"\\/:");
  const bool hasExtension = dot != TText::npos && (separator == TText::npos || dot > separator);
  return (hasExtension ? name.substr(0, dot) : name) + u".TMP";
}

int64_t EncryptedFileSize(int64_t plainSize, int blockSize) {
  if (plainSize <= 0) return HeaderSize;
  return HeaderSize + blockSize + blockSize * (plainSize / blockSize + 1);
}
