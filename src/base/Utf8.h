// Conversions between UTF-16 text and UTF-8, for command lines and terminals.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"

// Unpaired surrogates become U+FFFD.
std::string Utf8FromText(const TText& text);
// Malformed sequences become U+FFFD.
TText TextFromUtf8(const std::string& utf8);

// Decodes the sequence at utf8[pos] and moves pos past it; false (pos unchanged)
// for a malformed, truncated, overlong or surrogate sequence.
[[nodiscard]] bool DecodeUtf8At(const std::string& utf8, std::size_t& pos, uint32_t& cp);

// How many bytes at the start of utf8 hold whole characters: a sequence that
// the end cuts off is left out, to be written once the rest of it arrives.
// Malformed bytes count as whole (TextFromUtf8 shows each as U+FFFD).
std::size_t WholeUtf8Length(const std::string& utf8);
