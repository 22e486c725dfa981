// For a classic shell verb Explorer starts the program once per selected
// file, all within a moment. The first of such a burst leads it: the others
// hand their files to its window and end, so a selection gives one window.
// Here is what needs no window: who joins a burst, and the message that
// carries the files (Handover_win.h does the rest).
#pragma once

#include <cstdint>
#include <vector>

#include "base/Types.h"

// A process made within this long of the latest process of a burst joins it;
// one made later opens a window of its own. The burst is a chain, not a fixed
// moment after its first process: where making a process is slow (under load,
// or under Wine, where a start takes a large part of a second), a selection of
// many files is made over more than a moment. The processes do not always
// reach the leader in the order they were made, so one made a little before
// the latest joins too.
constexpr uint32_t BurstMs = 2000;

// Both are the times the processes were made, in milliseconds of the system
// clock (its low 32 bits, which wrap after 49 days).
inline bool JoinsBurst(uint32_t latestStart, uint32_t processStart) {
  return uint32_t(processStart - latestStart) <= BurstMs ||
         uint32_t(latestStart - processStart) <= BurstMs;
}

// The later of two such times.
inline uint32_t LaterStart(uint32_t a, uint32_t b) {
  return uint32_t(b - a) <= uint32_t(a - b) ? b : a;
}

// The sender's start time (two units, low first), then each name followed by
// a null character.
TText EncodeHandover(uint32_t senderStart, const std::vector<TText>& names);
// False for anything that was not made by EncodeHandover, or names no file.
[[nodiscard]] bool DecodeHandover(const TText& message, uint32_t& senderStart,
                                  std::vector<TText>& names);
