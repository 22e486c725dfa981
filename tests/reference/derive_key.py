#!/usr/bin/env python3
"""Independent model of the password key derivation, used to make golden keys.

It shares no code with the C++ implementation and uses the standard library only, so the
two are unlikely to share a fault. Digests come from hashlib. The range draw is defined by
80-bit extended-precision arithmetic; it is modelled here with exact rationals and explicit
rounding, so every bit of a derived key matches.

Usage:
  derive_key.py --bits 128|256|384 --password-hex HEX   print the key in lowercase hex
  derive_key.py --self-test                             check the generator against vectors
"""

import argparse
import hashlib
import sys
import time
from fractions import Fraction

UINT32_MAX = 0xFFFFFFFF
POOL_SIZE = 128


def round_to_significand(value, bits):
    """Round a non-negative Fraction to `bits` significant bits, ties to even.

    The exponent range is unbounded: the values met here are far from overflow and
    from the subnormal range of both the 80-bit and the 64-bit formats.
    """
    num, den = value.numerator, value.denominator
    if num < 0:
        raise ValueError("only non-negative values occur in the range draw")
    if num == 0:
        return Fraction(0)
    # Choose the scale 2**shift so that num * 2**shift / den lies in [2**(bits-1), 2**bits).
    shift = bits - (num.bit_length() - den.bit_length())
    while True:
        scaled_num = num << shift if shift >= 0 else num
        scaled_den = den if shift >= 0 else den << -shift
        mantissa, rest = divmod(scaled_num, scaled_den)
        if mantissa >= 1 << bits:
            shift -= 1
        elif mantissa < 1 << (bits - 1):
            shift += 1
        else:
            break
    twice_rest = 2 * rest
    if twice_rest > scaled_den or (twice_rest == scaled_den and mantissa & 1):
        mantissa += 1  # may reach 2**bits, which is still exactly representable
    if shift >= 0:
        return Fraction(mantissa, 1 << shift)
    return Fraction(mantissa << -shift)


def range_from_uint32(u, low, high):
    """Map a 32-bit draw u onto low ... high (high + 1 when u is 2**32 - 1)."""
    # The quotient is formed in the 80-bit format, then stored as binary64.
    x = round_to_significand(Fraction(u, UINT32_MAX), 64)
    x = round_to_significand(x, 53)
    width = (high - low + 1) & UINT32_MAX
    r = round_to_significand(width * x, 64)
    r = round_to_significand(r + low, 64)
    # r is never negative, so floor is truncation toward zero.
    return (r.numerator // r.denominator) & UINT32_MAX


class HashRandom:
    """SHA-1 over a 32-bit little-endian counter and a 128-byte pool, one byte per step."""

    def __init__(self):
        self.pool = bytearray(POOL_SIZE)
        self.counter = 0

    def seed(self, data):
        self.pool = bytearray(POOL_SIZE)
        self.counter = 0
        for i, byte in enumerate(data):
            self.pool[i % POOL_SIZE] ^= byte
        for _ in range(POOL_SIZE):
            self.step()
        self.counter = 0

    def reset(self):
        self.seed(b"")

    def burn(self):
        self.pool = bytearray(POOL_SIZE)
        self.counter = 0

    def step(self):
        counter = self.counter
        digest = hashlib.sha1(counter.to_bytes(4, "little") + self.pool).digest()
        self.pool[counter % POOL_SIZE] ^= digest[0]
        # The counter skips 0 when it wraps, so it is never 0 after a step.
        self.counter = 1 if counter == UINT32_MAX else counter + 1
        return digest[1]

    def uint32(self):
        value = 0
        for i in range(4):
            a = self.step()
            b = self.step()
            value |= (a ^ b) << (8 * i)
        return value

    def range(self, low, high):
        return range_from_uint32(self.uint32(), low, high)

    def byte(self):
        return self.range(0, 255) & 0xFF

    def shuffle(self, buf, last_index, rounds):
        if rounds == 0:
            rounds = last_index + 1
        for _ in range(rounds):
            i = self.range(0, last_index)
            j = self.range(0, last_index)
            # An index one past the end names no byte: that swap is skipped.
            if i <= last_index and j <= last_index:
                buf[i], buf[j] = buf[j], buf[i]

    def shuffle_xor(self, buf, last_index, rounds):
        if rounds == 0:
            rounds = last_index + 1
        for _ in range(rounds):
            i = self.range(0, last_index)
            j = self.range(0, last_index)
            if i <= last_index and j <= last_index:
                buf[i], buf[j] = buf[j], buf[i]
            p = self.range(0, last_index)
            q = self.range(0, last_index)
            b = self.range(0, 255) & 0xFF
            if p <= last_index:
                buf[p] ^= b
            c = self.range(0, 255) & 0xFF
            if q <= last_index:
                buf[q] ^= c


HASHES = {128: hashlib.md5, 256: hashlib.sha256, 384: hashlib.sha384}


def derive_key(bits, password):
    hash_fn = HASHES[bits]
    length = bits // 8
    buf_len = 1024 * length
    small_rounds = 128 * length
    iterations = 8192 * length

    d1 = bytearray(hash_fn(password).digest())
    gen = HashRandom()
    gen.reset()
    gen.seed(d1)

    buf = bytearray(buf_len)
    for k in range(buf_len):
        a = gen.byte()
        b = gen.byte()
        buf[k] = a ^ b

    for k in range(buf_len):
        case = gen.range(1, 8) & 0xFF
        if case == 1:
            buf[k] ^= gen.byte()
        elif case == 2:
            buf[k] ^= gen.byte() ^ gen.byte()
        elif case == 3:
            buf[k] ^= gen.byte() ^ gen.byte() ^ gen.byte() ^ gen.byte()
        elif case == 4:
            buf[k] = gen.byte()
        elif case == 5:
            buf[k] = gen.byte() ^ gen.byte()
        elif case == 6:
            buf[k] = gen.byte() ^ gen.byte() ^ gen.byte() ^ gen.byte()
        elif case in (7, 8):
            hi = gen.range(128, 255)  # the upper bound is drawn first
            lo = gen.range(0, 127)
            v = gen.range(lo, hi) & 0xFF
            buf[k] = buf[k] ^ v if case == 7 else v
        # Case 9 (a draw of 2**32 - 1) leaves the byte as it is.

    gen.shuffle(buf, buf_len - 1, buf_len)
    gen.shuffle_xor(buf, buf_len - 1, buf_len)
    d2 = bytearray(hash_fn(buf).digest())

    def scramble(data):
        gen.shuffle(data, length - 1, small_rounds)
        for i in range(length):
            data[i] ^= i
        gen.shuffle(data, length - 1, small_rounds)

    scramble(d1)
    scramble(d2)
    key = bytearray(a ^ b for a, b in zip(d1, d2))
    scramble(key)
    gen.burn()

    d3 = bytes(key)
    for n in range(1, iterations + 1):
        d3 = hash_fn(d3 + n.to_bytes(4, "little")).digest()
    return d3


def self_test():
    failures = []

    def check(name, got, want):
        if got != want:
            failures.append(f"{name}: got {got!r}, want {want!r}")

    gen = HashRandom()
    gen.reset()
    check("bytes after reset", bytes(gen.step() for _ in range(8)).hex(), "668a0aabc8bdfc74")

    gen.reset()
    gen.seed(b"abc")
    check("bytes after seed abc", bytes(gen.step() for _ in range(8)).hex(), "bda10ac2e018e469")

    gen.reset()
    gen.seed(b"abc")
    check("uint32 after seed abc", [gen.uint32(), gen.uint32()], [0x8DF8C81C, 0x631BE4A4])

    # The counter wraps from 2**32 - 1 to 1, and that step modifies the last pool byte.
    gen.reset()
    gen.counter = UINT32_MAX
    expected = bytearray(gen.pool)
    expected[127] ^= hashlib.sha1(b"\xff\xff\xff\xff" + expected).digest()[0]
    gen.step()
    check("counter after wrap", gen.counter, 1)
    check("pool after wrap", gen.pool, expected)

    # A seed longer than the pool folds onto it before stirring; the stirred result must
    # equal seeding with the folded 128 bytes.
    long_seed = bytes((i * 7 + 3) & 0xFF for i in range(300))
    folded = bytearray(POOL_SIZE)
    for i, byte in enumerate(long_seed):
        folded[i % POOL_SIZE] ^= byte
    a, b = HashRandom(), HashRandom()
    a.seed(long_seed)
    b.seed(bytes(folded))
    check("300-byte seed folds", a.pool, b.pool)

    for low, high, u, want in [
        (5, 5, 0, 5),
        (5, 5, 0x12345678, 5),
        (5, 5, UINT32_MAX, 6),
        (0, 255, 0, 0),
        (0, 255, UINT32_MAX, 256),
        (0, 49151, 1431655765, 16383),
        (0, UINT32_MAX, 0x9ABCDEF0, 0),
        (0, UINT32_MAX, UINT32_MAX, 0),
        (1, 8, UINT32_MAX, 9),
    ]:
        check(f"range({low}, {high}) with u={u:#x}", range_from_uint32(u, low, high), want)

    # Plain binary64 arithmetic gets the (2**32 - 1) / 3 case wrong; the exact model must not.
    check("binary64 differs", int(1431655765 / 4294967295.0 * 49152.0), 16384)

    # Every draw but 2**32 - 1 stays within the bounds.
    for low, high in [(0, 255), (0, 47), (128, 255), (0, 16383), (7, 7), (1, 8)]:
        for u in list(range(0, 5000, 37)) + [UINT32_MAX - 1, UINT32_MAX // 2, UINT32_MAX // 3]:
            value = range_from_uint32(u, low, high)
            if not low <= value <= high:
                failures.append(f"range({low}, {high}) with u={u:#x} gave {value}")

    check("rounding ties to even at 3 bits", round_to_significand(Fraction(9, 1), 3), 8)
    check("rounding ties to even up", round_to_significand(Fraction(11, 1), 3), 12)
    check("rounding exact", round_to_significand(Fraction(3, 8), 53), Fraction(3, 8))
    check("rounding one third", round_to_significand(Fraction(1, 3), 53), Fraction(1 / 3))

    for line in failures:
        print("FAIL", line)
    print("self-test", "failed" if failures else "passed")
    return 1 if failures else 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--bits", type=int, choices=sorted(HASHES))
    parser.add_argument("--password-hex", default="", help="password bytes in hex; '-' is empty")
    parser.add_argument("--time", action="store_true", help="report the run time on stderr")
    args = parser.parse_args(argv)
    if args.self_test:
        return self_test()
    if args.bits is None:
        parser.error("--bits is required")
    password = b"" if args.password_hex == "-" else bytes.fromhex(args.password_hex)
    start = time.monotonic()
    key = derive_key(args.bits, password)
    print(key.hex())
    if args.time:
        print(f"{time.monotonic() - start:.1f} s", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
