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

# A cool grey rock: the skies behind the shaft are a deep blue, violet and (hard mode) a warm tan
# of about its lightness, so it differs from the warm one by its hue and from the others by its
# greyness, and its face carries a bright rim inside a dark outline that parts it from any sky.
ROCK = (112, 114, 128)
MORTAR = (52, 52, 62)
RIM_DARK = (52, 40, 44)
RIM_LIGHT = (226, 232, 244)
# Moss is olive and brown-green: no colour of the physics debug drawing (light green, blue, pink,
# grey, cyan) comes near it, so a mossy ledge never reads as a body outline.
MOSS_DARK = (50, 70, 30)
MOSS = (92, 112, 40)
MOSS_LIGHT = (156, 166, 70)
MOSS_TIP = (204, 204, 118)

# Every segment's top and bottom lie in one course of stones, the same for all patterns, which
# runs across the join: a segment's top rows show its lower half and its bottom rows its upper
# half. Near the join the shading is blended into that of a straight shaft, which is the same for
# every pattern, so any two segments meet without a line.
JOIN_COURSE = 60
JOIN_BLEND = JOIN_COURSE // 2
JOIN_SEED = 999
STRAIGHT = {"left": [(0, SEAM_LEFT), (HEIGHT, SEAM_LEFT)], "right": [(0, SEAM_RIGHT), (HEIGHT, SEAM_RIGHT)]}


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


def _outline_px(faces, side, pad):
    """The rock region of one side as one polygon in padded picture pixels (y down)."""
    pts = faces[side]
    s = C.SCALE
    ext = [(-pad / s, pts[0][1])] + pts + [(HEIGHT + pad / s, pts[-1][1])]
    edge = -pad / s if side == "left" else WIDTH + pad / s
    poly = [(edge, ext[0][0])] + [(x, y) for y, x in ext] + [(edge, ext[-1][0])]
    return [((x * s) + pad, (HEIGHT - y) * s + pad) for x, y in poly]


def rock_mask(pattern, pad=0, ss=4, faces=None):
    """L mask of all rock of a segment, anti-aliased; pad extends the faces past the picture."""
    faces = faces or FACES[pattern]
    w, h = WIDTH * C.SCALE + 2 * pad, HEIGHT * C.SCALE + 2 * pad
    m = Image.new("L", (w * ss, h * ss), 0)
    d = ImageDraw.Draw(m)
    for side in ("left", "right"):
        d.polygon([(x * ss, y * ss) for x, y in _outline_px(faces, side, pad)], fill=255)
    return m.reduce(ss)


def _course(rng, y0, ch, x_ranges):
    out = []
    for (xa, xb) in x_ranges:
        x = xa - rng.int(0, 60)
        while x < xb:
            sw = rng.int(46, 120)
            out.append((x, y0, x + sw, y0 + ch))
            x += sw
    return out


def _stones(rng, h, x_ranges):
    """Courses of rough stones between the two halves of the join course (y in picture pixels)."""
    stones = []
    y = JOIN_COURSE // 2
    end = h - JOIN_COURSE // 2
    while y < end:
        ch = rng.int(40, 74)
        if end - (y + ch) < 40:
            ch = end - y
        stones += _course(rng, y, ch, x_ranges)
        y += ch
    return stones


def _join_stones(x_ranges, h):
    """The join course, drawn at the top of the picture and again at its bottom."""
    course = _course(C.Rng(JOIN_SEED), -JOIN_COURSE // 2, JOIN_COURSE, x_ranges)
    return [(x0, y0 + dy, x1, y1 + dy, i) for dy in (0, h) for i, (x0, y0, x1, y1) in enumerate(course)]


def _stone_texture(size, pad, stones, ss=2):
    """Mortar with the stones drawn on it; stones are (x0, y0, x1, y1, rng) in picture pixels."""
    PW, PH = size
    tex = Image.new("RGBA", (PW * ss, PH * ss), C.rgba(MORTAR))
    d = ImageDraw.Draw(tex)
    gap = 3
    for (x0, y0, x1, y1, rng) in stones:
        y0 += pad
        y1 += pad
        if y1 <= 0 or y0 >= PH:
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
    return tex.reduce(ss)


def stone_texture(size, seed, x_ranges=None, pad=0):
    """Courses of stones covering a picture of the given size (for other pictures of the shaft)."""
    w, h = size
    rng = C.Rng(seed)
    stones = []
    y = -rng.int(0, 40)
    while y < h:
        ch = rng.int(40, 74)
        stones += [(x0, y0, x1, y1, rng) for (x0, y0, x1, y1) in _course(rng, y, ch, x_ranges or [(0, w)])]
        y += ch
    return _stone_texture((w + 2 * pad, h + 2 * pad), pad, stones)


def _moss(mask, rng):
    """Moss on the ledges where the rock faces up: a cushion with a lit top and a shaded underside,
    mottled, with a ragged lower edge that hangs over the stone below."""
    PW, PH = mask.size
    ledge = ImageChops.subtract(mask, ImageChops.offset(mask, 0, 30))
    # Mottling: coarse noise, seeded, upscaled smoothly; and a fine grain.
    nw, nh = PW // 5 + 1, PH // 5 + 1
    noise = Image.new("L", (nw, nh))
    noise.putdata([int(rng.random() * 255) for _ in range(nw * nh)])
    noise = noise.resize((PW, PH), Image.BICUBIC)
    fine = Image.new("L", (PW // 2 + 1, PH // 2 + 1))
    fine.putdata([int(rng.random() * 255) for _ in range(fine.width * fine.height)])
    fine = fine.resize((PW, PH), Image.NEAREST)
    # Ragged extent: the ledge band, thick where the noise is high, then softened.
    soft = ledge.filter(ImageFilter.GaussianBlur(5))
    body = ImageChops.multiply(soft.point(lambda v: min(255, v * 3)), noise.point(lambda v: min(255, 70 + v)))
    body = body.point(lambda v: 255 if v > 120 else v // 2).filter(ImageFilter.GaussianBlur(1))
    body = ImageChops.multiply(body, mask)
    out = Image.new("RGBA", (PW, PH), C.rgba(MORTAR, 0))
    # Its shadow on the stone below.
    shadow = Image.new("RGBA", (PW, PH), (30, 24, 20, 0))
    shadow.putalpha(ImageChops.multiply(ImageChops.offset(body, 0, 5).filter(ImageFilter.GaussianBlur(2.5)),
                                        mask).point(lambda v: v * 170 // 255))
    out.alpha_composite(shadow)
    # Shading: dark underneath, mid in the body, light towards the open air above.
    top = ImageChops.subtract(mask, ImageChops.offset(mask, 0, 10)).filter(ImageFilter.GaussianBlur(2))
    dark = Image.new("RGB", (PW, PH), MOSS_DARK)
    shade = Image.composite(Image.new("RGB", (PW, PH), MOSS), dark,
                            ImageChops.multiply(body.filter(ImageFilter.MinFilter(5)), noise.point(lambda v: min(255, 90 + v))))
    shade = Image.composite(Image.new("RGB", (PW, PH), MOSS_LIGHT), shade,
                            ImageChops.multiply(top.point(lambda v: min(255, v * 2)), noise.point(lambda v: min(255, 60 + v))))
    # Grain: lit tips near the top, dark pits all over.
    tips = ImageChops.multiply(fine.point(lambda v: 255 if v > 200 else 0), top.point(lambda v: min(255, v * 3)))
    shade = Image.composite(Image.new("RGB", (PW, PH), MOSS_TIP), shade, tips)
    pits = fine.point(lambda v: 130 if v < 30 else 0)
    shade = Image.composite(dark, shade, pits)
    cushion = shade.convert("RGBA")
    cushion.putalpha(body)
    out.alpha_composite(cushion)
    return out


def shade_rock(tex, mask, moss=None):
    """Shades a stone texture as shaft rock inside mask: deeper rock darker, a lit rim along the
    open side under a dark outline, and moss (a layer) between the two."""
    size = mask.size
    depth = mask.filter(ImageFilter.GaussianBlur(46))
    dark = depth.point(lambda v: int(max(0, (v - 150)) * 0.55))
    shadow = Image.new("RGBA", size, (28, 18, 30, 0))
    shadow.putalpha(dark)
    tex.alpha_composite(shadow)
    inner1 = mask.filter(ImageFilter.MinFilter(7))
    inner2 = inner1.filter(ImageFilter.MinFilter(7))
    rim_d = ImageChops.subtract(mask, inner1)
    rim_l = ImageChops.subtract(inner1, inner2)
    lay = Image.new("RGBA", size, C.rgba(RIM_LIGHT))
    lay.putalpha(rim_l.point(lambda v: v * 180 // 255))
    tex.alpha_composite(lay)
    if moss is not None:
        tex.alpha_composite(moss)
    lay = Image.new("RGBA", size, C.rgba(RIM_DARK))
    lay.putalpha(rim_d)
    tex.alpha_composite(lay)
    return tex


def _textured(faces, stones, pad, rng):
    """The padded rock picture before its alpha is applied, and the rock mask."""
    s = C.SCALE
    W, H = WIDTH * s, HEIGHT * s
    PW, PH = W + 2 * pad, H + 2 * pad
    mask = rock_mask(None, pad, faces=faces)
    tex = _stone_texture((PW, PH), pad, stones)
    # Moss where the rock faces up (a ledge): inside the rock, with open air a few pixels above.
    return shade_rock(tex, mask, _moss(mask, rng)), mask


_STRAIGHT_CACHE = {}


def picture(pattern):
    """The segment's rock picture in pixels (640 x 2000), transparent over the shaft."""
    s = C.SCALE
    W, H = WIDTH * s, HEIGHT * s
    pad = 48
    PW = W + 2 * pad

    def ranges(faces):
        lmax = max(x for _, x in faces["left"]) * s + pad + 24
        rmin = min(x for _, x in faces["right"]) * s + pad - 24
        return [(0, lmax), (rmin, PW)]

    # The join course covers the whole width, so it is the same whatever the faces.
    join = [(x0, y0, x1, y1, C.Rng(JOIN_SEED * 100 + i)) for (x0, y0, x1, y1, i) in _join_stones([(0, PW)], H)]
    rng = C.Rng(1000 + pattern)
    inner = [(x0, y0, x1, y1, rng) for (x0, y0, x1, y1) in _stones(rng, H, ranges(FACES[pattern]))]
    tex, mask = _textured(FACES[pattern], join + inner, pad, rng)
    if "straight" not in _STRAIGHT_CACHE:
        _STRAIGHT_CACHE["straight"] = _textured(STRAIGHT, join, pad, C.Rng(JOIN_SEED))[0]
    straight = _STRAIGHT_CACHE["straight"]
    # Blend to the straight shaft's shading towards both joins.
    weight = Image.new("L", (1, tex.height), 0)
    for y in range(tex.height):
        dy = min(y - pad, pad + H - 1 - y)
        weight.putpixel((0, y), 255 if dy <= 0 else max(0, 255 - 255 * dy // JOIN_BLEND))
    weight = weight.resize(tex.size, Image.NEAREST)
    tex = Image.composite(straight, tex, weight)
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
