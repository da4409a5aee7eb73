#!/usr/bin/python3
"""Sound effects: short mono MPEG-1 Layer III files without tags, audible, and all different."""

import hashlib
import math
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import wave

import assetlib as A
from test_names import SOUNDS

BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
RATES = [44100, 48000, 32000]


def frames(data):
    """Walk the MPEG audio frames; returns (frame count, sample rate, channel modes)."""
    pos, count, rate, modes = 0, 0, None, set()
    while pos + 4 <= len(data):
        b0, b1, b2, b3 = data[pos:pos + 4]
        if b0 != 0xFF or (b1 & 0xE0) != 0xE0:
            raise ValueError("no frame sync at byte %d" % pos)
        version, layer = (b1 >> 3) & 3, (b1 >> 1) & 3
        if version != 3 or layer != 1:
            raise ValueError("not MPEG-1 Layer III at byte %d" % pos)
        bitrate = BITRATES[b2 >> 4] * 1000
        rate = RATES[(b2 >> 2) & 3]
        padding = (b2 >> 1) & 1
        modes.add(b3 >> 6)
        pos += 144 * bitrate // rate + padding
        count += 1
    if pos != len(data):
        raise ValueError("trailing bytes after the last frame")
    return count, rate, modes


def decode(path):
    """Samples in [-1, 1] and the rate, decoded by sox into a temporary WAV file."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "x.wav")
        subprocess.run(["sox", path, "-b", "16", "-c", "1", wav], check=True)
        with wave.open(wav) as w:
            n, rate = w.getnframes(), w.getframerate()
            data = struct.unpack("<%dh" % n, w.readframes(n))
    return [v / 32768.0 for v in data], rate


def window(samples, rate, t0, length):
    """length seconds from t0 seconds after the sound starts (decoders keep the encoder delay)."""
    onset = next(i for i, v in enumerate(samples) if abs(v) > 0.05)
    a = onset + int(t0 * rate)
    return samples[a:a + int(length * rate)]


def crossing_rate(part, rate):
    """Rough pitch: zero crossings per second divided by two."""
    c = sum(1 for a, b in zip(part, part[1:]) if (a < 0) != (b < 0))
    return c * rate / (2.0 * len(part))


def can_decode():
    if shutil.which("sox") is None:
        return False
    r = subprocess.run(["sox", "-h"], capture_output=True, text=True)
    return "mp3" in r.stdout.split("AUDIO FILE FORMATS:")[-1].split("\n")[0]


class Files(unittest.TestCase):
    def test_short_mono_mp3_without_tags(self):
        for s in SOUNDS:
            with open(A.resolve(s + ".mp3"), "rb") as f:
                data = f.read()
            self.assertFalse(data.startswith(b"ID3"), "%s has an ID3v2 tag" % s)
            self.assertNotEqual(data[-128:-125], b"TAG", "%s has an ID3v1 tag" % s)
            count, rate, modes = frames(data)
            self.assertEqual(modes, {3}, "%s is not mono" % s)
            seconds = count * 1152 / rate
            self.assertTrue(0.05 <= seconds <= 2.0, "%s lasts %.2f s" % (s, seconds))

    def test_every_effect_is_its_own_sound(self):
        digests = {}
        for s in SOUNDS:
            with open(A.resolve(s + ".mp3"), "rb") as f:
                digests.setdefault(hashlib.sha256(f.read()).hexdigest(), []).append(s)
        self.assertEqual([v for v in digests.values() if len(v) > 1], [])


@unittest.skipUnless(can_decode(), "sox with mp3 support is needed to listen")
class Content(unittest.TestCase):
    def test_audible(self):
        for s in SOUNDS:
            x, _ = decode(A.resolve(s + ".mp3"))
            peak = max(abs(v) for v in x)
            rms = math.sqrt(sum(v * v for v in x) / len(x))
            self.assertGreater(peak, 0.5, s)
            self.assertGreater(rms, 0.03, s)

    def test_jump_rises_and_drop_falls(self):
        x, rate = decode(A.resolve("game_jump.mp3"))
        early, late = crossing_rate(window(x, rate, 0.01, 0.03), rate), crossing_rate(window(x, rate, 0.12, 0.03), rate)
        self.assertGreater(late, early * 1.4, "the jump does not rise (%.0f -> %.0f Hz)" % (early, late))
        x, rate = decode(A.resolve("game_drop.mp3"))
        early, late = crossing_rate(window(x, rate, 0.02, 0.05), rate), crossing_rate(window(x, rate, 0.3, 0.05), rate)
        self.assertLess(late, early / 1.5, "the drop does not fall (%.0f -> %.0f Hz)" % (early, late))

    def test_handclap_is_a_series_of_claps(self):
        # Claps are short bursts: the level jumps up again and again.
        x, rate = decode(A.resolve("game_handclap.mp3"))
        step = int(rate * 0.02)
        levels = [max(abs(v) for v in x[i:i + step]) for i in range(0, len(x) - step, step)]
        claps = sum(1 for a, b in zip(levels, levels[1:]) if b > 0.3 and b > a * 2)
        self.assertGreaterEqual(claps, 5, levels)


if __name__ == "__main__":
    unittest.main()
