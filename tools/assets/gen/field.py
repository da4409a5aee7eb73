"""Pictures of the play field: blocks, the needle, the ground, the goal line, the death mark,
the jump button, the mode badges and the kick effect."""

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from . import common as C
from .texts import WORDS


def block_fixed():
    """A fixed stone block, 32 x 32 points: it matches the shaft rock but is cut square."""
    s = 64
    img = C.new(s, s)
    outer = C.rrect_mask((s, s), (0, 0, s, s), 9)
    C.mask_fill(img, outer, (58, 46, 50))
    inner = C.rrect_mask((s, s), (3, 3, s - 3, s - 3), 7)
    C.mask_fill(img, inner, C.vgradient(s, s, [(0, (196, 178, 160)), (1, (128, 108, 96))]))
    face = C.rrect_mask((s, s), (8, 8, s - 8, s - 9), 5)
    C.mask_fill(img, face, C.vgradient(s, s, [(0, (176, 156, 138)), (1, (150, 128, 112))]))
    d = ImageDraw.Draw(img)
    d.line([(14, 22), (24, 30), (22, 40)], fill=(110, 90, 82, 255), width=2)
    d.line([(40, 44), (48, 38)], fill=(110, 90, 82, 255), width=2)
    d.ellipse([40, 16, 46, 22], fill=(122, 102, 92, 255))
    d.line([(10, 9), (s - 12, 9)], fill=(232, 218, 200, 200), width=2)
    return img


def block_moving():
    """A sliding steel block with arrows that say it moves sideways."""
    s = 64
    img = C.new(s, s)
    outer = C.rrect_mask((s, s), (0, 0, s, s), 9)
    C.mask_fill(img, outer, (20, 40, 70))
    inner = C.rrect_mask((s, s), (3, 3, s - 3, s - 3), 7)
    C.mask_fill(img, inner, C.vgradient(s, s, [(0, (255, 200, 80)), (0.5, (244, 150, 30)), (1, (196, 96, 16))]))
    plate = C.rrect_mask((s, s), (9, 18, s - 9, s - 18), 5)
    C.mask_fill(img, plate, (40, 60, 96))
    arrows = C.new(s, s)
    d = ImageDraw.Draw(arrows)
    d.polygon([(12, 32), (22, 23), (22, 41)], fill=(255, 255, 255, 255))
    d.polygon([(52, 32), (42, 23), (42, 41)], fill=(255, 255, 255, 255))
    d.rectangle([22, 29, 42, 35], fill=(255, 255, 255, 255))
    img.alpha_composite(arrows)
    for (x, y) in ((9, 9), (s - 9, 9), (9, s - 9), (s - 9, s - 9)):
        d2 = ImageDraw.Draw(img)
        d2.ellipse([x - 3, y - 3, x + 3, y + 3], fill=(120, 64, 10, 255))
        d2.ellipse([x - 2, y - 2, x + 1, y + 1], fill=(255, 230, 170, 255))
    gl = C.rrect_mask((s, s), (6, 5, s - 6, 16), 4)
    C.mask_fill(img, gl, (255, 255, 255, 90))
    return img


def needle():
    """Four steel spikes on a plate, 8 x 64 points; the plate stands against the wall on the left."""
    w, h = 16, 128
    ss = 4
    img = C.new(w * ss, h * ss)
    d = ImageDraw.Draw(img)
    n = 4
    step = h / n
    for i in range(n):
        y0 = i * step
        tip = (w - 0.6, y0 + step / 2)
        body = [(2, y0 + 1.5), tip, (2, y0 + step - 1.5)]
        d.polygon([(x * ss, y * ss) for x, y in body], fill=(40, 34, 52, 255))
        inner = [(3.4, y0 + 4.5), (w - 3.2, y0 + step / 2), (3.4, y0 + step - 4.5)]
        d.polygon([(x * ss, y * ss) for x, y in inner], fill=(132, 140, 166, 255))
        hi = [(3.4, y0 + 4.5), (w - 3.2, y0 + step / 2), (3.4, y0 + step / 2)]
        d.polygon([(x * ss, y * ss) for x, y in hi], fill=(220, 226, 242, 255))
        red = [(w - 6, y0 + step / 2 - 1.6), (w - 2.4, y0 + step / 2), (w - 6, y0 + step / 2 + 1.6)]
        d.polygon([(x * ss, y * ss) for x, y in red], fill=(230, 40, 60, 255))
    d.rectangle([0, 0, 3.4 * ss, h * ss], fill=(40, 34, 52, 255))
    d.rectangle([0.8 * ss, 0, 2.2 * ss, h * ss], fill=(120, 124, 150, 255))
    return img.reduce(ss)


def ground():
    """Meadow and soil, 320 x 140 points; its top edge is the ground line under the shaft."""
    w, h = 640, 280
    rng = C.Rng(31)
    img = C.new(w, h, C.rgba((132, 92, 62)))
    soil = C.vgradient(w, h, [(0, (150, 104, 68)), (1, (96, 64, 46))])
    img.alpha_composite(soil)
    d = ImageDraw.Draw(img)
    for _ in range(110):
        x, y = rng.uniform(0, w), rng.uniform(40, h)
        r = rng.uniform(3, 9)
        col = C.shade((150, 112, 84), rng.uniform(-0.3, 0.2))
        d.ellipse([x - r, y - r * 0.7, x + r, y + r * 0.7], fill=C.rgba(col))
        d.arc([x - r, y - r * 0.7, x + r, y + r * 0.7], 200, 330, fill=(196, 160, 124, 255), width=2)
    grass = C.new(w, h)
    gd = ImageDraw.Draw(grass)
    gd.rectangle([0, 0, w, 30], fill=C.rgba((92, 184, 72)))
    x = 0
    while x < w:
        r = rng.uniform(10, 18)
        gd.ellipse([x - r, 30 - r * 0.6, x + r, 30 + r * 0.9], fill=C.rgba((92, 184, 72)))
        x += r * 1.3
    gd.rectangle([0, 0, w, 8], fill=C.rgba((140, 220, 96)))
    x = 0
    while x < w:
        r = rng.uniform(8, 14)
        gd.ellipse([x - r, 8 - r * 0.5, x + r, 8 + r * 0.7], fill=C.rgba((140, 220, 96)))
        x += r * 1.2
    for _ in range(60):
        gx = rng.uniform(0, w)
        gy = rng.uniform(4, 24)
        gd.line([(gx, gy + 8), (gx + rng.uniform(-4, 4), gy)], fill=(196, 244, 140, 255), width=2)
    img.alpha_composite(grass)
    for _ in range(14):
        fx, fy = rng.uniform(10, w - 10), rng.uniform(10, 26)
        col = rng.choice([(255, 255, 255), (255, 230, 90), (255, 150, 190)])
        for k in range(5):
            a = k * math.pi * 2 / 5
            d.ellipse([fx + 4 * math.cos(a) - 3, fy + 4 * math.sin(a) - 3, fx + 4 * math.cos(a) + 3,
                       fy + 4 * math.sin(a) + 3], fill=C.rgba(col))
        d.ellipse([fx - 2.5, fy - 2.5, fx + 2.5, fy + 2.5], fill=(250, 190, 40, 255))
    return img


def goal(lang):
    """The time-attack finish line: a chequered band across the shaft with a plate."""
    w, h = 640, 80
    img = C.new(w, h)
    band_y0, band_y1 = 26, 54
    sq = 14
    d = ImageDraw.Draw(img)
    d.rectangle([0, band_y0 - 3, w, band_y1 + 3], fill=C.rgba(C.INK))
    for i in range(0, w // sq + 1):
        for j in range(2):
            col = (255, 255, 255) if (i + j) % 2 == 0 else (30, 30, 40)
            d.rectangle([i * sq, band_y0 + j * sq, i * sq + sq - 1, band_y0 + j * sq + sq - 1], fill=C.rgba(col))
    pw = 220
    plate = C.glossy_rrect((w, h), (w / 2 - pw / 2, 4, w / 2 + pw / 2, h - 4), 18, C.BUTTON_COLOURS["red"], edge=4)
    img.alpha_composite(plate)
    f = C.fit_font(WORDS["goal"][lang], C.ui_font_kind(lang), 46, pw - 40, 50, stroke=3)
    C.draw_text(img, (w / 2, h / 2 + 1), WORDS["goal"][lang], f, C.rgba(C.WHITE), stroke=3,
                stroke_fill=C.rgba((120, 16, 24)), bold=1 if lang == "ja" else 0)
    return img


def die_arrow():
    """The death mark: an arrow pointing at its bottom-left corner, where the hero was lost."""
    s = 96
    ss = 4
    img = C.new(s * ss, s * ss)
    d = ImageDraw.Draw(img)
    k = ss
    # Arrow from the badge (top right) down to the corner.
    shaft = [(14, 4), (50, 40), (44, 46), (8, 10)]
    head = [(2, 2), (30, 6), (6, 30)]
    for pts, col, grow in ((shaft, C.INK, 4), (head, C.INK, 4)):
        cx = sum(p[0] for p in pts) / len(pts)
        cy = sum(p[1] for p in pts) / len(pts)
        big = [(cx + (x - cx) * 1.0 + (grow if x > cx else -grow), cy + (y - cy) * 1.0 + (grow if y > cy else -grow))
               for x, y in pts]
        d.polygon([(x * k, (s - y) * k) for x, y in big], fill=C.rgba(col))
    d.polygon([(x * k, (s - y) * k) for x, y in shaft], fill=(255, 70, 70, 255))
    d.polygon([(x * k, (s - y) * k) for x, y in head], fill=(255, 70, 70, 255))
    img = img.reduce(ss)
    badge = C.new(s, s)
    cx, cy, r = 66, 30, 26
    m = C.ellipse_mask((s, s), (cx - r, cy - r, cx + r, cy + r))
    C.mask_fill(badge, m, C.INK)
    m2 = C.ellipse_mask((s, s), (cx - r + 4, cy - r + 4, cx + r - 4, cy + r - 4))
    C.mask_fill(badge, m2, C.vgradient(s, s, [(0, (255, 120, 110)), (0.6, (220, 40, 50))]))
    bd = ImageDraw.Draw(badge)
    for a, b in (((cx - 10, cy - 10), (cx + 10, cy + 10)), ((cx - 10, cy + 10), (cx + 10, cy - 10))):
        bd.line([a, b], fill=(255, 255, 255, 255), width=6)
    img.alpha_composite(badge)
    return img


def jump_button(lang, down):
    """The touch pad at the bottom of the play screen, 300 x 92 points; touches below 150 jump."""
    w, h = 600, 184
    img = C.new(w, h)
    pad = C.rrect_mask((w, h), (8, 40, w - 8, h - 6), 60)
    C.mask_fill(img, pad, (20, 40, 90, 96 if not down else 130))
    ring = C.rrect_mask((w, h), (8, 40, w - 8, h - 6), 60)
    inner = C.rrect_mask((w, h), (13, 45, w - 13, h - 11), 55)
    C.mask_fill(img, ImageChops.subtract(ring, inner), (255, 255, 255, 150))
    cx, cy, r = w / 2, h / 2 + 4, 78
    colours = C.BUTTON_COLOURS["orange"]
    btn = C.new(w, h)
    off = 4 if down else 0
    m = C.ellipse_mask((w, h), (cx - r, cy - r + off, cx + r, cy + r + off))
    btn.alpha_composite(C.soft_shadow(m, (0, 5), 4, 120, (60, 20, 0)))
    C.mask_fill(btn, m, colours[2])
    m2 = C.ellipse_mask((w, h), (cx - r + 5, cy - r + 5 + off, cx + r - 5, cy + r - 5 + off))
    top, mid = (colours[0], colours[1]) if not down else (C.shade(colours[0], -0.2), C.shade(colours[1], -0.2))
    C.mask_fill(btn, m2, C.vgradient(w, h, [((cy - r) / h, top), ((cy + r) / h, mid)]))
    gl = C.ellipse_mask((w, h), (cx - r * 0.7, cy - r * 0.88 + off, cx + r * 0.7, cy - r * 0.05 + off))
    C.mask_fill(btn, gl, (255, 255, 255, 70))
    d = ImageDraw.Draw(btn)
    for k, yy in enumerate((cy - 40 + off, cy - 16 + off)):
        d.line([(cx - 26, yy + 18), (cx, yy), (cx + 26, yy + 18)], fill=(255, 255, 255, 255), width=9,
               joint="curve")
    img.alpha_composite(btn)
    word = WORDS["jump"][lang]
    f = C.fit_font(word, C.ui_font_kind(lang), 30, r * 1.5, 34, stroke=3)
    C.draw_text(img, (cx, cy + 36 + off), word, f, C.rgba(C.WHITE), stroke=3, stroke_fill=C.rgba(colours[2]),
                bold=1 if lang == "ja" else 0)
    # Chevrons at the sides say the whole pad is live.
    for sx in (110, w - 110):
        for k in range(2):
            yy = cy - 4 + k * 22 - 22
            d2 = ImageDraw.Draw(img)
            d2.line([(sx - 18, yy + 14), (sx, yy), (sx + 18, yy + 14)], fill=(255, 255, 255, 200 - 60 * k), width=6,
                    joint="curve")
    return img


def mode_badge(lang, mode):
    """The small mode label above the height display, 96 x 18 points."""
    w, h = 192, 36
    colours = {1: C.BUTTON_COLOURS["blue"], 2: C.BUTTON_COLOURS["red"], 3: C.BUTTON_COLOURS["green"]}[mode]
    img = C.glossy_rrect((w, h), (2, 2, w - 2, h - 3), 15, colours, edge=3, gloss=False)
    word = WORDS["mode%d" % mode][lang]
    f = C.fit_font(word, C.ui_font_kind(lang), 22, w - 24, 26, stroke=2)
    C.draw_text(img, (w / 2, h / 2), word, f, C.rgba(C.WHITE), stroke=2, stroke_fill=C.rgba(colours[2]),
                bold=1 if lang == "ja" else 0)
    return img


def jump_effect():
    """A puff and speed lines under the hero at each kick; it grows from 0.4 to 0.8."""
    w, h = 128, 64
    ss = 4
    img = C.new(w * ss, h * ss)
    d = ImageDraw.Draw(img)
    for (cx, cy, r) in ((40, 44, 17), (64, 48, 21), (88, 44, 17), (52, 34, 14), (76, 34, 14)):
        d.ellipse([(cx - r) * ss, (cy - r) * ss, (cx + r) * ss, (cy + r) * ss], fill=(255, 255, 255, 235))
    for i, a in enumerate((-150, -120, -60, -30)):
        rad = math.radians(a)
        x0, y0 = 64 + 44 * math.cos(rad), 46 + 40 * math.sin(rad)
        x1, y1 = 64 + 60 * math.cos(rad), 46 + 54 * math.sin(rad)
        d.line([(x0 * ss, y0 * ss), (x1 * ss, y1 * ss)], fill=(255, 255, 255, 220), width=4 * ss)
    img = img.reduce(ss)
    edge = img.getchannel("A").filter(ImageFilter.MaxFilter(3))
    back = Image.new("RGBA", img.size, (150, 190, 235, 0))
    back.putalpha(edge.point(lambda v: v * 160 // 255))
    back.alpha_composite(img)
    return back


def frames_lang(lang):
    return {
        "game_goal.png": goal(lang),
        "game_btn_jump_u.png": jump_button(lang, False),
        "game_btn_jump_d.png": jump_button(lang, True),
        "game_mode_1.png": mode_badge(lang, 1),
        "game_mode_2.png": mode_badge(lang, 2),
        "game_mode_3.png": mode_badge(lang, 3),
    }


def frames_shared():
    return {
        "game_block1.png": block_fixed(),
        "game_block2.png": block_moving(),
        "game_needle.png": needle(),
        "game_ground.png": ground(),
        "game_die_arrow.png": die_arrow(),
        "game_human_jump_eff.png": jump_effect(),
    }
