#!/usr/bin/python3
"""Writes the seed corpus of fuzz/qzb_fuzz.cpp into fuzz/corpus/qzb/.

Each seed is a kind byte (the index of fuzz/qzb_fuzz.cpp's kKinds: 0 QZBase, 1
QZContainer, 2 QZHeader, 3 a bare block, 4 a bare block read without readers, 5
QZAnnotation) and bytes in the QZB record format: length codes, tags by code and by
name, blocks with every value type in both byte orders, handled items, nesting, and
the broken records the tests name. Run from anywhere.
"""

import hashlib
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "qzb")

QZBASE, CONTAINER, HEADER, BLOCK, OWN_BLOCK, ANNOTATION = range(6)

CODES = {"QZBasePOD": 1, "QZMolTitle": 25, "QZBase": 31, "QZContainer": 53}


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


def main():
    os.makedirs(OUT, exist_ok=True)
    for kind, data in seeds():
        seed = bytes([kind]) + data
        name = hashlib.sha1(seed).hexdigest()[:12]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    main()
