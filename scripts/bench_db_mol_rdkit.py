#!/usr/bin/python3
"""Times RDKit's Chem.Mol.ToBinary() and Chem.Mol(bytes) on the NCI molecules that
bench/db_mol_bench.cpp compresses and uncompresses as database molecules.

Benchmark only: RDKit is a peer for comparison, never a dependency of the toolkit.
The molecules are read before timing; prints molecules per second, best of a few
rounds, in the lines scripts/bench_ratio.sh compares, and the bytes per molecule.

    /usr/bin/python3 scripts/bench_db_mol_rdkit.py [--rounds N]
"""

import bench_mol_qzb_rdkit

if __name__ == "__main__":
    bench_mol_qzb_rdkit.main("BM_CompressDBMolecules/NCI", "BM_UnCompressDBMolecules/NCI", __doc__)
