#!/usr/bin/env python3
# Writes and checks the standalone application's settings file (~/.config/Emberlode.settings), the
# framework's XML properties: the plug-in's state blob in the framework's own base64 form under
# "filterState", the audio device manager's setup under "audioSetup".
#
#   standalone_settings.py write FILE [--jack] [--param ID=VALUE ...]
#       a settings file whose plug-in state holds only the given parameters, and with --jack an
#       audio setup that names the JACK device type and the server's "system" ports, nothing more
#   standalone_settings.py check FILE [--jack] [--param ID=VALUE ...]
#       the application saved it on quitting: the plug-in's state as the plug-in writes it (both IR
#       paths, every parameter) with the given values, its window position, and with --jack the
#       JACK setup completed by the opened device's sample rate
import argparse
import struct
import sys
import xml.etree.ElementTree as ET

STATE_MAGIC = 0x21324356  # the framework's XML state blob
STATE_TAG = "VELLUMAR_STATE"
# juce::MemoryBlock::toBase64Encoding: the byte count, a dot, then 6-bit groups of the data read as
# one little-endian number, lowest group first.
BASE64_TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
JACK_SAMPLE_RATE = 48000.0


def encode_memory_block(data):
    number = int.from_bytes(data, "little")
    groups = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(BASE64_TABLE[(number >> (6 * i)) & 63] for i in range(groups))


def decode_memory_block(text):
    size, dot, groups = text.partition(".")
    if not dot:
        raise ValueError("not a memory block's base64 text")
    number = sum(BASE64_TABLE.index(c) << (6 * i) for i, c in enumerate(groups))
    return (number & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def state_blob(state):
    text = ET.tostring(state, encoding="utf-8")
    return struct.pack("<Ii", STATE_MAGIC, len(text)) + text + b"\0"


def state_from_blob(blob):
    magic, length = struct.unpack_from("<Ii", blob, 0)
    if magic != STATE_MAGIC:
        raise ValueError("the plug-in state is not the framework's XML blob")
    return ET.fromstring(blob[8:8 + length])


def parse_param(text):
    pid, equals, value = text.partition("=")
    if not equals:
        raise argparse.ArgumentTypeError(f"{text!r} is not ID=VALUE")
    return pid, float(value)


def write(path, jack, params):
    properties = ET.Element("PROPERTIES")
    if jack:
        setup = ET.SubElement(ET.SubElement(properties, "VALUE", name="audioSetup"), "DEVICESETUP")
        setup.set("deviceType", "JACK")
        setup.set("audioOutputDeviceName", "system")
        setup.set("audioInputDeviceName", "system")
    state = ET.Element(STATE_TAG)
    for pid, value in params:
        ET.SubElement(state, "PARAM", id=pid, value=repr(value))
    ET.SubElement(properties, "VALUE", name="filterState", val=encode_memory_block(state_blob(state)))
    ET.ElementTree(properties).write(path, encoding="UTF-8", xml_declaration=True)


def check(path, jack, params):
    values = {v.get("name"): v for v in ET.parse(path).getroot().iter("VALUE")}
    if "filterState" not in values:
        print(f"standalone_settings: {path}: no plug-in state saved", file=sys.stderr)
        return False
    problems = []

    state = state_from_blob(decode_memory_block(values["filterState"].get("val")))
    # A parameter that was never set since the test's partial state was loaded is saved without a
    # value, which loads as its default.
    saved = {p.get("id"): p.get("value") for p in state.iter("PARAM")}
    if state.tag != STATE_TAG or state.get("irAPath") is None or state.get("irBPath") is None:
        problems.append("the plug-in state was not saved by the plug-in (no IR paths)")
    if len(saved) <= len(params):
        problems.append(f"the plug-in state holds {len(saved)} parameters, not the plug-in's whole set")
    for pid, expected in params:
        if saved.get(pid) is None or abs(float(saved[pid]) - expected) > 1e-6:
            problems.append(f"{pid} saved as {saved.get(pid)}, expected {expected}")

    if "windowX" not in values:
        problems.append("no window position saved")

    if jack:
        setup = values["audioSetup"].find("DEVICESETUP") if "audioSetup" in values else None
        if setup is None or setup.get("deviceType") != "JACK":
            problems.append("the audio setup saved is not the JACK one")
        elif float(setup.get("audioDeviceRate", "0")) != JACK_SAMPLE_RATE:
            problems.append(f"audio device rate saved as {setup.get('audioDeviceRate')}, expected the server's")

    for problem in problems:
        print(f"standalone_settings: {path}: {problem}", file=sys.stderr)
    return not problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["write", "check"])
    parser.add_argument("file")
    parser.add_argument("--jack", action="store_true")
    parser.add_argument("--param", action="append", default=[], type=parse_param, help="ID=VALUE in real units")
    args = parser.parse_args()
    if args.command == "write":
        write(args.file, args.jack, args.param)
        return 0
    return 0 if check(args.file, args.jack, args.param) else 1


if __name__ == "__main__":
    sys.exit(main())
