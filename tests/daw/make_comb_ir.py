#!/usr/bin/env python3
# Writes the user impulse response of the Ardour session test: a 48 kHz mono 24-bit WAV holding two
# equal impulses 100 samples apart after a 1 ms delay. That comb has nulls at 240 Hz and its odd
# multiples, so a 240 Hz test tone's fundamental vanishes from the output while its even harmonics
# pass: an audible signature that the plug-in plays this file and not a built-in cabinet.
# Usage: make_comb_ir.py OUT.wav
import sys

from wav_float import write_pcm24_mono

RATE = 48000
DELAY = 48
SPACING = 100  # half of the 200-sample period of 240 Hz
LENGTH = 2400


def comb():
    h = [0.0] * LENGTH
    h[DELAY] = 0.5
    h[DELAY + SPACING] = 0.5
    return h


if __name__ == "__main__":
    write_pcm24_mono(sys.argv[1], RATE, comb())
