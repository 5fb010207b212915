#!/usr/bin/python3
"""Writes the seed corpus of fuzz/qzb_fuzz.cpp into fuzz/corpus/qzb/.

Each seed is a kind byte (the index of fuzz/qzb_fuzz.cpp's kKinds: 0 QZBase, 1
QZContainer, 2 QZHeader, 3 a bare block, 4 a bare block read without readers, 5
QZAnnotation, 6 a graph molecule, 7-9 a multi-conformer molecule written plain, with
gzip, with zstd, 10 an expression, 11 a query molecule, 12 a bit vector, 13 a screen, 14
to 17 int and float grids and multi-grids) and bytes in the QZB record format: length
codes, tags by code and by name, blocks with every value type in both byte orders, handled items, nesting, and
the broken records the tests name. Run from anywhere.
"""

import gzip
import hashlib
import itertools
import os
import struct
import subprocess

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "qzb")

(QZBASE, CONTAINER, HEADER, BLOCK, OWN_BLOCK, ANNOTATION, MOLECULE, MCMOL, MCMOL_GZIP, MCMOL_ZSTD, EXPRESSION, QUERY,
 BIT_VECTOR, SCREEN, INT_GRID, FLOAT_GRID, INT_MULTI_GRID, FLOAT_MULTI_GRID) = range(18)

CODES = {"QZBasePOD": 1, "QZMolBase": 10, "QZAtomPOD": 12, "QZBondPOD": 13, "QZMolAtomNames": 17,
         "QZMolAtomTypes": 18, "QZMolCT": 19, "QZMolFloatCoord": 20, "QZMolPartialCharge": 21, "QZMolRadii": 22,
         "QZMolTitle": 25, "QZBase": 31, "QZMolDimension": 32, "QZMolAtomIntType": 35, "QZMolBondIntType": 36,
         "QZMolEnergy": 40, "QZContainer": 53, "QZMCMolBase": 11, "QZConfPOD": 14, "QZMCMolCartConf": 16,
         "QZConfTitle": 26, "QZConfEnergy": 30, "QZConfDimension": 33, "zQZMCMolBase": 34,
         "QZMCMolCartConfHalfFloat": 46, "QZMCMolCartConfDouble": 47, "zstdQZMCMolBase": 55,
         "QZConfSDData": 15, "QZMolResidue": 23, "QZMolSDData": 24, "QZGroup": 54, "QZMolRotor": 37,
         "QZMCMolRotorCart": 39, "QZConfTorsion": 38, "QZConfTorsionHalfFloat": 48, "QZConfTorsionDouble": 49,
         "QZConfTorsionCompressed": 50, "QZConfTorsionHalfFloatCompressed": 51, "QZConfTorsionDoubleCompressed": 52}


# Aspirin (CC(=O)Oc1ccccc1C(=O)O) as the toolkit writes it with its three screens: the
# Molecule, MDL and SMARTS screens each as a "QZSubSearchScreen" record, and the prepared
# molecule with the Molecule screen as its primary screen and the other two as generic data
# under their type names.
ASPIRIN_SCREEN_1 = bytes.fromhex(
    "0091515a53756253656172636853637265656eea0000000100900000030009020000020001d000400002000000402001"
    "04000000000020014280004010001040000000004020002000808084000000080100210088000000000000c50000c082"
    "02100800000020200500000208100300080000000000a020000804800200")
ASPIRIN_SCREEN_2 = bytes.fromhex(
    "0091515a53756253656172636853637265656efa0000000200900000038004010241005490027001400202005040a4e0"
    "220002001040000080000800008400000000200846020482840010020841000200001100010000043058285040212014"
    "04004000010082480c049080100a8023a8003c4c148a00010800800000c240000808011d10010000280008006800")
ASPIRIN_SCREEN_3 = bytes.fromhex(
    "0091515a53756253656172636853637265656efa00000003009000000380e00001000114002008001920041051008300"
    "900000500081800010000000400000300000020010002c0008005a001c88028045040140130001400000321000404388"
    "0400c810014c00840800000449081001000020002490044014022201011400400000080254000418808908002080")
ASPIRIN_MOLECULE = bytes.fromhex(
    "0a34851f0a84010784013f00944d444c205375625365617263682053637265656e6000a32148616e646c6564515a4254"
    "61673a4d444c205375625365617263682053637265656e513f810097515a42617365515a537562536561726368536372"
    "65656e248100944d444c205375625365617263682053637265656e0091515a53756253656172636853637265656efa00"
    "00000200900000038004010241005490027001400202005040a4e0220002001040000080000800008400000000200846"
    "02048284001002084100020000110001000004305828504021201404004000010082480c049080100a8023a8003c4c14"
    "8a00010800800000c240000808011d100100002800080068000097534d41525453205375625365617263682053637265"
    "656e6000a62148616e646c6564515a425461673a534d41525453205375625365617263682053637265656e5142810097"
    "515a42617365515a53756253656172636853637265656e27810097534d41525453205375625365617263682053637265"
    "656e0091515a53756253656172636853637265656efa00000003009000000380e0000100011400200800192004105100"
    "8300900000500081800010000000400000300000020010002c0008005a001c8802804504014013000140000032100040"
    "43880400c810014c00840800000449081001000020002490044014022201011400400000080254000418808908002080"
    "13b68d43434f4f636363636363434f4f8d0001010102020103010304010409c20405c10506c20607c10708c20809c109"
    "0a010a0b020a0c0120810038ea0000000100900000030009020000020001d00040000200000040200104000000000020"
    "014280004010001040000000004020002000808084000000080100210088000000000000c50000c08202100800000020"
    "200500000208100300080000000000a020000804800200")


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


# A five-atom chain with rotor tags on its bonds 1 (atom 1 stays) and 2 (atom 3 stays),
# and two reference conformers: the molecule of fuzz/huffman_fuzz.cpp.
ROTOR_CHAIN = ct("CCCCO", [(0, 1, 1), (1, 2, 1), (2, 3, 1), (3, 4, 1)])
ROTOR_RECORD = record("QZMolRotor", length(2) + length(1) + b"b" + length(2) + b"e")
REFERENCE = [-1.2, 0.9, 0.1, 0, 0, 0, 0, 0, 1.5, 1.3, 0.8, 2.0, 1.2, 2.2, 1.7,
             -1.0, 1.1, 0.0, 0, 0, 0, 0, 0, 1.5, 1.1, 1.0, 2.1, 2.4, 0.6, 2.6]


def reference_pod(code=17, fmt="d"):
    """The reference coordinates as a generic-data array (17 double, 5 float)."""
    data = struct.pack("<%d%s" % (len(REFERENCE), fmt), *REFERENCE)
    return record("QZBase", pod(entry("QZMCMolRotorCart", code, length(len(data)) + data)))


def torsion_payloads():
    """(kind, payload) of torsion coordinate records for the rotor chain: 0-2 plain
    float, double, half; 3-5 compressed float, double, half."""
    entries = [(0, 0.5, -1.0), (1, 0.5, 2.0), (0, 0.0, 1.5)]
    for kind, marker, fmt in ((0, 0x3F, "<ff"), (1, 0x3F, "<dd"), (2, 0x01, "<ee")):
        body = bytes([marker]) + length(len(entries))
        for index, a, b in entries:
            body += length(index) + struct.pack(fmt, a, b)
        yield kind, body + length(2)
    # Symbols 0, 0.5 (count 3 each), 1 (2), -1, 2, 1.5 (1 each): codes of 2 and 3 bits.
    for kind, fmt in ((3, "<f"), (4, "<d"), (5, "<e")):
        dictionary = bytes([0x83, 0x4E]) + b"".join(struct.pack(fmt, v) for v in (-1.0, 1.5, 2.0, 0.0, 0.5, 1.0))
        yield kind, length(3) + dictionary + bytes([0x9D, 0x2B, 0x40]) + length(1)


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
    yield record("QZMolBase", reference_pod() + ROTOR_CHAIN + ROTOR_RECORD)
    yield record("QZMolBase", reference_pod(5, "f") + ROTOR_CHAIN + record("QZMolRotor", length(3) + length(9) + b"b"))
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
    # Torsion coordinates: the rotor chain with its rotor record and reference coordinates.
    rotors = record("QZMolBase", reference_pod() + ROTOR_CHAIN + ROTOR_RECORD)
    tags = ["QZConfTorsion", "QZConfTorsionDouble", "QZConfTorsionHalfFloat", "QZConfTorsionCompressed",
            "QZConfTorsionDoubleCompressed", "QZConfTorsionHalfFloatCompressed"]
    for kind, payload in torsion_payloads():
        yield MCMOL, record("QZMCMolBase", rotors + record(tags[kind], payload))
    torsions = rotors + record(tags[3], dict(torsion_payloads())[3]) + record("QZConfDimension", b"\x03" * 3)
    yield MCMOL_GZIP, record("zQZMCMolBase", gzip.compress(torsions, mtime=0))
    yield MCMOL_ZSTD, record("zstdQZMCMolBase", zstd(torsions))


def expr(kind, *fields):
    """An expression record: the kind byte, then fields (bytes, or nested records)."""
    return record("QZExprBase", bytes([kind]) + b"".join(fields))


def grid_geometry(dims, mids=(0.0, 0.0, 0.0), spacing=0.5, flags=0x0F, title=b"", swapped=False):
    int_order, float_order = (b"\x00", b"\x40") if swapped else (b"\x01", b"\x3F")
    fmt = ">" if swapped else "<"
    payload = (int_order + float_order + bytes([flags | (0x10 if title else 0)]) + struct.pack(fmt + "3I", *dims) +
               struct.pack(fmt + "4f", *mids, spacing) + length(len(title)) + title)
    return record("QZGridBase", payload)


def new_kind_seeds():
    carbon = expr(5, b"\x06")
    not_h = expr(3, expr(9, b"\x01"))
    yield EXPRESSION, expr(1, carbon, not_h)
    yield EXPRESSION, expr(2, expr(6, b"\x07\x01"), expr(11, b"\xff"))
    yield EXPRESSION, expr(27, b"\x00", struct.pack(">i", 7)) + expr(28, length(4) + b"C.ar")
    yield EXPRESSION, expr(21) + expr(29, b"\x01", struct.pack("<i", -3)) + expr(17, b"\xff")
    mol = record("QZMolBase", ct("CO", [(0, 1, 1)]))
    exprs = record("QZQMolExprs", carbon + expr(5, b"\x08") + expr(24, b"\x01"))
    yield QUERY, record("QZQMolBase", mol + exprs)
    yield QUERY, record("QZQMolBase", mol + record("QZQMolExprs", carbon)) + record("QZQMolBase", record("X", b"k"))
    yield BIT_VECTOR, record("QZBitVector", b"\x00\x00\x00\x28\x01\x00\x00\x00\x02\x00\x00\x00")
    yield BIT_VECTOR, record("QZBitVector", b"\x7f\xff\xff\xff\x01\x02\x03\x04\x05\x06")
    screen = b"\x00\x00\x00\x01\x00\x90\x00\x00\x03\x00" + bytes(range(96))
    yield SCREEN, record("QZSubSearchScreen", screen)
    yield SCREEN, record("QZSubSearchScreen", b"\x00\x00\x00\x02\x00\x91\x00\x00\x03\x80")
    for screen in (ASPIRIN_SCREEN_1, ASPIRIN_SCREEN_2, ASPIRIN_SCREEN_3):
        yield SCREEN, screen
    yield MOLECULE, ASPIRIN_MOLECULE
    values = struct.pack("<6i", *range(6))
    yield INT_GRID, record("QZIntGrid", grid_geometry((1, 2, 3), title=b"t") + record("QZIntGridData", values))
    yield INT_GRID, record("QZIntGrid", grid_geometry((65536, 65535, 1)) + record("QZIntGridData", values))
    yield FLOAT_GRID, record("QZFloatGrid", record("QZBase", pod(entry("x", 1, b"\x05\x00\x00\x00"))) +
                             grid_geometry((2, 1, 1), swapped=True) + record("QZFloatGridData", values[:8]))
    yield INT_MULTI_GRID, record("QZIntMultiGrid", grid_geometry((3, 1, 1)) +
                                 record("QZIntMultiGridData", struct.pack("<6i", *range(6))))
    yield FLOAT_MULTI_GRID, record("QZFloatMultiGrid", grid_geometry((1, 1, 2), flags=0) +
                                   record("QZFloatMultiGridData", struct.pack("<4f", 1, 2, 3, 4)))


def entries(*pairs):
    """An entry list: tag, value length, value."""
    return b"".join(tag(name) + length(len(value)) + value for name, value in pairs)


def residue(name, version, chain=b"A", entity=b"1"):
    """One residue entry of the version, integers and floats in this machine's order."""
    out = name + b"\x00" + struct.pack("<2f5i", 0.5, 12.5, 7, 100, 1, 0, 2) + b"B"
    if version == 1:
        return out + chain[:1] + b"i\x01"
    out += struct.pack("<i", 3) + length_prefixed(chain) + length_prefixed(b"sub") + b"i\x01"
    return out + (length_prefixed(entity) if version == 3 else b"")


def length_prefixed(text):
    return struct.pack("<I", len(text)) + text


def carried_data_seeds():
    """Molecules with SD, PDB and CIF data, residues, groups with data and reaction roles."""
    ethanol = ct("CCO", [(0, 1, 1), (1, 2, 1)])
    data = (record("QZMolSDData", entries(("k", b""), ("QZMolTitle", b"t"), ("k", b"v" * 130))) +
            record("QZMolPDBData", entries(("HEADER", b"x"), ("COMPND", b"y"))) +
            record("QZMolCIFBlock", entries(("CIFBlockTagData", b"data_a\n"), ("x", b"_b 1\n"))))
    yield record("QZMolBase", ethanol + data)
    for version, tag_name in ((1, "QZMolResidue"), (2, "QZMolResidueV2"), (3, "QZMolResidueV3")):
        entries3 = residue(b"ALA", version) + residue(b"", version) + residue(b"\xC3\xA9", version, b"c" * 300)
        yield record("QZMolBase", ethanol + record(tag_name, b"\x01\x3F" + entries3))
    swapped = b"GLY\x00" + struct.pack(">2f5i", 1, 2, 5, 6, 7, 8, 9) + b"aXi\x00"
    yield record("QZMolBase", ethanol + record("QZMolResidue", b"\x00\x00" + swapped * 3))
    groups = (length(2) + b"\x01" + length(3) + b"and" + length(2) + struct.pack("<2i", 0, 2) + length(0) +
              length(4) + b"comp" + length(1) + struct.pack("<i", 1) + length(1) + struct.pack("<i", 0))
    blocks = [block(entry("n", 1, b"\x05\x00\x00\x00")), block(entry("m", 8, struct.pack("<d", 2.5)))]
    group_data = length(2) + b"".join(length(i) + length(len(b)) + b for i, b in enumerate(blocks))
    rxn = length(1) + b"\x01" + length(12) + struct.pack("<3i", 1, 1, 2) + length(12) + struct.pack("<3i", 1, 0, 2)
    yield record("QZMolBase", ethanol + record("QZGroup", groups) + record("QZGroupPOD", group_data) +
                 record("QZMolRxnComponent", rxn))
    yield record("QZMolBase", ethanol + record("QZMolRxnComponent", length(1) + b"\x01" + length(0) + length(0)))
    yield record("QZMolBase", ethanol + record("QZGroup", length(1) + b"\x00" + length(2) + b"or" + length(1) +
                                                struct.pack(">i", 1) + length(0)))


def carried_mcmol_seeds():
    """Multi-conformer molecules with SD, PDB and CIF data, groups and reaction roles per
    conformer, and conformer positions that name no conformer."""
    graph = record("QZMolBase", ct("CCO", [(0, 1, 1), (1, 2, 1)]) +
                   record("QZMolResidueV3", b"\x01\x3F" + residue(b"ALA", 3) * 3))
    cart = record("QZMCMolCartConf", length(3) + length(1) + b"\x3F" + struct.pack("<27f", *range(27)))
    groups = length(1) + b"\x01" + length(2) + b"or" + length(2) + struct.pack("<2i", 0, 2) + length(0)
    data = (record("QZConfSDData", length(0) + entries(("k", b"0"), ("QZMolTitle", b"t"))) +
            record("QZConfSDData", length(2) + entries(("k", b"2"))) +
            record("QZConfPDBData", length(1) + entries(("HEADER", b"x"))) +
            record("QZConfCIFBlock", length(2) + entries(("CIFBlockTagData", b"data_c\n"))) +
            record("QZGroup", length(0) + groups) + record("QZGroup", length(2) + groups) +
            record("QZGroupPOD", length(2) + length(1) + length(0) + length(10) +
                   block(entry("n", 1, b"\x05\x00\x00\x00"))) +
            record("QZMolRxnComponent", length(1) + length(1) + b"\x01" + length(12) +
                   struct.pack("<3i", 1, 0, 2) + length(0)))
    nested = graph + cart + data
    for kind in (MCMOL, MCMOL_GZIP, MCMOL_ZSTD):
        yield kind, record("QZMCMolBase", nested)
    yield MCMOL_ZSTD, record("zstdQZMCMolBase", zstd(nested))
    # Position 7 of three conformers.
    yield MCMOL, record("QZMCMolBase", graph + cart + record("QZConfSDData", length(7) + entries(("k", b"v"))) +
                        record("QZGroup", length(7) + groups))


def main():
    os.makedirs(OUT, exist_ok=True)
    kinded = [*new_kind_seeds(), *seeds(), *mcmol_seeds(), *carried_mcmol_seeds(),
              *((MOLECULE, data) for data in itertools.chain(molecule_seeds(), carried_data_seeds()))]
    for kind, data in kinded:
        seed = bytes([kind]) + data
        name = hashlib.sha1(seed).hexdigest()[:12]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()
