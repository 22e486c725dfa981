#include <gtest/gtest.h>

#include "base/Utf8.h"

namespace {

// A console is written in pieces: a character cut in two by a piece's end
// must wait for its rest, anything else goes out at once.
TEST(Utf8, WholeLengthHoldsBackOnlyACutOffSequence) {
  // clang-format off
  const struct {
    const char* bytes;
    std::size_t whole;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"l\xC3\xB6", 3},                  // "lö"
      {"l\xC3", 1},                      // ö cut after its lead byte
      {"\xE2\x82\xAC", 3},               // €
      {"a\xE2\x82", 1},                  // € cut after two of three
      {"a\xE2", 1},
      {"\xF0\x9F\x94\x92", 4},           // a character outside the BMP
      {"x\xF0\x9F\x94", 1},
      {"\x80\x80\x80\x80", 4},           // stray continuation bytes: malformed, not waiting
      {"a\xFF", 2},                      // no lead byte at all
      {"\xC3\xB6\xB6", 3},               // one continuation too many
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(WholeUtf8Length(c.bytes), c.whole) << c.bytes;
}

}  // namespace
