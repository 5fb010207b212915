#!/usr/bin/python3
"""Writes inchi_openbabel.txt: the InChI and InChIKey that Open Babel (linking the same
InChI library) gives for the SMILES of three rdkit-data sets, and inchi_openbabel_sd.txt:
the same for the records of five rdkit-data SD files (975 records).

Each line: set name, record number (from 1), InChI, InChIKey, tab separated; an empty
field where Open Babel wrote nothing. Needs obabel (package openbabel) and, for the SD
records, its Python module (python3-openbabel): each record is converted on its own, so
a record Open Babel cannot write keeps its place.
"""
import csv
import os
import subprocess
import sys
import tempfile

SETS = [
    ("first_5K", "/usr/share/RDKit/Data/NCI/first_5K.smi"),
    ("chembl", "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi"),
    ("wehi", "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv"),
]


SD_SETS = [
    ("nci", "/usr/share/RDKit/Data/NCI/first_200.props.sdf"),
    ("pubchem", "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf"),
    ("bzr", "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf"),
    ("egfr", "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"),
    ("cdk2", "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"),
]


def sd_lines(name, path):
    """One line per record of the SD file, with what obabel -isdf -oinchi and -oinchikey
    write for it."""
    from openbabel import openbabel as ob
    ob.obErrorLog.SetOutputLevel(0)
    texts = {}
    for fmt in ("inchi", "inchikey"):
        conv = ob.OBConversion()
        conv.SetInAndOutFormats("sdf", fmt)
        mol = ob.OBMol()
        out = []
        more = conv.ReadFile(mol, path)
        while more:
            out.append(conv.WriteString(mol).strip())
            mol = ob.OBMol()
            more = conv.Read(mol)
        texts[fmt] = out
    assert len(texts["inchi"]) == len(texts["inchikey"])
    return [f"{name}\t{i}\t{inchi}\t{key}\n"
            for i, (inchi, key) in enumerate(zip(texts["inchi"], texts["inchikey"]), 1)]


def smiles_of(path):
    if path.endswith(".csv"):
        with open(path, newline="") as f:
            return [row[0] for row in csv.reader(f) if row]
    with open(path) as f:
        return [line.split()[0] for line in f if line.strip()]


def run_obabel(smiles, fmt):
    """Per record number the text obabel writes (titles are the record numbers)."""
    with tempfile.NamedTemporaryFile("w", suffix=".smi", delete=False) as f:
        for i, s in enumerate(smiles, 1):
            f.write(f"{s} {i}\n")
        name = f.name
    try:
        out = subprocess.run(["obabel", "-ismi", name, "-o" + fmt, "-xt"], capture_output=True, text=True).stdout
    finally:
        os.unlink(name)
    result = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2:
            result[int(parts[-1])] = parts[0]
    return result


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lines = []
    for name, path in SETS:
        smiles = smiles_of(path)
        inchis = run_obabel(smiles, "inchi")
        keys = run_obabel(smiles, "inchikey")
        for i in range(1, len(smiles) + 1):
            lines.append(f"{name}\t{i}\t{inchis.get(i, '')}\t{keys.get(i, '')}\n")
    with open(os.path.join(here, "inchi_openbabel.txt"), "w") as f:
        f.writelines(lines)
    print(f"{len(lines)} records", file=sys.stderr)
    sd = [line for name, path in SD_SETS for line in sd_lines(name, path)]
    with open(os.path.join(here, "inchi_openbabel_sd.txt"), "w") as f:
        f.writelines(sd)
    print(f"{len(sd)} SD records", file=sys.stderr)


if __name__ == "__main__":
    main()
