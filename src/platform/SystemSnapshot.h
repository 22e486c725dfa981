// Volatile facts about the machine, the user and the moment, condensed into
// seed material. Only their variability matters; the text format is fixed.
#pragma once

#include <cstdint>

#include "base/Types.h"

class TSystemFacts;

constexpr unsigned SnapshotByteCount = 128;

// Lines separated by CR LF, no CR LF at the end.
TText SystemSnapshotText();
// 32 CRC-32 values of the text and of fresh readings, little-endian.
void SystemSnapshotBytes(uint8_t bytes[SnapshotByteCount]);
// CRC-32 (zip, PNG) over the low 8 bits of each code unit; the empty text gives 0.
uint32_t TextCrc32(const TText& text);

// As above, from the given readings instead of those of the platform (SystemFacts.h).
TText SystemSnapshotTextFrom(TSystemFacts& facts);
void SystemSnapshotBytesFrom(TSystemFacts& facts, uint8_t bytes[SnapshotByteCount]);
