#!/usr/bin/python3
"""The version text's bitmap font and the confetti particle file."""

import math
import os
import re
import unittest

from PIL import Image

import assetlib as A

VERSION_TEXT = "2.1.10"
PAIR = re.compile(r'(\w+)=("[^"]*"|\S+)')


def parse_fnt(path):
    out = {"char": []}
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line.strip():
                continue
            tag, _, rest = line.partition(" ")
            vals = {k: v.strip('"') for k, v in PAIR.findall(rest)}
            if tag == "char":
                out["char"].append(vals)
            else:
                out[tag] = vals
    return out


class Font(unittest.TestCase):
    def setUp(self):
        self.path = A.resolve("fnt_version.fnt")
        self.fnt = parse_fnt(self.path)

    def test_form_and_page(self):
        for tag in ("info", "common", "page", "chars"):
            self.assertIn(tag, self.fnt)
        page = os.path.join(os.path.dirname(self.path), self.fnt["page"]["file"])
        with Image.open(page) as img:
            size = img.size
            pix = img.convert("RGBA")
        common = self.fnt["common"]
        self.assertEqual((int(common["scaleW"]), int(common["scaleH"])), size)
        self.assertEqual(int(common["pages"]), 1)
        self.assertEqual(int(self.fnt["chars"]["count"]), len(self.fnt["char"]))
        line_h = int(common["lineHeight"])
        for c in self.fnt["char"]:
            x, y, w, h = (int(c[k]) for k in ("x", "y", "width", "height"))
            self.assertTrue(x + w <= size[0] and y + h <= size[1], c)
            self.assertLessEqual(int(c["yoffset"]) + h, line_h + 1, c)
            self.assertGreater(int(c["xadvance"]), 0, c)
            if w and h:
                self.assertIsNotNone(pix.crop((x, y, x + w, y + h)).getchannel("A").getbbox(), c["id"])

    def test_covers_a_version_text(self):
        ids = {int(c["id"]) for c in self.fnt["char"]}
        for ch in "0123456789." + "v" + "Ver" + "abcdefghijklmnopqrstuvwxyz" + "ABCDEFGHIJKLMNOPQRSTUVWXYZ" + " ":
            self.assertIn(ord(ch), ids, repr(ch))
        for ch in VERSION_TEXT:
            self.assertIn(ord(ch), ids)

    def test_readable_size(self):
        # Shown at scale 1 under content scale 2: digits 8 to 16 points high.
        digits = [c for c in self.fnt["char"] if c["id"] in [str(ord(d)) for d in "0123456789"]]
        for c in digits:
            self.assertTrue(16 <= int(c["height"]) <= 32, c)


class Confetti(unittest.TestCase):
    KEYS = ("maxParticles", "duration", "emissionRate", "particleLifespan", "particleLifespanVariance", "angle",
            "angleVariance", "speed", "speedVariance", "gravityx", "gravityy", "sourcePositionVariancex",
            "sourcePositionVariancey", "startParticleSize", "startParticleSizeVariance", "finishParticleSize",
            "finishParticleSizeVariance", "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
            "startColorVarianceRed", "finishColorRed", "finishColorAlpha", "rotationStart", "rotationStartVariance",
            "rotationEnd", "rotationEndVariance", "blendFuncSource", "blendFuncDestination", "textureFileName",
            "emitterType")

    def setUp(self):
        self.p = A.load_plist(A.resolve("pex_result_confetti.plist"))

    def test_settings_present(self):
        for k in self.KEYS:
            self.assertIn(k, self.p, k)
        with Image.open(A.resolve(self.p["textureFileName"])) as img:
            self.assertLessEqual(max(img.size), 64)

    def test_falls_from_above_across_the_screen(self):
        p = self.p
        # Emitted at the top edge (the panel puts it 10 points above the screen), moving down.
        self.assertLess(math.sin(math.radians(p["angle"])), -0.9)
        self.assertLess(p["gravityy"], 0)
        self.assertGreaterEqual(p["sourcePositionVariancex"], 160, "does not span the screen width")
        life, v, g = p["particleLifespan"], p["speed"], -p["gravityy"]
        self.assertGreaterEqual(v * life + 0.5 * g * life * life, 711, "pieces die before reaching the bottom")
        self.assertGreater(p["rotationEndVariance"] + abs(p["rotationEnd"] - p["rotationStart"]), 90, "no tumbling")
        self.assertGreater(p["maxParticles"], 0)
        self.assertGreater(p["duration"], 0, "a one-shot burst must end")
        self.assertEqual((p["blendFuncSource"], p["blendFuncDestination"]), (770, 771))


if __name__ == "__main__":
    unittest.main()
