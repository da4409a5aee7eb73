"""Shared drawing helpers: deterministic randomness, fonts, shapes, gradients, text, PNG output."""

import io
import math
import os
import random
import struct
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

# Every picture is drawn for content scale 2: one point is two pixels.
SCALE = 2

FONT_DIR = "/usr/share/fonts/truetype"
FONTS = {
    "latin_bold": FONT_DIR + "/dejavu/DejaVuSans-Bold.ttf",
    "latin_cond": FONT_DIR + "/dejavu/DejaVuSansCondensed-Bold.ttf",
    "latin": FONT_DIR + "/dejavu/DejaVuSans.ttf",
    "ja": FONT_DIR + "/vlgothic/VL-Gothic-Regular.ttf",
    "ko": FONT_DIR + "/nanum/NanumSquareRoundB.ttf",
}

LANGS = ("en", "ja", "ko")

# Palette shared by every screen so the game reads as one piece.
INK = (28, 40, 82)          # outlines and dark text
INK_SOFT = (60, 78, 130)
WHITE = (255, 255, 255)
PANEL = (250, 252, 255)
PANEL_EDGE = (205, 222, 245)
SKY = (0, 152, 255)
SKY_LIGHT = (150, 215, 255)
HERO = (255, 206, 52)
HERO_DARK = (236, 140, 24)

BUTTON_COLOURS = {
    "orange": ((255, 178, 60), (244, 112, 22), (150, 58, 8)),
    "green": ((120, 222, 110), (46, 170, 70), (18, 96, 40)),
    "blue": ((110, 190, 255), (34, 120, 230), (16, 60, 140)),
    "purple": ((190, 150, 255), (118, 76, 222), (62, 34, 130)),
    "pink": ((255, 150, 190), (232, 70, 130), (130, 24, 70)),
    "slate": ((170, 186, 210), (98, 116, 150), (46, 58, 90)),
    "red": ((255, 120, 110), (220, 50, 50), (120, 16, 24)),
    "gold": ((255, 232, 120), (236, 170, 20), (130, 80, 0)),
}


class Rng:
    """Seeded generator; only random() of the Mersenne Twister is used, whose output is stable."""

    def __init__(self, seed):
        self._r = random.Random(seed)

    def random(self):
        return self._r.random()

    def uniform(self, a, b):
        return a + (b - a) * self._r.random()

    def int(self, a, b):
        """An integer from a to b inclusive."""
        return a + min(int(self._r.random() * (b - a + 1)), b - a)

    def choice(self, seq):
        return seq[self.int(0, len(seq) - 1)]


def font(kind, size):
    return ImageFont.truetype(FONTS[kind], int(round(size)))


def ui_font_kind(lang, latin="latin_bold"):
    return {"en": latin, "ja": "ja", "ko": "ko"}[lang]


def ui_bold(lang):
    """Extra weight in pixels for the Japanese and Korean faces, whose strokes are lighter than
    the Latin bold: with it every language's words stand as heavy inside the same outline."""
    return 0 if lang == "en" else 1


def new(w, h, colour=(0, 0, 0, 0)):
    return Image.new("RGBA", (int(w), int(h)), colour)


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c1, c2))


def shade(c, t):
    """t < 0 darkens towards black, t > 0 lightens towards white."""
    if t < 0:
        return mix(c, (0, 0, 0), -t)
    return mix(c, (255, 255, 255), t)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def vgradient(w, h, stops):
    """A vertical gradient image; stops are (t, colour) with t from 0 (top) to 1 (bottom)."""
    col = Image.new("RGBA", (1, h))
    px = col.load()
    for y in range(h):
        t = y / max(1, h - 1)
        for i in range(len(stops) - 1):
            t0, c0 = stops[i]
            t1, c1 = stops[i + 1]
            if t <= t1 or i == len(stops) - 2:
                u = 0.0 if t1 == t0 else max(0.0, min(1.0, (t - t0) / (t1 - t0)))
                c0 = c0 if len(c0) == 4 else rgba(c0)
                c1 = c1 if len(c1) == 4 else rgba(c1)
                px[0, y] = tuple(int(round(lerp(a, b, u))) for a, b in zip(c0, c1))
                break
    return col.resize((w, h), Image.NEAREST)


def hgradient(w, h, stops):
    return vgradient(h, w, stops).transpose(Image.ROTATE_270).transpose(Image.FLIP_LEFT_RIGHT)


def radial(w, h, inner, outer, cx=None, cy=None, radius=None):
    """A radial gradient from inner (centre) to outer (radius and beyond)."""
    cx = w / 2 if cx is None else cx
    cy = h / 2 if cy is None else cy
    radius = radius or max(w, h) / 2
    sw, sh = max(1, w // 4), max(1, h // 4)
    img = Image.new("RGBA", (sw, sh))
    px = img.load()
    inner = inner if len(inner) == 4 else rgba(inner)
    outer = outer if len(outer) == 4 else rgba(outer)
    for y in range(sh):
        for x in range(sw):
            d = math.hypot((x + 0.5) * w / sw - cx, (y + 0.5) * h / sh - cy) / radius
            t = max(0.0, min(1.0, d))
            px[x, y] = tuple(int(round(lerp(a, b, t))) for a, b in zip(inner, outer))
    return img.resize((w, h), Image.BICUBIC)


def mask_fill(base, mask, fill):
    """Paint fill (a colour or an RGBA image of base's size) onto base through mask (L)."""
    if isinstance(fill, tuple):
        layer = Image.new("RGBA", base.size, fill if len(fill) == 4 else rgba(fill))
    else:
        layer = fill
    la = layer.getchannel("A")
    la = ImageChops.multiply(la, mask)
    layer = layer.copy()
    layer.putalpha(la)
    base.alpha_composite(layer)


def shape_mask(size, draw_fn, ss=4):
    """An anti-aliased L mask: draw_fn(draw, k) draws in white on a canvas k times larger."""
    w, h = size
    m = Image.new("L", (w * ss, h * ss), 0)
    draw_fn(ImageDraw.Draw(m), ss)
    return m.reduce(ss) if ss > 1 else m


def rrect_mask(size, box, r, ss=4):
    def d(dr, k):
        dr.rounded_rectangle([box[0] * k, box[1] * k, box[2] * k - 1, box[3] * k - 1], radius=r * k, fill=255)
    return shape_mask(size, d, ss)


def ellipse_mask(size, box, ss=4):
    def d(dr, k):
        dr.ellipse([box[0] * k, box[1] * k, box[2] * k - 1, box[3] * k - 1], fill=255)
    return shape_mask(size, d, ss)


def poly_mask(size, pts, ss=4):
    def d(dr, k):
        dr.polygon([(x * k, y * k) for x, y in pts], fill=255)
    return shape_mask(size, d, ss)


def soft_shadow(mask, offset, blur, opacity, colour=(0, 0, 0)):
    sh = Image.new("RGBA", mask.size, rgba(colour, 0))
    m = mask.filter(ImageFilter.GaussianBlur(blur)) if blur > 0 else mask
    m = m.point(lambda v: v * opacity // 255)
    shifted = Image.new("L", mask.size, 0)
    shifted.paste(m, offset)
    sh.putalpha(ImageChops.multiply(shifted, border_fade(mask.size)))
    return sh


def border_fade(size, width=3):
    """L mask that is clear on the outermost pixels and full from width pixels in: a shadow that
    spreads to the picture's edge fades out there instead of being cut flat."""
    w, h = size
    m = Image.new("L", (w, h), 255)
    d = ImageDraw.Draw(m)
    for i in range(width):
        d.rectangle([i, i, w - 1 - i, h - 1 - i], outline=255 * i // width)
    return m


def text_size(txt, fnt, stroke=0):
    box = ImageDraw.Draw(Image.new("L", (1, 1))).textbbox((0, 0), txt, font=fnt, stroke_width=stroke)
    return box[2] - box[0], box[3] - box[1], box


def fit_font(txt, kind, size, max_w, max_h=None, stroke=0, min_size=8):
    s = size
    while s > min_size:
        f = font(kind, s)
        w, h, _ = text_size(txt, f, stroke)
        if w <= max_w and (max_h is None or h <= max_h):
            return f
        s -= 1
    return font(kind, min_size)


def draw_text(img, xy, txt, fnt, fill, stroke=0, stroke_fill=None, anchor="mm", shadow=None, bold=0):
    """Text centred at xy (anchor), optional outline and drop shadow; bold thickens thin fonts."""
    layer = new(*img.size)
    d = ImageDraw.Draw(layer)
    if shadow:
        dx, dy, col = shadow
        d.text((xy[0] + dx, xy[1] + dy), txt, font=fnt, fill=col, anchor=anchor,
               stroke_width=stroke + bold, stroke_fill=col)
    if stroke:
        d.text(xy, txt, font=fnt, fill=stroke_fill, anchor=anchor, stroke_width=stroke + bold,
               stroke_fill=stroke_fill)
    d.text(xy, txt, font=fnt, fill=fill, anchor=anchor, stroke_width=bold, stroke_fill=fill)
    img.alpha_composite(layer)


def text_block(img, cx, cy, lines, fnt, fill, line_gap=1.2, **kw):
    h = fnt.size * line_gap
    y0 = cy - h * (len(lines) - 1) / 2
    for i, ln in enumerate(lines):
        draw_text(img, (cx, y0 + i * h), ln, fnt, fill, **kw)


def glossy_rrect(size, box, r, colours, edge=3, gloss=True, pressed=False):
    """A button body: outline, vertical gradient, inner highlight and a gloss band."""
    top, mid, dark = colours
    if pressed:
        top, mid = shade(top, -0.18), shade(mid, -0.18)
    w, h = size
    img = new(w, h)
    x0, y0, x1, y1 = box
    outer = rrect_mask(size, box, r)
    img.alpha_composite(soft_shadow(outer, (0, max(2, edge)), 3, 110, dark))
    mask_fill(img, outer, dark)
    inner_box = (x0 + edge, y0 + edge, x1 - edge, y1 - edge)
    inner = rrect_mask(size, inner_box, max(1, r - edge))
    grad = vgradient(w, h, [(y0 / h, top), ((y0 + (y1 - y0) * 0.55) / h, mid), (y1 / h, shade(mid, -0.12))])
    mask_fill(img, inner, grad)
    if gloss:
        gb = (x0 + edge * 2, y0 + edge * 1.6, x1 - edge * 2, y0 + (y1 - y0) * 0.48)
        gm = rrect_mask(size, gb, max(1, r - edge * 2))
        gl = vgradient(w, h, [(0, (255, 255, 255, 120)), (gb[3] / h, (255, 255, 255, 18)), (1, (255, 255, 255, 0))])
        mask_fill(img, gm, gl)
    return img


def circle_points(cx, cy, r, n, start=0.0):
    return [(cx + r * math.cos(start + 2 * math.pi * i / n), cy + r * math.sin(start + 2 * math.pi * i / n))
            for i in range(n)]


def star_points(cx, cy, r_out, r_in, n=5, start=-math.pi / 2):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = start + math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def png_bytes(img):
    """PNG bytes of an RGBA or RGB picture: no time or text chunks, fixed compression, and every
    row filtered by its upper neighbour ("up"), which decodes faster than the adaptive filters
    the game would otherwise have to undo at start-up, for files about as small."""
    if img.mode not in ("RGBA", "RGB"):
        buf = io.BytesIO()
        img.save(buf, format="PNG", optimize=False, compress_level=9)
        return buf.getvalue()
    w, h = img.size
    above = Image.new(img.mode, (w, h))
    above.paste(img.crop((0, 0, w, h - 1)), (0, 1))
    rows = ImageChops.subtract_modulo(img, above).tobytes()
    stride = w * len(img.mode)
    raw = b"".join(b"\x02" + rows[y * stride:(y + 1) * stride] for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    colour = 6 if img.mode == "RGBA" else 2
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def save_png(img, path):
    """Writes png_bytes(img): the same picture gives the same bytes."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_bytes(path, png_bytes(img))


# Every file written by this run, so the generator can drop files it no longer makes.
WRITTEN = set()


def write_bytes(path, data):
    WRITTEN.add(os.path.abspath(path))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # Leave an identical file untouched so a regeneration does not even change its mtime.
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def write_text(path, text):
    write_bytes(path, text.encode("utf-8"))


def paste_center(dst, src, cx, cy):
    dst.alpha_composite(src, (int(round(cx - src.width / 2)), int(round(cy - src.height / 2))))


def tint(img, colour):
    """Recolour an image keeping its alpha (for glyph silhouettes)."""
    out = Image.new("RGBA", img.size, rgba(colour))
    out.putalpha(img.getchannel("A"))
    return out


# --- line breaking -----------------------------------------------------------------------------

# Japanese line-breaking rules: these never begin a line (small kana, the long-vowel mark,
# iteration marks, closing brackets and punctuation) and these never end one (opening brackets).
JA_NO_START = set("ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿー〜ゝゞヽヾ々"
                  "、。，．,.・：；:;！？!?）」』】〕〉》”’)]}…‥")
JA_NO_END = set("（「『【〔〈《“‘([{")


def _script(ch):
    o = ord(ch)
    if 0x3040 <= o <= 0x309F:
        return "hira"
    if 0x30A0 <= o <= 0x30FF or 0x31F0 <= o <= 0x31FF:
        return "kata"
    if 0x4E00 <= o <= 0x9FFF or ch == "々":
        return "kanji"
    if ch.isascii() and ch.isalnum():
        return "latin"
    return "other"


def break_points(txt):
    """Where a line may break, as (index, cost): the text splits before txt[index]. Spaced text
    breaks at its spaces (the space is dropped). Japanese breaks between characters by the rules
    above, never inside a run of katakana, Latin letters or digits, or of kanji; breaking after a
    particle (kana before kanji or katakana) costs least, inside a kana run most."""
    if " " in txt:
        return [(i, 0) for i, ch in enumerate(txt) if ch == " "]
    out = []
    for i in range(1, len(txt)):
        a, b = txt[i - 1], txt[i]
        if b in JA_NO_START or a in JA_NO_END:
            continue
        sa, sb = _script(a), _script(b)
        if sa == sb and sa in ("kata", "latin", "kanji"):
            continue
        if sa == "hira" and sb in ("kanji", "kata"):
            cost = 0
        elif sa in ("kata", "other") or sb == "other":
            cost = 1
        elif sa == "kanji" and sb == "hira":
            cost = 3
        else:
            cost = 2
        out.append((i, cost))
    return out


def _lines_at(txt, cuts):
    spaced = " " in txt
    out, start = [], 0
    for c in list(cuts) + [len(txt)]:
        out.append(txt[start:c].strip() if spaced else txt[start:c])
        start = c + 1 if spaced and c < len(txt) else c
    return out


def wrap(txt, kind, size, max_w, max_lines=3, min_size=14, stroke=0):
    """The text in as few lines as fit max_w, broken where break_points allows, with the lines
    as even as they can be (no word left alone on a line); the font shrinks when no such
    breaking fits. Returns (lines, font)."""
    from itertools import combinations
    pts = break_points(txt)
    s = size
    while True:
        fnt = font(kind, s)
        for n in range(1, max_lines + 1):
            best = None
            for combo in combinations(pts, n - 1):
                lines = _lines_at(txt, [i for i, _ in combo])
                widths = [text_size(ln, fnt, stroke)[0] for ln in lines]
                if max(widths) > max_w or not all(lines):
                    continue
                score = (sum(c for _, c in combo), max(widths) - min(widths))
                if best is None or score < best[0]:
                    best = (score, lines)
            if best:
                return best[1], fnt
        if s <= min_size:
            return [txt], fnt
        s -= 1
