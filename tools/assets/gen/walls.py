"""The four shaft segments: wall faces, their rock pictures and the matching physics shapes.

A segment is 1000 points high and 320 wide; its picture is drawn from the bottom-left corner.
Faces are piecewise linear, given as (height, x) corners. Every needle of the obstacle layouts sits
against a straight stretch of face: needles at x 18/302 need faces at 14/306, at 48/272 faces at
44/276 and at 88/232 faces at 84/236. All four patterns meet at 44/276 at their bottom and top, so
any two segments stack without a step.
"""

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from . import common as C

WIDTH = 320
HEIGHT = 1000
SEAM_LEFT = 44
SEAM_RIGHT = 276

# (height, face x) corners, bottom to top.
FACES = {
    1: {
        "left": [(0, 44), (100, 44), (150, 49), (200, 51), (250, 49), (300, 44), (1000, 44)],
        "right": [(0, 276), (60, 276), (110, 271), (150, 269), (190, 271), (240, 276), (1000, 276)],
    },
    2: {
        "left": [(0, 44), (40, 44), (170, 14), (860, 14), (960, 44), (1000, 44)],
        "right": [(0, 276), (40, 276), (150, 306), (935, 306), (990, 276), (1000, 276)],
    },
    3: {
        "left": [(0, 44), (20, 44), (110, 14), (400, 14), (460, 28), (520, 33), (580, 28), (640, 14),
                 (940, 14), (990, 44), (1000, 44)],
        "right": [(0, 276), (30, 276), (160, 306), (400, 306), (460, 293), (520, 289), (580, 293),
                  (640, 306), (890, 306), (980, 276), (1000, 276)],
    },
    4: {
        "left": [(0, 44), (40, 44), (120, 84), (300, 84), (420, 14), (590, 14), (720, 84), (820, 84),
                 (930, 44), (1000, 44)],
        "right": [(0, 276), (40, 276), (200, 306), (310, 306), (420, 236), (580, 236), (720, 306),
                  (940, 306), (990, 276), (1000, 276)],
    },
}

ROCK = (152, 130, 114)
MORTAR = (70, 56, 56)
RIM_DARK = (52, 40, 44)
RIM_LIGHT = (214, 196, 174)
MOSS = (96, 176, 72)
MOSS_LIGHT = (150, 214, 96)


def polygons(pattern, side):
    """Convex counter-clockwise quads in points, one per straight stretch of face."""
    pts = FACES[pattern][side]
    out = []
    for (y0, x0), (y1, x1) in zip(pts, pts[1:]):
        if side == "left":
            out.append([(0, y0), (x0, y0), (x1, y1), (0, y1)])
        else:
            out.append([(x0, y0), (WIDTH, y0), (WIDTH, y1), (x1, y1)])
    return out


def _outline_px(pattern, side, pad):
    """The rock region of one side as one polygon in padded picture pixels (y down)."""
    pts = FACES[pattern][side]
    s = C.SCALE
    ext = [(-pad / s, pts[0][1])] + pts + [(HEIGHT + pad / s, pts[-1][1])]
    edge = -pad / s if side == "left" else WIDTH + pad / s
    poly = [(edge, ext[0][0])] + [(x, y) for y, x in ext] + [(edge, ext[-1][0])]
    return [((x * s) + pad, (HEIGHT - y) * s + pad) for x, y in poly]


def rock_mask(pattern, pad=0, ss=4):
    """L mask of all rock of a segment, anti-aliased; pad extends the faces past the picture."""
    w, h = WIDTH * C.SCALE + 2 * pad, HEIGHT * C.SCALE + 2 * pad
    m = Image.new("L", (w * ss, h * ss), 0)
    d = ImageDraw.Draw(m)
    for side in ("left", "right"):
        d.polygon([(x * ss, y * ss) for x, y in _outline_px(pattern, side, pad)], fill=255)
    return m.reduce(ss)


def _stones(rng, w, h, x_ranges):
    """Courses of rough stones filling the given column ranges; courses break at the top and bottom."""
    stones = []
    y = 0
    heights = []
    while y < h:
        ch = rng.int(40, 74)
        if h - (y + ch) < 40:
            ch = h - y
        heights.append((y, ch))
        y += ch
    for (y0, ch) in heights:
        for (xa, xb) in x_ranges:
            x = xa - rng.int(0, 60)
            while x < xb:
                sw = rng.int(46, 120)
                stones.append((x, y0, x + sw, y0 + ch))
                x += sw
    return stones


def picture(pattern):
    """The segment's rock picture in pixels (640 x 2000), transparent over the shaft."""
    rng = C.Rng(1000 + pattern)
    s = C.SCALE
    W, H = WIDTH * s, HEIGHT * s
    pad = 48
    PW, PH = W + 2 * pad, H + 2 * pad
    mask = rock_mask(pattern, pad)

    lmax = max(x for _, x in FACES[pattern]["left"]) * s + pad + 24
    rmin = min(x for _, x in FACES[pattern]["right"]) * s + pad - 24
    ss = 2
    tex = Image.new("RGBA", (PW * ss, PH * ss), C.rgba(MORTAR))
    d = ImageDraw.Draw(tex)
    gap = 3
    for (x0, y0, x1, y1) in _stones(rng, H, H, [(0, lmax), (rmin, PW)]):
        # The picture's rows start at pad; courses are laid in picture coordinates.
        y0 += pad
        y1 += pad
        if y1 <= pad or y0 >= pad + H:
            continue
        j = lambda: rng.uniform(-4, 4)
        cut = rng.uniform(5, 12)
        a, b, c, e = x0 + gap, y0 + gap, x1 - gap, y1 - gap
        poly = [(a + cut + j(), b + j()), (c - cut + j(), b + j()), (c + j(), b + cut + j()),
                (c + j(), e - cut + j()), (c - cut + j(), e + j()), (a + cut + j(), e + j()),
                (a + j(), e - cut + j()), (a + j(), b + cut + j())]
        base = C.shade(ROCK, rng.uniform(-0.16, 0.14))
        warm = rng.uniform(-1, 1)
        base = (min(255, int(base[0] + 6 * warm)), base[1], max(0, int(base[2] - 6 * warm)))
        hi = C.shade(base, 0.28)
        lo = C.shade(base, -0.32)
        sp = lambda pts, dx, dy: [((x + dx) * ss, (y + dy) * ss) for x, y in pts]
        d.polygon(sp(poly, 2.5, 3), fill=C.rgba(lo))
        d.polygon(sp(poly, -1.5, -1.5), fill=C.rgba(hi))
        d.polygon(sp(poly, 0.6, 0.8), fill=C.rgba(base))
        # A few chips and cracks so the stones do not look poured.
        if rng.random() < 0.45:
            cx, cy = rng.uniform(a + 8, c - 8), rng.uniform(b + 6, e - 6)
            r = rng.uniform(2, 4.5)
            d.ellipse([(cx - r) * ss, (cy - r) * ss, (cx + r) * ss, (cy + r) * ss], fill=C.rgba(lo))
            d.ellipse([(cx - r + 1) * ss, (cy - r + 1) * ss, (cx + r - 0.5) * ss, (cy + r - 0.5) * ss],
                      fill=C.rgba(C.shade(base, -0.12)))
        if rng.random() < 0.3:
            cx, cy = rng.uniform(a + 6, c - 6), rng.uniform(b + 4, e - 4)
            pts = [(cx, cy)]
            for _ in range(3):
                cx += rng.uniform(-7, 7)
                cy += rng.uniform(3, 8)
                pts.append((cx, min(cy, e - 2)))
            d.line([(x * ss, y * ss) for x, y in pts], fill=C.rgba(lo), width=2 * ss)
    tex = tex.reduce(ss)

    # Deeper rock is darker; the lit rim along the shaft reads as the surface the hero holds.
    depth = mask.filter(ImageFilter.GaussianBlur(46))
    dark = depth.point(lambda v: int(max(0, (v - 150)) * 0.55))
    shadow = Image.new("RGBA", (PW, PH), (28, 18, 30, 0))
    shadow.putalpha(dark)
    tex.alpha_composite(shadow)

    # Moss where the rock faces up (a ledge): inside the rock, with open air a few pixels above.
    above = ImageChops.offset(mask, 0, 22)
    ledge = ImageChops.subtract(mask, above).filter(ImageFilter.GaussianBlur(3))
    moss = Image.new("RGBA", (PW, PH), C.rgba(MOSS))
    moss.putalpha(ledge.point(lambda v: min(255, v * 2)))
    tex.alpha_composite(moss)
    above2 = ImageChops.offset(mask, 0, 9)
    ledge2 = ImageChops.subtract(mask, above2)
    mossl = Image.new("RGBA", (PW, PH), C.rgba(MOSS_LIGHT))
    mossl.putalpha(ledge2)
    tex.alpha_composite(mossl)

    inner1 = mask.filter(ImageFilter.MinFilter(7))
    inner2 = inner1.filter(ImageFilter.MinFilter(5))
    rim_d = ImageChops.subtract(mask, inner1)
    rim_l = ImageChops.subtract(inner1, inner2)
    lay = Image.new("RGBA", (PW, PH), C.rgba(RIM_LIGHT))
    lay.putalpha(rim_l.point(lambda v: v * 150 // 255))
    tex.alpha_composite(lay)
    lay = Image.new("RGBA", (PW, PH), C.rgba(RIM_DARK))
    lay.putalpha(rim_d)
    tex.alpha_composite(lay)

    tex.putalpha(ImageChops.multiply(tex.getchannel("A"), mask))
    return tex.crop((pad, pad, pad + W, pad + H))


def shapes_plist():
    """The shapes file: every wall side as one static fixture made of convex quads."""
    from .plist import plist_xml
    bodies = {}
    for pattern in sorted(FACES):
        for side in ("left", "right"):
            polys = [[_pt(x, y) for x, y in poly] for poly in polygons(pattern, side)]
            bodies["wall%d_%s" % (pattern, side)] = {
                "anchorpoint": "{0,0}",
                "fixtures": [{
                    "density": 1.0,
                    "friction": 0.5,
                    "restitution": 0.0,
                    "filter_categoryBits": 1,
                    "filter_maskBits": 65535,
                    "filter_groupIndex": 0,
                    "isSensor": False,
                    "fixture_type": "POLYGON",
                    "polygons": polys,
                }],
            }
    return plist_xml({"bodies": bodies, "metadata": {"format": 1, "ptm_ratio": 32.0}})


def _pt(x, y):
    return "{%s,%s}" % (_num(x), _num(y))


def _num(v):
    return ("%.3f" % v).rstrip("0").rstrip(".")
