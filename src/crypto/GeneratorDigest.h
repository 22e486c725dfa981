// The SHA-1 digest of one step of the hash-based generator (RandomToolz.h).
#pragma once

#include <cstdint>

#include "crypto/SHAToolz.h"

constexpr uint32_t GeneratorPoolSize = 128;

// SHA-1 of the counter as four little-endian bytes followed by the pool: SHA1Init,
// SHA1Update with both, SHA1Final, run on `scratch`. Where the SHA extensions are in
// use, the three blocks of this fixed-length message go through them in one call
// instead, with the same bits; scratch is then left as SHA1Final leaves it, cleared.
void GeneratorStepDigest(TSHA1Context& scratch, uint32_t counter,
                         const uint8_t pool[GeneratorPoolSize], uint8_t digest[SHA1DigestSize]);
