#!/usr/bin/python3
"""Times RDKit's SubstructLibrary with a PatternHolder on the molecules and queries that
bench/screened_search_bench.cpp searches: the first_5K molecules, and the SMARTS of
FunctionalGroups.txt and RLewis_smarts.txt (467), each query answered by GetMatches on
one thread without a result limit. Also the library's build: adding every molecule
(parsed beforehand) to a MolHolder with its pattern fingerprint.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
Prints, under the benchmark's names, queries (or molecules) per second of processor time,
best of a few rounds, with the hits and the share of pairs the fingerprints rule out.

    /usr/bin/python3 scripts/bench_screened_search_rdkit.py [--rounds N]
"""

import time

from rdkit import Chem, DataStructs, RDLogger, rdBase
from rdkit.Chem import rdSubstructLibrary

from bench_canon_rdkit import read_molecules
from bench_common import best_of, rounds_parser
from bench_smiles_rdkit import NCI

GROUPS = "/usr/share/RDKit/Data/FunctionalGroups.txt"
RLEWIS = "/usr/share/RDKit/Data/SmartsLib/RLewis_smarts.txt"


def queries():
    """The SMARTS as the benchmark reads them: the second tab-separated field of each line
    of the functional groups that is not a comment, the first word of each RLewis line."""
    smarts = []
    for line in open(GROUPS):
        fields = line.rstrip("\r\n").split("\t")
        if line.startswith("//") or len(fields) < 2:
            continue
        if fields[1].strip(" \t\r"):
            smarts.append(fields[1].strip(" \t\r"))
    for line in open(RLEWIS):
        line = line.strip(" \t\r\n")
        if line and not line.startswith("#"):
            smarts.append(line.split()[0])
    return smarts


def build(mols):
    library = rdSubstructLibrary.SubstructLibrary(rdSubstructLibrary.MolHolder(),
                                                  rdSubstructLibrary.PatternHolder())
    for mol in mols:
        library.AddMol(mol)
    return library


def main():
    args = rounds_parser(__doc__).parse_args()
    RDLogger.DisableLog("rdApp.*")
    print(f"RDKit {rdBase.rdkitVersion}, SubstructLibrary + PatternHolder")
    mols = read_molecules(NCI)
    library, seconds = best_of(lambda: build(mols), args.rounds, clock=time.process_time)
    print(f"BM_BuildScreens {len(mols)} molecules {len(mols) / seconds:.0f}/s ({seconds:.3f} s)")

    parsed = [Chem.MolFromSmarts(s) for s in queries()]
    usable = [q for q in parsed if q is not None]
    limit = len(mols) + 1

    def search():
        return sum(len(library.GetMatches(q, numThreads=1, maxResults=limit)) for q in usable)

    hits, seconds = best_of(search, args.rounds, clock=time.process_time)
    # The pairs the pattern fingerprints rule out.
    fingerprints = library.GetFpHolder()
    out = 0
    for q in usable:
        probe = Chem.PatternFingerprint(q)
        out += sum(not DataStructs.AllProbeBitsMatch(probe, fingerprints.GetFingerprint(i))
                   for i in range(len(mols)))
    print(f"BM_ScreenedSearch/First {len(usable)} molecules {len(usable) / seconds:.2f}/s "
          f"({seconds / len(usable) * 1e3:.2f} ms a query, {hits} hits, "
          f"{out / (len(usable) * len(mols)):.3f} screened out, {len(parsed) - len(usable)} queries unread)")


if __name__ == "__main__":
    main()
