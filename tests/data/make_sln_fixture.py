#!/usr/bin/python3
"""Writes tests/data/sln_rdkit.txt: the SLN this toolkit writes for real SMILES of
rdkit-data, and whether RDKit's SLN parser reads it back as the input molecule, for
tests/chem/smiles/sln_rdkit_test.cpp.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it. The SLN
comes from examples/smiles_to_sln of a build of this checkout, in input order (flags
0x10) and in canonical order (flags 0x14). A molecule is the same when RDKit's canonical
SMILES without stereo of the parsed SLN equals that of the input SMILES.
Run: /usr/bin/python3 tests/data/make_sln_fixture.py [build-dir] > tests/data/sln_rdkit.txt
(build-dir defaults to build/release).

One line per SMILES that this toolkit reads, tab-separated:
  source:line  smiles  sln  sln-canonical  verdict  verdict-canonical
verdict: "same", "differs" (RDKit reads another molecule) or "unread" (RDKit reads nothing).
"""
import os
import subprocess
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import rdSLNParse

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from crosscheck_smiles import first_rdkit_molecules  # noqa: E402  (the same reading of the files)

DATA = "/usr/share/RDKit"
SOURCES = [
    ("nci", f"{DATA}/Data/NCI/first_5K.smi", 0, 1000),
    ("wehi", f"{DATA}/Data/Pains/test_data/wehi_mols.csv", 0, 500),
]


def writer():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release")
    path = os.path.join(build, "bin", "smiles_to_sln")
    if not os.path.exists(path):
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DQZ_BUILD_PYTHON=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "--target", "smiles_to_sln"], check=True,
                       stdout=subprocess.DEVNULL)
    return path


def write_sln(path, smiles, flags):
    out = subprocess.run([path, flags], input="\n".join(smiles) + "\n", capture_output=True, text=True,
                         check=True).stdout
    return out.split("\n")[:len(smiles)]


def canonical(mol):
    return Chem.MolToSmiles(mol, isomericSmiles=False) if mol is not None else None


def verdict(expected, sln):
    mol = rdSLNParse.MolFromSLN(sln)
    if mol is None:
        return "unread"
    return "same" if canonical(mol) == expected else "differs"


def main():
    RDLogger.DisableLog("rdApp.*")
    entries = [(name, smiles, canonical(mol)) for name, smiles, mol in first_rdkit_molecules(SOURCES)]
    path = writer()
    plain = write_sln(path, [e[1] for e in entries], "0x10")
    ranked = write_sln(path, [e[1] for e in entries], "0x14")
    out = sys.stdout
    out.write("# SLN of rdkit-data SMILES (examples/smiles_to_sln, flags 0x10 and 0x14) read back by RDKit %s\n"
              % Chem.rdBase.rdkitVersion)
    out.write("# source:line\tsmiles\tsln\tsln-canonical\tverdict\tverdict-canonical\n")
    for (name, smiles, expected), a, b in zip(entries, plain, ranked):
        if not a:
            continue
        out.write("\t".join([name, smiles, a, b, verdict(expected, a), verdict(expected, b)]) + "\n")


if __name__ == "__main__":
    main()
