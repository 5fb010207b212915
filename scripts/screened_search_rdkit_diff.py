#!/usr/bin/python3
"""Where the toolkit's substructure hits differ from RDKit's HasSubstructMatch, from the
verdicts that the screen property test writes (see scripts/screened_search_full.sh):

    /usr/bin/python3 scripts/screened_search_rdkit_diff.py VERDICTS [--examples N]

Per query of rdkit-data (functional groups, RLewis, PAINS) the toolkit's hits are those
of the verdict lines of the creators that accept it (equal for all of them: the property
test checks that no screen drops a true match); a query no creator accepts has none and
is counted apart. RDKit reads the same SMARTS and matches it against the same first_5K
molecules. Prints the totals, then each query whose hits differ, once, with how many
molecules only one side finds and a few examples.

Test-only: RDKit serves as a peer for comparison, never a dependency of the toolkit.
"""
import argparse
from collections import OrderedDict

from rdkit import Chem, RDLogger

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
SOURCES = ("FunctionalGroups", "RLewis", "PAINS")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("verdicts")
    parser.add_argument("--examples", type=int, default=2)
    args = parser.parse_args()
    RDLogger.DisableLog("rdApp.*")
    lines = [line.rstrip("\n").split("\t") for line in open(args.verdicts)]
    smiles = [line.split()[0] for line in open(NCI) if line.strip()]
    molecules = [int(i) for i in lines[0][1].split(",")]
    # Per query (by its place among its creator's lines): source, SMARTS and our hits.
    queries = OrderedDict()
    seen = {}
    for _, type_id, source, smarts, passed, found in lines[1:]:
        place = seen.get(type_id, 0)
        seen[type_id] = place + 1
        if source not in SOURCES:
            continue
        entry = queries.setdefault(place, {"source": source, "smarts": smarts, "found": None})
        if passed != "refused":
            entry["found"] = {molecules[int(i)] for i in found.split(",") if i}
    mols = {m: Chem.MolFromSmiles(smiles[m]) for m in molecules}
    unread = sum(mol is None for mol in mols.values())
    pairs = differing = refused = rdkit_unread = 0
    report = []
    for entry in queries.values():
        if entry["found"] is None:
            refused += 1
            continue
        query = Chem.MolFromSmarts(entry["smarts"])
        if query is None:
            rdkit_unread += 1
            continue
        ours = entry["found"]
        theirs = set()
        for m, mol in mols.items():
            if mol is None:
                continue
            pairs += 1
            if mol.HasSubstructMatch(query):
                theirs.add(m)
        ours = {m for m in ours if mols[m] is not None}
        if ours != theirs:
            differing += len(ours ^ theirs)
            report.append((entry, sorted(ours - theirs), sorted(theirs - ours)))
    print(f"{len(queries)} queries, {refused} refused by every creator, {rdkit_unread} RDKit cannot read; "
          f"{len(molecules)} molecules ({unread} RDKit cannot read); {pairs} pairs, {differing} differ "
          f"in {len(report)} queries")
    for entry, only_ours, only_theirs in report:
        print(f"{entry['source']}\t{entry['smarts']}\tonly ours {len(only_ours)}\tonly RDKit {len(only_theirs)}")
        for m in only_ours[:args.examples]:
            print(f"\t\tours: {smiles[m]}")
        for m in only_theirs[:args.examples]:
            print(f"\t\tRDKit: {smiles[m]}")


if __name__ == "__main__":
    main()
