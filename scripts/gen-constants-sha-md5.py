#!/usr/bin/env python3
"""Prints the constant tables of SHA-256, SHA-384/512 and MD5 from their definitions.

- SHA-256 round constants: the first 32 bits of the fractional parts of the cube roots of
  the first 64 primes; initial values: the same for the square roots of the first 8 primes.
- SHA-512 round constants: the first 64 bits of the fractional parts of the cube roots of
  the first 80 primes; SHA-512 initial values: square roots of the first 8 primes;
  SHA-384 initial values: square roots of the 9th to 16th primes (FIPS 180-2, 4.2 and 5.3).
- MD5 additive constants: floor(2^32 * |sin(i)|) for i = 1..64, i in radians (RFC 1321, 3.4).

Roots are exact integer roots of scaled integers; the sine is summed in 60-digit decimal
arithmetic, so no table depends on floating-point rounding.

Usage: python3 scripts/gen-constants-sha-md5.py           prints every table
       python3 scripts/gen-constants-sha-md5.py --check   confirms the sources hold them
"""

import decimal
import math
import os
import sys


def primes(count):
    found = []
    n = 2
    while len(found) < count:
        if all(n % p for p in found if p * p <= n):
            found.append(n)
        n += 1
    return found


def icbrt(n):
    """Largest x with x**3 <= n."""
    x = 1 << ((n.bit_length() + 2) // 3)
    while True:
        y = (2 * x + n // (x * x)) // 3
        if y >= x:
            break
        x = y
    while x * x * x > n:
        x -= 1
    while (x + 1) ** 3 <= n:
        x += 1
    return x


def root_fraction(p, bits, cube):
    """First `bits` bits of the fractional part of the square or cube root of p."""
    if cube:
        root = icbrt(p << (3 * bits))
    else:
        root = math.isqrt(p << (2 * bits))
    return root & ((1 << bits) - 1)


def md5_sines():
    decimal.getcontext().prec = 60
    D = decimal.Decimal

    def sine(x):
        total, term, k = D(0), x, 1
        while abs(term) > D(10) ** -55:
            total += term
            term = -term * x * x / ((k + 1) * (k + 2))
            k += 2
        return total

    return [int(abs(sine(D(i))) * (1 << 32)) for i in range(1, 65)]


def tables():
    p = primes(80)
    k256 = [root_fraction(x, 32, True) for x in p[:64]]
    h256 = [root_fraction(x, 32, False) for x in p[:8]]
    k512 = [root_fraction(x, 64, True) for x in p[:80]]
    h512 = [root_fraction(x, 64, False) for x in p[:8]]
    h384 = [root_fraction(x, 64, False) for x in p[8:16]]
    md5 = md5_sines()
    # Landmarks that the standards print; a wrong derivation stops here.
    assert k256[0] == 0x428A2F98 and k256[-1] == 0xC67178F2 and h256[0] == 0x6A09E667
    assert k512[0] == 0x428A2F98D728AE22 and k512[-1] == 0x6C44198C4A475817
    assert h512[0] == 0x6A09E667F3BCC908 and h384[0] == 0xCBBB9D5DC1059ED8
    assert md5[0] == 0xD76AA478 and md5[-1] == 0xEB86D391
    return [
        ("src/crypto/SHA256.cpp", "kSHA256Initial", 32, h256, 8),
        ("src/crypto/SHA256.cpp", "kSHA256RoundConstants", 32, k256, 8),
        ("src/crypto/SHA512.cpp", "kSHA512Initial", 64, h512, 4),
        ("src/crypto/SHA512.cpp", "kSHA384Initial", 64, h384, 4),
        ("src/crypto/SHA512.cpp", "kSHA512RoundConstants", 64, k512, 4),
        ("src/crypto/MD5.cpp", "kMD5Sines", 32, md5, 8),
    ]


def render(name, bits, words, per_line):
    ctype = "uint32_t" if bits == 32 else "uint64_t"
    fmt = "0x%08X" if bits == 32 else "0x%016X"
    lines = ["static const %s %s[] = {" % (ctype, name)]
    for start in range(0, len(words), per_line):
        lines.append("    " + ", ".join(fmt % w for w in words[start:start + per_line]) + ",")
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    failed = False
    for path, name, bits, words, per_line in tables():
        text = render(name, bits, words, per_line)
        if not check:
            sys.stdout.write("// %s\n%s\n" % (path, text))
            continue
        with open(os.path.join(root, path), encoding="utf-8") as source:
            if text not in source.read():
                print("%s: %s differs from its definition" % (path, name))
                failed = True
    if check and not failed:
        print("all tables match their definitions")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
