#!/usr/bin/env python3
"""Writes src/platform/case_tables.cpp: the simple case mappings of the BMP.

The mappings are read from a pinned copy of the Unicode character database, by default Debian's
unicode-data package (/usr/share/unicode), so every machine generates the same file whatever its
Python. Fields 12 and 13 of UnicodeData.txt are the simple (one-to-one) upper and lower case
mappings.

    tools/gen_case_tables.py [--ucd DIR] [--output FILE | --stdout]
"""
import argparse
import pathlib
import re
import sys


def read_version(ucd):
    # Every data file names its version in its first line, e.g. "# Blocks-15.0.0.txt".
    first = (ucd / "Blocks.txt").read_text(encoding="utf-8").splitlines()[0]
    match = re.match(r"# Blocks-(\d+\.\d+\.\d+)\.txt", first)
    if not match:
        sys.exit(f"gen_case_tables: no version in {ucd / 'Blocks.txt'}")
    return match.group(1)


def read_pairs(ucd):
    up, lo = [], []
    for line in (ucd / "UnicodeData.txt").read_text(encoding="utf-8").splitlines():
        fields = line.split(";")
        cp = int(fields[0], 16)
        if cp > 0xFFFF:
            break
        if fields[12]:
            up.append((cp, int(fields[12], 16)))
        if fields[13]:
            lo.append((cp, int(fields[13], 16)))
    return up, lo


def emit(name, pairs):
    text, line = f"const CasePair {name}[] = {{\n", "   "
    for a, b in pairs:
        item = f" {{0x{a:04X}, 0x{b:04X}}},"
        if len(line) + len(item) > 96:
            text, line = text + line + "\n", "   "
        line += item
    return text + line + "\n};\n"


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser()
    parser.add_argument("--ucd", type=pathlib.Path, default=pathlib.Path("/usr/share/unicode"))
    parser.add_argument("--output", type=pathlib.Path,
                        default=root / "src/platform/case_tables.cpp")
    parser.add_argument("--stdout", action="store_true")
    args = parser.parse_args()
    if not (args.ucd / "UnicodeData.txt").is_file():
        sys.exit(f"gen_case_tables: {args.ucd}/UnicodeData.txt not found "
                 "(Debian package unicode-data)")
    up, lo = read_pairs(args.ucd)
    out = f"""// Generated from the Unicode {read_version(args.ucd)} character database (UnicodeData.txt) by
// tools/gen_case_tables.py: simple (one-to-one) case mappings of the Basic Multilingual Plane.
// Do not edit by hand.
#include "platform/case_tables.h"

namespace lexmira::detail {{

{emit('kUpperPairs', up)}
{emit('kLowerPairs', lo)}
const std::size_t kUpperPairCount = sizeof(kUpperPairs) / sizeof(kUpperPairs[0]);
const std::size_t kLowerPairCount = sizeof(kLowerPairs) / sizeof(kLowerPairs[0]);

}}  // namespace lexmira::detail
"""
    if args.stdout:
        sys.stdout.write(out)
    else:
        args.output.write_text(out, encoding="utf-8")


if __name__ == "__main__":
    main()
