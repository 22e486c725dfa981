#include "base/Extended.h"
#include "platform/Toolz.h"

int64_t CalcPercent(int64_t scale, int64_t whole, int64_t part) {
  if (whole == 0) return 0;
  // Quotient first, then the scale, each rounded to 64 bits as the extended
  // format does: this decides ties such as 12.5 and 37.5 the same way everywhere.
  const TExtended ratio = ExtendedDivide(ExtendedFromInt64(part), ExtendedFromInt64(whole));
  return ExtendedRoundEven(ExtendedMultiply(ratio, ExtendedFromInt64(scale)));
}
