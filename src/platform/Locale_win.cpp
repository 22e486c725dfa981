/*
 * Supplies the locale identifier on Windows; the cast keeps all 32 bits.
 */
#include "platform/WinApi_win.h"

#include "platform/Language.h"

uint32_t PlatformLocaleId() {
  const LCID id = GetThreadLocale();
  return id == 0 ? LocaleEnglishUS : uint32_t(id);
}
