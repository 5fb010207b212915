#!/usr/bin/python3
"""Writes the curated-SMARTS seeds of fuzz/screen_fuzz.cpp into fuzz/corpus/screen/.

Each seed is a SMILES line and a SMARTS: the SMARTS of rdkit-data's functional groups,
RLewis collection and PAINS (those that name no hydrogen, which every creator refuses),
and recursive SMARTS whose alternatives differ in their rings and elements, each paired
with a first_5K molecule in turn and with a small molecule of its own kind. Seeds are
named by the SHA-1 of their text, so running again adds nothing new. Run from anywhere.
"""

import hashlib
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "fuzz", "corpus", "screen")
DATA = "/usr/share/RDKit/Data"
TAKE = 12  # SMARTS per collection, spread over the file

RECURSIVE = [
    ("c1ccncc1", "[$(c1ccncc1),$(C1CCCCC1)]"),
    ("CCO", "[$(C1CC1),$(CCO)]"),
    ("c1cnc[nH]1", "n1aaaa1"),
    ("CS(=O)(=O)O", "[$(C(=O)O),$(S(=O)(=O)O)]~*"),
    ("C1CC2CCC1C2", "[$(*1~*~*~2~*~*~*~1~*~2),$(*1~*~*~*~*~1)]"),
    ("CC1(C)(C)(C)CCC1", "[#6]-[#6]1(-[#6])(-[#6])(-[#6])-[#6]-[#6]-[#6]-1"),
]


def lines(path):
    with open(path, encoding="latin-1") as f:
        return [line.rstrip("\r\n") for line in f]


def spread(items):
    step = max(1, len(items) // TAKE)
    return items[::step][:TAKE]


def curated():
    groups = []
    for line in lines(f"{DATA}/FunctionalGroups.txt"):
        if line.startswith("//") or "\t" not in line:
            continue
        smarts = line.split("\t")[1].strip()
        if smarts:
            groups.append(smarts)
    lewis = [line.split()[0] for line in lines(f"{DATA}/SmartsLib/RLewis_smarts.txt")
             if line.strip() and not line.startswith("#")]
    pains = [line.split(",")[0] for line in lines(f"{DATA}/Pains/wehi_pains.csv") if line]
    pains = [s for s in pains if "#1" not in s and "H" not in s.replace("Hg", "")]
    return spread(groups) + spread(lewis) + spread(pains)


def main():
    molecules = [line.split()[0] for line in lines(f"{DATA}/NCI/first_5K.smi") if line.strip()]
    seeds = [(molecules[(i * 97) % len(molecules)], s) for i, s in enumerate(curated())] + RECURSIVE
    os.makedirs(OUT, exist_ok=True)
    for smiles, smarts in seeds:
        text = f"{smiles}\n{smarts}".encode()
        with open(os.path.join(OUT, hashlib.sha1(text).hexdigest()), "wb") as f:
            f.write(text)
    print(f"{len(seeds)} seeds in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
