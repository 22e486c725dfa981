#include "base/Wipe.h"

#include <cstring>

void SecureWipe(void* data, std::size_t size) {
  if (size == 0) return;
  std::memset(data, 0, size);
  // The barrier tells the compiler the zeroed memory is observed, so the
  // memset of a buffer about to go out of scope stays in the program.
  __asm__ __volatile__("" : : "r"(data) : "memory");
}
