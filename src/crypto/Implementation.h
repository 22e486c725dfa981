// Two ways to run each hot primitive: portable C++ that builds everywhere, and code
// built on the x86 SHA or AES extensions where CPUID reports them. Both give the same
// bits. SHA1Compress and AESBlock choose the hardware one at first use when the
// processor has it; tests and benchmarks switch explicitly to compare the two.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/CpuFeatures.h"
#include "crypto/SHAToolz.h"
#include "crypto/SecurityToolz.h"

enum class TImplementation { Portable, Hardware };

// Hardware is refused (false, nothing changes) on a processor without the instructions.
bool SetSHA1Implementation(TImplementation implementation);
TImplementation SHA1Implementation();
bool SetAESImplementation(TImplementation implementation);
TImplementation AESImplementation();

#ifdef SW_COUNT_SHA1_COMPRESSIONS
// Compressions made so far (counting builds only).
uint64_t SHA1CompressionCount();
#endif

// The implementations themselves, with the contracts of SHA1Compress, AESBlock and
// AESDecipherCBCBlocks (crypto/AESBlocks.h).
void SHA1CompressPortable(TSHA1Context& ctx);
void AESBlockPortable(const TAESContext& ctx, uint8_t block[AESBlockSize]);
#if SW_X86_EXTENSIONS
// Only to be called when CpuHasSHAInstructions() / CpuHasAESInstructions() holds.
void SHA1CompressHardware(TSHA1Context& ctx);
void AESBlockHardware(const TAESContext& ctx, uint8_t block[AESBlockSize]);
void AESDecipherCBCBlocksHardware(const TAESContext& ctx, const uint8_t chain[AESBlockSize],
                                  const uint8_t* in, uint8_t* out, std::size_t count);
#endif
