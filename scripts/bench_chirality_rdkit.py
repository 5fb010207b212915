#!/usr/bin/python3
"""Times RDKit's Chem.FindPotentialStereo on the molecules that bench/chirality_bench.cpp
perceives.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read (and sanitised) before timing; prints molecules per second per
file, best of a few rounds.

    /usr/bin/python3 scripts/bench_chirality_rdkit.py [--rounds N]
"""

from rdkit import Chem

from bench_canon_rdkit import compare


def main():
    compare(__doc__.splitlines()[0], "Chem.FindPotentialStereo",
            [("BM_PerceiveChirality", Chem.FindPotentialStereo)])


if __name__ == "__main__":
    main()
