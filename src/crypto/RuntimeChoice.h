// A primitive with a portable and a hardware implementation, of which the one to
// run is chosen at the first call from CPUID, or set explicitly by tests and
// benchmarks. Where the compiler cannot build the hardware code, both names are
// the portable function and the choice is always the portable one.
#pragma once

#include <atomic>

#include "crypto/Implementation.h"

// The hardware function where the compiler can build it, else the portable one.
#if SW_X86_EXTENSIONS
#define SW_HARDWARE_OR(portable, hardware) hardware
#else
#define SW_HARDWARE_OR(portable, hardware) portable
#endif

template <typename Function, Function Portable, Function Hardware, bool (*HardwareAvailable)()>
class TRuntimeChoice;

template <typename... Args, void (*Portable)(Args...), void (*Hardware)(Args...),
          bool (*HardwareAvailable)()>
class TRuntimeChoice<void (*)(Args...), Portable, Hardware, HardwareAvailable> {
 public:
  using TFunction = void (*)(Args...);

  static void Run(Args... args) { current_.load(std::memory_order_relaxed)(args...); }

  // Hardware is refused (false, nothing changes) on a processor without it.
  static bool Set(TImplementation implementation) {
    if (implementation == TImplementation::Hardware && !HardwareAvailable()) return false;
    current_.store(For(implementation), std::memory_order_relaxed);
    return true;
  }

  // The function that runs, choosing it now if nothing has run yet.
  static TFunction Chosen() {
    TFunction current = current_.load(std::memory_order_relaxed);
    if (current == &ChooseAndRun) {
      current = Fastest();
      current_.store(current, std::memory_order_relaxed);
    }
    return current;
  }

  static TImplementation Get() {
    return Chosen() == Portable ? TImplementation::Portable : TImplementation::Hardware;
  }

 private:
  static TFunction For(TImplementation implementation) {
    return implementation == TImplementation::Hardware ? Hardware : Portable;
  }
  static TFunction Fastest() {
    return For(HardwareAvailable() ? TImplementation::Hardware : TImplementation::Portable);
  }
  // Starts in the place of the chosen function and replaces itself. Threads that
  // race at the start all store the same choice.
  static void ChooseAndRun(Args... args) { Chosen()(args...); }

  static inline std::atomic<TFunction> current_{&ChooseAndRun};
};
