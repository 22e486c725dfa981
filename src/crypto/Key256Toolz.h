// 32-byte key from a password; deterministic, deliberately slow.
#pragma once

#include <cstdint>

#include "base/Types.h"

constexpr unsigned Key256Size = 32;

void DeriveKey256(const TByteString& password, uint8_t key[Key256Size]);
