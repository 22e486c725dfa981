// The one algorithm behind DeriveKey128, DeriveKey256 and DeriveKey384,
// parameterised by the hash H and its digest length L. Every draw, count and
// order below is part of the key; nothing may be skipped or merged.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Endian.h"
#include "base/Types.h"
#include "base/Wipe.h"
#include "crypto/GeneratorStream.h"
#include "crypto/RandomDraws.h"
#include "crypto/RandomToolz.h"

// Hash must provide: static constexpr unsigned Length; and
// static void Digest(const uint8_t* data, uint32_t size, uint8_t* digest).
template <typename Hash>
class KeyDerivation {
 public:
  static constexpr unsigned L = Hash::Length;
  static constexpr int32_t WorkSize = 1024 * L;
  static constexpr int32_t SmallShuffleRounds = 128 * L;
  static constexpr uint32_t FinalIterations = 8192 * L;

  static void Derive(const TByteString& password, uint8_t key[L]) {
    std::memset(key, 0, L);
    uint8_t d1[L], d2[L];
    Hash::Digest(reinterpret_cast<const uint8_t*>(password.data()), uint32_t(password.size()), d1);

    THashRandom gen;
    HashRandomReset(gen);
    HashRandomSeed(gen, d1, int32_t(L));

    std::vector<uint8_t> work(WorkSize);
    {
      // Every draw below comes from this stream; the generator is burnt after it.
      TGeneratorStream stream(gen);
      for (int32_t k = 0; k < WorkSize; ++k) work[k] = uint8_t(ByteDraw(stream) ^ ByteDraw(stream));
      for (int32_t k = 0; k < WorkSize; ++k) work[k] = Mixed(stream, work[k]);
      random_draws::Shuffle(stream, work.data(), WorkSize - 1, WorkSize);
      random_draws::ShuffleXor(stream, work.data(), WorkSize - 1, WorkSize);
      Hash::Digest(work.data(), uint32_t(WorkSize), d2);

      Scramble(stream, d1);
      Scramble(stream, d2);
      for (unsigned i = 0; i < L; ++i) key[i] = uint8_t(d1[i] ^ d2[i]);
      Scramble(stream, key);
    }
    HashRandomBurn(gen);

    // D3 := H(D3 || n) for n = 1..R, the counter little-endian.
    uint8_t message[L + 4];
    std::memcpy(message, key, L);
    for (uint32_t n = 1; n <= FinalIterations; ++n) {
      StoreLE32(message + L, n);
      Hash::Digest(message, L + 4, message);
    }
    std::memcpy(key, message, L);

    SecureWipe(work.data(), work.size());
    SecureWipe(message, sizeof message);
    SecureWipe(d1, sizeof d1);
    SecureWipe(d2, sizeof d2);
    SecureWipeObject(gen);
  }

 private:
  static uint8_t ByteDraw(TGeneratorStream& stream) {
    return uint8_t(random_draws::Range(stream, 0, 255));
  }

  // One work-buffer byte after the case draw; case 9 (a draw of 4294967295)
  // leaves the byte as it is and draws nothing more.
  static uint8_t Mixed(TGeneratorStream& stream, uint8_t value) {
    const uint8_t selector = uint8_t(random_draws::Range(stream, 1, 8));
    switch (selector) {
      case 1: return uint8_t(value ^ ByteDraw(stream));
      case 2: return uint8_t(value ^ XorOfDraws(stream, 2));
      case 3: return uint8_t(value ^ XorOfDraws(stream, 4));
      case 4: return ByteDraw(stream);
      case 5: return XorOfDraws(stream, 2);
      case 6: return XorOfDraws(stream, 4);
      case 7: return uint8_t(value ^ BandDraw(stream));
      case 8: return BandDraw(stream);
      default: return value;
    }
  }

  static uint8_t XorOfDraws(TGeneratorStream& stream, int count) {
    uint8_t x = 0;
    for (int i = 0; i < count; ++i) x = uint8_t(x ^ ByteDraw(stream));
    return x;
  }

  // The upper bound is drawn before the lower one.
  static uint8_t BandDraw(TGeneratorStream& stream) {
    const uint32_t high = random_draws::Range(stream, 128, 255);
    const uint32_t low = random_draws::Range(stream, 0, 127);
    return uint8_t(random_draws::Range(stream, low, high));
  }

  // Shuffle, XOR each byte with its index, shuffle again.
  static void Scramble(TGeneratorStream& stream, uint8_t* bytes) {
    random_draws::Shuffle(stream, bytes, int32_t(L) - 1, SmallShuffleRounds);
    for (unsigned i = 0; i < L; ++i) bytes[i] = uint8_t(bytes[i] ^ i);
    random_draws::Shuffle(stream, bytes, int32_t(L) - 1, SmallShuffleRounds);
  }
};
