#!/usr/bin/python3
"""Writes the fixture of the SD tokenizer cross-check (tests/chem/io/tokenizer_real_data_test.cpp):
RDKit's records of five SD files of rdkit-data (975 records), as SDMolSupplier.GetItemText
gives them.

sd_items_rdkit.txt: one line per SD file, "#", the file path and the record count, then one
line per record: its length in bytes and the 64-bit FNV-1a hash of its bytes (hexadecimal),
tab-separated. The script checks that each file's records, joined, are the whole file.

Test-only: RDKit serves as a peer for cross-checks; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_tokenizer_fixture.py tests/data
"""
import os
import sys

from rdkit import Chem

SD_FILES = [
    "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
    "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
]


def fnv1a64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def main(out_dir):
    lines = []
    total = 0
    for path in SD_FILES:
        supplier = Chem.SDMolSupplier(path, sanitize=False)
        items = [supplier.GetItemText(i).encode("latin-1") for i in range(len(supplier))]
        with open(path, "rb") as f:
            whole = f.read()
        assert b"".join(items) == whole, path
        lines.append(f"#\t{path}\t{len(items)}")
        lines.extend(f"{len(item)}\t{fnv1a64(item):016x}" for item in items)
        total += len(items)
    assert total == 975, total
    with open(os.path.join(out_dir, "sd_items_rdkit.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
