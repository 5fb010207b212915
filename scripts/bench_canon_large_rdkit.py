#!/usr/bin/python3
"""Times RDKit's Chem.MolToSmiles on the large symmetric molecules of bench/canon_large_bench.cpp.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
Each molecule is read before timing; prints, per row, microseconds of processor time per
canonical SMILES (one round), in the lines scripts/bench_canon_large.sh compares.

    /usr/bin/python3 scripts/bench_canon_large_rdkit.py [--filter REGEX]
"""

import argparse
import re
import time

from rdkit import Chem, RDLogger, rdBase

from bench_common import timed


def cyclo_alanine(n):
    """Cyclo(L-Ala)n, written as the C++ benchmark writes it."""
    return "N1[C@@H](C)C(=O)" + "N[C@@H](C)C(=O)" * (n - 2) + "N[C@@H](C)C1=O"


def prism(n):
    """Two rings of n carbons joined rung by rung (a cage of 2n atoms), as the C++ benchmark writes it."""
    text = "C%{:d}%{:d}".format(10, 10 + n)
    for i in range(1, n - 1):
        text += "C%{:d}".format(10 + i)
    text += "C%{:d}C%{:d}".format(10 + n, 11 + n)
    for i in range(n - 2, 0, -1):
        text += "C%{:d}".format(10 + i)
    return text + "C%{:d}%{:d}".format(10, 11 + n)


def rows():
    """(name, SMILES) of every row, in the order of the C++ benchmark."""
    out = [(f"CycloAla{n}", cyclo_alanine(n)) for n in (12, 24, 48, 96, 192)]
    out += [(f"Chain{n}", "C" * n) for n in (1000, 5000, 10000, 40000)]
    out += [(f"Prism{n}", prism(n)) for n in (30, 60)]
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--filter", default=".")
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    print(f"RDKit {rdBase.rdkitVersion}, Chem.MolToSmiles, processor time")
    for name, smiles in rows():
        if not re.search(args.filter, name):
            continue
        mol = Chem.MolFromSmiles(smiles)
        runs, seconds = timed(lambda: Chem.MolToSmiles(mol), min_time=0.3, warmup_time=0.1, clock=time.process_time)
        print(f"BM_CanonicalSmilesLarge/{name} {mol.GetNumAtoms()} atoms {seconds / runs * 1e6:.1f} us")


if __name__ == "__main__":
    main()
