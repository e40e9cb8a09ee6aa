#!/usr/bin/env python3
# Checks what the shards of a manifest rendered against a serial run of the same manifest: the serial
# run wrote one WAV file per job, all different (so the jobs' settings were applied); each shard's
# folder holds exactly the files of the jobs whose index (counting non-empty lines only) leaves its
# number as the remainder, each byte for byte the serial one; so the shards together made the whole.
# Usage: check_shards.py MANIFEST SERIAL_DIR SHARD_ROOT SHARD_COUNT   (shard K wrote SHARD_ROOT/K)
import json
import os
import sys


def expected_outputs(manifest):
    """The output file of each job in line order: its "output", else its input's stem + .wav."""
    with open(manifest, encoding="utf-8") as f:
        jobs = [json.loads(line) for line in f if line.strip()]
    return [job.get("output") or os.path.splitext(os.path.basename(job["input"]))[0] + ".wav" for job in jobs]


def files_in(folder):
    found = set()
    for parent, _, names in os.walk(folder):
        found.update(os.path.relpath(os.path.join(parent, name), folder) for name in names)
    return found


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main(manifest, serial_dir, shard_root, shard_count):
    failures = []
    outputs = expected_outputs(manifest)
    # Fewer jobs than shards would leave a shard nothing to be checked on.
    if shard_count < 1 or len(outputs) < shard_count:
        sys.exit(f"FAIL: {len(outputs)} jobs in {shard_count} shards: every shard needs a job of its own")
    if len(set(outputs)) != len(outputs):
        sys.exit(f"FAIL: the manifest names an output twice: {outputs}")

    serial_files = files_in(serial_dir)
    if serial_files != set(outputs):
        failures.append(f"serial run: files {sorted(serial_files)}, expected {sorted(outputs)}")
    serial = {name: read(os.path.join(serial_dir, name)) for name in serial_files}
    for name, data in serial.items():
        if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
            failures.append(f"serial run: {name} is not a WAV file")
    if len(set(serial.values())) != len(serial):
        failures.append("serial run: two jobs with different settings wrote identical files")

    for shard in range(shard_count):
        folder = os.path.join(shard_root, str(shard))
        mine = {name for index, name in enumerate(outputs) if index % shard_count == shard}
        got = files_in(folder) if os.path.isdir(folder) else set()
        if got != mine:
            failures.append(f"shard {shard}/{shard_count}: files {sorted(got)}, expected {sorted(mine)}")
        for name in sorted(got & mine & serial_files):
            if read(os.path.join(folder, name)) != serial[name]:
                failures.append(f"shard {shard}/{shard_count}: {name} differs from the serial run's")

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{len(outputs)} jobs in {shard_count} shards: every file rendered once, byte for byte the serial run's")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(f"usage: {sys.argv[0]} MANIFEST SERIAL_DIR SHARD_ROOT SHARD_COUNT")
    main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]))
