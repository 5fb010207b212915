#!/usr/bin/python3
"""Adds seeds of the binary formats to fuzz/corpus/read_dispatch/ from .qzb and .qzz files.

Each file is cut into its top-level records; a seed is the selector byte of
fuzz/read_dispatch_fuzz.cpp (0x40 format 14, 0x41 format 25, plus 0x80 for gzip) and one
to three consecutive records, plain or gzipped. Records above 20 KB are left out. The
molecule seeds of fuzz/corpus/qzb (graph and multi-conformer records, plain, gzip and
zstd; kind bytes 6 to 9) are added for both formats.

    /usr/bin/python3 scripts/make_read_dispatch_qzb_seeds.py FILE.qzb|FILE.qzz ...
"""

import gzip
import hashlib
import os
import sys

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")
OUT = os.path.join(CORPUS, "read_dispatch")
QZB_MOLECULE_KINDS = (6, 7, 8, 9)
MAX_RECORD = 20000
PER_FILE = 40


def length_code(data, at):
    """The length code at data[at]: groups of 7 bits, low first, the last marked by 0x80;
    answers the value and the position after it."""
    n, shift = 0, 0
    while True:
        byte = data[at]
        at += 1
        n |= (byte & 0x7F) << shift
        shift += 7
        if byte & 0x80:
            return n, at


def records(data):
    at = 0
    while at < len(data):
        start = at
        code = data[at]
        at += 1
        if code == 0:  # a name: its length code, then the name
            n, at = length_code(data, at)
            at += n
        n, at = length_code(data, at)
        at += n
        yield data[start:at]


def write(seed):
    name = hashlib.sha1(seed).hexdigest()
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(seed)


def main():
    os.makedirs(OUT, exist_ok=True)
    qzb = os.path.join(CORPUS, "qzb")
    for name in sorted(os.listdir(qzb)):
        with open(os.path.join(qzb, name), "rb") as f:
            seed = f.read()
        if seed and seed[0] in QZB_MOLECULE_KINDS:
            for selector in (0x40, 0x41):
                write(bytes([selector]) + seed[1:])
    for path in sys.argv[1:]:
        selector = 0x41 if path.endswith(".qzz") else 0x40
        with open(path, "rb") as f:
            recs = [r for r in records(f.read()) if len(r) <= MAX_RECORD]
        step = max(1, len(recs) // PER_FILE)
        for i in range(0, len(recs), step):
            run = b"".join(recs[i:i + 1 + i % 3])
            write(bytes([selector]) + run)
            if i % 2 == 0:
                write(bytes([selector | 0x80]) + gzip.compress(run, mtime=0))


if __name__ == "__main__":
    main()
