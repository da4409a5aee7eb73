#!/usr/bin/python3
"""The wall shapes: valid Box2D polygons that match the wall pictures, faces where the needles of
the obstacle layouts stand, seamless joins between segments and a climbable shaft."""

import math
import unittest

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import assetlib as A

SEG_W, SEG_H = 320, 1000


def shapes():
    doc = A.load_plist(A.resolve("physics_wall.plist"))
    out = {}
    for name, body in doc["bodies"].items():
        polys = []
        for fx in body["fixtures"]:
            for poly in fx.get("polygons", []):
                polys.append([A.parse_pair(p) for p in poly])
        out[name] = (body, polys)
    return doc, out


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def area(poly):
    return 0.5 * sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
                     for i in range(len(poly)))


def slice_x(poly, y):
    """x extent of a convex polygon on the horizontal line at height y, or None."""
    xs = []
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if y0 == y1:
            if y0 == y:
                xs += [x0, x1]
            continue
        if min(y0, y1) <= y <= max(y0, y1):
            xs.append(x0 + (x1 - x0) * (y - y0) / (y1 - y0))
    return (min(xs), max(xs)) if xs else None


def face(polys, y, side):
    """Where the rock of one side ends at height y: the largest x of the left wall, smallest of the right."""
    ext = [slice_x(p, y) for p in polys]
    ext = [e for e in ext if e]
    if not ext:
        return None
    return max(e[1] for e in ext) if side == "left" else min(e[0] for e in ext)


def wall_picture(pattern):
    for sh in A.sheets_for("en"):
        if "game_wall%d.png" % pattern in sh.frames:
            return sh.image("game_wall%d.png" % pattern)
    raise KeyError(pattern)


def rasterise(polys, size, pad):
    w, h = size
    m = Image.new("L", (w + 2 * pad, h + 2 * pad), 0)
    d = ImageDraw.Draw(m)
    for poly in polys:
        d.polygon([(x * 2 + pad, (SEG_H - y) * 2 + pad) for x, y in poly], fill=255)
    return m


def crank_range(kind, x):
    """Horizontal travel of an obstacle driven by its crank (disc 128 points to the right)."""
    if kind not in "ME":
        return x, x
    r = 48.0 if kind == "M" else 32.0
    xs = []
    for i in range(360):
        t = math.radians(i)
        xs.append(x + 128 + r * math.cos(t) - math.sqrt(128 ** 2 + (r * math.cos(t)) ** 2))
    return min(xs), max(xs)


class Shapes(unittest.TestCase):
    def test_file_form(self):
        doc, _ = shapes()
        self.assertEqual(doc["metadata"]["format"], 1)
        self.assertEqual(float(doc["metadata"]["ptm_ratio"]), 32.0)
        for name, body in doc["bodies"].items():
            self.assertEqual(A.parse_pair(body["anchorpoint"]), (0.0, 0.0), name)
            for fx in body["fixtures"]:
                for key in ("density", "friction", "restitution", "filter_categoryBits", "filter_maskBits",
                            "filter_groupIndex", "isSensor", "fixture_type"):
                    self.assertIn(key, fx, "%s fixture lacks %s" % (name, key))
                self.assertEqual(fx["fixture_type"], "POLYGON", name)
                self.assertFalse(fx["isSensor"], name)
                # Walls stop the player (category 1) but not the drive discs (mask 2).
                self.assertEqual(fx["filter_categoryBits"] & 0x0002, 0, name)
                self.assertNotEqual(fx["filter_maskBits"] & 0x0001, 0, name)
                self.assertTrue(fx["polygons"], name)

    def test_polygons_are_convex_ccw_and_small(self):
        _, bodies = shapes()
        for name, (_, polys) in bodies.items():
            for poly in polys:
                self.assertTrue(3 <= len(poly) <= 8, "%s: %d vertices" % (name, len(poly)))
                self.assertGreater(area(poly), 1.0, "%s: degenerate polygon %s" % (name, poly))
                n = len(poly)
                for i in range(n):
                    a, b, c = poly[i], poly[(i + 1) % n], poly[(i + 2) % n]
                    self.assertGreater(cross(a, b, c), 0, "%s: not convex counter-clockwise at %s" % (name, b))
                    self.assertGreater(math.dist(a, b), 0.5, "%s: edge too short %s %s" % (name, a, b))

    def test_each_side_stays_on_its_side_inside_the_segment(self):
        _, bodies = shapes()
        for name, (_, polys) in bodies.items():
            for poly in polys:
                for x, y in poly:
                    self.assertTrue(0 <= y <= SEG_H and 0 <= x <= SEG_W, (name, x, y))
                    if name.endswith("_left"):
                        self.assertLess(x, SEG_W / 2, name)
                    else:
                        self.assertGreater(x, SEG_W / 2, name)


class PictureMatch(unittest.TestCase):
    def test_rock_pixels_and_fixtures_agree_within_two_pixels(self):
        _, bodies = shapes()
        for p in range(1, 5):
            pic = wall_picture(p)
            polys = bodies["wall%d_left" % p][1] + bodies["wall%d_right" % p][1]
            pad = 4
            filled = rasterise(polys, pic.size, pad)
            opaque = Image.new("L", filled.size, 0)
            opaque.paste(pic.getchannel("A").point(lambda v: 255 if v >= 128 else 0), (pad, pad))
            grown = filled.filter(ImageFilter.MaxFilter(5))
            shrunk = filled.filter(ImageFilter.MinFilter(5))
            stray = ImageChops.subtract(opaque, grown).getbbox()
            self.assertIsNone(stray, "pattern %d: rock without a fixture near %s" % (p, stray))
            hole = ImageChops.subtract(shrunk, opaque).getbbox()
            self.assertIsNone(hole, "pattern %d: fixture without rock near %s" % (p, hole))

    def test_picture_edges_join_between_any_two_segments(self):
        rows = {}
        for p in range(1, 5):
            a = wall_picture(p).getchannel("A")
            top = [a.getpixel((x, 0)) >= 128 for x in range(640)]
            bottom = [a.getpixel((x, 1999)) >= 128 for x in range(640)]
            rows[p] = (top, bottom)
        for p in range(2, 5):
            self.assertEqual(rows[p][0], rows[1][0], "top edge of pattern %d" % p)
            self.assertEqual(rows[p][1], rows[1][1], "bottom edge of pattern %d" % p)
        self.assertEqual(rows[1][0], rows[1][1], "a segment's top does not meet the next one's bottom")

    def test_no_rock_pixel_looks_like_a_debug_outline(self):
        # The physics debug drawing outlines static bodies (the walls) in light green (0.5, 0.9,
        # 0.5): moss in that green reads as a body outline left on.
        debug = (127, 229, 127)
        for p in range(1, 5):
            img = wall_picture(p)
            near = [px for px in img.getdata()
                    if px[3] >= 128 and math.dist(px[:3], debug) < 60]
            self.assertEqual(len(near), 0, "pattern %d: %d pixels in the debug outlines' green" % (p, len(near)))

    def test_stone_runs_on_across_every_join(self):
        # Where any segment's bottom row meets any other's top row, the colours change no more
        # than between neighbouring rows inside a segment: a mortar joint, a lit stone edge or a
        # shading step laid along the join would show as a line across the shaft.
        def row_change(a, b):
            d = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).convert("L")
            return sum(d.getdata()) / d.width

        pics = {p: wall_picture(p) for p in range(1, 5)}
        inside = sorted(row_change(pics[1].crop((0, y, 640, y + 1)), pics[1].crop((0, y + 1, 640, y + 2)))
                        for y in range(100, 1900))
        usual = inside[len(inside) * 9 // 10]
        for p in pics:
            for q in pics:
                change = row_change(pics[p].crop((0, 1999, 640, 2000)), pics[q].crop((0, 0, 640, 1)))
                self.assertLessEqual(change, usual, "pattern %d meets pattern %d above it with a line" % (p, q))


class Faces(unittest.TestCase):
    def setUp(self):
        _, self.bodies = shapes()

    def faces(self, p, y):
        return (face(self.bodies["wall%d_left" % p][1], y, "left"),
                face(self.bodies["wall%d_right" % p][1], y, "right"))

    def test_needles_stand_against_a_face(self):
        # A needle is 8 points wide and 64 high; its wall side touches the face over its whole height.
        for p in range(1, 5):
            for level, kind, x, y in A.obstacles(p):
                if kind != "N":
                    continue
                left = x < SEG_W / 2
                want = x - 4 if left else x + 4
                for k in range(17):
                    yy = y - 32 + 4 * k
                    got = self.faces(p, yy)[0 if left else 1]
                    self.assertAlmostEqual(got, want, places=6,
                                           msg="pattern %d level %d needle %d,%d: face at %.1f is %s, not %s"
                                           % (p, level, x, y, yy, got, want))

    def test_all_patterns_share_the_face_at_the_joins(self):
        for y in (0, SEG_H):
            seen = {self.faces(p, y) for p in range(1, 5)}
            self.assertEqual(len(seen), 1, "faces at y=%d differ: %s" % (y, seen))

    def test_shaft_is_climbable(self):
        for p in range(1, 5):
            narrowest = min((self.faces(p, y)[1] - self.faces(p, y)[0], y) for y in range(0, SEG_H + 1))
            # A ball of radius 16 kicks across; keep the shaft several balls wide everywhere.
            self.assertGreaterEqual(narrowest[0], 160, "pattern %d narrows to %.1f at %d" % (p, *narrowest))
            for y in range(0, SEG_H):
                for side in (0, 1):
                    slope = abs(self.faces(p, y + 1)[side] - self.faces(p, y)[side])
                    self.assertLessEqual(slope, 1.0, "pattern %d: face steeper than 45 degrees at %d" % (p, y))

    def test_obstacles_and_their_travel_stay_clear_of_the_walls(self):
        half = {"F": 16, "M": 16, "E": 14, "N": 4}
        for p in range(1, 5):
            for level, kind, x, y in A.obstacles(p):
                if kind == "N":
                    continue
                lo, hi = crank_range(kind, x)
                h = half[kind]
                for k in range(9):
                    yy = y - h + k * h / 4
                    lf, rf = self.faces(p, yy)
                    self.assertLess(lf, lo - h, "pattern %d level %d %s %d,%d hits the left wall" % (p, level, kind, x, y))
                    self.assertGreater(rf, hi + h, "pattern %d level %d %s %d,%d hits the right wall"
                                       % (p, level, kind, x, y))


if __name__ == "__main__":
    unittest.main()
