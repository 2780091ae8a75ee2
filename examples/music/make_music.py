#!/usr/bin/env python3
"""Writes the example saver's music into the folder given as the only argument:
   theme.mid   a short General MIDI tune (piano melody over a string pad)
   chime.wav   a few seconds of decaying bell tones, 16-bit mono
   pad.wav     a soft two-note chord, 16-bit stereo, for lame to encode as MP3
Everything is computed here so the repository carries no binaries."""
import math
import os
import struct
import sys
import wave


def var_len(value):
    """A MIDI variable-length quantity."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def write_midi(path):
    ticks = 96  # per quarter note
    events = []  # (tick, bytes)
    events.append((0, b"\xff\x51\x03" + (600000).to_bytes(3, "big")))  # 100 beats a minute
    events.append((0, bytes([0xC0, 0])))   # channel 0: acoustic grand piano
    events.append((0, bytes([0xC1, 48])))  # channel 1: string ensemble
    melody = [60, 64, 67, 72, 71, 67, 64, 62, 60, 65, 69, 72, 74, 71, 67, 60]
    for i, note in enumerate(melody):
        start = i * ticks // 2
        events.append((start, bytes([0x90, note, 90])))
        events.append((start + ticks // 2 - 4, bytes([0x80, note, 0])))
    chords = [(48, 55), (53, 60), (55, 62), (48, 55)]
    for i, chord in enumerate(chords):
        start = i * ticks * 2
        for note in chord:
            events.append((start, bytes([0x91, note, 60])))
            events.append((start + ticks * 2 - 2, bytes([0x81, note, 0])))
    events.sort(key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80))
    track = bytearray()
    now = 0
    for tick, data in events:
        track += var_len(tick - now) + data
        now = tick
    track += var_len(ticks) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + bytes(track))


def write_wav(path, seconds, rate, channels, sample):
    frames = bytearray()
    for i in range(int(seconds * rate)):
        t = i / rate
        for c in range(channels):
            value = max(-1.0, min(1.0, sample(t, c)))
            frames += struct.pack("<h", int(value * 30000))
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def chime(t, _):
    value = 0.0
    for start, freq in ((0.0, 880.0), (0.6, 1174.7), (1.2, 1318.5), (1.8, 1760.0)):
        if t >= start:
            age = t - start
            value += 0.3 * math.exp(-3 * age) * math.sin(2 * math.pi * freq * age)
    return value


def pad(t, channel):
    freq = 220.0 if channel == 0 else 277.2
    swell = min(1.0, t / 1.5, (6.0 - t) / 1.5)
    return 0.35 * swell * math.sin(2 * math.pi * freq * t)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_music.py OUTPUT-FOLDER\n")
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_midi(os.path.join(out, "theme.mid"))
    write_wav(os.path.join(out, "chime.wav"), 3.0, 22050, 1, chime)
    write_wav(os.path.join(out, "pad.wav"), 6.0, 44100, 2, pad)
    return 0


if __name__ == "__main__":
    sys.exit(main())
