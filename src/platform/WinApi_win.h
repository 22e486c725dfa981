// The Windows API as every Windows-side file of ours includes it: without the
// rarely used parts, and without the min and max macros that break std::min.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "base/Types.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t must be a UTF-16 code unit");

// A text as the wide calls take it, valid while the text lives unchanged.
inline const wchar_t* Wide(const TText& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
