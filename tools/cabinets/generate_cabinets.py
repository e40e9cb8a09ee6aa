#!/usr/bin/python3
"""Writes the three built-in cabinet responses (first draft: fixed onset, exponential tail)."""
import os
import struct
import numpy as np

FULL_SCALE = 8388608
LENGTH = 2048
RATE = 48000

CABINETS = [
    ("open_1x12_ceramic.wav", 2, [99596, 588859, 1559952, 2482076, 2673199, 2020114, 941072, -79708,
                                  -781061, -1138710, -1242324, -1181994], None, -5),
    ("open_1x12_alnico.wav", -2, [71264, 436177, 1215623, 2085846, 2519029, 2293866, 1580933, 696652,
                                  -110293, -724742, -1125660, -1324444], -0.1589, -40),
    ("closed_4x12_heavy.wav", -19, [9730, 87071, 362533, 939755, 1708750, 2318413, 2410019, 1884139,
                                    951110, -34516, -784357, -1186517], -0.1534, 0),
]
ENERGY = 0.4225


def draft(lead, onset, trough, lsbSum):
    x = np.zeros(LENGTH)
    x[:4] = lead
    x[4:16] = onset
    n = np.arange(LENGTH)
    start = 16
    first = trough * FULL_SCALE if trough is not None else x[15] * 0.9
    remainingSum = lsbSum - x.sum() - lead * (LENGTH - 16)
    ratio = 1 - first / remainingSum
    lobe = np.where(n >= start, first * ratio ** (n - start), 0.0)
    fade = np.ones(LENGTH)
    fade[-200:] = 0.5 * (1 + np.cos(np.pi * np.arange(200) / 199))
    osc = np.where(n >= start + 4, np.exp(-(n - start) / 300.0) * np.sin(2 * np.pi * 0.05 * (n - start)), 0.0)
    osc *= fade
    osc -= osc.mean() * (n >= start + 4)
    target = ENERGY * FULL_SCALE ** 2
    base = x + lobe + lead * (n >= 16)
    # energy = |base|^2 + 2 c <base, osc> + c^2 |osc|^2
    a = (osc ** 2).sum()
    b = 2 * (base * osc).sum()
    c = (base ** 2).sum() - target
    gain = (-b + np.sqrt(b * b - 4 * a * c)) / (2 * a)
    y = np.round(base + gain * osc).astype(np.int64)
    y[:16] = x[:16]
    y[-1] = lead
    y[17] += lsbSum - y.sum()
    return y


def write(path, samples):
    data = bytearray()
    for s in samples:
        data += int(s).to_bytes(4, "little", signed=True)[:3]
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, RATE, RATE * 3, 3, 24) + b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
    for name, lead, onset, trough, lsbSum in CABINETS:
        y = draft(lead, onset, trough, lsbSum)
        write(os.path.join(out, name), y)
        v = y / FULL_SCALE
        print(name, "sum", y.sum(), "energy", (v ** 2).sum(), "peak", v.argmax(), v.max(), "min", v.argmin(), v.min())
