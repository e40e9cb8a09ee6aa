# Reads and writes the WAV files of the Ardour session test: float exports in, a 24-bit PCM impulse response out.
import math
import struct

WAVE_FORMAT_PCM = 1
WAVE_FORMAT_IEEE_FLOAT = 3
WAVE_FORMAT_EXTENSIBLE = 0xFFFE


def _chunks(data):
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a RIFF/WAVE file")
    pos = 12
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4]
        size = struct.unpack_from("<I", data, pos + 4)[0]
        yield cid, data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)


def read_float_wav(path):
    """Returns (sample_rate, [channel sample lists]) of a 32-bit float WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    fmt = None
    samples = None
    for cid, body in _chunks(data):
        if cid == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body, 0)
            if fmt[0] == WAVE_FORMAT_EXTENSIBLE:
                # the sub-format GUID starts with the real format tag
                fmt = (struct.unpack_from("<H", body, 24)[0],) + fmt[1:]
        elif cid == b"data":
            samples = body
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, _, _, bits = fmt
    if tag != WAVE_FORMAT_IEEE_FLOAT or bits != 32:
        raise ValueError(f"{path}: format tag {tag} with {bits} bits, expected 32-bit float")
    count = len(samples) // 4
    values = struct.unpack(f"<{count}f", samples[:count * 4])
    return rate, [list(values[c::channels]) for c in range(channels)]


def write_pcm24_mono(path, rate, samples):
    """Writes samples in -1..1 as a mono 24-bit PCM WAV file."""
    frames = bytearray()
    for s in samples:
        v = max(-8388608, min(8388607, int(round(s * 8388607))))
        frames += struct.pack("<i", v)[:3]
    fmt = struct.pack("<HHIIHH", WAVE_FORMAT_PCM, 1, rate, rate * 3, 3, 24)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(frames)) + bytes(frames)
    if len(frames) & 1:
        body += b"\0"
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x))


def db(v):
    return 20.0 * math.log10(v) if v > 0 else -math.inf


def bin_amplitude(x, rate, freq):
    """Amplitude of the sinusoid at freq in x (a single-bin DFT; exact when x spans whole periods)."""
    w = 2.0 * math.pi * freq / rate
    re = sum(v * math.cos(w * n) for n, v in enumerate(x))
    im = sum(v * math.sin(w * n) for n, v in enumerate(x))
    return 2.0 * math.hypot(re, im) / len(x)
