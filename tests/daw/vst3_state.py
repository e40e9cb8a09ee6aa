#!/usr/bin/env python3
# Reads and edits Emberlode's saved state where an Ardour session keeps it: base64 in the insert's
# <vst3><chunk>, a VST3 state container whose "Comp" chunk holds the plug-in's XML state blob.
#
#   vst3_state.py set-ir-b SESSION.ardour WAV   rewrite irBPath in the saved state, nothing else
#   vst3_state.py show SESSION.ardour           print the plug-in's saved state XML
#   vst3_state.py check SESSION.ardour --ir-b PATH [--param ID=VALUE ...]
import argparse
import base64
import re
import struct
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

STATE_MAGIC = 0x21324356  # "VC2!" little-endian, the framework's XML state blob
HEADER = struct.Struct("<4si32sq")  # "VST3", version, class id, offset of the chunk list
ENTRY = struct.Struct("<4sqq")  # chunk id, offset, size


def parse_container(data):
    """Returns (version, class id, [(chunk id, bytes)]) of a VST3 state container."""
    magic, version, class_id, list_offset = HEADER.unpack_from(data, 0)
    if magic != b"VST3":
        raise ValueError("not a VST3 state container")
    if data[list_offset:list_offset + 4] != b"List":
        raise ValueError("VST3 state container has no chunk list")
    (count,) = struct.unpack_from("<i", data, list_offset + 4)
    chunks = []
    for i in range(count):
        cid, offset, size = ENTRY.unpack_from(data, list_offset + 8 + i * ENTRY.size)
        chunks.append((cid, data[offset:offset + size]))
    return version, class_id, chunks


def build_container(version, class_id, chunks):
    body = b""
    entries = b""
    for cid, payload in chunks:
        entries += ENTRY.pack(cid, HEADER.size + len(body), len(payload))
        body += payload
    chunk_list = b"List" + struct.pack("<i", len(chunks)) + entries
    return HEADER.pack(b"VST3", version, class_id, HEADER.size + len(body)) + body + chunk_list


def split_component_state(comp):
    """Splits the component state into the plug-in's XML text and what follows it (the zero byte
    and the framework's private data, which it finds from the end of the state)."""
    magic, length = struct.unpack_from("<Ii", comp, 0)
    if magic != STATE_MAGIC or length <= 0:
        raise ValueError("component state is not the framework's XML blob")
    return comp[8:8 + length].decode("utf-8"), comp[8 + length:]


def join_component_state(xml_text, rest):
    raw = xml_text.encode("utf-8")
    return struct.pack("<Ii", STATE_MAGIC, len(raw)) + raw + rest


def component_xml(container):
    _, _, chunks = parse_container(container)
    comps = [payload for cid, payload in chunks if cid == b"Comp"]
    if len(comps) != 1:
        raise ValueError(f"expected one Comp chunk, found {len(comps)}")
    return split_component_state(comps[0])[0]


def _session_chunk(session_path):
    """The base64 text of the state chunk of the single Emberlode insert of a session file."""
    root = ET.parse(session_path).getroot()
    procs = [p for p in root.iter("Processor") if p.get("type") == "vst3" and p.get("name") == "Emberlode"]
    if len(procs) != 1:
        raise ValueError(f"{session_path}: expected one Emberlode VST3 insert, found {len(procs)}")
    chunk = procs[0].find("vst3/chunk")
    if chunk is None or not (chunk.text or "").strip():
        raise ValueError(f"{session_path}: the Emberlode insert has no saved state chunk")
    return chunk.text.strip()


def session_state_xml(session_path):
    return component_xml(base64.b64decode(_session_chunk(session_path)))


def set_ir_b(session_path, wav_path):
    old_chunk = _session_chunk(session_path)
    version, class_id, chunks = parse_container(base64.b64decode(old_chunk))
    edited = []
    for cid, payload in chunks:
        if cid == b"Comp":
            xml_text, rest = split_component_state(payload)
            xml_text, n = re.subn(r'irBPath="[^"]*"', "irBPath=" + quoteattr(wav_path), xml_text)
            if n != 1:
                raise ValueError("the plug-in state has no irBPath attribute")
            payload = join_component_state(xml_text, rest)
        edited.append((cid, payload))
    new_chunk = base64.b64encode(build_container(version, class_id, edited)).decode("ascii")
    # a text replacement leaves the rest of the session file exactly as Ardour wrote it
    with open(session_path, encoding="utf-8") as f:
        text = f.read()
    if text.count(old_chunk) != 1:
        raise ValueError(f"{session_path}: the state chunk is not unique in the file")
    with open(session_path, "w", encoding="utf-8") as f:
        f.write(text.replace(old_chunk, new_chunk))


def check(session_path, ir_b, params):
    state = ET.fromstring(session_state_xml(session_path))
    problems = []
    if state.tag != "VELLUMAR_STATE":
        problems.append(f"state root is {state.tag}, expected VELLUMAR_STATE")
    if state.get("irAPath") != "":
        problems.append(f"irAPath is {state.get('irAPath')!r}, expected empty (slot A plays a built-in cabinet)")
    if state.get("irBPath") != ir_b:
        problems.append(f"irBPath is {state.get('irBPath')!r}, expected {ir_b!r}")
    values = {p.get("id"): p.get("value") for p in state.iter("PARAM")}
    for pid, expected in params:
        if pid not in values:
            problems.append(f"no saved value for {pid}")
        elif abs(float(values[pid]) - expected) > 1e-3:
            problems.append(f"{pid} saved as {values[pid]}, expected {expected}")
    for p in problems:
        print(f"FAIL: {session_path}: {p}")
    if not problems:
        print(f"saved state of {session_path}: irBPath and {len(params)} parameters as expected")
    return not problems


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="cmd", required=True)
    a = sub.add_parser("set-ir-b")
    a.add_argument("session")
    a.add_argument("wav")
    a = sub.add_parser("show")
    a.add_argument("session")
    a = sub.add_parser("check")
    a.add_argument("session")
    a.add_argument("--ir-b", required=True)
    a.add_argument("--param", action="append", default=[], help="ID=VALUE in real units")
    args = ap.parse_args()
    if args.cmd == "set-ir-b":
        set_ir_b(args.session, args.wav)
    elif args.cmd == "show":
        print(session_state_xml(args.session))
    else:
        params = [(p.split("=")[0], float(p.split("=")[1])) for p in args.param]
        return 0 if check(args.session, args.ir_b, params) else 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
