"""Desalts the molecules of a SMILES file and shows what was removed.

    PYTHONPATH=build/example/python /usr/bin/python3 examples/desalt_sample.py [FILE]

FILE holds one molecule a line, a SMILES, a blank and a title; lines starting with "#"
are comments. Without FILE the bundled sample of real salt forms is read.
"""

import sys
from pathlib import Path

from korvane.qzchem import QZGraphMol
from qzdesalt import Desalter

path = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent / "data" / "sample.txt"

# The compiled-in salt patterns, followed by the solvent patterns (True).
desalter = Desalter.WithBundledPatterns(True)

for line in path.read_text(encoding="utf-8").splitlines():
    if not line.strip() or line.startswith("#"):
        continue
    try:
        mol = QZGraphMol(line)
    except ValueError as error:
        print(error, file=sys.stderr)
        continue
    before = mol.GetMolecularFormula()
    removed = desalter.DesaltInto(mol, mol)  # input and output may be the same molecule
    after = mol.GetMolecularFormula() or "(nothing left)"
    print(f"{mol.GetTitle()}: {before} -> {after}")
    print(f"    removed: {', '.join(removed) or 'nothing'}")
