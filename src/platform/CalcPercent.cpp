#include "base/Extended.h"
#include "platform/Toolz.h"

int64_t CalcPercent(int64_t scale, int64_t whole, int64_t part) {
  if (whole == 0) return 0;
  // Quotient first, then the scale, each rounded to 64 bits as the extended
  // format does: this decides ties such as 12.5 and 37.5 the same way everywhere.
  const TExtended ratio = ExtendedDivide(ExtendedFromInt64(part), ExtendedFromInt64(whole));
  return ExtendedRoundEven(ExtendedMultiply(ratio, ExtendedFromInt64(scale)));
}

int64_t TPercentTracker::At(int64_t part) {
  if (part >= from_ && part < next_) return value_;
  value_ = CalcPercent(scale_, whole_, part);
  from_ = part;
  // The first part past this one with a larger value; past the whole, none.
  int64_t low = part, high = whole_ > part ? whole_ : part;
  if (CalcPercent(scale_, whole_, high) == value_) {
    next_ = high + 1;
  } else {
    while (high - low > 1) {
      const int64_t middle = low + (high - low) / 2;
      if (CalcPercent(scale_, whole_, middle) == value_)
        low = middle;
      else
        high = middle;
    }
    next_ = high;
  }
  return value_;
}
