#!/usr/bin/env python3
"""Checks that every source folder includes only the folders below it.

The toolkit is layered; a folder may include itself and any folder of a lower rank:

    platform < system < chem/model < chem/perceive < chem/search < chem/smiles
    < chem/binary < chem/json < chem/residue < chem/io < chem/formats
    < chem/cif, chem/depict, chem/screen < desalt, dataflow < qzchem

qzchem/ holds the entry headers users include (<qzchem/qzchem.h>), above everything.

Folders of equal rank do not include each other. A header under a folder's internal/
subfolder belongs to that folder alone: only the folder itself (and its mirror under
tests/) includes it. python/, bench/, fuzz/ and examples/ may include any public header.
third_party/ (libraries carried as they came, the InChI library's C sources) is not ours
to layer and is not read.

Usage: check_layers.py [REPO_ROOT]   (exit 1 and one line per fault when the layers break)
"""
import os
import re
import sys

RANKS = [
    ["platform"],
    ["system"],
    ["chem/model"],
    ["chem/perceive"],
    ["chem/search"],
    ["chem/smiles"],
    ["chem/binary"],
    ["chem/json"],
    ["chem/residue"],
    ["chem/io"],
    ["chem/formats"],
    ["chem/cif", "chem/depict", "chem/screen"],
    ["desalt", "dataflow"],
    ["qzchem"],
]
RANK = {folder: i for i, row in enumerate(RANKS) for folder in row}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(rel):
    """The layer folder of a path relative to src/ ('chem/search/x.h' -> 'chem/search')."""
    parts = rel.split("/")
    if parts[0] == "chem":
        return "chem/" + parts[1] if len(parts) > 2 else None
    return parts[0] if len(parts) > 1 else None


def internal_owner(rel):
    """The folder owning an internal header, or None for a public one."""
    parts = rel.split("/")
    if "internal" in parts[:-1]:
        return folder_of("/".join(parts[: parts.index("internal")]) + "/x")
    return None


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def resolve(src, including_dir, name):
    """The included file relative to src/, or None when it is not a toolkit header."""
    for base in (src, including_dir):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.exists(candidate) and candidate.startswith(src + os.sep):
            return os.path.relpath(candidate, src).replace(os.sep, "/")
    return None


def check(root):
    src = os.path.join(root, "src")
    faults = []
    trees = [("src", src)] + [(t, os.path.join(root, t)) for t in ("tests", "python", "bench", "fuzz", "examples")]
    for tree, top in trees:
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, top).replace(os.sep, "/")
                here = folder_of(rel) if tree in ("src", "tests") else None
                if tree == "src" and here is not None and here not in RANK:
                    faults.append(f"src/{rel}: folder {here} has no place in the layer order")
                    continue
                for line, inc in includes(path):
                    target = resolve(src, dirpath, inc)
                    if target is None:
                        continue
                    there = folder_of(target)
                    owner = internal_owner(target)
                    where = f"{tree}/{rel}:{line}"
                    if owner is not None and owner != here:
                        faults.append(f"{where}: includes {target}, internal to {owner}")
                    if tree != "src" or there is None or there == here:
                        continue
                    if there not in RANK:
                        faults.append(f"{where}: includes {target} from a folder outside the layer order")
                    elif RANK[there] >= RANK[here]:
                        faults.append(f"{where}: {here} includes {target} ({there} is not below it)")
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the layer order")
        return 1
    print("layers clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
