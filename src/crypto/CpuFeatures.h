// Instruction-set extensions of the running processor, read once from CPUID.
//
// SW_X86_EXTENSIONS is 1 where the compiler can build functions for the x86 SHA and
// AES extensions with a per-function target attribute (GCC and Clang on x86 and
// x86-64); the rest of the build needs no extra flags. Elsewhere it is 0, both
// questions below answer false, and only the portable code is compiled.
#pragma once

#ifndef SW_X86_EXTENSIONS
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define SW_X86_EXTENSIONS 1
#else
#define SW_X86_EXTENSIONS 0
#endif
#endif

// The SHA extensions, with the SSSE3 and SSE4.1 instructions the SHA-1 code also uses.
bool CpuHasSHAInstructions();
// AES-NI, with SSE2.
bool CpuHasAESInstructions();

#if SW_X86_EXTENSIONS && defined(__i386__)
// 32-bit Windows promises only 4-byte stack alignment at a call, and the vector
// registers of these functions spill to 16-byte slots.
#define SW_VECTOR_STACK __attribute__((force_align_arg_pointer))
#else
#define SW_VECTOR_STACK
#endif
