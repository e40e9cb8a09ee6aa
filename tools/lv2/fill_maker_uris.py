#!/usr/bin/env python3
"""Fills in the maker's web address and e-mail in the LV2 description that JUCE 7.0.5 writes.

The framework writes them from the plug-in's company settings, which stay empty so that the VST3
factory reports none; an LV2 description with empty URIs (<>) would resolve them against the
bundle's own folder. Running it twice changes nothing more.
usage: fill_maker_uris.py DSP_TTL HOMEPAGE MAILTO
"""
import sys


def main(path: str, homepage: str, mailbox: str) -> None:
    with open(path, encoding="utf-8") as ttl:
        text = ttl.read()
    text = text.replace("foaf:homepage <> ;", f"foaf:homepage <{homepage}> ;")
    text = text.replace("foaf:mbox <> ;", f"foaf:mbox <{mailbox}> ;")
    with open(path, "w", encoding="utf-8") as ttl:
        ttl.write(text)


if __name__ == "__main__":
    main(*sys.argv[1:4])
