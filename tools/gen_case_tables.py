#!/usr/bin/env python3
"""Writes src/platform/case_tables.cpp: the simple case mappings of the BMP.

Python exposes full case mappings; the simple (one-to-one) mapping is the full one when that is a
single character, else the title-case form when that is one (the Greek iota-subscript letters),
else none. U+0130 lowers to 'i' by its simple mapping.
"""
import pathlib
import unicodedata


def simple_upper(c):
    for u in (c.upper(), c.title()):
        if len(u) == 1:
            return u
    return c


def simple_lower(c):
    if c == '\u0130':
        return 'i'
    low = c.lower()
    return low if len(low) == 1 else c


def emit(name, pairs):
    text, line = f"const CasePair {name}[] = {{\n", "   "
    for a, b in pairs:
        item = f" {{0x{a:04X}, 0x{b:04X}}},"
        if len(line) + len(item) > 96:
            text, line = text + line + "\n", "   "
        line += item
    return text + line + "\n};\n"


def main():
    up, lo = [], []
    for cp in range(0x10000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        c = chr(cp)
        if simple_upper(c) != c:
            up.append((cp, ord(simple_upper(c))))
        if simple_lower(c) != c:
            lo.append((cp, ord(simple_lower(c))))
    out = f"""// Generated from the Unicode {unicodedata.unidata_version} character database by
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
    target = pathlib.Path(__file__).resolve().parent.parent / "src/platform/case_tables.cpp"
    target.write_text(out)


if __name__ == "__main__":
    main()
