// Windows refuses paths of MAX_PATH (260) characters and more unless they are
// given in the extended-length form "\\?\C:\..." or "\\?\UNC\server\share\...",
// which the system then takes literally: no "/" for "\", no "." or "..". The
// conversion is plain text work, kept here so it can be tested anywhere.
#pragma once

#include "base/Types.h"

// Paths shorter than this go to the system as they are.
constexpr std::size_t LongPathThreshold = 260;

// True for "C:\..." and "\\server\share\..." (either slash), the forms that can
// be made extended without knowing the current folder.
bool IsAbsoluteWindowsPath(const TText& path);

// The path as the wide Win32 file calls should get it: unchanged when it is
// short, relative, or already extended or a device ("\\?\", "\\.\", "\??\");
// otherwise with "/" turned into "\", "." and ".." resolved, repeated
// separators dropped, and the extended-length prefix in front.
TText ExtendedLengthPath(const TText& path);
