"""The flying enemy: a spiky purple ball with bat wings and an angry glare.

Drawn in design units of U hd pixels. Its body is a circle of 28 units = 56 hd pixels radius: at half
size (content scale 2) under the node scale 0.5 that is 14 points, its physics circle. The wings
flap outside it and do not hurt. Menus draw the same parts at one pixel a unit.

The skies it flies in run from a deep blue through violet (about 600 m, the same hue as its skin)
to the hard mode's tan, all of middling lightness: so its body and wings carry a pale rim inside
their dark outline and the wings a lighter, pinker membrane, and it reads on each of them by its
lightness as well as its outline.
"""

import math

from PIL import Image, ImageDraw, ImageFilter

from . import common as C

K = 4
U = 2  # hd pixels per design unit in the skeleton
SKIN = (130, 60, 170)
SKIN_LIGHT = (196, 120, 236)
SKIN_DARK = (70, 26, 104)
LINE = (34, 10, 52)
WING = (176, 84, 170)
WING_LIGHT = (236, 170, 226)
RIM = (255, 232, 250)


def body(u=U):
    s = 76 * u
    c = s / 2
    img = C.new(s * K, s * K)
    d = ImageDraw.Draw(img)
    k = K * u
    c0 = 38  # the centre in units
    # Horns.
    for sgn in (-1, 1):
        horn = [(c0 + sgn * 10, c0 - 22), (c0 + sgn * 22, c0 - 36), (c0 + sgn * 20, c0 - 16)]
        d.polygon([(x * k, y * k) for x, y in horn], fill=C.rgba(LINE))
        inner = [(c0 + sgn * 11.5, c0 - 21), (c0 + sgn * 20, c0 - 31), (c0 + sgn * 18.5, c0 - 18)]
        d.polygon([(x * k, y * k) for x, y in inner], fill=C.rgba((250, 240, 220)))
    img = img.reduce(K)
    m = C.ellipse_mask((s, s), (c - 28 * u, c - 28 * u, c + 28 * u, c + 28 * u))
    C.mask_fill(img, m, C.rgba(LINE))
    m2 = C.ellipse_mask((s, s), (c - 25 * u, c - 25 * u, c + 25 * u, c + 25 * u))
    C.mask_fill(img, m2, C.rgba(RIM))
    m3 = C.ellipse_mask((s, s), (c - 23 * u, c - 23 * u, c + 23 * u, c + 23 * u))
    C.mask_fill(img, m3, C.radial(s, s, SKIN_LIGHT, SKIN_DARK, cx=c - 7 * u, cy=c - 9 * u, radius=36 * u))
    hl = C.ellipse_mask((s, s), (c - 17 * u, c - 20 * u, c - 1 * u, c - 9 * u))
    C.mask_fill(img, hl, (255, 255, 255, 110))
    return img


def face(u=U):
    w, h = 48, 40
    img = C.new(w * u * K, h * u * K)
    d = ImageDraw.Draw(img)
    k = K * u
    # The brows' top and the mouth's bottom stay 1 unit inside the picture.
    cy = 16
    for sgn in (-1, 1):
        cx = w / 2 + sgn * 10
        d.ellipse([(cx - 8) * k, (cy - 6) * k, (cx + 8) * k, (cy + 7) * k], fill=(255, 255, 255, 255))
        d.ellipse([(cx - 3.5 + sgn * 1) * k, (cy - 3) * k, (cx + 3.5 + sgn * 1) * k, (cy + 5) * k], fill=(220, 20, 40, 255))
        d.ellipse([(cx - 1.5 + sgn * 1) * k, (cy - 0.5) * k, (cx + 1.5 + sgn * 1) * k, (cy + 2.5) * k], fill=C.rgba(LINE))
        # Angry brows cover the top of each eye.
        inner, outer = cx - 10 * sgn, cx + 10 * sgn
        brow = [(inner, cy - 1), (outer, cy - 11), (outer, cy - 15), (inner, cy - 5)]
        d.polygon([(x * k, y * k) for x, y in brow], fill=C.rgba(LINE))
    my = 32
    d.chord([(w / 2 - 11) * k, (my - 7) * k, (w / 2 + 11) * k, (my + 7) * k], 0, 180, fill=C.rgba(LINE))
    for sgn in (-1, 1):
        fx = w / 2 + sgn * 6
        d.polygon([((fx - 2.6) * k, my * k), ((fx + 2.6) * k, my * k), (fx * k, (my + 5) * k)], fill=(255, 255, 255, 255))
    return img.reduce(K)


def wing(side, u=U):
    """A bat wing pointing away from the body; its root (pivot) is at the inner edge, mid-height."""
    w, h = 52, 44
    img = C.new(w * u * K, h * u * K)
    d = ImageDraw.Draw(img)
    k = K * u
    # Drawn for the left wing (root at the right edge); the right wing is its mirror.
    root = (w - 2, h * 0.45)
    pts = [root, (w * 0.62, 3), (w * 0.1, 6), (2, h * 0.5), (w * 0.2, h * 0.62), (w * 0.32, h * 0.9),
           (w * 0.48, h * 0.7), (w * 0.62, h * 0.98), (w * 0.76, h * 0.66)]
    d.polygon([(x * k, y * k) for x, y in pts], fill=C.rgba(LINE))
    inner = [(w - 6, h * 0.46), (w * 0.62, 7.5), (w * 0.14, 10), (7, h * 0.5), (w * 0.22, h * 0.56),
             (w * 0.33, h * 0.8), (w * 0.48, h * 0.62), (w * 0.62, h * 0.86), (w * 0.74, h * 0.6)]
    d.polygon([(x * k, y * k) for x, y in inner], fill=C.rgba(RIM))
    membrane = Image.new("L", img.size, 0)
    ImageDraw.Draw(membrane).polygon([(x * k, y * k) for x, y in inner], fill=255)
    membrane = membrane.filter(ImageFilter.MinFilter(2 * int(1.2 * k) + 1))
    C.mask_fill(img, membrane, C.rgba(WING))
    for tip in ((w * 0.1, 6), (w * 0.32, h * 0.9), (w * 0.62, h * 0.98)):
        d.line([(root[0] * k, root[1] * k), (tip[0] * k, tip[1] * k)], fill=C.rgba(WING_LIGHT), width=int(1.6 * k))
    img = img.reduce(K)
    return img if side == "left" else img.transpose(Image.FLIP_LEFT_RIGHT)


def regions():
    return {"body": body(), "face": face(), "wing_left": wing("left"), "wing_right": wing("right")}


def picture(size):
    """A still enemy for menus (size in pixels), drawn at one pixel a unit."""
    s = 140
    img = C.new(s, s)
    c = s / 2
    wl, wr = wing("left", 1), wing("right", 1)
    img.alpha_composite(wl, (int(c - 22 - wl.width + 4), int(c - 8 - wl.height / 2)))
    img.alpha_composite(wr, (int(c + 22 - 4), int(c - 8 - wr.height / 2)))
    b = body(1)
    img.alpha_composite(b, (int(c - b.width / 2), int(c - b.height / 2)))
    f = face(1)
    img.alpha_composite(f, (int(c - f.width / 2), int(c - f.height / 2)))
    return img.resize((size, size), Image.LANCZOS)
