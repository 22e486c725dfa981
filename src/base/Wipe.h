// Erasing secrets with a write the optimiser cannot drop.
#pragma once

#include <cstddef>

void SecureWipe(void* data, std::size_t size);

template <typename T>
void SecureWipeObject(T& object) {
  SecureWipe(&object, sizeof object);
}
