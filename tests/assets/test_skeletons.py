#!/usr/bin/python3
"""Skeleton files and atlases: structure, references between them, loops and sizes for their use."""

import json
import math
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


# The game adds the player and the enemy at load scale 1 with the node scale 0.5; the runtime shows
# hd pixels at 1 / content scale points. So a picture of P pixels is P / 4 points on screen.
CONTENT_SCALE = 2.0
NODE_SCALE = 0.5
PLAYER_DIAMETER = 32  # points: the player's physics circle, radius 0.5 m at 32 points a metre
ENEMY_DIAMETER = 28  # points: the enemy's physics circle, radius 14


def on_screen(pixels):
    return pixels / CONTENT_SCALE * NODE_SCALE


def last_key(keys):
    return {k: v for k, v in keys[-1].items() if k not in ("time", "curve")}


class Sizes(unittest.TestCase):
    def opaque(self, atlas, region):
        return region_image(atlas, region).getchannel("A").point(lambda v: 255 if v >= 128 else 0)

    def middle_row_span(self, mask):
        """First and last opaque column of the middle row, measured from the region's centre."""
        w, h = mask.size
        xs = [x for x in range(w) if mask.getpixel((x, h // 2))]
        self.assertTrue(xs)
        return xs[0] - w / 2, xs[-1] + 1 - w / 2

    def test_bodies_fill_their_physics_circles_on_screen(self):
        # The body region is centred on the body bone, as the physics circle is on the node; across
        # its middle row (below the enemy's horns) the opaque picture spans the circle.
        for skel, atlas, diameter in (("game_player.json", "game_player.atlas", PLAYER_DIAMETER),
                                      ("game_enemy.json", "game_enemy.atlas", ENEMY_DIAMETER)):
            body = load(skel)["skins"]["default"]["body"]["body"]
            self.assertEqual((body["x"], body["y"]), (0, 0), "%s: the body is not centred on its bone" % skel)
            left, right = self.middle_row_span(self.opaque(atlas, "body"))
            self.assertAlmostEqual(on_screen(right - left), diameter, delta=0.5, msg=skel)
            self.assertAlmostEqual(left, -right, delta=1, msg="%s: the body circle is off centre" % skel)

    def test_player_ball_is_its_whole_body_picture(self):
        # The ball fills its region but for two clear pixels round it (so it is not cut flat).
        mask = self.opaque("game_player.atlas", "body")
        box = mask.getbbox()
        self.assertEqual(mask.size, (132, 132))
        self.assertEqual(box, (2, 2, 130, 130))
        self.assertAlmostEqual(on_screen(box[2] - box[0]), PLAYER_DIAMETER, delta=0.5)
        self.assertAlmostEqual(on_screen(box[3] - box[1]), PLAYER_DIAMETER, delta=0.5)

    def test_player_face_stays_inside_the_outline_in_every_pose(self):
        # The face bone moves inside the body bone (whose scale squashes ball and face alike), so
        # in body space every opaque pixel of a face part, moved by any key of the face's
        # translation, must lie inside the ball's outline (within the dark ring, not on it).
        doc = load("game_player.json")
        path = A.resolve("game_player.atlas")
        page, _, regions = A.parse_atlas(path)
        with Image.open(os.path.join(os.path.dirname(path), page)) as img:
            tex = img.convert("RGBA")
        bx, by = regions["body"]["xy"]
        bw, bh = regions["body"]["size"]
        body = tex.crop((bx, by, bx + bw, by + bh))
        row = [body.getpixel((x, bh // 2)) for x in range(bw)]
        first = next(x for x, p in enumerate(row) if p[3] >= 128)
        ring = next(x for x in range(first, bw) if row[x][1] > 120) - first   # the outline is dark brown
        inner = bw / 2 - first - ring
        self.assertGreater(ring, 2)
        skin = doc["skins"]["default"]
        moves = {(0.0, 0.0)}
        for anim in doc["animations"].values():
            for key in anim["bones"].get("face", {}).get("translate", []):
                moves.add((key["x"], key["y"]))
        for slot_name in ("eyes", "mouth", "cheeks"):
            for name, att in skin[slot_name].items():
                x, y = regions[name]["xy"]
                w, h = regions[name]["size"]
                part = tex.crop((x, y, x + w, y + h)).getchannel("A")
                far = max(
                    math.hypot(att["x"] + mx + px + 0.5 - w / 2, att["y"] + my + h / 2 - py - 0.5)
                    for px in range(w) for py in range(h) if part.getpixel((px, py)) >= 96
                    for mx, my in moves)
                self.assertLessEqual(far, inner, "%s reaches into the ball's outline in some pose" % name)

    def test_held_ball_reaches_the_wall(self):
        # At rest in "hold" the physics circle touches the wall on the left: the drawn ball must
        # reach that side of the circle too (within a point), or it hangs in the air.
        doc = load("game_player.json")
        tl = doc["animations"]["hold"]["bones"]["body"]
        setup = next(b for b in doc["bones"] if b["name"] == "body")
        move, turn, scale = last_key(tl["translate"]), last_key(tl["rotate"]), last_key(tl["scale"])
        left_edge, right_edge = self.middle_row_span(self.opaque("game_player.atlas", "body"))
        radius = (right_edge - left_edge) / 2
        a = math.radians(setup["rotation"] + turn["angle"])
        sx, sy = setup["scaleX"] * scale["x"], setup["scaleY"] * scale["y"]
        half_width = math.hypot(radius * sx * math.cos(a), radius * sy * math.sin(a))
        left = setup["x"] + move["x"] - half_width
        self.assertAlmostEqual(on_screen(-left), PLAYER_DIAMETER / 2, delta=1.0)

    def test_parts_keep_their_proportions_to_the_body(self):
        # The faces sit inside their body circles and are big enough to read; the wings reach
        # 2 to 3 body radii out. A part left at another scale than its body fails one of these.
        for skel, atlas, face_slots in (("game_player.json", "game_player.atlas", ("eyes", "mouth", "cheeks")),
                                        ("game_enemy.json", "game_enemy.atlas", ("face",))):
            _, _, regions = A.parse_atlas(A.resolve(atlas))
            doc = load(skel)
            skin = doc["skins"]["default"]
            left, right = self.middle_row_span(self.opaque(atlas, "body"))
            radius = (right - left) / 2
            widest = 0
            for slot_name in face_slots:
                for name, a in skin[slot_name].items():
                    w, h = regions[name]["size"]
                    x0, y0, x1, y1 = self.opaque(atlas, name).getbbox()
                    # Image rows grow downwards, skeleton y upwards.
                    xs = (a["x"] + x0 - w / 2, a["x"] + x1 - w / 2)
                    ys = (a["y"] + h / 2 - y0, a["y"] + h / 2 - y1)
                    corner = max(math.hypot(x, y) for x in xs for y in ys)
                    self.assertLessEqual(corner, radius, "%s: %s sticks out of the body" % (skel, name))
                    widest = max(widest, x1 - x0)
            self.assertGreaterEqual(widest, radius * 0.8, "%s: the face is too small for its body" % skel)
        doc = load("game_enemy.json")
        _, _, regions = A.parse_atlas(A.resolve("game_enemy.atlas"))
        left, right = self.middle_row_span(self.opaque("game_enemy.atlas", "body"))
        radius = (right - left) / 2
        bones = {b["name"]: b for b in doc["bones"]}
        for side in ("wing_left", "wing_right"):
            reach = abs(bones[side + "_root"]["x"] + doc["skins"]["default"][side][side]["x"]) + regions[side]["size"][0] / 2
            self.assertTrue(2 * radius <= reach <= 3 * radius, (side, reach, radius))

    def test_banners_fit_the_screen_width(self):
        _, _, regions = A.parse_atlas(A.resolve("game_title.atlas"))
        for name, r in regions.items():
            w, h = r["size"]
            self.assertLessEqual(w * 0.5, 320, name)
            if name.startswith("txt_"):
                box = self.opaque("game_title.atlas", name).getbbox()
                self.assertGreaterEqual((box[3] - box[1]) * 0.5, 30, "%s is too small to read" % name)


if __name__ == "__main__":
    unittest.main()
