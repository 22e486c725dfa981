// Runs part of a test under one implementation of SHA-1, SHA-256 or AES, and lists the
// implementations this processor offers.
#pragma once

#include <vector>

#include "crypto/Implementation.h"

struct TImplementationSwitch {
  bool (*set)(TImplementation);
  TImplementation (*get)();
  bool (*hardwareAvailable)();
};

inline const TImplementationSwitch kSHA1Switch = {&SetSHA1Implementation, &SHA1Implementation,
                                                  &CpuHasSHAInstructions};
inline const TImplementationSwitch kSHA256Switch = {&SetSHA256Implementation, &SHA256Implementation,
                                                    &CpuHasSHAInstructions};
inline const TImplementationSwitch kAESSwitch = {&SetAESImplementation, &AESImplementation,
                                                 &CpuHasAESInstructions};

inline const char* ImplementationName(TImplementation implementation) {
  return implementation == TImplementation::Portable ? "portable" : "hardware";
}

// Portable first, then hardware where the processor has the instructions.
inline std::vector<TImplementation> AvailableImplementations(const TImplementationSwitch& which) {
  std::vector<TImplementation> list = {TImplementation::Portable};
  if (which.hardwareAvailable()) list.push_back(TImplementation::Hardware);
  return list;
}

// Switches for its lifetime and restores the previous choice, also when an assertion
// leaves the test early.
class ScopedImplementation {
 public:
  ScopedImplementation(const TImplementationSwitch& which, TImplementation use)
      : which_(which), saved_(which.get()), active_(which.set(use)) {}
  ~ScopedImplementation() { which_.set(saved_); }
  ScopedImplementation(const ScopedImplementation&) = delete;
  ScopedImplementation& operator=(const ScopedImplementation&) = delete;

  bool active() const { return active_; }

 private:
  const TImplementationSwitch& which_;
  TImplementation saved_;
  bool active_;
};
