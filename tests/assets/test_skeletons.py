#!/usr/bin/python3
"""Skeleton files and atlases: structure, references between them, loops and sizes for their use."""

import json
import os
import re
import unittest

from PIL import Image

import assetlib as A

FILES = {
    "game_player.json": "game_player.atlas",
    "game_enemy.json": "game_enemy.atlas",
    "game_title_start.json": "game_title.atlas",
    "game_title_clear.json": "game_title.atlas",
    "game_title_gameover.json": "game_title.atlas",
}
LOOPING = {"game_player.json": ["stand"], "game_enemy.json": ["fly"]}
COLOR = re.compile(r"^[0-9a-f]{8}$")


def load(name):
    with open(A.resolve(name), encoding="utf-8") as f:
        return json.load(f)


def region_image(atlas_name, region):
    path = A.resolve(atlas_name)
    page, _, regions = A.parse_atlas(path)
    x, y = regions[region]["xy"]
    w, h = regions[region]["size"]
    with Image.open(os.path.join(os.path.dirname(path), page)) as img:
        return img.convert("RGBA").crop((x, y, x + w, y + h))


class Atlases(unittest.TestCase):
    def test_atlas_form(self):
        for atlas in sorted(set(FILES.values())):
            path = A.resolve(atlas)
            page, header, regions = A.parse_atlas(path)
            with Image.open(os.path.join(os.path.dirname(path), page)) as img:
                size = img.size
            self.assertEqual(tuple(int(v) for v in header["size"].split(",")), size, atlas)
            self.assertLessEqual(max(size), 2048, atlas)
            for key in ("format", "filter", "repeat"):
                self.assertIn(key, header, atlas)
            self.assertTrue(regions, atlas)
            for name, r in regions.items():
                self.assertEqual(set(r), {"xy", "size", "orig", "offset"}, (atlas, name))
                x, y = r["xy"]
                w, h = r["size"]
                self.assertTrue(0 <= x and 0 <= y and x + w <= size[0] and y + h <= size[1], (atlas, name))
                self.assertEqual(r["orig"], r["size"], (atlas, name))
                self.assertEqual(r["offset"], (0, 0), (atlas, name))


class Skeletons(unittest.TestCase):
    def test_references_resolve(self):
        for skel, atlas in FILES.items():
            doc = load(skel)
            _, _, regions = A.parse_atlas(A.resolve(atlas))
            names = [b["name"] for b in doc["bones"]]
            self.assertEqual(len(names), len(set(names)), skel)
            seen = set()
            for b in doc["bones"]:
                for key in ("x", "y", "rotation", "scaleX", "scaleY"):
                    self.assertIsInstance(b[key], (int, float), (skel, b["name"], key))
                if "parent" in b:
                    self.assertIn(b["parent"], seen, "%s: bone %s before its parent" % (skel, b["name"]))
                seen.add(b["name"])
            skin = doc["skins"]["default"]
            slots = {}
            for s in doc["slots"]:
                self.assertIn(s["bone"], seen, (skel, s["name"]))
                if "attachment" in s:
                    self.assertIn(s["attachment"], skin.get(s["name"], {}), (skel, s["name"]))
                if "color" in s:
                    self.assertRegex(s["color"], COLOR)
                slots[s["name"]] = s
            for slot_name, atts in skin.items():
                self.assertIn(slot_name, slots, skel)
                for att_name, a in atts.items():
                    self.assertIn(att_name, regions, "%s: attachment %s has no region" % (skel, att_name))
                    self.assertEqual((a["width"], a["height"]), regions[att_name]["size"], (skel, att_name))
                    for key in ("x", "y", "rotation", "scaleX", "scaleY"):
                        self.assertIn(key, a, (skel, att_name))
            for an, anim in doc["animations"].items():
                for bone, tl in anim.get("bones", {}).items():
                    self.assertIn(bone, seen, (skel, an, bone))
                    for kind, keys in tl.items():
                        self.assertIn(kind, ("rotate", "translate", "scale"), (skel, an, bone))
                        self.check_times(keys, (skel, an, bone, kind))
                        for k in keys:
                            need = ("angle",) if kind == "rotate" else ("x", "y")
                            for n in need:
                                self.assertIsInstance(k[n], (int, float), (skel, an, bone, kind))
                            if "curve" in k:
                                self.assertEqual(k["curve"], "stepped")
                for sn, tl in anim.get("slots", {}).items():
                    self.assertIn(sn, slots, (skel, an, sn))
                    for k in tl.get("attachment", []):
                        if k["name"] is not None:
                            self.assertIn(k["name"], skin.get(sn, {}), (skel, an, sn, k["name"]))
                    for k in tl.get("color", []):
                        self.assertRegex(k["color"], COLOR)
                    for kind, keys in tl.items():
                        self.check_times(keys, (skel, an, sn, kind))

    def check_times(self, keys, where):
        times = [k["time"] for k in keys]
        self.assertTrue(times, where)
        self.assertEqual(times[0], 0, where)
        self.assertEqual(times, sorted(times), where)

    def duration(self, anim):
        t = 0
        for group in ("bones", "slots"):
            for tl in anim.get(group, {}).values():
                for keys in tl.values():
                    t = max(t, max(k["time"] for k in keys))
        return t

    def test_every_animation_sets_its_whole_pose_at_the_start(self):
        # Whatever played before, an animation shows the same first frame: every keyed bone and
        # every slot with attachments is keyed at time 0.
        for skel in FILES:
            doc = load(skel)
            animated = set()
            for anim in doc["animations"].values():
                animated.update(anim.get("bones", {}))
            swapping = {s["name"] for s in doc["slots"] if len(doc["skins"]["default"].get(s["name"], {})) > 1
                        or "attachment" not in s}
            for an, anim in doc["animations"].items():
                self.assertEqual(set(anim.get("bones", {})), animated, (skel, an))
                keyed = {sn for sn, tl in anim.get("slots", {}).items() if "attachment" in tl}
                self.assertTrue(swapping <= keyed, (skel, an, swapping - keyed))
                d = self.duration(anim)
                self.assertTrue(0.1 <= d <= 3.0, (skel, an, d))

    def test_loops_end_where_they_start(self):
        for skel, names in LOOPING.items():
            doc = load(skel)
            for an in names:
                anim = doc["animations"][an]
                end = self.duration(anim)
                for bone, tl in anim["bones"].items():
                    for kind, keys in tl.items():
                        if len(keys) < 2:
                            continue
                        self.assertEqual(keys[-1]["time"], end, (skel, an, bone, kind))
                        first = {k: v for k, v in keys[0].items() if k not in ("time", "curve")}
                        last = {k: v for k, v in keys[-1].items() if k not in ("time", "curve")}
                        self.assertEqual(first, last, "%s %s: %s %s jumps at the loop" % (skel, an, bone, kind))

    def test_banners_start_hidden_and_end_shown_or_gone(self):
        for skel, (inn, out) in (("game_title_start.json", ("fadein2", "fadeout2")),
                                 ("game_title_clear.json", ("fadein", "fadeout")),
                                 ("game_title_gameover.json", ("fadein", "fadeout"))):
            anims = load(skel)["animations"]
            text_in = anims[inn]["slots"]["text"]["color"]
            self.assertEqual(text_in[0]["color"][6:], "00", "%s: %s does not start hidden" % (skel, inn))
            self.assertEqual(text_in[-1]["color"][6:], "ff", skel)
            text_out = anims[out]["slots"]["text"]["color"]
            self.assertEqual(text_out[-1]["color"][6:], "00", "%s: %s leaves the text shown" % (skel, out))


class Sizes(unittest.TestCase):
    def opaque_box(self, atlas, region):
        return region_image(atlas, region).getchannel("A").point(lambda v: 255 if v >= 128 else 0).getbbox()

    def test_player_ball_is_32_points(self):
        # 64 skeleton units under the node scale 0.5 make the body's 32 points.
        box = self.opaque_box("game_player.atlas", "body")
        self.assertAlmostEqual(box[2] - box[0], 64, delta=2)
        self.assertAlmostEqual(box[3] - box[1], 64, delta=2)
        body = load("game_player.json")["skins"]["default"]["body"]["body"]
        self.assertEqual((body["x"], body["y"]), (0, 0), "the ball is centred on the body")

    def test_enemy_circle_is_radius_14_points(self):
        box = self.opaque_box("game_enemy.atlas", "body")
        self.assertAlmostEqual(box[2] - box[0], 56, delta=2)

    def test_banners_fit_the_screen_width(self):
        _, _, regions = A.parse_atlas(A.resolve("game_title.atlas"))
        for name, r in regions.items():
            w, h = r["size"]
            self.assertLessEqual(w * 0.5, 320, name)
            if name.startswith("txt_"):
                box = self.opaque_box("game_title.atlas", name)
                self.assertGreaterEqual((box[3] - box[1]) * 0.5, 30, "%s is too small to read" % name)


if __name__ == "__main__":
    unittest.main()
