// Layout of an encrypted file and the names and sizes derived from it.
//
//   offset 0   8 bytes   signature "$$-EN-$$"
//   offset 8   16 bytes  check block (see CheckBlock.h)
//   offset 24  body      written by the transform engine; empty for an empty plain file
//
// Nothing records the cipher or the key length: the reader is told the setting.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "engine/CheckBlock.h"
#include "platform/FileSystem.h"

constexpr char EncryptedSignature[] = "$$-EN-$$";
constexpr int SignatureSize = 8;
constexpr int CheckBlockOffset = 8;
constexpr int HeaderSize = CheckBlockOffset + CheckBlockSize;

// True when the file exists and its first 8 bytes are the signature, letter
// case included. Nothing else is examined. Any failure gives false.
bool IsEncryptedFile(TFileSystem& fs, const TText& name);

// The same test for a file known to exist, with its failures thrown (TFileError)
// instead of read as "not encrypted".
bool StartsWithSignature(TFileSystem& fs, const TText& name);

// The name both commands write their result to: the extension (from the last
// "." after the last "\", "/" or ":") replaced by ".TMP", or ".TMP" appended.
TText TemporaryFileName(const TText& name);

// Size of the encrypted file for a plain file of plainSize bytes (0 or more)
// under a cipher of blockSize bytes: the header, C0, the whole blocks and the
// final block; the header alone for an empty plain file.
int64_t EncryptedFileSize(int64_t plainSize, int blockSize);
