#!/usr/bin/python3
"""Writes the seed corpus of fuzz/gzip_fuzz.cpp into fuzz/corpus/gzip/.

Real gzip and zstd output (the gzip and zstd tools, Python's gzip module), header
variants, cut, padded and concatenated members, zstd frames, and plain text.
Run from anywhere; needs gzip and zstd on the path.
"""

import gzip
import hashlib
import io
import os
import subprocess
import tempfile
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "gzip")

TEXT = b"".join(b"CC(=O)Oc1ccccc1C(=O)O aspirin %d\n" % i for i in range(40))
SHORT = b"c1ccccc1 benzene\n"


def tool(args, data):
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


def gzip_file(data, *options):
    """gzip of a file, so that the tool stores its name (and a fixed time)."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "data.txt")
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (1000000000, 1000000000))
        return subprocess.run(["gzip", "-c", *options, path], stdout=subprocess.PIPE, check=True).stdout


def raw_deflate(data, level=6):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def member(data, method=8, flags=0, fields=b"", level=6):
    header = bytes([0x1F, 0x8B, method, flags, 0, 0, 0, 0, 0, 11]) + fields
    trailer = zlib.crc32(data).to_bytes(4, "little") + (len(data) & 0xFFFFFFFF).to_bytes(4, "little")
    return header + raw_deflate(data, level) + trailer


def named_gzip(data):
    buf = io.BytesIO()
    with gzip.GzipFile(filename="data.txt", mode="wb", fileobj=buf, mtime=1) as f:
        f.write(data)
    return buf.getvalue()


def main():
    os.makedirs(OUT, exist_ok=True)
    one = member(TEXT)
    zst = tool(["zstd", "-q", "-7", "-c"], TEXT)
    seeds = [
        gzip_file(TEXT),
        gzip_file(TEXT, "-n", "-9"),
        named_gzip(SHORT),
        gzip.compress(b""),
        one,
        member(TEXT, flags=0x04, fields=b"\x06\x00AB\x02\x00xy"),
        member(SHORT, flags=0x08, fields=b"name.txt\x00"),
        member(SHORT, flags=0x10, fields=b"a comment\x00"),
        member(SHORT, flags=0x02, fields=b"\x12\x34"),
        member(SHORT, flags=0x1E, fields=b"\x02\x00xyname\x00comment\x00\x00\x00"),
        member(SHORT, method=7),
        member(SHORT, flags=0x20),
        one[: len(one) // 2],
        one[:-3],
        one + member(SHORT),
        one + b"\x00" * 8,
        one + b"\x00\x00" + member(SHORT, level=1),
        one + b"trailing",
        one[:-8] + b"\x00\x00\x00\x00" + one[-4:],
        zst,
        zst + tool(["zstd", "-q", "-1", "-c"], SHORT),
        zst[: len(zst) // 2],
        tool(["zstd", "-q", "-7", "--no-check", "-c"], SHORT),
        b"\x50\x2A\x4D\x18\x04\x00\x00\x00skip" + zst,
        TEXT,
    ]
    for seed in seeds:
        name = hashlib.sha1(seed).hexdigest()[:12]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()
