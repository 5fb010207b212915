#!/usr/bin/python3
"""The best selectivity any query screen of a creator's feature table could reach, beside the
creator's own and RDKit's Chem.PatternFingerprint (2048 bits), from the screen property
test's verdicts and screens:

    QZ_SCREEN_PROPERTY=0,0 QZ_SCREEN_PROPERTY_DUMP=/tmp/verdicts.txt \\
    QZ_SCREEN_PROPERTY_BITS=/tmp/bits.txt \\
        build/rel/bin/chem_screen_tests --gtest_filter='ScreenProperty.MatchedQueryBitsAreInTheMolecule'
    /usr/bin/python3 scripts/screen_bound.py /tmp/verdicts.txt /tmp/bits.txt [TYPE [SET [N]]]

A sound query screen has only bits that every molecule the query matches has, so the
intersection of the screens of the sampled molecules the matcher finds the query in bounds
it from above; queries found in no sampled molecule are left out (their bound would be
every bit). Per screen type and query set, over the pairs of such a query and a sampled
molecule the matcher does not find it in: the share the creator's query screen rules out,
the share the intersection rules out (the bound), and RDKit's share. With TYPE (a type id)
and SET (the start of a query set's name, e.g. "fragment smarts"), also the N bits (20)
that the intersection has and the creator's query screens lack, by the pairs each would
rule out alone.

Test-only: RDKit serves as a peer for comparison, never a dependency of the toolkit.
"""
import sys
from collections import defaultdict

from rdkit import Chem, RDLogger

from screen_selectivity import NCI, TYPES, query_set


def bits_of(text):
    value = 0
    for b in text.split(","):
        if b:
            value |= 1 << int(b)
    return value


def main():
    RDLogger.DisableLog("rdApp.*")
    verdicts = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
    only_type = sys.argv[3] if len(sys.argv) > 3 else None
    only_set = sys.argv[4] if len(sys.argv) > 4 else None
    top = int(sys.argv[5]) if len(sys.argv) > 5 else 20
    descriptions = defaultdict(dict)
    screens = defaultdict(dict)
    query_bits = defaultdict(list)
    for line in open(sys.argv[2]):
        fields = line.rstrip("\n").split("\t")
        if fields[0] == "D":
            descriptions[fields[1]][int(fields[2])] = fields[3]
        elif fields[0] == "S":
            screens[fields[1]][int(fields[2])] = bits_of(fields[3])
        elif fields[0] == "B":
            query_bits[fields[1]].append((fields[3], None if fields[4] == "refused" else bits_of(fields[4])))
    smiles = [line.split()[0] for line in open(NCI) if line.strip()]
    molecules = [int(i) for i in verdicts[0][1].split(",")]
    fps = []
    for m in molecules:
        mol = Chem.MolFromSmiles(smiles[m])
        fps.append(int(Chem.PatternFingerprint(mol).ToBitString()[::-1], 2) if mol is not None else None)
    rdkit_query = {}
    stats = defaultdict(lambda: defaultdict(int))
    gains = defaultdict(lambda: [0, 0])  # bit: queries, pairs
    seen = defaultdict(int)
    for fields in verdicts[1:]:
        _, type_id, source, smarts, passed, found = fields
        place = seen[type_id]
        seen[type_id] += 1
        bq_smarts, ours = query_bits[type_id][place]
        assert bq_smarts == smarts, (type_id, place, smarts, bq_smarts)
        key = (TYPES.get(type_id, type_id), query_set(source))
        s = stats[key]
        s["queries"] += 1
        if ours is None:
            s["refused"] += 1
            continue
        found = set(int(i) for i in found.split(",") if i)
        if not found:
            s["found in none"] += 1
            continue
        ideal = -1
        for i in found:
            ideal &= screens[type_id][i]
        assert ours & ~ideal == 0, (smarts, "a query bit outside the bound")
        if smarts not in rdkit_query:
            q = Chem.MolFromSmarts(smarts)
            rdkit_query[smarts] = int(Chem.PatternFingerprint(q).ToBitString()[::-1], 2) if q is not None else None
        qfp = rdkit_query[smarts]
        watch = only_type == type_id and only_set is not None and query_set(source).startswith(only_set)
        missing = ideal & ~ours
        missing_bits = [b for b in range(missing.bit_length()) if missing >> b & 1] if watch else []
        if watch and missing:
            for b in missing_bits:
                gains[b][0] += 1
        for i, m in screens[type_id].items():
            if i in found or fps[i] is None or qfp is None:
                continue
            s["pairs"] += 1
            ours_out = ours & ~m != 0
            s["ours out"] += ours_out
            s["bound out"] += ideal & ~m != 0
            s["rdkit out"] += qfp & ~fps[i] != 0
            if watch and not ours_out:
                for b in missing_bits:
                    if not m >> b & 1:
                        gains[b][1] += 1
    print(f"{'type':9} {'query set':22} {'queries':>7} {'refused':>7} {'no hit':>6} {'pairs':>8} "
          f"{'ours':>7} {'bound':>7} {'RDKit':>7}")
    for (type_name, name), s in sorted(stats.items()):
        pairs = s["pairs"]
        share = (lambda k: s[k] / pairs) if pairs else (lambda k: float("nan"))
        print(f"{type_name:9} {name:22} {s['queries']:7} {s['refused']:7} {s['found in none']:6} {pairs:8} "
              f"{share('ours out'):7.4f} {share('bound out'):7.4f} {share('rdkit out'):7.4f}")
    if gains:
        print(f"\nbits of the bound that type {only_type}'s query screens lack ({only_set}*), by pairs each rules "
              "out alone:")
        for b, (queries, pairs) in sorted(gains.items(), key=lambda kv: -kv[1][1])[:top]:
            print(f"{b:5} {pairs:8} pairs {queries:5} queries  {descriptions[only_type].get(b, '')}")


if __name__ == "__main__":
    main()
