#!/usr/bin/python3
"""Compression throughput of qzchem beside Python's gzip and zlib and the zstd tool.

Prepares the same bytes for both sides (two gzip files of the RDKit data and a 43 MB
HTML file, each as NAME.raw, NAME.gz and NAME.zst), runs bench/compression_bench.cpp on
them and times the peers on them, one after the other for each repetition, and prints
MB/s of uncompressed bytes (1 MB = 10^6 bytes, median of the repetitions) and the ratio
ours / peer. The zstd tool's times include starting the process and reading the file.

    scripts/bench_compression.py BENCH_BINARY [--repetitions N]
"""

import argparse
import gzip
import os
import statistics
import subprocess
import tempfile
import zlib

from bench_common import benchmark_run, timed

SOURCES = [
    ("fpscores.pkl", "/usr/share/RDKit/Contrib/SA_Score/fpscores.pkl.gz"),
    ("publicnp.model", "/usr/share/RDKit/Contrib/NP_Score/publicnp.model.gz"),
    ("nibr2019.html", "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/FilterSet_NIBR2019_wPubChemExamples.html"),
]

# Our benchmark, the peer that does the same work, and what the peer is.
PAIRS = [
    ("GzStreamRead", "gunzip", "gzip.decompress"),
    ("GzDecompressBuffer", "gunzip", "gzip.decompress"),
    ("GzStreamWrite", "deflate", "zlib.compress(level 6)"),
    ("GzCompressBuffer", "deflate", "zlib.compress(level 6)"),
    ("ZstdCompressBuffer", "zstd", "zstd -7 -T1"),
    ("ZstdDecompressBuffer", "unzstd", "zstd -d"),
]


def prepare(folder):
    for name, path in SOURCES:
        with open(path, "rb") as f:
            data = f.read()
        if data[:2] == b"\x1f\x8b":
            packed, raw = data, gzip.decompress(data)
        else:
            raw = data
            packed = subprocess.run(["gzip", "-n", "-6", "-c", path], stdout=subprocess.PIPE, check=True).stdout
        stem = os.path.join(folder, name)
        with open(stem + ".raw", "wb") as f:
            f.write(raw)
        with open(stem + ".gz", "wb") as f:
            f.write(packed)
        subprocess.run(["zstd", "-q", "-f", "-7", "-T1", stem + ".raw", "-o", stem + ".zst"], check=True)


def ours(binary, folder, bench, name):
    env = dict(os.environ, QZ_COMPRESSION_BENCH_DIR=folder)
    return benchmark_run(binary, f"{bench}/{name}", env)["bytes_per_second"] / 1e6


def peer_work(folder, peer, name):
    """The peer's run on the same bytes, and the megabytes it produces or consumes."""
    stem = os.path.join(folder, name)
    with open(stem + ".raw", "rb") as f:
        raw = f.read()
    with open(stem + ".gz", "rb") as f:
        packed = f.read()
    null = subprocess.DEVNULL
    work = {
        "gunzip": lambda: gzip.decompress(packed),
        "deflate": lambda: zlib.compress(raw, 6),
        "zstd": lambda: subprocess.run(["zstd", "-q", "-7", "-T1", "-c", stem + ".raw"], stdout=null, check=True),
        "unzstd": lambda: subprocess.run(["zstd", "-q", "-d", "-c", stem + ".zst"], stdout=null, check=True),
    }[peer]
    return work, len(raw) / 1e6


def peer(work, mb):
    runs, seconds = timed(work)
    return mb * runs / seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    print(f"{'operation':<22}{'data':<16}{'qzchem MB/s':>12}{'peer MB/s':>11}  ratio  peer")
    worst = None
    with tempfile.TemporaryDirectory() as folder:
        prepare(folder)
        for bench, peer_name, label in PAIRS:
            for name, _ in SOURCES:
                work, mb = peer_work(folder, peer_name, name)
                # Alternate the two sides, so that a change in the machine's load
                # falls on both.
                mine, theirs = [], []
                for _ in range(args.repetitions):
                    mine.append(ours(args.binary, folder, bench, name))
                    theirs.append(peer(work, mb))
                a, b = statistics.median(mine), statistics.median(theirs)
                ratio = a / b
                worst = ratio if worst is None else min(worst, ratio)
                print(f"{bench:<22}{name:<16}{a:>12.1f}{b:>11.1f}  {ratio:5.2f}  {label}", flush=True)
    print(f"lowest ratio: {worst:.2f}")


if __name__ == "__main__":
    main()
