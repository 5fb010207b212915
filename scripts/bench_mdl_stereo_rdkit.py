#!/usr/bin/python3
"""Times RDKit's stereo from wedges and wedge choice on the layouts bench/mdl_stereo_bench.cpp uses.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The 365 molecules of rdkit-data's egfr.sdf are read, laid out in 2D and wedged before
timing, as tests/data/make_mdl_stereo_fixture.py does for the benchmark's molecules;
prints molecules per second, best of a few rounds:
  BM_MDLStereoFromWedges    Chem.AssignChiralTypesFromBondDirs (tetrahedral stereo from wedges)
  BM_MDLPerceiveBondStereo  Chem.WedgeMolBonds (the wedges of the molecule's stereo)

    /usr/bin/python3 scripts/bench_mdl_stereo_rdkit.py [--rounds N]
"""

import os
import sys

from rdkit import Chem, RDLogger, rdBase
from rdkit.Chem import rdDepictor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data"))
from bench_canon_rdkit import each  # noqa: E402
from bench_common import best_rate, rounds_parser  # noqa: E402
from make_mdl_stereo_fixture import SOURCE  # noqa: E402


def laid_out(mol):
    rdDepictor.Compute2DCoords(mol)
    Chem.WedgeMolBonds(mol, mol.GetConformer())
    return mol


def main():
    args = rounds_parser(__doc__).parse_args()
    RDLogger.DisableLog("rdApp.*")
    rdDepictor.SetPreferCoordGen(False)
    mols = [laid_out(Chem.Mol(m)) for m in Chem.SDMolSupplier(SOURCE) if m is not None]
    print(f"RDKit {rdBase.rdkitVersion}, egfr.sdf in 2D, best of {args.rounds}")
    work = [("BM_MDLStereoFromWedges", lambda m: Chem.AssignChiralTypesFromBondDirs(m)),
            ("BM_MDLPerceiveBondStereo", lambda m: Chem.WedgeMolBonds(m, m.GetConformer()))]
    for label, run in work:
        rate = best_rate(lambda: each(mols, run), len(mols), args.rounds)
        print(f"{label} {len(mols)} molecules {rate:.0f}/s")


if __name__ == "__main__":
    main()
