// The process-wide linear congruential generator and what is drawn from it.
// Its results are used once and thrown away, so only the draw order matters.
#include "platform/ProcessRandom.h"

#include <atomic>
#include <cstddef>
#include <utility>

#include "platform/SystemSnapshot.h"
#include "platform/Toolz.h"

namespace {

// The whole state of the generator; 0 until the first seeding. The files of a
// batch are destroyed on several threads at once: each draw is one atomic step, so
// no two draws see the same state.
std::atomic<uint32_t> g_processRandomSeed{0};

uint32_t TextLength(const TText& text) {
  return static_cast<uint32_t>(text.size());
}

// One character of a non-empty set.
char16_t Pick(const TText& set) {
  return set[ProcessRandom(TextLength(set))];
}

enum class TCaseMapping { Keep, Upper, Lower };

TText Mapped(char16_t ch, TCaseMapping mapping) {
  const TText text(1, ch);
  if (mapping == TCaseMapping::Upper) return UpperText(text);
  if (mapping == TCaseMapping::Lower) return LowerText(text);
  return text;
}

// One round's addition: the set is shuffled, a pick from it is appended, and
// the result is shuffled.
void AppendPick(TText& result, TText& set, TCaseMapping mapping) {
  set = ShuffleText(set, 0);
  result += Mapped(Pick(set), mapping);
  result = ShuffleText(result, 0);
}

// Each set is shuffled again by a random multiple of its length; the draw is
// made for an empty set too.
TText Reshuffled(const TText& set) {
  const int32_t factor = RandomBetween(1, 4);
  return ShuffleText(set, static_cast<int32_t>(set.size()) * factor);
}

}  // namespace

void SeedProcessRandom() {
  g_processRandomSeed = TextCrc32(SystemSnapshotText());
}

uint32_t ProcessRandom(uint32_t n) {
  uint32_t seed = g_processRandomSeed.load(std::memory_order_relaxed), next;
  do {
    next = seed * 134775813u + 1u;
  } while (!g_processRandomSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
  return static_cast<uint32_t>((static_cast<uint64_t>(next) * n) >> 32);
}

// Unsigned arithmetic: the span of the full int32 range wraps to 0, which
// ProcessRandom maps to 0, giving low.
int32_t RandomBetween(int32_t low, int32_t high) {
  const uint32_t span = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
  return static_cast<int32_t>(static_cast<uint32_t>(low) + ProcessRandom(span));
}

TText ShuffleText(const TText& text, int32_t rounds) {
  if (text.size() <= 1) return text;
  if (rounds == 0) rounds = static_cast<int32_t>(text.size());
  if (rounds < 0) return text;
  TText result(text);
  const uint32_t length = TextLength(result);
  for (int32_t round = 0; round < rounds; ++round) {
    const uint32_t i = ProcessRandom(length);
    const uint32_t j = ProcessRandom(length);
    std::swap(result[i], result[j]);
  }
  return result;
}

void ShuffleBytes(uint8_t* buffer, int32_t lastIndex) {
  for (int32_t k = 0; k <= lastIndex; ++k) {
    const int32_t p = RandomBetween(0, lastIndex);
    std::swap(buffer[p], buffer[k]);
  }
}

// Every draw happens in a fixed order, including those whose result is unused
// (the reshuffles of empty sets).
TText RandomText(int32_t length, const TText& letters, const TText& digits, const TText& others,
                 bool useUpper, bool useLower, bool includeEach) {
  const auto shorter = [&length](const TText& text) {
    return static_cast<int64_t>(text.size()) < length;
  };
  TText result;
  TText l = ShuffleText(letters, 0);
  TText d = ShuffleText(digits, 0);
  TText o = ShuffleText(others, 0);

  // One of each enabled kind first, as far as the length allows.
  if (includeEach) {
    if (shorter(result) && !l.empty() && useUpper) result += Mapped(Pick(l), TCaseMapping::Upper);
    if (shorter(result) && !l.empty() && useLower) result += Mapped(Pick(l), TCaseMapping::Lower);
    if (shorter(result) && !d.empty()) result += Pick(d);
    if (shorter(result) && !o.empty()) result += Pick(o);
  }

  // At most one character per round, so the loop stops at the exact length.
  // Without any usable kind no round could add one: the text stays short
  // instead of the loop running forever.
  const bool canGrow = (!l.empty() && (useUpper || useLower)) || !d.empty() || !o.empty();
  while (canGrow && shorter(result)) {
    switch (RandomBetween(1, 4)) {
      case 1:
        if (l.empty()) break;
        l = ShuffleText(l, 0);
        if (useUpper) AppendPick(result, l, TCaseMapping::Upper);
        break;
      case 2:
        if (l.empty()) break;
        l = ShuffleText(l, 0);
        if (useLower) AppendPick(result, l, TCaseMapping::Lower);
        break;
      case 3:
        if (!d.empty()) AppendPick(result, d, TCaseMapping::Keep);
        break;
      default:
        if (!o.empty()) AppendPick(result, o, TCaseMapping::Keep);
        break;
    }
    l = Reshuffled(l);
    d = Reshuffled(d);
    o = Reshuffled(o);
  }

  const int32_t factor = RandomBetween(1, 8);
  result = ShuffleText(result, static_cast<int32_t>(result.size()) * factor);
  return ShuffleText(result, 0);
}

TText UniqueFileName(const TText& nameTemplate, int32_t first,
                     const std::function<bool(const TText&)>& fileExists) {
  if (nameTemplate.empty()) return TText();
  uint32_t n = static_cast<uint32_t>(first);
  for (;;) {
    const TText candidate = ReplaceAll(nameTemplate, u"?", IntText(static_cast<int32_t>(n)), true);
    if (!fileExists(candidate)) return candidate;
    ++n;  // wraps instead of overflowing; the caller's templates never get near
  }
}

uint32_t ProcessRandomSeedValue() {
  return g_processRandomSeed;
}

void SetProcessRandomSeedValue(uint32_t seed) {
  g_processRandomSeed = seed;
}
