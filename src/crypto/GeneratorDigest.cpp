#include "crypto/GeneratorDigest.h"

#include "base/Endian.h"
#include "crypto/Implementation.h"

namespace {

// The step as the hash context runs it.
void PortableStep(TSHA1Context& scratch, uint32_t counter, uint8_t pool[GeneratorPoolSize],
                  uint8_t digest[SHA1DigestSize]) {
  uint8_t counterBytes[4];
  StoreLE32(counterBytes, counter);
  SHA1Init(scratch);
  SHA1Update(scratch, counterBytes, sizeof counterBytes);
  SHA1Update(scratch, pool, GeneratorPoolSize);
  SHA1Final(scratch, digest);
  // Counter 130 changes pool[2]. The next step hashes the changed pool, so steps cannot be
  // reordered.
  pool[counter % GeneratorPoolSize] ^= digest[0];
}

}  // namespace

void GeneratorStep(TSHA1Context& scratch, uint32_t counter, uint8_t pool[GeneratorPoolSize],
                   uint8_t digest[SHA1DigestSize]) {
  // Only gives the batch call a place for its output; the caller finds the same byte in digest[1].
  uint8_t byte;
  GeneratorSteps(scratch, counter, pool, digest, &byte, 1);
}

void GeneratorSteps(TSHA1Context& scratch, uint32_t counter, uint8_t pool[GeneratorPoolSize],
                    uint8_t digest[SHA1DigestSize], uint8_t* bytes, std::size_t count) {
#if SW_X86_EXTENSIONS
  if (SHA1Implementation() == TImplementation::Hardware) {
#ifdef SW_COUNT_SHA1_COMPRESSIONS
    // This path does not go through SHA1Compress, so it reports its own compressions.
    SHA1CountCompressions(GeneratorStepCompressions * count);
#endif
    GeneratorStepsHardware(counter, pool, digest, bytes, count);
    return;
  }
#endif
  for (std::size_t i = 0; i < count; ++i) {
    PortableStep(scratch, counter + uint32_t(i), pool, digest);
    bytes[i] = digest[1];
  }
}

// The portable compressions of several chains, interleaved in lanes (each working
// variable an array of four), measured 6% faster per compression for four chains
// than one chain alone and slower for two or three: each chain runs alone here.
void GeneratorChainSteps(TSHA1Context& scratch, uint32_t counter, uint8_t* const* pools,
                         uint8_t* const* digests, uint8_t* const* bytes, std::size_t chains,
                         std::size_t count) {
#if SW_X86_EXTENSIONS
  if (SHA1Implementation() == TImplementation::Hardware && chains >= 2 &&
      chains <= GeneratorMaxChains) {
#ifdef SW_COUNT_SHA1_COMPRESSIONS
    SHA1CountCompressions(GeneratorStepCompressions * count * chains);
#endif
    GeneratorChainStepsHardware(counter, pools, digests, bytes, chains, count);
    return;
  }
#endif
  for (std::size_t c = 0; c < chains; ++c)
    GeneratorSteps(scratch, counter, pools[c], digests[c], bytes[c], count);
}
