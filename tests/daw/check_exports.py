#!/usr/bin/env python3
# Checks the audio Ardour exported through Emberlode: a 240 Hz sine at -12 dBFS into the amp with
# high gain. Pins down that the output is finite, stereo with both channels alike, at a sane level,
# clearly distorted and compressed by the amp, that Output -12 dB lowers it by 12 dB without
# changing its tone, and that a user IR in slot B (the comb of make_comb_ir.py) is what is heard.
# Usage: check_exports.py EXPORT_DIR NAME...   (names: stock_hi stock_quiet_in stock_lo user_ir reloaded)
import math
import os
import sys

from wav_float import bin_amplitude, db, read_float_wav, rms

RATE = 48000
SECONDS = 3
SINE_HZ = 240
WINDOW = RATE // 2  # the last half second: 120 whole periods, long after every ramp has settled

failures = []


def expect(ok, msg):
    if not ok:
        failures.append(msg)
    return ok


def analyse(folder, name):
    path = os.path.join(folder, name + ".wav")
    rate, chans = read_float_wav(path)
    expect(rate == RATE, f"{name}: sample rate {rate}, expected {RATE}")
    expect(len(chans) == 2, f"{name}: {len(chans)} channels, expected 2 (the stereo master bus)")
    expect(len(chans[0]) == SECONDS * RATE, f"{name}: {len(chans[0])} frames, expected {SECONDS * RATE}")
    bad = sum(1 for c in chans for v in c if not math.isfinite(v))
    expect(bad == 0, f"{name}: {bad} non-finite samples")
    left = [v if math.isfinite(v) else 0.0 for v in chans[0]]
    right = [v if math.isfinite(v) else 0.0 for v in chans[-1]]
    x = left[-WINDOW:]
    a = {"name": name, "rms": db(rms(x)), "peak": db(max(abs(v) for v in x))}
    a["harm"] = [bin_amplitude(x, RATE, SINE_HZ * k) for k in range(1, 11)]
    a["thd"] = db(math.sqrt(sum(h * h for h in a["harm"][1:])) / a["harm"][0]) if a["harm"][0] > 0 else math.inf
    halves = (db(rms(x[: WINDOW // 2])), db(rms(x[WINDOW // 2:])))
    expect(abs(halves[0] - halves[1]) < 0.5,
           f"{name}: level still moving in the analysed window ({halves[0]:.2f} / {halves[1]:.2f} dBFS)")
    diff = db(rms([p - q for p, q in zip(left, right)]))
    expect(diff < a["rms"] - 60, f"{name}: left and right differ ({diff:.1f} dBFS difference)")
    harmonics = math.sqrt(sum(h * h for h in a["harm"][1:]))
    print(f"{name}: rms {a['rms']:.2f} dBFS, peak {a['peak']:.2f} dBFS, fundamental "
          f"{db(a['harm'][0]):.2f} dBFS, harmonics 2..10 together {db(harmonics):.2f} dBFS")
    return a


def check_stock_hi(a):
    expect(-30 < a["rms"] < 0, f"stock_hi: rms {a['rms']:.2f} dBFS outside -30..0 dBFS")
    expect(a["peak"] < 6, f"stock_hi: peak {a['peak']:.2f} dBFS above +6 dBFS")
    expect(a["peak"] - a["rms"] < 12, f"stock_hi: crest factor {a['peak'] - a['rms']:.2f} dB: spikes, not a tone")
    # a clean sine through a cabinet has no harmonics at all
    expect(a["thd"] > -20, f"stock_hi: harmonics at {a['thd']:.2f} dB re fundamental (needs > -20 dB): not distorted")


def check_stock_quiet_in(a, hi):
    drop = hi["rms"] - a["rms"]
    expect(drop < 6, f"stock_quiet_in: 12 dB less input gives {drop:.2f} dB less output: the amp does not saturate")


def check_stock_lo(a, hi):
    drop = hi["rms"] - a["rms"]
    expect(abs(drop - 12) < 0.5, f"stock_lo: Output -12 dB lowered the export by {drop:.2f} dB")
    expect(abs(a["thd"] - hi["thd"]) < 0.5,
           f"stock_lo: harmonic balance {a['thd']:.2f} dB vs {hi['thd']:.2f} dB: Output level changed the tone")


def check_user_ir(a, lo):
    # same settings as stock_lo, but slot B plays the comb, whose nulls sit on the fundamental
    fund, fund_lo = db(a["harm"][0]), db(lo["harm"][0])
    expect(fund < fund_lo - 40,
           f"{a['name']}: fundamental {fund:.2f} dBFS vs {fund_lo:.2f} dBFS with the built-in cabinet: the user IR is not playing")
    expect(a["rms"] > lo["rms"] - 20, f"{a['name']}: rms {a['rms']:.2f} dBFS: next to silent with the user IR")


def main():
    folder, names = sys.argv[1], sys.argv[2:]
    ref = {}
    for name in names:
        a = analyse(folder, name)
        if name == "stock_hi":
            check_stock_hi(a)
        elif name in ("user_ir", "reloaded"):
            check_user_ir(a, ref.get("stock_lo") or analyse(folder, "stock_lo"))
        else:
            hi = ref.get("stock_hi") or analyse(folder, "stock_hi")
            (check_stock_quiet_in if name == "stock_quiet_in" else check_stock_lo)(a, hi)
        ref[name] = a
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
