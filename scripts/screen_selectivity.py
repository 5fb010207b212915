#!/usr/bin/python3
"""The selectivity of the screens beside RDKit's Chem.PatternFingerprint, from the verdicts
that the screen property test writes:

    QZ_SCREEN_PROPERTY=0,0 QZ_SCREEN_PROPERTY_DUMP=/tmp/screen_verdicts.txt \\
        build/dev/bin/chem_screen_tests --gtest_filter='ScreenProperty.*'
    /usr/bin/python3 scripts/screen_selectivity.py /tmp/screen_verdicts.txt

Per screen type and query set: the share of queries the creator refuses; over the pairs
of an accepted query and a molecule the matcher does not find it in, the share the screen
rules out, and the same share for RDKit's pattern fingerprints (2048 bits) of the same
query (RDKit's SMARTS reading) and molecule; and the false negatives of both, pairs the
matcher finds whose screen rules them out (0 for ours by the property test). The rows
"all" take the screens together: a query is refused when every creator refuses it, and a
pair is ruled out when any creator that accepts the query rules it out.

Test-only: RDKit serves as a peer for comparison, never a dependency of the toolkit.
"""
import sys
from collections import defaultdict

from rdkit import Chem, DataStructs, RDLogger

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
TYPES = {"1": "Molecule", "2": "MDL", "3": "SMARTS"}


def query_set(source):
    """Fragments by form and size band; other sources as they are."""
    words = source.split()
    if words[0] != "fragment":
        return source
    return f"fragment {words[1]} {words[2]:>2}"


def main():
    RDLogger.DisableLog("rdApp.*")
    lines = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
    smiles = [line.split()[0] for line in open(NCI) if line.strip()]
    molecules = [int(i) for i in lines[0][1].split(",")]
    fps = []
    for m in molecules:
        mol = Chem.MolFromSmiles(smiles[m])
        fps.append(Chem.PatternFingerprint(mol) if mol is not None else None)
    stats = defaultdict(lambda: defaultdict(int))
    # The screens together: per query (by its place among its type's lines), the molecules
    # every accepting creator passes.
    together = {}
    seen = defaultdict(int)
    for fields in lines[1:]:
        _, type_id, source, smarts, passed, found = fields
        place = seen[type_id]
        seen[type_id] += 1
        entry = together.setdefault(place, {"fields": fields, "passed": None, "found": ""})
        if passed != "refused":
            ids = set(passed.split(",")) if passed else set()
            entry["passed"] = ids if entry["passed"] is None else entry["passed"] & ids
            entry["found"] = found
    for entry in together.values():
        _, _, source, smarts, _, _ = entry["fields"]
        found = entry["found"]
        passed = "refused" if entry["passed"] is None else ",".join(sorted(entry["passed"]))
        lines.append(["Q", "all", source, smarts, passed, found])
    for fields in lines[1:]:
        _, type_id, source, smarts, passed, found = fields
        key = (TYPES.get(type_id, type_id), query_set(source))
        s = stats[key]
        s["queries"] += 1
        if passed == "refused":
            s["refused"] += 1
            continue
        passed = set(int(i) for i in passed.split(",") if i)
        found = set(int(i) for i in found.split(",") if i)
        query = Chem.MolFromSmarts(smarts)
        qfp = Chem.PatternFingerprint(query) if query is not None else None
        for i, fp in enumerate(fps):
            if fp is None or qfp is None:
                continue
            rdkit_out = not DataStructs.AllProbeBitsMatch(qfp, fp)
            if i in found:
                s["matched"] += 1
                s["rdkit false negatives"] += rdkit_out
                continue
            s["non-matching"] += 1
            s["ours out"] += i not in passed
            s["rdkit out"] += rdkit_out
    print(f"{'type':9} {'query set':22} {'queries':>7} {'refused':>8} {'pairs':>9} {'matched':>8} "
          f"{'ours':>7} {'RDKit':>7} {'RDKit FN':>8}")
    for (type_name, name), s in sorted(stats.items()):
        refused = s["refused"] / s["queries"]
        pairs = s["non-matching"]
        ours = s["ours out"] / pairs if pairs else float("nan")
        theirs = s["rdkit out"] / pairs if pairs else float("nan")
        print(f"{type_name:9} {name:22} {s['queries']:7} {refused:8.3f} {pairs:9} {s['matched']:8} "
              f"{ours:7.3f} {theirs:7.3f} {s['rdkit false negatives']:8}")


if __name__ == "__main__":
    main()
