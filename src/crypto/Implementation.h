// Two ways to run each hot primitive: portable C++ that builds everywhere, and code
// built on the x86 SHA or AES extensions where CPUID reports them. Both give the same
// bits. SHA1Compress, SHA256Compress and AESBlock choose the hardware one at first use
// when the processor has it; tests and benchmarks switch explicitly to compare the two.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/CpuFeatures.h"
#include "crypto/SHAToolz.h"
#include "crypto/SecurityToolz.h"

enum class TImplementation { Portable, Hardware };

// Hardware is refused (false, nothing changes) on a processor without the instructions.
[[nodiscard]] bool SetSHA1Implementation(TImplementation implementation);
TImplementation SHA1Implementation();
[[nodiscard]] bool SetSHA256Implementation(TImplementation implementation);
TImplementation SHA256Implementation();
[[nodiscard]] bool SetAESImplementation(TImplementation implementation);
TImplementation AESImplementation();

#ifdef SW_COUNT_SHA1_COMPRESSIONS
// Compressions made so far (counting builds only); code that compresses without
// SHA1Compress adds its own.
uint64_t SHA1CompressionCount();
void SHA1CountCompressions(uint64_t count);
#endif
// A generator step hashes 132 bytes: three blocks.
constexpr uint64_t GeneratorStepCompressions = 3;

// The implementations themselves, with the contracts of SHA1Compress, SHA256Compress,
// AESBlock and AESEncipherCBCBlocks and AESDecipherCBCBlocks (crypto/AESBlocks.h).
void SHA1CompressPortable(TSHA1Context& ctx);
void SHA256CompressPortable(TSHA256Context& ctx);
void AESBlockPortable(const TAESContext& ctx, uint8_t block[AESBlockSize]);
// The 64 round constants of SHA-256, shared by both of its compressions.
extern const uint32_t SHA256RoundConstants[64];

#if SW_X86_EXTENSIONS
// Only to be called when CpuHasSHAInstructions() / CpuHasAESInstructions() holds.
void SHA1CompressHardware(TSHA1Context& ctx);
void SHA256CompressHardware(TSHA256Context& ctx);
// GeneratorSteps (crypto/GeneratorDigest.h) on the SHA extensions.
void GeneratorStepsHardware(uint32_t counter, uint8_t* pool, uint8_t* digest, uint8_t* bytes,
                            std::size_t count);
// GeneratorChainSteps (crypto/GeneratorDigest.h) on the SHA extensions, for 2 to
// GeneratorMaxChains chains.
void GeneratorChainStepsHardware(uint32_t counter, uint8_t* const* pools, uint8_t* const* digests,
                                 uint8_t* const* bytes, std::size_t chains, std::size_t count);
void AESBlockHardware(const TAESContext& ctx, uint8_t block[AESBlockSize]);
void AESEncipherCBCBlocksHardware(const TAESContext& ctx, const uint8_t chain[AESBlockSize],
                                  const uint8_t* in, uint8_t* out, std::size_t count);
void AESDecipherCBCBlocksHardware(const TAESContext& ctx, const uint8_t chain[AESBlockSize],
                                  const uint8_t* in, uint8_t* out, std::size_t count);
#endif
