// 16-byte key from a password; deterministic, deliberately slow.
#pragma once

#include <cstdint>

#include "base/Types.h"

constexpr unsigned Key128Size = 16;

void DeriveKey128(const TByteString& password, uint8_t key[Key128Size]);
