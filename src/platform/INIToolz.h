// The settings file: integer values in a Windows profile (INI) file beside the
// executable, or in the user's own folder when that one cannot be written.
// Reading never fails: a missing file, section or key, or a value that is no
// 32-bit integer, gives the caller's default. Writing fails silently; the file
// then keeps its previous contents.
#pragma once

#include <cstdint>
#include <optional>

#include "base/Types.h"

// An empty file name means the settings file that ChooseSettingsFiles picks.
// Each call opens and closes the file; nothing is cached between calls.
int32_t ReadSetting(const TText& section, const TText& key, int32_t defaultValue,
                    const TText& fileName = u"");
void WriteSetting(const TText& section, const TText& key, int32_t value,
                  const TText& fileName = u"");

// The executable's path with the extension of its file-name part replaced by
// ".INI", or ".INI" appended when that part has no dot.
TText SettingsFileName(const TText& executablePath);

// "Sealwright\Sealwright.INI" below the user's roaming application-data
// folder; empty when that folder is unknown.
TText UserSettingsFileName(const TText& appDataFolder);

struct TSettingsFiles {
  TText ReadFrom;
  TText WriteTo;
};

// The file beside the program is read and written while this user can write
// it: a portable copy keeps its setting with it, whatever the user's own file
// says. Otherwise (a program folder such as C:\Program Files) the user's own
// file is written, and read once it exists; until then the file beside the
// program still gives the starting value. Without a user's file to fall back
// on, the file beside the program is used as it is.
TSettingsFiles ChooseSettingsFiles(const TText& besideFile, bool besideWritable,
                                   const TText& userFile, bool userFileExists);

// Windows only. Whether this user can write the file: an existing file opens
// for writing, or a missing one can be created (the probe is removed again).
// Nothing in an existing file changes.
bool CanWriteSettingsFile(const TText& fileName);

// A stored value: an optional sign, then decimal digits or "$" and hexadecimal
// digits; a leading "0x" or "0X" counts as "$". Empty when the text is no
// integer in the signed 32-bit range. Blanks are not allowed anywhere; the
// profile functions already drop them around a value.
std::optional<int32_t> ParseSettingValue(const TText& text);
