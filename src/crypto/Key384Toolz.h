// 48-byte key from a password; deterministic, deliberately slow.
#pragma once

#include <cstdint>

#include "base/Types.h"

constexpr unsigned Key384Size = 48;

void DeriveKey384(const TByteString& password, uint8_t key[Key384Size]);
