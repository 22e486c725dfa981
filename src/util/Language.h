// The interface language, chosen once at start-up (switches or the locale) and
// read wherever a visible text is picked.
#pragma once

#include "util/Types.h"

bool IsSwedish();
void SetSwedish(bool swedish);

inline const TText& PickText(const TText& swedish, const TText& english) {
  return IsSwedish() ? swedish : english;
}
