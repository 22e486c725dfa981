// Readings shared by every platform.
#include "platform/SystemFacts.h"

TText EnglishDayName(int32_t dayOfWeek) {
  static const char16_t* const kDays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                           u"Thursday", u"Friday", u"Saturday"};
  // Checked before the lookup, since -1 or 7 would index outside the table.
  if (dayOfWeek < 0 || dayOfWeek > 6) return TText();
  return kDays[dayOfWeek];
}

TText EnglishMonthName(int32_t month) {
  static const char16_t* const kMonths[12] = {u"January",   u"February", u"March",    u"April",
                                              u"May",       u"June",     u"July",     u"August",
                                              u"September", u"October",  u"November", u"December"};
  // Month 0 is refused too; it would otherwise become index -1 below.
  if (month < 1 || month > 12) return TText();
  // Months count from 1 but the table from 0, so 12 reads index 11.
  return kMonths[month - 1];
}
