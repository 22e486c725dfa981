// The sample password and its key under each of the five settings. The samples
// and the fuzz targets work with these keys through a deriver that answers at
// once, so the slow derivation does not dominate; samples.keys checks them
// against the real derivation on every test run.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "crypto/CipherItems.h"

constexpr char SamplePassword[] = "Sealwright samples";
extern const uint8_t SampleKeys[CipherItemCount][48];

// For SetCommandKeyDeriver: the sample key of the item. Any other password is a
// mistake of the caller and aborts.
void SampleKeyDeriver(const TCipherItem& item, const TByteString& password, uint8_t* key);
