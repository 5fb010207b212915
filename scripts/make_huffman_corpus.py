#!/usr/bin/python3
"""Writes the seed corpus of fuzz/huffman_fuzz.cpp into fuzz/corpus/huffman/.

Each seed is a mode byte (0-2: a Huffman dictionary and codes of float, double or half
symbols after a two-byte symbol count; 3-8: a torsion record payload, plain float,
double, half, then compressed float, double, half, for the target's molecule with two
rotor axes and two reference conformers) and the bytes of that form, including the
refused dictionaries the tests name. Run from anywhere.
"""

import hashlib
import os
import struct

from make_qzb_corpus import length, torsion_payloads

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "huffman")


def half(value):
    return struct.pack("<e", value)


EXAMPLE = bytes([0x82, 0x68]) + struct.pack("<fff", 2.0, 3.0, 1.0)


def seeds():
    count = struct.pack("<H", 8)
    yield bytes([0]) + count + EXAMPLE + bytes([0x88])
    yield bytes([0]) + count + bytes([0x81, 0x60]) + struct.pack("<f", 7.0) + bytes([0x00])
    yield bytes([0]) + count + bytes([0x82, 0x60]) + struct.pack(">fff", 2.0, 3.0, 1.0) + bytes([0x88])
    yield bytes([0]) + count + bytes([0x81, 0xE0, 0, 0, 0, 0x80])  # three codes of length 1
    yield bytes([0]) + count + bytes([0xB9]) + bytes(300)           # field widths past 57 bits
    yield bytes([1]) + count + bytes([0x81, 0xA0]) + struct.pack("<dd", -1.0, 0.5) + bytes([0x5A])
    yield bytes([2]) + count + bytes([0x82, 0x68]) + half(-1.0) + half(2.0) + half(0.25) + bytes([0xC5, 0x80])
    for kind, payload in torsion_payloads():
        yield bytes([3 + kind]) + payload


def main():
    os.makedirs(OUT, exist_ok=True)
    for seed in seeds():
        name = hashlib.sha1(seed).hexdigest()[:12]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()
