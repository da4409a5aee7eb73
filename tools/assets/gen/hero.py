"""The hero: a round, sunny ball with a face. Parts for its skeleton, and still pictures for menus.

The parts are drawn in design units of U hd pixels. The skeleton's ball is 64 units = 128 hd
pixels across: the runtime shows hd pixels at half size (content scale 2) and the node scale is 0.5,
so it is the body's 32 points. Menus draw the same parts at one pixel a unit and scale the picture.
The unmirrored hero faces right (+x); a wall it clings to is on its left.
"""

import math

from PIL import Image, ImageDraw

from . import common as C

K = 4  # supersampling of the parts
U = 2  # hd pixels per design unit in the skeleton

BODY_R = 32
SKIN = (255, 208, 56)
SKIN_LIGHT = (255, 240, 150)
SKIN_DARK = (238, 136, 28)
LINE = (120, 54, 20)
EYE = (40, 30, 50)
CHEEK = (255, 120, 120)

# Centres of the face parts on the ball, in design units (x right, y up).
EYES_AT = (8, 6)
MOUTH_AT = (12, -10)
CHEEKS_AT = (8, -4)


def _canvas(w, h, u):
    return C.new(int(w * u * K), int(h * u * K))


def _done(img):
    return img.reduce(K)


def body(u=U, pad=0):
    """The ball, 64 units across, with pad pixels of clear edge around it."""
    s = 64 * u + 2 * pad
    img = C.new(s, s)
    c = s / 2
    m = C.ellipse_mask((s, s), (c - 32 * u, c - 32 * u, c + 32 * u, c + 32 * u))
    C.mask_fill(img, m, C.rgba(LINE))
    m2 = C.ellipse_mask((s, s), (c - 29 * u, c - 29 * u, c + 29 * u, c + 29 * u))
    C.mask_fill(img, m2, C.radial(s, s, SKIN_LIGHT, SKIN_DARK, cx=c - 8 * u, cy=c - 10 * u, radius=40 * u))
    hl = C.ellipse_mask((s, s), (c - 20 * u, c - 24 * u, c + 2 * u, c - 10 * u))
    C.mask_fill(img, hl, (255, 255, 255, 150))
    return img


def eyes(kind, u=U):
    w, h = 44, 28
    img = _canvas(w, h, u)
    d = ImageDraw.Draw(img)
    k = K * u
    cols = [w / 2 - 10, w / 2 + 10]
    cy = h / 2
    lw = int(2.6 * k)
    for i, cx in enumerate(cols):
        if kind == "open":
            d.ellipse([(cx - 6.8) * k, (cy - 9.5) * k, (cx + 6.8) * k, (cy + 9.5) * k], fill=C.rgba(EYE))
            d.ellipse([(cx - 1.5) * k, (cy - 7.5) * k, (cx + 3.5) * k, (cy - 2.5) * k], fill=(255, 255, 255, 255))
            d.ellipse([(cx + 0.5) * k, (cy + 2) * k, (cx + 2.5) * k, (cy + 4) * k], fill=(255, 255, 255, 200))
        elif kind == "closed":
            d.arc([(cx - 6) * k, (cy - 5) * k, (cx + 6) * k, (cy + 5) * k], 10, 170, fill=C.rgba(EYE), width=lw)
        elif kind == "happy":
            d.arc([(cx - 6) * k, (cy - 4) * k, (cx + 6) * k, (cy + 8) * k], 190, 350, fill=C.rgba(EYE), width=lw)
        elif kind == "strain":
            sgn = 1 if i == 0 else -1
            d.line([((cx - 5 * sgn) * k, (cy - 6) * k), ((cx + 5 * sgn) * k, cy * k), ((cx - 5 * sgn) * k, (cy + 6) * k)],
                   fill=C.rgba(EYE), width=lw, joint="curve")
        elif kind == "dizzy":
            pts = []
            for t in range(0, 60):
                a = t * 0.38
                r = 0.2 + t * 0.11
                pts.append(((cx + r * math.cos(a)) * k, (cy + r * math.sin(a)) * k))
            d.line(pts, fill=C.rgba(EYE), width=int(2 * k), joint="curve")
    return _done(img)


def mouth(kind, u=U):
    w, h = 24, 18
    img = _canvas(w, h, u)
    d = ImageDraw.Draw(img)
    k = K * u
    cx, cy = w / 2, h / 2
    lw = int(2.4 * k)
    if kind == "smile":
        d.arc([(cx - 7) * k, (cy - 8) * k, (cx + 7) * k, (cy + 4) * k], 20, 160, fill=C.rgba(LINE), width=lw)
    elif kind == "open":
        d.chord([(cx - 7) * k, (cy - 7) * k, (cx + 7) * k, (cy + 7) * k], 0, 180, fill=C.rgba((150, 40, 40)))
        d.chord([(cx - 4) * k, (cy + 1) * k, (cx + 4) * k, (cy + 7) * k], 0, 180, fill=C.rgba((255, 120, 120)))
    elif kind == "o":
        d.ellipse([(cx - 4) * k, (cy - 5) * k, (cx + 4) * k, (cy + 5) * k], fill=C.rgba((150, 40, 40)))
    elif kind == "wavy":
        pts = [((cx - 8 + i * 2) * k, (cy + (1.6 if i % 2 else -1.6)) * k) for i in range(9)]
        d.line(pts, fill=C.rgba(LINE), width=lw, joint="curve")
    elif kind == "grit":
        d.rounded_rectangle([(cx - 7) * k, (cy - 4) * k, (cx + 7) * k, (cy + 4) * k], radius=3 * k,
                            fill=(255, 255, 255, 255), outline=C.rgba(LINE), width=int(1.8 * k))
        d.line([(cx - 7) * k, cy * k, (cx + 7) * k, cy * k], fill=C.rgba(LINE), width=int(1.4 * k))
    return _done(img)


def cheeks(u=U):
    """Both cheeks; the outer edge of the far one is 26 units from the ball's centre, so with the
    face turned 2 units aside (hold, jump) it stays 1 unit inside the 3-unit outline."""
    w, h = 52, 12
    img = _canvas(w, h, u)
    d = ImageDraw.Draw(img)
    k = K * u
    for cx in (13, 39):
        d.ellipse([(cx - 5) * k, 2 * k, (cx + 5) * k, (h - 2) * k], fill=C.rgba(CHEEK, 170))
    return _done(img)


def hand(u=U):
    s = 20
    img = _canvas(s, s, u)
    d = ImageDraw.Draw(img)
    k = K * u
    d.ellipse([1 * k, 1 * k, (s - 1) * k, (s - 1) * k], fill=C.rgba(LINE))
    d.ellipse([3 * k, 3 * k, (s - 3) * k, (s - 3) * k], fill=C.rgba(SKIN))
    d.ellipse([5 * k, 4.5 * k, 10 * k, 8.5 * k], fill=C.rgba(SKIN_LIGHT))
    return _done(img)


def sweat(u=U):
    w, h = 14, 20
    img = _canvas(w, h, u)
    d = ImageDraw.Draw(img)
    k = K * u
    d.polygon([(w / 2 * k, 1 * k), ((w - 2) * k, 11 * k), (2 * k, 11 * k)], fill=(70, 170, 255, 255))
    d.ellipse([2 * k, 6 * k, (w - 2) * k, (h - 1) * k], fill=(70, 170, 255, 255))
    d.ellipse([4.5 * k, 10 * k, 7 * k, 13 * k], fill=(255, 255, 255, 230))
    return _done(img)


def stars(u=U):
    w, h = 84, 30
    img = _canvas(w, h, u)
    d = ImageDraw.Draw(img)
    k = K * u
    for (cx, cy, r) in ((12, 18, 9), (42, 10, 8), (72, 18, 9)):
        d.polygon([(x * k, y * k) for x, y in C.star_points(cx, cy, r, r * 0.45)], fill=C.rgba((255, 230, 60)))
    return _done(img)


def regions():
    return {
        # Two clear pixels round the ball, so its edge is not cut flat where it meets the region's.
        "body": body(pad=2),
        "eyes_open": eyes("open"),
        "eyes_closed": eyes("closed"),
        "eyes_happy": eyes("happy"),
        "eyes_strain": eyes("strain"),
        "eyes_dizzy": eyes("dizzy"),
        "mouth_smile": mouth("smile"),
        "mouth_open": mouth("open"),
        "mouth_o": mouth("o"),
        "mouth_wavy": mouth("wavy"),
        "mouth_grit": mouth("grit"),
        "cheeks": cheeks(),
        "hand": hand(),
        "sweat": sweat(),
        "stars": stars(),
    }


def face_picture(size, mood="happy", mirror=False):
    """The hero as a still picture for menus (size in pixels), drawn at one pixel a unit."""
    s = 80
    img = C.new(s, s)

    def put(part, at):
        img.alpha_composite(part, (int(round(s / 2 + at[0] - part.width / 2)), int(round(s / 2 - at[1] - part.height / 2))))

    put(body(1, pad=2), (0, 0))
    put(cheeks(1), CHEEKS_AT)
    if mood == "sleepy":
        put(eyes("closed", 1), EYES_AT)
        put(mouth("o", 1), MOUTH_AT)
    else:
        put(eyes("happy" if mood == "happy" else "open", 1), EYES_AT)
        put(mouth("open" if mood == "happy" else "smile", 1), MOUTH_AT)
    if mirror:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    return img.resize((size, size), Image.LANCZOS)
