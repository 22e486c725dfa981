#include <gtest/gtest.h>

#include "base/ShownName.h"
#include "base/Utf8.h"

namespace {

// Each class of character a name may hold, as it is shown. Plain names, other
// scripts and the backslash (Windows' separator) come through unchanged.
TEST(ShownName, EscapesWhatATerminalWouldObeyAndNothingElse) {
  // clang-format off
  const struct {
    const char* name;   // UTF-8
    const char* shown;  // UTF-8
  } cases[] = {
      {"report.docx", "report.docx"},
      {"", ""},
      {"räksmörgås ÅÄÖ.txt", "räksmörgås ÅÄÖ.txt"},
      {"Ελληνικά 日本語 עברית عربي €", "Ελληνικά 日本語 עברית عربي €"},
      {"\xF0\x9F\x94\x92 lock", "\xF0\x9F\x94\x92 lock"},            // outside the BMP
      {"C:\\Users\\new\\report.txt", "C:\\Users\\new\\report.txt"},  // separators stay
      {"a b 'c' \"d\" $e %f", "a b 'c' \"d\" $e %f"},
      {"\x1B]0;pwned\x07", "\\e]0;pwned\\a"},                          // window title
      {"\x1B[2J\x1B[H", "\\e[2J\\e[H"},                                // clear screen
      {"x\rsealwright: error: fake", "x\\rsealwright: error: fake"},
      {"line\nbreak", "line\\nbreak"},
      {"tab\there", "tab\\there"},
      {"back\bspace", "back\\bspace"},
      {"\x01\x0B\x0C\x1F", "\\x01\\x0B\\x0C\\x1F"},                    // other C0
      {"del\x7F", "del\\x7F"},
      {"c1\xC2\x85\xC2\x9B", "c1\\u0085\\u009B"},                      // NEL, CSI
      {"\xC2\xA0nbsp \xC2\xA9", "\xC2\xA0nbsp \xC2\xA9"},              // U+00A0 on: text
      {"gpj.\xE2\x80\xAE" "exe", "gpj.\\u202Eexe"},                    // right-to-left override
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u202A\\u202B\\u202C\\u202D"},
      {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "\\u2066\\u2067\\u2068\\u2069"},
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200E\\u200F\\u061C"},   // marks
      {"\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029"},                  // line, paragraph
      {"\xE2\x80\x8B\xE2\x80\x8D", "\xE2\x80\x8B\xE2\x80\x8D"},        // zero widths: text
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromText(ShownName(TextFromUtf8(c.name))), c.shown) << c.shown;
    EXPECT_EQ(ShownUtf8Name(c.name), c.shown) << c.shown;
    // Shown again, a shown name is unchanged.
    EXPECT_EQ(ShownUtf8Name(c.shown), c.shown) << c.shown;
  }
}

// Bytes that are not UTF-8 (a POSIX name) and lone surrogates (a Windows name)
// are shown by their value; \x from 80 never reads like a control character.
TEST(ShownName, ShowsWhatNoTextCanHoldByItsValue) {
  // clang-format off
  const struct {
    std::string name;
    const char* shown;
  } bytes[] = {
      {"caf\xE9.txt", "caf\\xE9.txt"},                   // Latin-1
      {"\x80\xFF", "\\x80\\xFF"},
      {"\xC3", "\\xC3"},                                 // cut off
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},               // an encoded surrogate
      {"\xC0\xAF", "\\xC0\\xAF"},                        // overlong "/"
      {"\x1B\xE9\x1B", "\\e\\xE9\\e"},
      {std::string("nul\0x", 5), "nul\\x00x"},
  };
  // clang-format on
  for (const auto& c : bytes) EXPECT_EQ(ShownUtf8Name(c.name), c.shown) << c.shown;

  const struct {
    TText name;
    TText shown;
  } units[] = {
      {TText(u"a") + char16_t(0xD800) + u"b", u"a\\uD800b"},
      {TText(u"a") + char16_t(0xDC00), u"a\\uDC00"},
      {TText(1, char16_t(0xDC00)) + char16_t(0xD800), u"\\uDC00\\uD800"},  // the wrong order
      {u"\U0001F512", u"\U0001F512"},
  };
  for (const auto& c : units) EXPECT_EQ(ShownName(c.name), c.shown) << Utf8FromText(c.shown);
}

}  // namespace
