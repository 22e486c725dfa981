/*
 * Reads and writes the signature and the check block at their fixed places in an open file. The
 * functions that take a file seek first and leave it positioned after what they read or wrote, so
 * a caller must not count on its earlier position.
 */
#include "engine/EncryptedHeader.h"

#include <cstring>

bool BeginsWithSignature(const void* bytes, std::size_t size) {
  return size >= std::size_t(SignatureSize) &&
         std::memcmp(bytes, EncryptedSignature, SignatureSize) == 0;
}

bool StartsWithSignature(TFile& file) {
  char head[SignatureSize];
  file.Seek(0);
  // A file shorter than the signature gives a short read, which fails the size test before any
  // byte is compared.
  return BeginsWithSignature(head, file.Read(head, sizeof head));
}

bool CheckBlocksAgree(const uint8_t a[CheckBlockSize], const uint8_t b[CheckBlockSize]) {
  return CheckBlockText(a) == CheckBlockText(b);
}

TStoredCheckBlock ReadCheckBlock(TFile& file) {
  TStoredCheckBlock stored;
  file.Seek(CheckBlockOffset);
  stored.Complete = file.Read(stored.Block, CheckBlockSize) == std::size_t(CheckBlockSize);
  return stored;
}

void WriteHeader(TFile& file, const uint8_t checkBlock[CheckBlockSize]) {
  file.Seek(0);
  file.Write(EncryptedSignature, SignatureSize);
  file.Write(checkBlock, CheckBlockSize);
}

void WriteCheckBlock(TFile& file, const uint8_t checkBlock[CheckBlockSize]) {
  file.Seek(CheckBlockOffset);
  file.Write(checkBlock, CheckBlockSize);
}
