// The user's regional text settings, supplied by the platform layer
// (TextPlatform_win.cpp on Windows, TextPlatform_posix.cpp elsewhere).
#pragma once

#include "base/Types.h"

// Locale-aware case mapping; the length is unchanged.
TText PlatformUpperText(const TText& text);
TText PlatformLowerText(const TText& text);
TText PlatformThousandSeparator();
TText PlatformDecimalSeparator();
