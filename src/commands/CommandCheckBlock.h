// The check block as every command computes it.
#pragma once

#include <cstdint>

#include "engine/CheckBlock.h"

// Same arguments and result as DeriveCheckBlock, which it calls unless a test
// has installed another: tests that run a command hundreds of times on one
// content with one key install a memoising one, as they do for the key.
void DeriveCommandCheckBlock(const uint8_t digest[MD5DigestSize], const uint8_t* key,
                             int32_t keyLength, uint8_t block[CheckBlockSize]);

using TCheckBlockDeriver = void (*)(const uint8_t digest[MD5DigestSize], const uint8_t* key,
                                    int32_t keyLength, uint8_t block[CheckBlockSize]);
// nullptr restores DeriveCheckBlock.
void SetCommandCheckBlockDeriver(TCheckBlockDeriver deriver);
