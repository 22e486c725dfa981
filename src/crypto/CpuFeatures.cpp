/*
 * Reads the CPUID feature bits once and answers both queries from that copy.
 */
#include "crypto/CpuFeatures.h"

#if SW_X86_EXTENSIONS
#include <cpuid.h>
#endif

namespace {

struct TCpuFeatures {
  bool sha = false;
  bool aes = false;
};

TCpuFeatures ReadCpuFeatures() {
  TCpuFeatures features;
#if SW_X86_EXTENSIONS
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // Without leaf 1 both flags keep their false defaults.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
  const bool sse2 = (edx & bit_SSE2) != 0;
  // The leaf 7 query overwrites all four registers, so the leaf 1 bits are taken out before it.
  const bool ssse3 = (ecx & bit_SSSE3) != 0;
  const bool sse41 = (ecx & bit_SSE4_1) != 0;
  features.aes = sse2 && (ecx & bit_AES) != 0;
  // __get_cpuid_count fails when leaf 7 is beyond the processor's highest leaf.
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
    features.sha = ssse3 && sse41 && (ebx & bit_SHA) != 0;
#endif
  return features;
}

const TCpuFeatures& CpuFeatures() {
  // Initialised on the first call, which the language keeps to one thread.
  static const TCpuFeatures features = ReadCpuFeatures();
  return features;
}

}  // namespace

bool CpuHasSHAInstructions() {
  return CpuFeatures().sha;
}

bool CpuHasAESInstructions() {
  return CpuFeatures().aes;
}
