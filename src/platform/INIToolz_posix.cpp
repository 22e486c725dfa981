// There are no profile files outside Windows: every value reads as the
// caller's default and nothing is stored.
#include "platform/INIToolz.h"

int32_t ReadSetting(const TText&, const TText&, int32_t defaultValue, const TText&) {
  return defaultValue;
}

void WriteSetting(const TText&, const TText&, int32_t, const TText&) {}
