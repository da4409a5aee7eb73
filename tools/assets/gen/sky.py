"""Sky pictures behind the play field and the menu backdrops.

Full-screen pictures are 320 x 720 points so they cover portrait screens up to 9:20.
"""

import math

from PIL import Image, ImageDraw, ImageFilter

from . import common as C

FW, FH = 640, 1440


def cloud(w, h, seed, shade_col=(206, 226, 246)):
    """A fluffy cloud: overlapping puffs on a flat base, lit from above."""
    rng = C.Rng(seed)
    ss = 2
    m = Image.new("L", (w * ss, h * ss), 0)
    d = ImageDraw.Draw(m)
    base_y = h * 0.82
    n = 5
    puffs = []
    for i in range(n):
        t = (i + 0.5) / n
        cx = w * (0.14 + 0.72 * t)
        r = h * (0.26 + 0.22 * math.sin(math.pi * t)) * rng.uniform(0.85, 1.1)
        lift = rng.uniform(0.55, 0.9)
        # Every puff stays 3 pixels inside the picture, so no cloud is cut flat by its frame.
        r = min(r, (base_y - 3) / (1 + lift), (h - 3 - base_y) / max(0.01, 1 - lift), cx - 3, w - 3 - cx)
        cy = base_y - r * lift
        puffs.append((cx, cy, r))
    for cx, cy, r in puffs:
        d.ellipse([(cx - r) * ss, (cy - r) * ss, (cx + r) * ss, (cy + r) * ss], fill=255)
    d.rounded_rectangle([w * 0.08 * ss, (base_y - h * 0.2) * ss, w * 0.92 * ss, base_y * ss], radius=h * 0.1 * ss,
                        fill=255)
    m = m.reduce(ss)
    img = C.new(w, h)
    grad = C.vgradient(w, h, [(0, C.WHITE), (0.55, C.WHITE), (0.85, shade_col), (1, shade_col)])
    C.mask_fill(img, m, grad)
    # A soft inner glow keeps the outline readable against the light sky.
    edge = Image.new("RGBA", (w, h), C.rgba((180, 205, 235)))
    ring = m.filter(ImageFilter.GaussianBlur(2))
    ring = Image.eval(ring, lambda v: 255 - v)
    from PIL import ImageChops
    ring = ImageChops.multiply(ring, m).point(lambda v: min(255, v * 2))
    edge.putalpha(ring)
    img.alpha_composite(edge)
    return img


def stars():
    """White stars and sparkles on clear; the game tints them and fades them in high up."""
    rng = C.Rng(77)
    ss = 2
    img = C.new(FW * ss, FH * ss)
    d = ImageDraw.Draw(img)
    for _ in range(190):
        x, y = rng.uniform(0, FW), rng.uniform(0, FH)
        r = rng.choice([1.2, 1.5, 1.8, 2.2, 2.6, 3.2])
        a = int(rng.uniform(150, 255))
        d.ellipse([(x - r) * ss, (y - r) * ss, (x + r) * ss, (y + r) * ss], fill=(255, 255, 255, a))
    for _ in range(26):
        x, y = rng.uniform(10, FW - 10), rng.uniform(10, FH - 10)
        r = rng.uniform(7, 13)
        pts = C.star_points(x * ss, y * ss, r * ss, r * 0.22 * ss, 4)
        d.polygon(pts, fill=(255, 255, 255, 240))
        d.ellipse([(x - 2.5) * ss, (y - 2.5) * ss, (x + 2.5) * ss, (y + 2.5) * ss], fill=(255, 255, 255, 255))
    img = img.reduce(ss)
    glow = img.filter(ImageFilter.GaussianBlur(3))
    out = C.new(FW, FH)
    out.alpha_composite(glow)
    out.alpha_composite(img)
    return out


def gradation():
    """Deepens the top of the sky; drawn at half opacity over the sky colour."""
    return C.vgradient(FW, FH, [(0, (10, 16, 80, 255)), (0.28, (20, 30, 110, 150)), (0.62, (30, 40, 120, 0)),
                                (1, (30, 40, 120, 0))])


def white():
    """A bright haze over the bottom of the screen: the hero climbs out of the clouds."""
    img = C.vgradient(FW, FH, [(0, (255, 255, 255, 0)), (0.62, (255, 255, 255, 0)), (0.82, (255, 255, 255, 70)),
                               (1, (255, 255, 255, 170))])
    rng = C.Rng(91)
    puffs = C.new(FW, FH)
    d = ImageDraw.Draw(puffs)
    x = -40
    while x < FW + 40:
        r = rng.uniform(50, 90)
        cy = FH - rng.uniform(40, 120)
        d.ellipse([x - r, cy - r, x + r, cy + r], fill=(255, 255, 255, 120))
        x += r * 1.1
    d.rectangle([0, FH - 80, FW, FH], fill=(255, 255, 255, 120))
    img.alpha_composite(puffs.filter(ImageFilter.GaussianBlur(14)))
    return img


def landscape():
    """Distant hills and a small town at the foot of the shaft; solid to its bottom edge."""
    w, h = 640, 960
    rng = C.Rng(55)
    img = C.new(w, h)

    def ridge(y0, amp, waves, col, seed_shift, far=False):
        pts = [(0, h)]
        phase = [rng.uniform(0, 6.28) for _ in waves]
        for x in range(0, w + 8, 8):
            y = y0
            for (k, a), ph in zip(waves, phase):
                y += amp * a * math.sin(x / w * math.pi * 2 * k + ph)
            pts.append((x, y))
        pts.append((w, h))
        m = C.poly_mask((w, h), pts, ss=2)
        C.mask_fill(img, m, col)

    ridge(250, 60, [(1, 0.9), (2.3, 0.5), (5.1, 0.15)], (150, 196, 236), 0)
    ridge(300, 40, [(1.4, 0.8), (3.3, 0.4)], (122, 178, 226), 1)
    ridge(370, 30, [(1.1, 0.9), (2.7, 0.5)], (104, 190, 120), 2)
    # Little houses on the near hill.
    d = ImageDraw.Draw(img)
    for i in range(7):
        x = 120 + i * 62 + rng.uniform(-10, 10)
        bw, bh = rng.uniform(26, 36), rng.uniform(22, 34)
        y = 392 + rng.uniform(-6, 8)
        wall = C.mix((250, 244, 232), (236, 226, 214), rng.random())
        roof = rng.choice([(226, 92, 72), (70, 120, 200), (236, 150, 60)])
        d.rectangle([x, y - bh, x + bw, y + 20], fill=C.rgba(wall))
        d.polygon([(x - 5, y - bh + 1), (x + bw / 2, y - bh - bw * 0.45), (x + bw + 5, y - bh + 1)], fill=C.rgba(roof))
        d.rectangle([x + bw * 0.35, y - bh * 0.5, x + bw * 0.65, y - bh * 0.15], fill=(120, 170, 220, 255))
    for i in range(16):
        x = rng.uniform(0, w)
        y = 420 + rng.uniform(-10, 16)
        r = rng.uniform(12, 20)
        d.ellipse([x - r, y - r * 1.4, x + r, y + r * 0.6], fill=C.rgba((62, 150, 84)))
        d.rectangle([x - 2, y, x + 2, y + 12], fill=C.rgba((110, 80, 60)))
    ridge(440, 16, [(1.7, 0.8), (4.2, 0.3)], (86, 170, 92), 3)
    ridge(520, 10, [(2.2, 0.8)], (72, 152, 80), 4)
    bottom = C.vgradient(w, h, [(0, (72, 152, 80, 0)), (0.55, (72, 152, 80, 0)), (0.56, (66, 140, 74, 255)),
                                (1, (48, 108, 62, 255))])
    img.alpha_composite(bottom)
    return img


def _sky_base(top, bottom):
    return C.vgradient(FW, FH, [(0, top), (1, bottom)])


def top_bg():
    """Title backdrop: the shaft seen from the meadow, sun glow and clouds."""
    img = _sky_base((40, 130, 240), (170, 225, 255))
    img.alpha_composite(C.radial(FW, FH, (255, 250, 210, 200), (255, 250, 210, 0), cx=FW * 0.78, cy=FH * 0.2,
                                 radius=420))
    for (x, y, w, h, seed) in [(30, 300, 230, 110, 1), (390, 520, 200, 96, 2), (80, 760, 170, 80, 3),
                               (420, 160, 150, 70, 4)]:
        img.alpha_composite(cloud(w, h, seed), (x, y))
    land = landscape()
    img.alpha_composite(land, (0, FH - land.height + 180))
    # Rock pillars at both sides frame the title like the shaft the hero climbs.
    _pillars(img, C.Rng(8))
    return img


def _pillars(img, rng):
    """The shaft's rock at both sides, in the stones and shading of the play walls."""
    from . import walls
    w, h = img.size
    for side in (0, 1):
        pts = []
        y = -10
        x0 = 64 if side == 0 else w - 64
        while y < h + 40:
            jitter = rng.uniform(-16, 16)
            pts.append((x0 + (jitter if side == 0 else -jitter), y))
            y += rng.uniform(60, 110)
        poly = ([(-10, -10)] + pts + [(-10, h + 40)]) if side == 0 else ([(w + 10, -10)] + pts + [(w + 10, h + 40)])
        m = C.poly_mask((w, h), poly, ss=2)
        # Pad the rock past the picture's sides so the shading sees it go on there.
        pad = 48
        pm = Image.new("L", (w + 2 * pad, h + 2 * pad), 0)
        pm.paste(m, (pad, pad))
        edge = (0, pad + 40) if side == 0 else (pad + w - 40, w + 2 * pad)
        pm.paste(255, (edge[0], 0, edge[1], h + 2 * pad))
        xr = [(0, pad + 130)] if side == 0 else [(pad + w - 130, w + 2 * pad)]
        tex = walls.stone_texture((w, h), 8 + side, xr, pad)
        tex = walls.shade_rock(tex, pm)
        tex.putalpha(pm)
        img.alpha_composite(tex.crop((pad, pad, pad + w, pad + h)))


def mode_bg():
    """Mode-select backdrop: high sky with soft light rays and distant clouds."""
    img = _sky_base((26, 96, 214), (120, 200, 255))
    rays = C.new(FW, FH)
    d = ImageDraw.Draw(rays)
    cx, cy = FW / 2, -200
    for i in range(14):
        a0 = math.pi * (0.1 + 0.8 * i / 14)
        a1 = a0 + math.pi * 0.028
        d.polygon([(cx, cy), (cx + 3000 * math.cos(a0), cy + 3000 * math.sin(a0)),
                   (cx + 3000 * math.cos(a1), cy + 3000 * math.sin(a1))], fill=(255, 255, 255, 26))
    img.alpha_composite(rays.filter(ImageFilter.GaussianBlur(6)))
    for (x, y, w, h, seed) in [(-40, 1120, 300, 140, 11), (360, 1180, 320, 150, 12), (150, 1260, 360, 170, 13),
                               (440, 260, 150, 70, 14), (20, 560, 130, 60, 15)]:
        img.alpha_composite(cloud(w, h, seed), (x, y))
    img.alpha_composite(C.vgradient(FW, FH, [(0, (255, 255, 255, 0)), (0.8, (255, 255, 255, 0)),
                                              (1, (255, 255, 255, 150))]))
    return img


def frames_shared():
    return {
        "game_bg_stars.png": stars(),
        "game_bg_gradation.png": gradation(),
        "game_bg_white.png": white(),
        "game_bg_landscape.png": landscape(),
        "game_bg_cloud_01.png": cloud(240, 112, 21),
        "game_bg_cloud_02.png": cloud(180, 88, 22),
        "game_bg_cloud_03.png": cloud(128, 64, 23),
        "top_bg.png": top_bg(),
        "mode_bg.png": mode_bg(),
    }
