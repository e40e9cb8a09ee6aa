#!/usr/bin/env python3
"""Rewrites the scale points of the LV2 description that JUCE 7.0.5 writes.

JUCE writes the scale points of a choice parameter as normalised values (0, 0.5, 1) while the
parameter's range runs over its item indices (0 to N-1), so hosts would label the items wrongly.
Every enumeration's k-th scale point becomes k. Running it twice changes nothing more.
"""
import re
import sys


def fix_block(block: str) -> str:
    if "lv2:enumeration" not in block:
        return block
    counter = iter(range(1 << 16))
    return re.sub(r"rdf:value [-+0-9.eE]+ ;", lambda _: f"rdf:value {next(counter)} ;", block)


def main(path: str) -> None:
    with open(path, encoding="utf-8") as ttl:
        blocks = ttl.read().split("\n\n")
    with open(path, "w", encoding="utf-8") as ttl:
        ttl.write("\n\n".join(fix_block(block) for block in blocks))


if __name__ == "__main__":
    main(sys.argv[1])
