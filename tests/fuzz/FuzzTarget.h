// What every fuzz target provides, and how it reports a broken rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer calls it with each input; without libFuzzer, ReplayMain.cpp calls
// it with each stored input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Says which rule broke, then aborts: libFuzzer keeps the input as a crash, and a
// replay run fails.
[[noreturn]] inline void FuzzRuleBroken(const char* file, int line, const char* rule) {
  std::fprintf(stderr, "%s:%d: rule broken: %s\n", file, line, rule);
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(rule) ((rule) ? void(0) : FuzzRuleBroken(__FILE__, __LINE__, #rule))
