// The header of an encrypted file (engine/FileFormat.h), read and written
// through a file handle: the signature, and the check block that tells a
// right decryption from a wrong one. Every command and the tool's `info` go
// through here, so the layout is known in one place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/CheckBlock.h"
#include "engine/FileFormat.h"
#include "platform/FileSystem.h"

// True when `bytes` (the first `size` bytes of a file) begin with the signature.
[[nodiscard]] bool BeginsWithSignature(const void* bytes, std::size_t size);
// The same for a file, read from its start. Read failures are thrown (TFileError).
[[nodiscard]] bool StartsWithSignature(TFile& file);

// Two check blocks agree as the format has always compared them: by their
// texts (CheckBlockText), that is byte for byte.
[[nodiscard]] bool CheckBlocksAgree(const uint8_t a[CheckBlockSize],
                                    const uint8_t b[CheckBlockSize]);

// The check block stored in a file; Complete is false for a file too short to
// hold one, which no key can open.
struct TStoredCheckBlock {
  bool Complete = false;
  uint8_t Block[CheckBlockSize] = {};
  // The file holds a check block that agrees with `computed`.
  [[nodiscard]] bool Agrees(const uint8_t computed[CheckBlockSize]) const {
    return Complete && CheckBlocksAgree(Block, computed);
  }
};
[[nodiscard]] TStoredCheckBlock ReadCheckBlock(TFile& file);

// Writes the whole header at the start of `file`: the signature and `checkBlock`.
// The file is then positioned at the body.
void WriteHeader(TFile& file, const uint8_t checkBlock[CheckBlockSize]);
// Puts `checkBlock` in its place in a header already written.
void WriteCheckBlock(TFile& file, const uint8_t checkBlock[CheckBlockSize]);
