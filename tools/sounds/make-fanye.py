#!/usr/bin/env python3
"""Synthesises the page-turn sound, resources/fanye.mp3.

A paper rustle: band-passed noise whose centre sweeps up and down as the
page lifts and falls, sparse crackles of the sheet bending, and a soft flap
as it lands. Seeded, so the same file comes out every time; the MP3 is
encoded with the lame command (Debian package "lame"), needed only to
remake the file:
    tools/sounds/make-fanye.py [output.mp3]
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
LENGTH = 0.42  # seconds


class BandPass:
    """A biquad band-pass (constant peak gain); its centre may move."""

    def __init__(self, q):
        self.q = q
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def step(self, x, centre):
        w = 2 * math.pi * centre / RATE
        alpha = math.sin(w) / (2 * self.q)
        a0 = 1 + alpha
        b0, b2 = alpha / a0, -alpha / a0
        a1, a2 = -2 * math.cos(w) / a0, (1 - alpha) / a0
        y = b0 * x + b2 * self.x2 - a1 * self.y1 - a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def envelope(t):
    """Rises as the page lifts, holds while it sweeps, fades as it lands."""
    if t < 0.10:
        return (t / 0.10) ** 1.5
    if t < 0.24:
        return 1.0
    return max(0.0, 1.0 - (t - 0.24) / (LENGTH - 0.24)) ** 2


def synthesise():
    rng = random.Random(20240611)
    swish = BandPass(0.9)
    crackle = BandPass(2.5)
    thump = BandPass(1.2)
    samples = []
    for n in range(int(RATE * LENGTH)):
        t = n / RATE
        phase = t / LENGTH
        centre = 1400 + 3600 * math.sin(math.pi * min(1.0, phase * 1.15))
        s = 0.55 * envelope(t) * swish.step(rng.uniform(-1, 1), centre)
        # The sheet crackles most while it bends, in the middle of the turn.
        density = 0.004 + 0.02 * math.sin(math.pi * phase) ** 2
        impulse = rng.uniform(-1, 1) if rng.random() < density else 0.0
        s += 0.9 * crackle.step(impulse, 3200 + 1800 * rng.random())
        # The landing flap, low and short.
        if 0.30 <= t < 0.40:
            k = (t - 0.30) / 0.10
            s += 0.8 * math.exp(-6 * k) * (1 - math.exp(-60 * k)) * thump.step(rng.uniform(-1, 1), 260)
        samples.append(s)
    peak = max(abs(s) for s in samples)
    gain = 0.7 / peak
    # Short fades keep the ends free of clicks.
    fade = int(0.004 * RATE)
    for i in range(fade):
        samples[i] *= i / fade
        samples[-1 - i] *= i / fade
    return [int(max(-1.0, min(1.0, s * gain)) * 32767) for s in samples]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "fanye.mp3")
    with tempfile.TemporaryDirectory() as folder:
        wav = os.path.join(folder, "fanye.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", s) for s in synthesise()))
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "64", "--resample", "44.1", "--noreplaygain",
                        wav, out], check=True)
    print("wrote", os.path.normpath(out))


if __name__ == "__main__":
    main()
