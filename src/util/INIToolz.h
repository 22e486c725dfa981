// The settings file: integer values in a Windows profile (INI) file beside the
// executable. Reading never fails: a missing file, section or key, or a value
// that is no 32-bit integer, gives the caller's default. Writing fails
// silently; the file then keeps its previous contents.
#pragma once

#include <cstdint>
#include <optional>

#include "util/Types.h"

// An empty file name means the file beside the executable (SettingsFileName).
// Each call opens and closes the file; nothing is cached between calls.
int32_t ReadSetting(const TText& section, const TText& key, int32_t defaultValue,
                    const TText& fileName = u"");
void WriteSetting(const TText& section, const TText& key, int32_t value,
                  const TText& fileName = u"");

// The executable's path with the extension of its file-name part replaced by
// ".INI", or ".INI" appended when that part has no dot.
TText SettingsFileName(const TText& executablePath);

// A stored value: an optional sign, then decimal digits or "$" and hexadecimal
// digits; a leading "0x" or "0X" counts as "$". Empty when the text is no
// integer in the signed 32-bit range. Blanks are not allowed anywhere; the
// profile functions already drop them around a value.
std::optional<int32_t> ParseSettingValue(const TText& text);
