#!/usr/bin/env python3
"""Writes the binary seeds of the fuzz corpora: route files, wave files and MIDI files, each a
few hundred bytes at most. Run from the repository's top folder; the text seeds are kept by hand."""

import math
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Route files: a 16-bit count, then per stop a 16-bit name length, the CP932 name, the ticket
# number and 150 columns, all little-endian.
def stop(name, ticket, columns):
    raw = name.encode("cp932") if isinstance(name, str) else name
    cols = list(columns) + [0] * (150 - len(columns))
    return struct.pack("<H", len(raw)) + raw + struct.pack("<h", ticket) + struct.pack("<150h", *cols)


def route(stops, count=None):
    return struct.pack("<h", len(stops) if count is None else count) + b"".join(stops)


three = [stop("市役所前", 1, [0, 180, 210]), stop("本町一丁目", 2, [180, 0, 180]),
         stop("若葉台車庫", 3, [210, 180, 0, -1, 32767])]
put("route", "three_stops.hy3", route(three))
put("route", "two_stops.hy3", route(three[:2]))
put("route", "no_stops.hy3", route([]))
put("route", "truncated.hy3", route(three)[:400])
put("route", "trailing.hy3", route(three[:2]) + b"\x01\x02\x03")
put("route", "count_302.hy3", route(three[:1], count=302))
put("route", "count_min.hy3", route([], count=-32768))
put("route", "bad_name.hy3", route([stop(b"\x81\xff\x82", 5, [1]), stop(b"", 0, [])]))
put("route", "one_byte.hy3", b"\x03")


def riff(fmt_tag, channels, rate, bits, data, extra=b""):
    align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * align, align, bits) + extra
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra_chunks.get(fmt_tag, b"")
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


extra_chunks = {3: b"fact" + struct.pack("<II", 4, 0)}
tone = [math.sin(2 * math.pi * 440 * i / 8000) for i in range(48)]
put("wave", "pcm16_mono_8k.wav", riff(1, 1, 8000, 16, struct.pack("<48h", *[int(v * 20000) for v in tone])))
put("wave", "pcm8_stereo_11k.wav",
    riff(1, 2, 11025, 8, bytes(b for v in tone[:32] for b in (int(128 + v * 100), int(128 - v * 100)))))
put("wave", "float_mono_48k.wav", riff(3, 1, 48000, 32, struct.pack("<48f", *tone)))
put("wave", "ulaw_mono_8k.wav", riff(7, 1, 8000, 8, bytes(range(0, 256, 4))))
put("wave", "pcm24_stereo_22k.wav",
    riff(1, 2, 22050, 24, b"".join(struct.pack("<i", int(v * 4000000))[:3] * 2 for v in tone[:16])))
put("wave", "truncated.wav", riff(1, 1, 8000, 16, struct.pack("<48h", *[int(v * 20000) for v in tone]))[:60])
list_chunk = b"LIST" + struct.pack("<I", 12) + b"INFOINAM" + struct.pack("<I", 0)
with_list = riff(1, 1, 16000, 16, struct.pack("<16h", *[int(v * 9000) for v in tone[:16]]))
put("wave", "list_chunk.wav", with_list[:36] + list_chunk + with_list[36:])


def smf(fmt, division, tracks):
    out = b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division)
    for t in tracks:
        out += b"MTrk" + struct.pack(">I", len(t)) + t
    return out


end = b"\x00\xff\x2f\x00"
put("midi", "one_note.mid", smf(0, 96, [b"\x00\x90\x3c\x64\x30\x80\x3c\x40" + end]))
put("midi", "tempo_program.mid",
    smf(0, 96, [b"\x00\xff\x51\x03\x07\xa1\x20\x00\xc0\x0b\x00\x90\x40\x60\x18\x43\x60\x18\x40\x00\x00\x43\x00" + end]))
put("midi", "two_tracks.mid",
    smf(1, 48, [b"\x00\xff\x58\x04\x04\x02\x18\x08" + end,
                b"\x00\xb0\x07\x64\x00\xe0\x00\x40\x00\x91\x30\x50\x60\x81\x30\x00" + end]))
put("midi", "sysex_pressure.mid",
    smf(0, 120, [b"\x00\xf0\x05\x7e\x7f\x09\x01\xf7\x00\x90\x3c\x64\x10\xd0\x40\x10\xa0\x3c\x20\x20\x3c\x00" + end]))
put("midi", "smpte_division.mid", smf(0, 0xE728, [b"\x00\x90\x45\x64\x81\x00\x80\x45\x00" + end]))
put("midi", "truncated.mid", smf(0, 96, [b"\x00\x90\x3c\x64\x30\x80\x3c\x40" + end])[:20])
