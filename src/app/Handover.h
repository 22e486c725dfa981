// For a classic shell verb Explorer starts the program once per selected
// file, all within a moment. The first of such a burst leads it: the others
// hand their files to its window and end, so a selection gives one window.
// Here is what needs no window: who joins a burst, and the message that
// carries the files (Handover_win.h does the rest).
#pragma once

#include <cstdint>
#include <vector>

#include "base/Types.h"

// A process started this long after the leader, or sooner, joins its burst;
// one started later opens a window of its own.
constexpr uint32_t BurstMs = 2000;

// Both are the times the processes were made, in milliseconds of the system
// clock (its low 32 bits, which wrap after 49 days).
inline bool JoinsBurst(uint32_t leaderStart, uint32_t processStart) {
  return uint32_t(processStart - leaderStart) <= BurstMs;
}

// The sender's start time (two units, low first), then each name followed by
// a null character.
TText EncodeHandover(uint32_t senderStart, const std::vector<TText>& names);
// False for anything that was not made by EncodeHandover, or names no file.
[[nodiscard]] bool DecodeHandover(const TText& message, uint32_t& senderStart,
                                  std::vector<TText>& names);
