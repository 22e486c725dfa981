// The checks that tell what an encrypted file holds under a key, without
// writing anything.
#pragma once

#include <cstdint>

#include "commands/CommandKey.h"
#include "commands/CommandUi.h"
#include "crypto/CipherItems.h"
#include "platform/FileSystem.h"

// An encrypted file of this size cannot have been written with this block
// size: its body is not C0, whole blocks and the final block.
[[nodiscard]] bool HasImpossibleBodySize(int64_t fileSize, const TCipherItem& item);

// Decrypts an encrypted file (read from a reader of its own) without writing
// anything and tells whether its content matches its check block under this key.
[[nodiscard]] bool EncryptedFileMatches(TCommandUi& ui, TFile& encrypted, const TCommandKey& key);

// The whole blocks of an encrypted body that follow C0 decrypt under this key
// to the first bytes of `plain`: the file is the beginning (or all) of an
// encryption of that plain file. Tells an interrupted encryption of an intact
// file from other leftovers.
[[nodiscard]] bool IsBeginningOfEncryptionOf(TFile& encrypted, const TCommandKey& key,
                                             TFile& plain);
