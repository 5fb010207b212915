#!/usr/bin/python3
"""Writes the seed corpus of fuzz/qzb_fuzz.cpp into fuzz/corpus/qzb/.

Each seed is a kind byte (the index of fuzz/qzb_fuzz.cpp's kKinds: 0 QZBase, 1
QZContainer, 2 QZHeader, 3 a bare block, 4 a bare block read without readers, 5
QZAnnotation, 6 a graph molecule, 7-9 a multi-conformer molecule written plain, with
gzip, with zstd) and bytes in the QZB record format: length codes, tags by code and by
name, blocks with every value type in both byte orders, handled items, nesting, and
the broken records the tests name. Run from anywhere.
"""

import gzip
import hashlib
import os
import struct
import subprocess

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "qzb")

QZBASE, CONTAINER, HEADER, BLOCK, OWN_BLOCK, ANNOTATION, MOLECULE, MCMOL, MCMOL_GZIP, MCMOL_ZSTD = range(10)

CODES = {"QZBasePOD": 1, "QZMolBase": 10, "QZAtomPOD": 12, "QZBondPOD": 13, "QZMolAtomNames": 17,
         "QZMolAtomTypes": 18, "QZMolCT": 19, "QZMolFloatCoord": 20, "QZMolPartialCharge": 21, "QZMolRadii": 22,
         "QZMolTitle": 25, "QZBase": 31, "QZMolDimension": 32, "QZMolAtomIntType": 35, "QZMolBondIntType": 36,
         "QZMolEnergy": 40, "QZContainer": 53, "QZMCMolBase": 11, "QZConfPOD": 14, "QZMCMolCartConf": 16,
         "QZConfTitle": 26, "QZConfEnergy": 30, "QZConfDimension": 33, "zQZMCMolBase": 34,
         "QZMCMolCartConfHalfFloat": 46, "QZMCMolCartConfDouble": 47, "zstdQZMCMolBase": 55}


def length(n):
    """The length code: groups of 7 bits, low first, the last byte marked by 0x80."""
    out = bytearray()
    while n > 0x7F:
        out.append(n & 0x7F)
        n >>= 7
    out.append(n | 0x80)
    return bytes(out)


def tag(name):
    if name in CODES:
        return bytes([CODES[name]])
    raw = name.encode()
    return b"\x00" + length(len(raw)) + raw


def record(name, payload):
    return tag(name) + length(len(payload)) + payload


def entry(name, code, value=b""):
    return tag(name) + bytes([code]) + value


def block(*entries, order=b"\x01\x3F"):
    return order + b"".join(entries)


def pod(*entries):
    return record("QZBasePOD", block(*entries))


def handled(name, nested):
    return entry(name, 96) + entry("!HandledQZBTag:" + name, 81, length(len(nested)) + nested)


def typed(pair, name, value_record=b""):
    return record(pair, tag(name) + value_record)


def every_value(big=False):
    """One entry per value-type code, in this machine's order or the other one."""
    e = ">" if big else "<"
    flag = b"\x00" if big else b"\x01"

    def vec(code, fmt, values, own=False):
        data = struct.pack(e + fmt * len(values), *values)
        return entry("v%d" % code, code, (flag if own else b"") + length(len(data)) + data)

    return [
        entry("i", 1, struct.pack(e + "i", 0x01020304)),
        entry("t", 2, b"\x01"),
        entry("b", 3, length(3) + b"\x01\x00\x07"),
        entry("f", 4, struct.pack(e + "f", 1.5)),
        vec(5, "f", [1.5, -2.0]),
        entry("c", 6, length(2) + b"ab"),
        entry("u", 7, length(2) + b"\x01\xFF"),
        entry("d", 8, struct.pack(e + "d", 2.5)),
        entry("s", 16, length(5) + b"hello"),
        entry("e", 16, length(0)),
        vec(17, "d", [1.0, -0.5]),
        vec(18, "H", [0x3C00, 0x1234], own=True),
        vec(32, "i", [1, -2]),
        entry("z", 32, length(0)),
        vec(64, "I", [0x01020304]),
        entry("vb", 80, length(2) + b"\x01\x00"),
        entry("vc", 81, length(3) + b"xyz"),
        entry("vu", 82, length(2) + b"\x00\xC8"),
        vec(83, "h", [0x0102, -2], own=True),
        vec(84, "H", [0xFEDC], own=True),
        vec(85, "i", [7, -7]),
        vec(86, "I", [0x80000000]),
        vec(87, "f", [0.25]),
        vec(88, "d", [-1e300]),
        vec(97, "H", [0x1234], own=True),
    ]


def seeds():
    five = entry("x", 1, b"\x05\x00\x00\x00")
    yes = entry("y", 2, b"\x01")
    inner = record("QZContainer", pod(entry("a", 1, b"\x01\x00\x00\x00")))
    container_item = handled("c", typed("QZBaseQZContainer", "c", inner))
    header_item = handled("h", typed("QZBaseQZHeader", "h", record("QZHeader", pod(five))))
    note = typed("QZBaseQZAnnotation", "note", record("QZAnnotation", pod(entry("n", 8, struct.pack("<d", 2.5)))))
    empty_note = typed("QZBaseQZAnnotation", "note")

    nested = pod(five)
    for _ in range(200):
        nested = record("QZBase", nested)

    yield BLOCK, block(five, yes)
    yield OWN_BLOCK, block(five, yes)
    yield QZBASE, record("QZBase", pod(five, yes))
    yield CONTAINER, record("QZContainer", pod(five, yes))
    yield HEADER, record("QZHeader", pod(five, yes))
    yield ANNOTATION, record("QZAnnotation", pod(five, yes))
    yield BLOCK, block(*every_value())
    yield BLOCK, block(*every_value(big=True), order=b"\x00\x00")
    yield BLOCK, block(*every_value(big=True), order=b"\x00\x3F")
    yield CONTAINER, record("QZContainer", pod(*every_value()))
    # A payload of 128 bytes takes a two-byte length code.
    yield CONTAINER, record("QZContainer", pod(entry("s", 16, length(120) + b"s" * 120)))
    # Records that no reader takes: a title by code and by name, codes without names.
    yield CONTAINER, (record("QZMolTitle", b"ab") + b"\x00" + length(10) + b"QZMolTitle" + length(1) + b"c" +
                      b"\x39" + length(1) + b"d" + b"\x05" + length(1) + b"e")
    yield CONTAINER, b"\x00" + length(1023) + b"n" * 1023 + length(1) + b"x"
    yield CONTAINER, b"\x00" + length(1024) + b"n" * 1024 + length(1) + b"x"
    yield CONTAINER, b"\x00\x80\x80"
    yield CONTAINER, b"\x35"
    yield CONTAINER, b"\x35\x00"
    yield CONTAINER, b"\x35\x80\x01"
    # Six bytes claiming 4 GiB, for a reader and for a kept record.
    yield CONTAINER, b"\x35\x7F\x7F\x7F\x7F\x8F"
    yield CONTAINER, b"\x63\x7F\x7F\x7F\x7F\x8F"
    yield QZBASE, nested
    yield BLOCK, block(five, entry("UnknownQZB57", 1, b"\x05\x00\x00\x00"), b"\x39\x01\x05\x00\x00\x00")
    yield BLOCK, block(five, b"\xC8\x01\x05\x00\x00\x00")
    yield BLOCK, block(container_item, header_item, handled("note", note))
    yield OWN_BLOCK, block(container_item, header_item, handled("note", note))
    yield BLOCK, block(handled("note", empty_note))
    yield OWN_BLOCK, block(handled("note", empty_note))
    yield BLOCK, block(entry("!HandledQZBTag:c", 81, length(len(typed("QZBaseQZContainer", "c", inner))) +
                             typed("QZBaseQZContainer", "c", inner)))
    yield BLOCK, block(entry("h", 96) + entry("g", 82, length(0)))
    yield CONTAINER, record("QZContainer", pod(five, container_item, header_item))
    yield QZBASE, record("QZBase", pod(handled("outer", typed("QZBaseQZContainer", "outer",
                                                               record("QZContainer", pod(container_item))))))


def ct(text, bonds, width=1, flag=None):
    """A connection table: the atom text and (begin, end, flags) entries."""
    out = length(len(text)) + text.encode() + length(len(bonds))
    fmt = {1: "<B", 2: "<H", 4: "<I"}[width]
    if width == 4:
        out += b"\x01"
    for begin, end, flags in bonds:
        out += struct.pack(fmt, begin) + struct.pack(fmt, end) + bytes([flags])
    if width == 2:
        out += b"\x01" if flag is None else bytes([flag])
    return record("QZMolCT", out)


def rdkit_ct(smiles):
    """The connection table of a molecule read by RDKit, every atom in brackets."""
    from rdkit import Chem
    mol = Chem.MolFromSmiles(smiles)
    Chem.Kekulize(mol)
    text = ""
    for atom in mol.GetAtoms():
        symbol = atom.GetSymbol()
        if atom.GetIsAromatic():
            symbol = symbol[0].lower() + symbol[1:]
        charge = atom.GetFormalCharge()
        text += "[%s%s%s%s]" % (atom.GetIsotope() or "", symbol,
                                "H%d" % atom.GetTotalNumHs() if atom.GetTotalNumHs() else "",
                                ("%+d" % charge) if charge else "")
    bits = {1.0: 1, 2.0: 2, 3.0: 4}
    bonds = []
    for bond in mol.GetBonds():
        flags = bits.get(bond.GetBondTypeAsDouble(), 0)
        flags |= 0x40 if bond.GetIsAromatic() else 0
        flags |= 0x80 if bond.IsInRing() else 0
        bonds.append((bond.GetBeginAtomIdx(), bond.GetEndAtomIdx(), flags))
    return ct(text, bonds, 1 if mol.GetNumAtoms() <= 255 else 2)


def molecule_seeds():
    ethanol = ct("CCO", [(0, 1, 1), (1, 2, 1)])
    pyrrole = ct("cccc[nH]", [(0, 1, 0xC2), (1, 2, 0xC1), (2, 3, 0xC2), (3, 4, 0xC1), (4, 0, 0xC1)])
    stereo = ct("C[C@H](N)O/C=C/F", [(0, 1, 1), (1, 2, 1), (1, 3, 1), (3, 4, 1), (4, 5, 0x22), (5, 6, 1)])
    tokens = ct("[NH4+][2H][CH3:7][R3][R12][Cs][Sc]bH[#92][se][O---][13D]", [])
    arrays = (record("QZMolAtomNames", b"C1\x00\x00O2\x00") + record("QZMolAtomTypes", b"C.3\x00") +
              record("QZMolAtomIntType", b"\x01" + struct.pack("<3i", 1, 0, -5)) +
              record("QZMolBondIntType", b"\x00" + struct.pack(">2i", 7, 8)) +
              record("QZMolPartialCharge", b"\x3F" + struct.pack("<3f", 0.5, 0, -0.5)) +
              record("QZMolRadii", b"\x00" + struct.pack(">3f", 1.5, 1.7, 1.2)) +
              record("QZMolEnergy", b"\x3F" + struct.pack("<f", -12.5)) +
              record("QZAtomPOD", length(2) + block(entry("x", 1, b"\x05\x00\x00\x00"))) +
              record("QZBondPOD", length(1) + block(entry("y", 8, struct.pack("<d", 2.5)))) +
              record("QZMolFloatCoord", b"\x3F" + struct.pack("<9f", *range(9))) +
              record("QZMolDimension", b"\x02"))
    yield record("QZMolBase", record("QZMolTitle", b"abc") + ethanol + arrays)
    yield record("QZMolBase", pyrrole) + record("QZMolBase", stereo)
    yield record("QZMolBase", tokens + record("MyRecord", b"kept"))
    yield record("QZMolBase", record("QZMolDimension", b"\x00"))
    yield record("QZMolBase", record("QZMolFloatCoord", b"\x3F" + b"\x00" * 12) + ethanol)
    yield record("QZMolBase", ct("CCCCC", [(0, 1, 1), (4, 4, 1)]))
    chain = ct("C" * 300, [(i, i + 1, 1) for i in range(299)], 2)
    yield record("QZMolBase", chain)
    yield record("QZMolBase", ct("C" * 300, [(i, i + 1, 1) for i in range(299)], 2, flag=0x81))
    yield record("QZMolBase", ct("C" * 300, [(i, i + 1, 1) for i in range(299)], 2, flag=0))
    yield record("QZMolBase", record("QZBase", pod(entry("x", 1, b"\x05\x00\x00\x00"))) + ethanol)
    with open("/usr/share/RDKit/Data/NCI/first_5K.smi") as nci:
        lines = [line.split()[0] for line in nci if line.strip()]
    for smiles in lines[:400:40]:
        yield record("QZMolBase", record("QZMolTitle", smiles.encode()) + rdkit_ct(smiles))


def zstd(data):
    return subprocess.run(["zstd", "-q", "-c", "-7"], input=data, capture_output=True, check=True).stdout


def mcmol_seeds():
    """Multi-conformer records: plain, gzip and zstd, and the broken ones the tests name."""
    graph = record("QZMolBase", record("QZMolTitle", b"ethanol") + ct("CCO", [(0, 1, 1), (1, 2, 1)]))
    coords = [float(i) / 4 for i in range(18)]
    cart = record("QZMCMolCartConf", length(2) + length(1) + b"\x3F" + struct.pack("<18f", *coords))
    double = record("QZMCMolCartConfDouble", length(2) + length(0) + b"\x00" + struct.pack(">18d", *coords))
    half = record("QZMCMolCartConfHalfFloat", length(1) + length(0) + b"\x01" + struct.pack("<9e", *coords[:9]))
    extras = (record("QZConfPOD", length(1) + block(entry("QZConfTitle", 16, length(1) + b"A"))) +
              record("QZConfEnergy", b"\x01" + struct.pack("<I", 2) + b"\x3F" + struct.pack("<2f", 1.5, 0)) +
              record("QZConfDimension", b"\x03\x02") + record("Kept", b"k"))
    nested = graph + cart + extras
    packed_gz = gzip.compress(nested, mtime=0)
    packed_zstd = zstd(nested)
    bad_crc = packed_gz[:-8] + bytes([packed_gz[-8] ^ 1]) + packed_gz[-7:]
    for kind in (MCMOL, MCMOL_GZIP, MCMOL_ZSTD):
        yield kind, record("QZMCMolBase", nested)
        yield kind, record("zQZMCMolBase", packed_gz)
        yield kind, record("zstdQZMCMolBase", packed_zstd)
    yield MCMOL, record("QZMCMolBase", graph + double + extras)
    yield MCMOL, record("QZMCMolBase", graph + half)
    yield MCMOL, record("zQZMCMolBase", bad_crc)
    yield MCMOL, record("zstdQZMCMolBase", packed_zstd[:-1])
    yield MCMOL, record("QZMCMolBase", graph + record("QZMCMolCartConf", length(2) + length(7) + b"\x3F" +
                                                      struct.pack("<27f", *range(27))))
    yield MCMOL, record("QZMCMolBase", graph + cart + record("QZConfPOD", length(5) + block(entry("t", 1, b"\0" * 4))))
    yield MCMOL, record("QZMCMolBase", record("QZConfEnergy", b"\x00" + struct.pack(">I", 1) + b"\x3F\0\0\0\0"))


def main():
    os.makedirs(OUT, exist_ok=True)
    for kind, data in seeds():
        seed = bytes([kind]) + data
        name = hashlib.sha1(seed).hexdigest()[:12]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(seed)
    for kind, data in mcmol_seeds():
        seed = bytes([kind]) + data
        name = hashlib.sha1(seed).hexdigest()[:12]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(seed)
    for data in molecule_seeds():
        seed = bytes([MOLECULE]) + data
        name = hashlib.sha1(seed).hexdigest()[:12]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()
