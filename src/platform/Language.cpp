/*
 * Two file-level variables hold the inputs, and IsSwedish feeds them to the pure rule at each
 * call. The setters replace them; until one is called, the answer is English.
 */
#include "platform/Language.h"

#include "platform/Toolz.h"

namespace {

std::vector<TText> g_arguments;
uint32_t g_localeId = LocaleEnglishUS;

}  // namespace

bool SwedishFromArguments(const std::vector<TText>& arguments, uint32_t localeId) {
  for (const TText& argument : arguments) {
    const TText upper = UpperText(argument);
    if (upper == u"/SWEDISH") return true;
    if (upper == u"/ENGLISH") return false;
  }
  return localeId == LocaleSwedishSweden;
}

void SetLanguageArguments(const std::vector<TText>& arguments) {
  g_arguments = arguments;
}
void SetLanguageLocaleId(uint32_t localeId) {
  g_localeId = localeId;
}
// Replaces all stored arguments, so no earlier switch can win over this one.
void SetSwedish(bool swedish) {
  g_arguments = {swedish ? u"/SWEDISH" : u"/ENGLISH"};
}

bool IsSwedish() {
  return SwedishFromArguments(g_arguments, g_localeId);
}
