/*
 * Sends each derivation through one process-wide function pointer, which has no lock and so must
 * be set while no command is running.
 */
#include "commands/CommandCheckBlock.h"

namespace {

TCheckBlockDeriver g_checkBlockDeriver = DeriveCheckBlock;

}  // namespace

void DeriveCommandCheckBlock(const uint8_t digest[MD5DigestSize], const uint8_t* key,
                             int32_t keyLength, uint8_t block[CheckBlockSize]) {
  g_checkBlockDeriver(digest, key, keyLength, block);
}

void SetCommandCheckBlockDeriver(TCheckBlockDeriver deriver) {
  g_checkBlockDeriver = deriver != nullptr ? deriver : DeriveCheckBlock;
}
