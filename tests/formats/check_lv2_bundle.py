#!/usr/bin/env python3
"""Checks the LV2 build as an LV2 host sees it: lv2info finds the plug-in under its URI with its
maker and stereo audio ports, and the description lists the same eighteen parameters as the VST3
build, in order, with choice items labelled by their indices."""
import os
import re
import subprocess
import sys

EXPECTED_PARAMETERS = [
    ("tarnel_channel", "Channel", ["Pentode", "Dual Triode"]),
    ("tarnel_gain", "Gain / Volume", None),
    ("tarnel_bass", "Bass", None),
    ("tarnel_treble", "Treble", None),
    ("tarnel_top_cut", "Top Cut", None),
    ("tarnel_master", "Master Volume", None),
    ("input_gain", "Input Gain", None),
    ("gate_threshold", "Noise Gate", None),
    ("os_factor", "Oversampling", ["2x", "4x", "8x"]),
    ("os_mode", "AA Filter", ["IIR (Min-Phase)", "Linear Phase"]),
    ("cab_bypass", "Cab Bypass", ["Off", "On"]),
    ("ir_blend", "IR Blend", None),
    ("ir_phase_invert", "IR B Phase Invert", ["Off", "On"]),
    ("ir_a_stock", "IR A Stock Cab", ["1x12 Open Ceramic", "1x12 Open Alnico", "4x12 Closed Heavy"]),
    ("ir_b_stock", "IR B Stock Cab", ["1x12 Open Ceramic", "1x12 Open Alnico", "4x12 Closed Heavy"]),
    ("post_hpf", "Post HPF", None),
    ("post_lpf", "Post LPF", None),
    ("output_level", "Output", None),
]


def fail(message: str) -> None:
    print(f"check_lv2_bundle: {message}", file=sys.stderr)
    sys.exit(1)


def check_lv2info(bundle: str, uri: str) -> None:
    environment = dict(os.environ, LV2_PATH=os.path.dirname(os.path.abspath(bundle)))
    result = subprocess.run(["lv2info", uri], capture_output=True, text=True, env=environment, check=False)
    output = result.stdout
    if result.returncode != 0 or "Name:              Emberlode" not in output:
        fail(f"lv2info does not find {uri}:\n{result.stdout}{result.stderr}")
    for needed in ("Author:            Ferndusk", "Symbol:      audio_in_1", "Symbol:      audio_in_2",
                   "Symbol:      audio_out_1", "Symbol:      audio_out_2", "Symbol:      latency",
                   "http://lv2plug.in/ns/ext/state#interface"):
        if needed not in output:
            fail(f"lv2info output lacks '{needed}'")
    print(output)


def check_parameters(bundle: str) -> None:
    with open(os.path.join(bundle, "dsp.ttl"), encoding="utf-8") as ttl:
        description = ttl.read()
    blocks = [block for block in description.split("\n\n") if "a lv2:Parameter" in block]
    found = [re.match(r"plug:(\S+)", block.strip()).group(1) for block in blocks]
    expected_ids = [identifier for identifier, _, _ in EXPECTED_PARAMETERS]
    if found != expected_ids:
        fail(f"parameters {found}, expected {expected_ids}")
    for block, (identifier, label, items) in zip(blocks, EXPECTED_PARAMETERS):
        if f'rdfs:label "{label}"' not in block:
            fail(f"{identifier}: label '{label}' missing")
        if items is None:
            continue
        points = re.findall(r'rdfs:label "([^"]*)" ;\s*rdf:value ([-0-9.e]+) ;', block)
        expected_points = [(item, str(index)) for index, item in enumerate(items)]
        if points != expected_points:
            fail(f"{identifier}: scale points {points}, expected {expected_points}")
        maximum = re.search(r"lv2:maximum ([-0-9.e]+)", block).group(1)
        if float(maximum) != len(items) - 1:
            fail(f"{identifier}: maximum {maximum}, expected {len(items) - 1}")
    print(f"{len(blocks)} parameters as expected")


def main() -> None:
    bundle, uri = sys.argv[1], sys.argv[2]
    check_lv2info(bundle, uri)
    check_parameters(bundle)


if __name__ == "__main__":
    main()
