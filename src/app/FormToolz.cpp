/*
 * Resolves window colours to plain RGB and shifts their three channels by one amount.
 */
#include "app/FormToolz.h"

#include "platform/Toolz.h"

namespace {

TColor ShiftChannels(TColor color, int amount, TSysColorSource sysColor) {
  const TColor rgb = ResolveColor(color, sysColor);
  auto channel = [&](int shift) {
    // Widened to 64 bits before the addition, so no amount can overflow: 240 plus 40 gives 280,
    // limited to 255.
    return int(Clamp64(int64_t(rgb >> shift & 0xFF) + amount, 0, 255));
  };
  return RgbColor(channel(0), channel(8), channel(16));
}

}  // namespace

TColor ResolveColor(TColor color, TSysColorSource sysColor) {
  if (color & SystemColorFlag) return sysColor(int(color & 0xFF)) & 0x00FFFFFFu;
  return color;
}

TColor LightenColor(TColor color, int amount, TSysColorSource sysColor) {
  return ShiftChannels(color, amount, sysColor);
}

TColor DarkenColor(TColor color, int amount, TSysColorSource sysColor) {
  return ShiftChannels(color, -amount, sysColor);
}
