#!/usr/bin/python3
"""Test helper: reads JSON documents written by the toolkit with Python's json module.

Input (stdin, bytes): records "<length> <strict>\n<document bytes>". strict = 1 asks
for a parse that refuses NaN and Infinity. Output: one line per document, the parsed
value dumped compactly (non-ASCII kept), or "ERROR <reason>" when it does not parse.
"""
import json
import sys


def refuse_constant(name):
    raise ValueError("non-finite constant " + name)


def main():
    data = sys.stdin.buffer.read()
    at = 0
    out = []
    while at < len(data):
        end = data.index(b"\n", at)
        length, strict = (int(x) for x in data[at:end].split())
        document = data[end + 1:end + 1 + length]
        at = end + 1 + length
        try:
            text = document.decode("utf-8")
            if strict:
                value = json.loads(text, parse_constant=refuse_constant)
            else:
                value = json.loads(text)
            out.append(json.dumps(value, separators=(",", ":"), ensure_ascii=False, allow_nan=True))
        except (ValueError, UnicodeDecodeError) as error:
            out.append("ERROR " + str(error).replace("\n", " "))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8") if out else b"")


if __name__ == "__main__":
    main()
