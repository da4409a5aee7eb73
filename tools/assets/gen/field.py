"""Pictures of the play field: blocks, the needle, the ground, the goal line, the death mark,
the jump button, the mode badges and the kick effect."""

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from . import common as C
from .texts import WORDS


def block_fixed():
    """A fixed stone block, 32 x 32 points: it matches the shaft rock but is cut square. A clear
    pixel runs round it so its sides are smoothed like its corners."""
    s = 64
    img = C.new(s, s)
    outer = C.rrect_mask((s, s), (1, 1, s - 1, s - 1), 8)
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
    """A sliding steel block with arrows that say it moves sideways; a clear pixel runs round it."""
    s = 64
    img = C.new(s, s)
    outer = C.rrect_mask((s, s), (1, 1, s - 1, s - 1), 8)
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
    """Four spikes on a plate, 8 x 64 points; the plate stands against the wall on the left.

    The spikes are hot red with a white lit edge inside a dark outline, so they stand out both
    from the grey rock and from the blue sky; the plate is hazard yellow. The plate's ends are
    rounded off inside the picture (needles never stack)."""
    w, h = 16, 128
    ss = 4
    k = ss
    img = C.new(w * ss, h * ss)
    d = ImageDraw.Draw(img)
    n = 4
    step = h / n

    def poly(pts, col):
        d.polygon([(x * k, y * k) for x, y in pts], fill=col)

    for i in range(n):
        y0 = i * step
        mid = y0 + step / 2
        # As long and as broad as the picture allows: on the hard mode's tan sky a small red
        # spike was easy to miss.
        # (Ends of the row keep off the picture's top and bottom, where it would be cut square.)
        top = 1.2 if i == 0 else 0.5
        bottom = 1.2 if i == n - 1 else 0.5
        poly([(2, y0 + top), (15.0, mid), (2, y0 + step - bottom)], C.rgba(C.INK))
        poly([(3.2, y0 + 2.6), (13.1, mid), (3.2, y0 + step - 2.6)], C.rgba((226, 16, 40)))
        # The upper flank catches the light.
        poly([(3.2, y0 + 2.6), (13.1, mid), (3.2, mid - 1.2)], C.rgba((255, 96, 80)))
        poly([(3.2, y0 + 2.6), (13.1, mid), (11.9, mid - 0.2), (3.2, y0 + 4.6)], (255, 240, 226, 255))
    d.rounded_rectangle([-4 * k, 1 * k, 5.6 * k, (h - 1) * k - 1], radius=3 * k, fill=C.rgba(C.INK))
    plate = Image.new("L", img.size, 0)
    ImageDraw.Draw(plate).rounded_rectangle([-4 * k, 2.4 * k, 4.2 * k, (h - 2.4) * k], radius=2 * k, fill=255)
    stripes = Image.new("RGBA", img.size, C.rgba((255, 204, 40)))
    sd = ImageDraw.Draw(stripes)
    for j in range(0, h + 12, 12):
        sd.polygon([(0, (j + 2.4) * k), (4.2 * k, (j - 1.8) * k), (4.2 * k, (j + 2.2) * k), (0, (j + 6.4) * k)],
                   fill=C.rgba((60, 46, 30)))
    C.mask_fill(img, plate, stripes)
    return img.reduce(ss)


# The ground body's top edge (y = 0) lies this many pixels under the picture's top, which the
# play field puts 16 points above it: the grass surface is where the ball comes to rest, and only
# blades and flowers stand above it.
GROUND_LINE = 32


def ground():
    """Meadow and soil, 320 x 140 points; the grass surface is at GROUND_LINE."""
    w, h = 640, 280
    g = GROUND_LINE
    rng = C.Rng(31)
    img = C.new(w, h)
    soil = C.vgradient(w, h - g, [(0, (150, 104, 68)), (1, (96, 64, 46))])
    img.alpha_composite(soil, (0, g))
    d = ImageDraw.Draw(img)
    for _ in range(110):
        x, y = rng.uniform(0, w), rng.uniform(g + 40, h + 4)
        r = rng.uniform(3, 9)
        col = C.shade((150, 112, 84), rng.uniform(-0.3, 0.2))
        d.ellipse([x - r, y - r * 0.7, x + r, y + r * 0.7], fill=C.rgba(col))
        d.arc([x - r, y - r * 0.7, x + r, y + r * 0.7], 200, 330, fill=(196, 160, 124, 255), width=2)
    grass = C.new(w, h)
    gd = ImageDraw.Draw(grass)
    dark, mid, light, tip = (62, 150, 58), (92, 184, 72), (140, 220, 96), (196, 244, 140)
    # Blades standing above the surface, behind the ball.
    for _ in range(150):
        bx = rng.uniform(-4, w + 4)
        bh = rng.uniform(6, 20)
        lean = rng.uniform(-5, 5)
        col = rng.choice([dark, mid, light])
        gd.polygon([(bx - 2.5, g + 2), (bx + lean, g - bh), (bx + 2.5, g + 2)], fill=C.rgba(col))
    gd.rectangle([0, g, w, g + 30], fill=C.rgba(mid))
    x = 0
    while x < w:
        r = rng.uniform(10, 18)
        gd.ellipse([x - r, g + 30 - r * 0.6, x + r, g + 30 + r * 0.9], fill=C.rgba(mid))
        x += r * 1.3
    gd.rectangle([0, g, w, g + 8], fill=C.rgba(light))
    x = 0
    while x < w:
        r = rng.uniform(8, 14)
        gd.ellipse([x - r, g + 8 - r * 0.3, x + r, g + 8 + r * 0.7], fill=C.rgba(light))
        x += r * 1.2
    for _ in range(60):
        gx = rng.uniform(0, w)
        gy = rng.uniform(g + 4, g + 24)
        gd.line([(gx, gy + 8), (gx + rng.uniform(-4, 4), gy)], fill=C.rgba(tip), width=2)
    # A lit line on the surface itself, where the ball stands.
    gd.line([(0, g), (w, g)], fill=C.rgba(tip), width=2)
    img.alpha_composite(grass)
    for _ in range(14):
        fx, fy = rng.uniform(10, w - 10), rng.uniform(g - 14, g + 14)
        col = rng.choice([(255, 255, 255), (255, 230, 90), (255, 150, 190)])
        if fy < g:
            d.line([(fx, fy), (fx + rng.uniform(-2, 2), g + 2)], fill=C.rgba(dark), width=2)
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
                stroke_fill=C.rgba((120, 16, 24)), bold=C.ui_bold(lang))
    return img


def die_arrow():
    """The death mark: a red cross badge with an arrow whose tip points at the picture's
    bottom-left corner from 20 pixels off it.

    The play field puts that corner 4 points up and right of the hero's centre (mirrored to suit),
    so the tip stands just outside the 16-point ball and the whole arrow, outline included, lies
    inside the picture."""
    s = 96
    k = 4
    tip = (20, s - 20)
    u = (1 / math.sqrt(2), -1 / math.sqrt(2))       # from the tip back towards the badge
    n = (-u[1], u[0])
    head_len, head_half, shaft_half = 26, 15, 6
    bx, by = tip[0] + u[0] * head_len, tip[1] + u[1] * head_len
    badge_c, badge_r = (66, 30), 24
    ex, ey = badge_c[0] - u[0] * 10, badge_c[1] - u[1] * 10
    head = [tip, (bx + n[0] * head_half, by + n[1] * head_half), (bx - n[0] * head_half, by - n[1] * head_half)]
    shaft = [(bx + n[0] * shaft_half - u[0] * 2, by + n[1] * shaft_half - u[1] * 2), (ex + n[0] * shaft_half, ey + n[1] * shaft_half),
             (ex - n[0] * shaft_half, ey - n[1] * shaft_half), (bx - n[0] * shaft_half - u[0] * 2, by - n[1] * shaft_half - u[1] * 2)]
    arrow = C.new(s * k, s * k)
    ad = ImageDraw.Draw(arrow)
    for pts in (head, shaft):
        ad.polygon([(x * k, y * k) for x, y in pts], fill=(255, 255, 255, 255))
    shape = arrow.getchannel("A").reduce(k)
    img = C.new(s, s)
    C.mask_fill(img, shape.filter(ImageFilter.MaxFilter(7)), C.WHITE)
    C.mask_fill(img, shape.filter(ImageFilter.MaxFilter(5)), C.INK)
    C.mask_fill(img, shape, C.vgradient(s, s, [(0.3, (255, 110, 96)), (1, (214, 28, 44))]))
    # The badge: ink ring, white ring, red disc, white cross.
    cx, cy = badge_c
    for r, fill in ((badge_r, C.INK), (badge_r - 3, C.WHITE), (badge_r - 6, None)):
        m = C.ellipse_mask((s, s), (cx - r, cy - r, cx + r, cy + r))
        C.mask_fill(img, m, fill if fill else C.vgradient(s, s, [(0, (255, 120, 110)), (0.6, (220, 40, 50))]))
    cross = C.new(s * k, s * k)
    cd = ImageDraw.Draw(cross)
    for a, b in (((cx - 8, cy - 8), (cx + 8, cy + 8)), ((cx - 8, cy + 8), (cx + 8, cy - 8))):
        cd.line([(a[0] * k, a[1] * k), (b[0] * k, b[1] * k)], fill=(255, 255, 255, 255), width=6 * k)
    img.alpha_composite(cross.reduce(k))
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
                bold=C.ui_bold(lang))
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
                bold=C.ui_bold(lang))
    return img


def jump_effect():
    """A puff and speed lines under the hero at each kick; it grows from 0.4 to 0.8."""
    w, h = 128, 64
    ss = 4
    img = C.new(w * ss, h * ss)
    d = ImageDraw.Draw(img)
    # The puff and the lines stay two pixels inside the picture (with the glow, one).
    for (cx, cy, r) in ((40, 42, 16), (64, 43, 18), (88, 42, 16), (52, 33, 13), (76, 33, 13)):
        d.ellipse([(cx - r) * ss, (cy - r) * ss, (cx + r) * ss, (cy + r) * ss], fill=(255, 255, 255, 235))
    for i, a in enumerate((-150, -120, -60, -30)):
        rad = math.radians(a)
        x0, y0 = 64 + 40 * math.cos(rad), 44 + 30 * math.sin(rad)
        x1, y1 = 64 + 56 * math.cos(rad), 44 + 38 * math.sin(rad)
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
