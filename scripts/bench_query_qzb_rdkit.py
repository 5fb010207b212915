#!/usr/bin/python3
"""Times RDKit's pickling of the desalter's 148 bundled patterns as queries: Chem.Mol.ToBinary()
of Chem.MolFromSmarts and Chem.Mol(bytes), beside bench/query_qzb_bench.cpp.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The queries are parsed before timing; prints patterns per second of processor time (as
Google Benchmark counts items), best of a few rounds, in the lines scripts/bench_ratio.sh
compares, and the bytes per pattern.

    /usr/bin/python3 scripts/bench_query_qzb_rdkit.py [--rounds N]
"""

import time

from rdkit import Chem, RDLogger, rdBase

from bench_common import best_rate, rounds_parser
from check_bundled_patterns import CPP, parse_pattern_text, read_bundled_texts

ROUNDS_OF_PATTERNS = 100  # each timing runs over the patterns this many times


def main():
    args = rounds_parser(__doc__).parse_args()
    RDLogger.DisableLog("rdApp.*")
    smarts = [s for text in read_bundled_texts(CPP) for _, s, _ in parse_pattern_text(text)[0]]
    queries = [Chem.MolFromSmarts(s) for s in smarts]
    queries = [q for q in queries if q is not None]
    blobs = [q.ToBinary() for q in queries]
    print(f"RDKit {rdBase.rdkitVersion}, Chem.Mol.ToBinary() and Chem.Mol(bytes) of Chem.MolFromSmarts, "
          f"best of {args.rounds}, {sum(map(len, blobs)) / len(blobs):.0f} bytes per pattern")

    def write():
        for _ in range(ROUNDS_OF_PATTERNS):
            for query in queries:
                query.ToBinary()

    def read():
        for _ in range(ROUNDS_OF_PATTERNS):
            for blob in blobs:
                Chem.Mol(blob)

    count = len(queries) * ROUNDS_OF_PATTERNS
    print(f"BM_WriteQZBQueries/Patterns {len(queries)} molecules {best_rate(write, count, args.rounds, time.process_time):.0f}/s")
    print(f"BM_ReadQZBQueries/Patterns {len(blobs)} molecules {best_rate(read, count, args.rounds, time.process_time):.0f}/s")


if __name__ == "__main__":
    main()
