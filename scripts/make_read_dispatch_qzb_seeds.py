#!/usr/bin/python3
"""Adds seeds of the binary formats to fuzz/corpus/read_dispatch/ and
fuzz/corpus/tokenizer/ from .qzb and .qzz files.

Each file is cut into its top-level records; a seed is the selector byte of the target
(read_dispatch_fuzz: 0x40 format 14, 0x41 format 25, plus 0x80 for gzip;
tokenizer_fuzz: 0x0B format 14, 0x0C format 25, plus 0x10 for gzip) and one to three
consecutive records, plain or gzipped. Records above 20 KB are left out. The molecule
seeds of fuzz/corpus/qzb (graph and multi-conformer records, plain, gzip and zstd; kind
bytes 6 to 9) are added for both formats.

    /usr/bin/python3 scripts/make_read_dispatch_qzb_seeds.py FILE.qzb|FILE.qzz ...
"""

import gzip
import hashlib
import os
import sys

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")
# Per target: its corpus, the selectors of formats 14 and 25, and the gzip bit.
TARGETS = ((os.path.join(CORPUS, "read_dispatch"), 0x40, 0x41, 0x80),
           (os.path.join(CORPUS, "tokenizer"), 0x0B, 0x0C, 0x10))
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


def write(out_dir, seed):
    name = hashlib.sha1(seed).hexdigest()
    with open(os.path.join(out_dir, name), "wb") as out:
        out.write(seed)


def main():
    qzb = os.path.join(CORPUS, "qzb")
    molecule_seeds = []
    for name in sorted(os.listdir(qzb)):
        with open(os.path.join(qzb, name), "rb") as f:
            seed = f.read()
        if seed and seed[0] in QZB_MOLECULE_KINDS:
            molecule_seeds.append(seed[1:])
    files = []
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            files.append((path.endswith(".qzz"), [r for r in records(f.read()) if len(r) <= MAX_RECORD]))
    for out_dir, plain14, plain25, gzip_bit in TARGETS:
        os.makedirs(out_dir, exist_ok=True)
        for body in molecule_seeds:
            for selector in (plain14, plain25):
                write(out_dir, bytes([selector]) + body)
        for compressed, recs in files:
            selector = plain25 if compressed else plain14
            step = max(1, len(recs) // PER_FILE)
            for i in range(0, len(recs), step):
                run = b"".join(recs[i:i + 1 + i % 3])
                write(out_dir, bytes([selector]) + run)
                if i % 2 == 0:
                    write(out_dir, bytes([selector | gzip_bit]) + gzip.compress(run, mtime=0))


if __name__ == "__main__":
    main()
