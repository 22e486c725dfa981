// The interface language: Swedish or English, decided afresh at every call
// from the command-line switches "/SWEDISH" and "/ENGLISH" (the first one wins)
// and otherwise from the locale identifier the process keeps.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Types.h"

constexpr uint32_t LocaleSwedishSweden = 0x041D;
constexpr uint32_t LocaleEnglishUS = 0x0409;

// The rule itself: a whole argument equal to a switch, letter case aside, decides;
// without one, Swedish exactly for the identifier 0x041D.
bool SwedishFromArguments(const std::vector<TText>& arguments, uint32_t localeId);

// The state IsSwedish reads: the program's arguments and its locale identifier.
void SetLanguageArguments(const std::vector<TText>& arguments);
void SetLanguageLocaleId(uint32_t localeId);
// Forces a language, as the switch would.
void SetSwedish(bool swedish);

bool IsSwedish();

inline TText PickText(const TText& swedish, const TText& english) {
  return IsSwedish() ? swedish : english;
}

// The locale identifier of this thread (Windows: GetThreadLocale, 0x0409 when
// it gives 0; elsewhere from LC_ALL, LC_MESSAGES or LANG).
uint32_t PlatformLocaleId();
