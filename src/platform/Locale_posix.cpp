#include <cstdlib>
#include <cstring>

#include "platform/Language.h"

uint32_t PlatformLocaleId() {
  // The first of these that is set names the user's language, as for messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    if (std::strncmp(value, "sv_SE", 5) == 0) return LocaleSwedishSweden;
    if (std::strncmp(value, "sv_FI", 5) == 0) return 0x081D;
    if (std::strncmp(value, "sv", 2) == 0 && (value[2] == '\0' || value[2] == '.'))
      return LocaleSwedishSweden;
    return LocaleEnglishUS;
  }
  return LocaleEnglishUS;
}
