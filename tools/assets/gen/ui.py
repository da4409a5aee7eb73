"""Menus and widgets: buttons, icons, panels, the title, mode select, how-to and rank badges."""

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from . import common as C
from . import hero
from .texts import WORDS

BTN_W, BTN_H = 420, 92        # 210 x 46 points
START_W, START_H = 480, 112   # 240 x 56 points
ICON = 104                    # 52 points
PAUSE_ICON = 80               # 40 points
ICON_GAP = 22                 # pixels between a button's icon and its words, at the least


def _bold(lang):
    return C.ui_bold(lang)


def button(lang, word, colour, pressed, size=(BTN_W, BTN_H), sub=None, icon=None, font_size=44):
    w, h = size
    colours = C.BUTTON_COLOURS[colour]
    off = 4 if pressed else 0
    img = C.new(w, h)
    body = C.glossy_rrect((w, h - 6), (4, 2 + off, w - 4, h - 8 + off), (h - 10) / 2, colours, edge=4,
                          pressed=pressed)
    img.alpha_composite(body, (0, 0))
    text_x = w / 2
    avail = w - 70
    if icon is not None:
        icon_img = icon(int(h * 0.62))
        img.alpha_composite(icon_img, (int(30), int((h - 6) / 2 - icon_img.height / 2 + off)))
        text_x = w / 2 + icon_img.width * 0.42
        avail = w - icon_img.width - 80
    kind = C.ui_font_kind(lang)
    cy = (h - 6) / 2 + off
    # Words keep as clear of the icon as a short word does of the button's end: a long word is
    # moved right (and made smaller if it must) rather than run up against the icon.
    left = (30 + icon_img.width + ICON_GAP) if icon is not None else 40
    right = w - 34

    def place(txt, fnt, stroke):
        tw = C.text_size(txt, fnt, stroke)[0]
        return min(max(text_x, left + tw / 2), right - tw / 2)

    if sub:
        f = C.fit_font(word, kind, font_size * 0.8, min(avail, right - left), h * 0.42, stroke=3)
        fs = C.fit_font(sub, kind, font_size * 0.46, min(avail, right - left), h * 0.26, stroke=2)
        C.draw_text(img, (place(word, f, 3), cy - h * 0.1), word, f, C.rgba(C.WHITE), stroke=3,
                    stroke_fill=C.rgba(colours[2]), bold=_bold(lang))
        # The sub line as heavy in every language: the Japanese and Korean faces get their extra
        # weight, as the words above do.
        C.draw_text(img, (place(sub, fs, 2), cy + h * 0.24), sub, fs, C.rgba((255, 250, 220)), stroke=2,
                    stroke_fill=C.rgba(colours[2]), bold=_bold(lang))
    else:
        f = C.fit_font(word, kind, font_size, min(avail, right - left), h * 0.5, stroke=3)
        C.draw_text(img, (place(word, f, 3), cy), word, f, C.rgba(C.WHITE), stroke=3, stroke_fill=C.rgba(colours[2]),
                    shadow=(0, 3, C.rgba(colours[2], 160)), bold=_bold(lang))
    return img


def _video_icon(s):
    img = C.new(s, s)
    k = 4
    big = C.new(s * k, s * k)
    d = ImageDraw.Draw(big)
    d.rounded_rectangle([2 * k, s * 0.18 * k, s * 0.98 * k, s * 0.82 * k], radius=s * 0.14 * k,
                        fill=(255, 255, 255, 255))
    d.polygon([(s * 0.4 * k, s * 0.33 * k), (s * 0.72 * k, s * 0.5 * k), (s * 0.4 * k, s * 0.67 * k)],
              fill=C.rgba(C.BUTTON_COLOURS["pink"][2]))
    img.alpha_composite(big.reduce(k))
    return img


def _arrow_icon(s):
    img = C.new(s * 4, s * 4)
    d = ImageDraw.Draw(img)
    k = 4
    d.arc([s * 0.12 * k, s * 0.12 * k, s * 0.88 * k, s * 0.88 * k], 40, 320, fill=(255, 255, 255, 255),
          width=int(s * 0.16 * k))
    d.polygon([(s * 0.66 * k, s * 0.02 * k), (s * 0.98 * k, s * 0.3 * k), (s * 0.6 * k, s * 0.42 * k)],
              fill=(255, 255, 255, 255))
    return img.reduce(4)


def _play_icon(s):
    img = C.new(s * 4, s * 4)
    d = ImageDraw.Draw(img)
    k = 4
    d.polygon([(s * 0.22 * k, s * 0.1 * k), (s * 0.9 * k, s * 0.5 * k), (s * 0.22 * k, s * 0.9 * k)],
              fill=(255, 255, 255, 255))
    return img.reduce(4)


def _home_icon(s):
    img = C.new(s * 4, s * 4)
    d = ImageDraw.Draw(img)
    k = 4
    d.polygon([(s * 0.5 * k, s * 0.08 * k), (s * 0.95 * k, s * 0.5 * k), (s * 0.05 * k, s * 0.5 * k)],
              fill=(255, 255, 255, 255))
    d.rectangle([s * 0.18 * k, s * 0.45 * k, s * 0.82 * k, s * 0.92 * k], fill=(255, 255, 255, 255))
    return img.reduce(4)


def _list_icon(s):
    img = C.new(s * 4, s * 4)
    d = ImageDraw.Draw(img)
    k = 4
    for i in range(3):
        y = s * (0.2 + 0.3 * i) * k
        d.ellipse([s * 0.04 * k, y - s * 0.09 * k, s * 0.22 * k, y + s * 0.09 * k], fill=(255, 255, 255, 255))
        d.rounded_rectangle([s * 0.32 * k, y - s * 0.08 * k, s * 0.96 * k, y + s * 0.08 * k], radius=s * 0.08 * k,
                            fill=(255, 255, 255, 255))
    return img.reduce(4)


def buttons(lang):
    out = {}
    rows = [
        ("cmm_btn_start", "start", "orange", (START_W, START_H), None, _play_icon, 50),
        ("cmm_btn_mode", "mode", "purple", (BTN_W, BTN_H), None, _list_icon, 40),
        ("cmm_btn_retry", "retry", "green", (BTN_W, BTN_H), None, _arrow_icon, 42),
        ("cmm_btn_retry_st", "retry", "orange", (BTN_W, BTN_H), None, _arrow_icon, 42),
        ("cmm_btn_resume", "resume", "blue", (BTN_W, BTN_H), None, _play_icon, 42),
        ("cmm_btn_continue_ads", "continue", "pink", (BTN_W, BTN_H), "continue_sub", _video_icon, 44),
        ("cmm_btn_top", "top", "slate", (BTN_W, BTN_H), None, _home_icon, 42),
    ]
    for name, word, colour, size, sub, icon, fs in rows:
        for state, pressed in (("u", False), ("d", True)):
            out["%s_%s.png" % (name, state)] = button(lang, WORDS[word][lang], colour, pressed, size,
                                                      WORDS[sub][lang] if sub else None, icon, fs)
    return out


# --- round icons -------------------------------------------------------------------------------

def _icon_base(pressed, size=ICON, colour=None):
    s = size
    img = C.new(s, s)
    m = C.ellipse_mask((s, s), (3, 2, s - 3, s - 6))
    img.alpha_composite(C.soft_shadow(m, (0, 4), 3, 110, (10, 30, 70)))
    C.mask_fill(img, m, C.INK)
    m2 = C.ellipse_mask((s, s), (8, 7, s - 8, s - 11))
    top, bot = ((255, 255, 255), (206, 224, 246)) if colour is None else (colour[0], colour[1])
    if pressed:
        top, bot = C.shade(top, -0.16), C.shade(bot, -0.16)
    C.mask_fill(img, m2, C.vgradient(s, s, [(0.1, top), (0.9, bot)]))
    gl = C.ellipse_mask((s, s), (s * 0.22, s * 0.1, s * 0.78, s * 0.42))
    C.mask_fill(img, gl, (255, 255, 255, 90))
    return img


def _glyph_layer(s, fn, colour=C.INK):
    k = 4
    big = C.new(s * k, s * k)
    fn(ImageDraw.Draw(big), s * k, C.rgba(colour))
    return big.reduce(k)


def _speaker(d, S, col):
    d.rectangle([S * 0.24, S * 0.4, S * 0.36, S * 0.58], fill=col)
    d.polygon([(S * 0.34, S * 0.4), (S * 0.5, S * 0.26), (S * 0.5, S * 0.72), (S * 0.34, S * 0.58)], fill=col)


def _waves(d, S, col):
    for i, r in enumerate((0.12, 0.22)):
        d.arc([S * (0.5 - r), S * (0.49 - r), S * (0.5 + r), S * (0.49 + r)], -50, 50, fill=col,
              width=int(S * 0.05))


def _cross(d, S, col):
    w = int(S * 0.06)
    d.line([(S * 0.58, S * 0.38), (S * 0.76, S * 0.58)], fill=col, width=w)
    d.line([(S * 0.58, S * 0.58), (S * 0.76, S * 0.38)], fill=col, width=w)


def _question(d, S, col):
    fnt = C.font("latin_bold", S * 0.56)
    d.text((S * 0.5, S * 0.47), "?", font=fnt, fill=col, anchor="mm")


def _trophy(d, S, col):
    d.pieslice([S * 0.3, S * 0.14, S * 0.7, S * 0.6], 0, 180, fill=col)
    d.rectangle([S * 0.3, S * 0.2, S * 0.7, S * 0.38], fill=col)
    w = int(S * 0.05)
    d.arc([S * 0.2, S * 0.24, S * 0.38, S * 0.44], 90, 270, fill=col, width=w)
    d.arc([S * 0.62, S * 0.24, S * 0.8, S * 0.44], 270, 90, fill=col, width=w)
    d.rectangle([S * 0.46, S * 0.56, S * 0.54, S * 0.68], fill=col)
    d.rounded_rectangle([S * 0.34, S * 0.66, S * 0.66, S * 0.75], radius=S * 0.02, fill=col)


def _pause(d, S, col):
    d.rounded_rectangle([S * 0.33, S * 0.28, S * 0.45, S * 0.66], radius=S * 0.03, fill=col)
    d.rounded_rectangle([S * 0.55, S * 0.28, S * 0.67, S * 0.66], radius=S * 0.03, fill=col)


def _share_and(d, S, col):
    pts = [(S * 0.64, S * 0.28), (S * 0.36, S * 0.47), (S * 0.64, S * 0.66)]
    w = int(S * 0.05)
    d.line([pts[0], pts[1], pts[2]], fill=col, width=w)
    for (x, y) in pts:
        r = S * 0.085
        d.ellipse([x - r, y - r, x + r, y + r], fill=col)


def _share_ios(d, S, col):
    w = int(S * 0.05)
    d.line([(S * 0.36, S * 0.42), (S * 0.3, S * 0.42), (S * 0.3, S * 0.72), (S * 0.7, S * 0.72), (S * 0.7, S * 0.42),
            (S * 0.64, S * 0.42)], fill=col, width=w, joint="curve")
    d.line([(S * 0.5, S * 0.2), (S * 0.5, S * 0.56)], fill=col, width=w)
    d.polygon([(S * 0.38, S * 0.32), (S * 0.5, S * 0.18), (S * 0.62, S * 0.32)], fill=col)


def _shield(d, S, col):
    d.polygon([(S * 0.5, S * 0.18), (S * 0.72, S * 0.27), (S * 0.7, S * 0.5), (S * 0.5, S * 0.76), (S * 0.3, S * 0.5),
               (S * 0.28, S * 0.27)], fill=col)
    w = int(S * 0.05)
    d.line([(S * 0.4, S * 0.45), (S * 0.48, S * 0.54), (S * 0.61, S * 0.37)], fill=(255, 255, 255, 255), width=w,
           joint="curve")


def icon(glyph, pressed, size=ICON, colour=None, glyph_col=C.INK):
    img = _icon_base(pressed, size, colour)
    img.alpha_composite(_glyph_layer(size, glyph, glyph_col))
    return img


def icons():
    out = {}
    for name, g in (("sound", _speaker), ("howto", _question), ("leaderboard", _trophy)):
        for st, p in (("u", False), ("d", True)):
            out["cmm_icon_%s_%s.png" % (name, st)] = icon(g, p)
    for st, p in (("u", False), ("d", True)):
        out["cmm_icon_pause_%s.png" % st] = icon(_pause, p, PAUSE_ICON)
        out["cmm_icon_share_and_%s.png" % st] = icon(_share_and, p, 88, colour=((120, 220, 140), (40, 160, 80)),
                                                     glyph_col=C.WHITE)
    out["cmm_icon_share_u.png"] = icon(_share_ios, False, 88, colour=((120, 190, 255), (40, 120, 230)),
                                       glyph_col=C.WHITE)
    out["cmm_icon_sound_on.png"] = _glyph_layer(ICON, _waves, (40, 150, 240))
    out["cmm_icon_sound_off.png"] = _glyph_layer(ICON, _cross, (226, 50, 60))
    return out


def policy_icons():
    return {"cmm_icon_policy_%s.png" % st: icon(_shield, p) for st, p in (("u", False), ("d", True))}


def indicator():
    s = 96
    k = 4
    big = C.new(s * k, s * k)
    d = ImageDraw.Draw(big)
    for i in range(12):
        a = -math.pi / 2 + i * math.pi / 6
        alpha = int(255 * (0.25 + 0.75 * (i / 11)))
        x0, y0 = s / 2 + 18 * math.cos(a), s / 2 + 18 * math.sin(a)
        x1, y1 = s / 2 + 40 * math.cos(a), s / 2 + 40 * math.sin(a)
        d.line([(x0 * k, y0 * k), (x1 * k, y1 * k)], fill=(255, 255, 255, alpha), width=9 * k)
        for (x, y) in ((x0, y0), (x1, y1)):
            d.ellipse([(x - 4.5) * k, (y - 4.5) * k, (x + 4.5) * k, (y + 4.5) * k], fill=(255, 255, 255, alpha))
    return big.reduce(k)


def times_left(lang):
    w, h = 100, 60
    img = C.new(w, h)
    k = 4
    big = C.new(w * k, h * k)
    d = ImageDraw.Draw(big)
    body = [(4, 6), (w - 18, 6), (w - 3, h / 2), (w - 18, h - 6), (4, h - 6)]
    d.polygon([(x * k, y * k) for x, y in body], fill=C.rgba((120, 16, 24)))
    inner = [(8, 10), (w - 20, 10), (w - 8, h / 2), (w - 20, h - 10), (8, h - 10)]
    d.polygon([(x * k, y * k) for x, y in inner], fill=C.rgba((236, 56, 64)))
    img.alpha_composite(big.reduce(k))
    f = C.fit_font(WORDS["times_left"][lang], C.ui_font_kind(lang), 24, w - 30, 30, stroke=2)
    C.draw_text(img, (w / 2 - 5, h / 2), WORDS["times_left"][lang], f, C.rgba(C.WHITE), stroke=2,
                stroke_fill=C.rgba((120, 16, 24)), bold=_bold(lang))
    return img


# --- panels ------------------------------------------------------------------------------------

def _card(w, h, header_h=0, header_col=None, r=36):
    img = C.new(w, h)
    m = C.rrect_mask((w, h), (6, 6, w - 6, h - 10), r)
    img.alpha_composite(C.soft_shadow(m, (0, 6), 6, 120, (10, 20, 60)))
    C.mask_fill(img, m, C.INK)
    m2 = C.rrect_mask((w, h), (12, 12, w - 12, h - 16), r - 6)
    C.mask_fill(img, m2, C.vgradient(w, h, [(0, (255, 255, 255)), (1, (226, 238, 252))]))
    if header_h:
        hm = ImageChops.multiply(m2, C.rrect_mask((w, h), (0, 0, w, 12 + header_h), 0, ss=1))
        C.mask_fill(img, hm, C.vgradient(w, h, [(0, header_col[0]), ((12 + header_h) / h, header_col[1])]))
    return img


# The pause and result panels rise from the screen's bottom edge: their card's top is 199 points
# above the screen's centre, inside the tablet's 405.8-point frame (the 3:4 device less its ad
# view's slot, the shortest screen the hosts offer), and the card goes on past the picture's
# bottom, 360 points below the centre, lower than any screen's edge (9:20 at most); so no screen
# shows the card cut, from the tablet (its buttons 191 points below the centre at their lowest)
# to the tallest phone (229).
PANEL_TOP = 199               # points above the centre
PANEL_PICTURE_H = 1440        # pixels: 720 points, centred


def _sheet(w, header_h=0, header_col=None, r=36):
    """A card whose top is PANEL_TOP points above the picture's centre and whose body runs past
    the picture's bottom; drawing coordinates (y down, pixels) have 0 at the card's top."""
    h = PANEL_PICTURE_H
    top = h // 2 - PANEL_TOP * C.SCALE
    tall = h - top + 60  # the rounded bottom corners and the shadow fall outside the picture
    card = _card(w, tall, header_h, header_col, r)
    return card, top


def _on_sheet(card, top):
    img = C.new(card.width, PANEL_PICTURE_H)
    img.alpha_composite(card.crop((0, 0, card.width, PANEL_PICTURE_H - top)), (0, top))
    return img


def pause_bg(lang):
    """The pause panel, a card 280 points wide (see _sheet); its buttons sit in its lower half."""
    w = 560
    img, top = _sheet(w, 120, (C.BUTTON_COLOURS["blue"][0], C.BUTTON_COLOURS["blue"][1]))
    word = WORDS["pause"][lang]
    f = C.fit_font(word, C.ui_font_kind(lang), 64, w - 120, 80, stroke=4)
    C.draw_text(img, (w / 2, 76), word, f, C.rgba(C.WHITE), stroke=4, stroke_fill=C.rgba(C.BUTTON_COLOURS["blue"][2]),
                bold=_bold(lang))
    # Below the header, placed from the screen's centre (y down from the card's top, pixels): the
    # face ends 26 points below the centre, clear of the tablet's highest button (33 below).
    centre = PANEL_PICTURE_H // 2 - top
    big = _glyph_layer(200, _pause, (140, 170, 220))
    img.alpha_composite(big, (int(w / 2 - 100), int(centre - 254)))
    face = hero.face_picture(150, "sleepy")
    img.alpha_composite(face, (int(w / 2 - 75), int(centre - 98)))
    return _on_sheet(img, top)


def result_bg(lang):
    """The result panel, a card 300 points wide (see _sheet)."""
    w = 600
    img, top = _sheet(w)
    d = ImageDraw.Draw(img)
    # Pixels from the card's top of a height above the screen's centre (points).
    def y(points):
        return PANEL_PICTURE_H // 2 - top - points * C.SCALE
    # Score area at the top, buttons below the divider.
    area = C.rrect_mask(img.size, (28, y(PANEL_TOP - 15), w - 28, y(30)), 24)
    C.mask_fill(img, area, (234, 244, 255))
    d.line([(48, y(20)), (w - 48, y(20))], fill=C.rgba(C.PANEL_EDGE), width=4)
    cap = WORDS["best"][lang]
    f = C.fit_font(cap, C.ui_font_kind(lang), 26, 120, 30)
    # The best label is right-aligned at x +135 points, 72 to 88 points above the centre.
    C.draw_text(img, (w / 2 + 100, y(80)), cap, f, C.rgba(C.INK_SOFT), anchor="rm", bold=_bold(lang))
    return _on_sheet(img, top)


def _ribbon(w, h, colours, word, lang, font_size):
    """A banner with folded tails, drawn 2 pixels inside the picture on every side."""
    img = C.new(w, h)
    k = 4
    big = C.new(w * k, h * k)
    d = ImageDraw.Draw(big)
    m = 2
    x0, y0, x1, y1 = m, m, w - m, h - m
    bh = y1 - y0
    tail = bh * 0.5
    d.polygon([(x0 * k, (y0 + bh * 0.3) * k), ((x0 + tail) * k, (y0 + bh * 0.3) * k), ((x0 + tail) * k, y1 * k),
               (x0 * k, y1 * k), ((x0 + tail * 0.45) * k, (y0 + bh * 0.65) * k)], fill=C.rgba(colours[2]))
    d.polygon([(x1 * k, (y0 + bh * 0.3) * k), ((x1 - tail) * k, (y0 + bh * 0.3) * k), ((x1 - tail) * k, y1 * k),
               (x1 * k, y1 * k), ((x1 - tail * 0.45) * k, (y0 + bh * 0.65) * k)], fill=C.rgba(colours[2]))
    img.alpha_composite(big.reduce(k))
    body = C.glossy_rrect((w, h), (x0 + tail * 0.6, y0, x1 - tail * 0.6, y0 + bh * 0.84), 10, colours, edge=4)
    img.alpha_composite(body)
    f = C.fit_font(word, C.ui_font_kind(lang), font_size, w - tail * 2 - 24, bh * 0.58, stroke=3)
    C.draw_text(img, (w / 2, y0 + bh * 0.42), word, f, C.rgba(C.WHITE), stroke=3, stroke_fill=C.rgba(colours[2]),
                bold=_bold(lang))
    return img


MODE_COLOURS = {1: "blue", 2: "red", 3: "green"}


def result_modes(lang):
    return {"result_mode_%d.png" % m: _ribbon(256, 60, C.BUTTON_COLOURS[MODE_COLOURS[m]], WORDS["mode%d" % m][lang],
                                             lang, 34) for m in (1, 2, 3)}


def new_record(lang):
    """The new-record burst, 110 x 50 points. The panel centres it 100 points left of its centre,
    so the frame's left 5 points lie outside the 300-point card: the burst keeps 14 points clear
    on that side (and 2 on the others) and sits inside the card's outline."""
    w, h = 220, 100
    img = C.new(w, h)
    left, right, top, bottom = 28, w - 4, 4, h - 4
    cx, cy = (left + right) / 2, (top + bottom) / 2
    rx, ry = (right - left) / 2, (bottom - top) / 2
    burst = C.star_points(cx, cy, 1.0, 0.76, 14, 0)
    burst = [(cx + (x - cx) * rx, cy + (y - cy) * ry) for x, y in burst]
    m = C.poly_mask((w, h), burst)
    C.mask_fill(img, m, (150, 30, 90))
    inner = [(cx + (x - cx) * 0.9, cy + (y - cy) * 0.86) for x, y in burst]
    C.mask_fill(img, C.poly_mask((w, h), inner), C.vgradient(w, h, [(0, (255, 236, 120)), (1, (255, 150, 40))]))
    # The words on one line or, where that makes them larger (a long phrase in a short burst), on
    # two broken at the space.
    word = WORDS["new_record"][lang]
    kind = C.ui_font_kind(lang)
    f = C.fit_font(word, kind, 40, rx * 2 * 0.74, ry * 2 * 0.46, stroke=3)
    lines = [word]
    if " " in word:
        two = word.split(" ", 1)
        gap = 1.02
        f2 = C.fit_font(max(two, key=lambda t: C.text_size(t, f, 3)[0]), kind, 40, rx * 2 * 0.66,
                        ry * 2 * 0.74 / 2 / gap, stroke=3)
        if f2.size > f.size:
            f, lines = f2, two
    C.text_block(img, cx, cy + 1, lines, f, C.rgba(C.WHITE), line_gap=1.02, stroke=3,
                 stroke_fill=C.rgba((200, 40, 100)), bold=_bold(lang))
    return img


RANK_LETTERS = {"01": "E", "02": "D", "03": "C", "04": "B", "05": "A", "06": "S", "07": "SS", "08": "SSS"}
RANK_COLOURS = {
    "01": ((200, 206, 216), (130, 138, 154), (70, 76, 92)),
    "02": ((236, 180, 130), (184, 112, 60), (100, 54, 20)),
    "03": ((150, 230, 150), (60, 170, 80), (20, 90, 40)),
    "04": ((140, 200, 255), (40, 120, 230), (16, 60, 140)),
    "05": ((210, 170, 255), (130, 80, 220), (62, 34, 130)),
    "06": ((255, 236, 130), (236, 170, 20), (130, 80, 0)),
    "07": ((255, 200, 120), (240, 110, 40), (140, 40, 10)),
    "08": ((255, 150, 210), (210, 60, 160), (110, 10, 80)),
}


def rank_badge(code, size):
    s = size
    cols = RANK_COLOURS[code]
    img = C.new(s, s)
    n = 12 if code >= "06" else 8
    outer = C.star_points(s / 2, s / 2, s * 0.48, s * 0.42, n, 0) if code >= "06" else C.circle_points(
        s / 2, s / 2, s * 0.46, 48)
    C.mask_fill(img, C.poly_mask((s, s), outer), cols[2])
    inner = C.circle_points(s / 2, s / 2, s * 0.37, 48)
    C.mask_fill(img, C.poly_mask((s, s), inner), C.vgradient(s, s, [(0.15, cols[0]), (0.85, cols[1])]))
    ring = C.circle_points(s / 2, s / 2, s * 0.31, 48)
    rm = C.poly_mask((s, s), ring)
    ring_line = ImageChops.subtract(rm, rm.filter(ImageFilter.MinFilter(3 if s < 80 else 5)))
    C.mask_fill(img, ring_line, (255, 255, 255, 140))
    gl = C.ellipse_mask((s, s), (s * 0.26, s * 0.16, s * 0.74, s * 0.42))
    C.mask_fill(img, gl, (255, 255, 255, 80))
    letters = RANK_LETTERS[code]
    f = C.fit_font(letters, "latin_bold", s * 0.42, s * 0.56, s * 0.4, stroke=max(1, s // 36))
    C.draw_text(img, (s / 2, s / 2 + s * 0.02), letters, f, C.rgba(C.WHITE), stroke=max(1, s // 36),
                stroke_fill=C.rgba(cols[2]))
    if code == "08":
        crown = [(s * 0.34, s * 0.17), (s * 0.38, s * 0.05), (s * 0.44, s * 0.12), (s * 0.5, s * 0.02),
                 (s * 0.56, s * 0.12), (s * 0.62, s * 0.05), (s * 0.66, s * 0.17)]
        C.mask_fill(img, C.poly_mask((s, s), crown), (255, 214, 40))
    return img


def ranks():
    out = {}
    for code in RANK_LETTERS:
        out["result_rank_%s.png" % code] = rank_badge(code, 128)
        out["mode_rank_%s.png" % code] = rank_badge(code, 56)
    return out


# --- title -------------------------------------------------------------------------------------

def title(lang):
    """The game's logo, 300 x 120 points; the hero peeks out beside the words."""
    w, h = 600, 240
    img = C.new(w, h)
    word = WORDS["title"][lang]
    kind = "latin_bold" if lang == "en" else C.ui_font_kind(lang)
    bold = {"en": 0, "ja": 2, "ko": 2}[lang]
    ball_w = 128
    f = C.fit_font(word, kind, 120, w - ball_w - 30, 110 if lang == "en" else 100, stroke=10 + bold)
    tw = C.text_size(word, f, 10 + bold)[0]
    x0 = (w - (ball_w + 6 + tw)) / 2
    cx, cy = x0 + ball_w + 6 + tw / 2, h * 0.44
    layer = C.new(w, h)
    C.draw_text(layer, (cx, cy + 8), word, f, C.rgba((10, 40, 100)), stroke=12, stroke_fill=C.rgba((10, 40, 100)),
                bold=bold)
    C.draw_text(layer, (cx, cy), word, f, C.rgba(C.WHITE), stroke=10, stroke_fill=C.rgba(C.INK), bold=bold)
    # Warm gradient inside the letters.
    fill_mask = C.new(w, h)
    C.draw_text(fill_mask, (cx, cy), word, f, C.rgba(C.WHITE), bold=bold)
    grad = C.vgradient(w, h, [(0.1, (255, 240, 120)), (0.45, (255, 190, 50)), (0.7, (255, 120, 40))])
    grad.putalpha(fill_mask.getchannel("A"))
    layer.alpha_composite(grad)
    shine = C.new(w, h)
    d = ImageDraw.Draw(shine)
    d.rectangle([0, 0, w, cy - f.size * 0.12], fill=(255, 255, 255, 90))
    shine.putalpha(ImageChops.multiply(shine.getchannel("A"), fill_mask.getchannel("A")))
    layer.alpha_composite(shine)
    img.alpha_composite(layer)
    # The version number stands under the logo's right end (its top 40 points below the logo's
    # centre, its right edge at the logo's): the subtitle keeps clear of x > 495 px.
    sub = WORDS["title_sub"][lang]
    fs = C.fit_font(sub, "latin_bold", 30, 390, 36, stroke=4)
    C.draw_text(img, (w / 2, h * 0.86), sub, fs, C.rgba(C.WHITE), stroke=4, stroke_fill=C.rgba((30, 110, 200)))
    ball = hero.face_picture(ball_w, "happy")
    img.alpha_composite(ball, (int(x0), int(cy - ball_w / 2)))
    return img


def copyright_notice(lang):
    # On a plate of its own: the title's houses and hills come up to the notice on squat screens,
    # and the words must read over roofs as over grass.
    w, h = 360, 36
    img = C.new(w, h)
    f = C.font("latin_bold", 22)
    word = WORDS["copyright"][lang]
    tw = C.text_size(word, f, 2)[0]
    plate = C.rrect_mask((w, h), (w / 2 - tw / 2 - 16, 3, w / 2 + tw / 2 + 16, h - 3), (h - 6) / 2)
    C.mask_fill(img, plate, (16, 36, 80, 165))
    C.draw_text(img, (w / 2, h / 2), word, f, C.rgba(C.WHITE), stroke=2, stroke_fill=C.rgba((30, 70, 140)))
    return img


# --- mode select -------------------------------------------------------------------------------

def _mode_glyph(mode):
    def draw(s):
        if mode == 1:
            return hero.face_picture(s, "happy")
        img = C.new(s * 4, s * 4)
        d = ImageDraw.Draw(img)
        S = s * 4
        if mode == 2:
            flame = [(0.5, 0.04), (0.78, 0.42), (0.86, 0.66), (0.72, 0.9), (0.5, 0.98), (0.28, 0.9), (0.14, 0.66),
                     (0.24, 0.4), (0.36, 0.56)]
            d.polygon([(x * S, y * S) for x, y in flame], fill=(255, 255, 255, 255))
            inner = [(0.5, 0.42), (0.66, 0.68), (0.6, 0.86), (0.5, 0.9), (0.4, 0.86), (0.34, 0.68)]
            d.polygon([(x * S, y * S) for x, y in inner], fill=(255, 190, 60, 255))
        else:
            d.ellipse([0.1 * S, 0.18 * S, 0.9 * S, 0.98 * S], fill=(255, 255, 255, 255))
            d.rectangle([0.42 * S, 0.02 * S, 0.58 * S, 0.14 * S], fill=(255, 255, 255, 255))
            d.ellipse([0.2 * S, 0.28 * S, 0.8 * S, 0.88 * S], fill=(60, 170, 80, 255))
            d.line([(0.5 * S, 0.58 * S), (0.5 * S, 0.36 * S)], fill=(255, 255, 255, 255), width=int(0.07 * S))
            d.line([(0.5 * S, 0.58 * S), (0.66 * S, 0.66 * S)], fill=(255, 255, 255, 255), width=int(0.07 * S))
        return img.reduce(4)
    return draw


def mode_buttons(lang):
    out = {}
    for m in (1, 2, 3):
        for st, p in (("u", False), ("d", True)):
            out["mode_%d_btn_%s.png" % (m, st)] = button(
                lang, WORDS["mode%d" % m][lang], MODE_COLOURS[m], p, (START_W, START_H),
                WORDS["mode%d_sub" % m][lang], _mode_glyph(m), 54)
    return out


def mode_lock():
    w, h = START_W, START_H
    img = C.new(w, h)
    m = C.rrect_mask((w, h), (4, 2, w - 4, h - 8), (h - 10) / 2)
    C.mask_fill(img, m, (20, 26, 50, 170))
    k = 4
    big = C.new(w * k, h * k)
    d = ImageDraw.Draw(big)
    cx, cy = 62, (h - 6) / 2
    d.rounded_rectangle([(cx - 22) * k, (cy - 6) * k, (cx + 22) * k, (cy + 26) * k], radius=6 * k,
                        fill=(255, 214, 80, 255))
    d.arc([(cx - 15) * k, (cy - 30) * k, (cx + 15) * k, (cy + 4) * k], 180, 360, fill=(255, 214, 80, 255), width=7 * k)
    d.rectangle([(cx - 15) * k, (cy - 14) * k, (cx - 8) * k, (cy - 4) * k], fill=(255, 214, 80, 255))
    d.rectangle([(cx + 8) * k, (cy - 14) * k, (cx + 15) * k, (cy - 4) * k], fill=(255, 214, 80, 255))
    d.ellipse([(cx - 5) * k, (cy + 2) * k, (cx + 5) * k, (cy + 12) * k], fill=(120, 80, 10, 255))
    img.alpha_composite(big.reduce(k))
    return img


# The mode select shows a lock caption at its button's middle, 2 points up, turned 10 degrees
# clockwise. The caption is drawn turned back and moved in the picture so that on screen it lies
# over the lower part of the button (its sub line) at a slight tilt, and the mode's name above
# it stays readable.
LOCK_TURN = 10.0          # the screen's turn, degrees clockwise
LOCK_TILT = 3.0           # the caption's tilt on screen
LOCK_AT = (26, 32)        # its centre on screen from the picture's centre, pixels, y down


def lock_caption(lang, mode):
    w, h = 452, 144
    bw, bh = 352, 42
    ss = 2
    cap = C.new(bw + 24, bh + 24)
    body = C.glossy_rrect(cap.size, (12, 10, 12 + bw, 10 + bh), 13, C.BUTTON_COLOURS["gold"], edge=3, gloss=False)
    cap.alpha_composite(body)
    word = WORDS["lock%d" % mode][lang]
    f = C.fit_font(word, C.ui_font_kind(lang), 27, bw - 30, bh - 10, stroke=_bold(lang))
    C.draw_text(cap, (12 + bw / 2, 10 + bh / 2 - 1), word, f, C.rgba((90, 50, 0)), bold=_bold(lang))
    big = cap.resize((cap.width * ss, cap.height * ss), Image.LANCZOS)
    # PIL turns counter-clockwise: by the screen's turn less the tilt wanted.
    big = big.rotate(LOCK_TURN - LOCK_TILT, resample=Image.BICUBIC, expand=True)
    turned = big.resize((big.width // ss, big.height // ss), Image.LANCZOS)
    a = math.radians(-LOCK_TURN)
    dx, dy = LOCK_AT
    px = dx * math.cos(a) - dy * math.sin(a)
    py = dx * math.sin(a) + dy * math.cos(a)
    img = C.new(w, h)
    C.paste_center(img, turned, w / 2 + px, h / 2 + py)
    return img


def mode_stage_bg(lang):
    """The panel behind the three mode buttons, 300 x 320 points at the screen centre."""
    w, h = 600, 640
    # The card ends 139 points below the centre (its shadow a little lower): the TITLE button's
    # top is 147 points below it on a tablet (185 on phones), under the time attack's best row.
    card = _card(w, 608, 72, (C.BUTTON_COLOURS["orange"][0], C.BUTTON_COLOURS["orange"][1]))
    img = C.new(w, h)
    img.alpha_composite(card, (0, 0))
    word = WORDS["select_mode"][lang]
    f = C.fit_font(word, C.ui_font_kind(lang), 44, w - 100, 52, stroke=3)
    C.draw_text(img, (w / 2, 48), word, f, C.rgba(C.WHITE), stroke=3, stroke_fill=C.rgba(C.BUTTON_COLOURS["orange"][2]),
                bold=_bold(lang))
    cap = WORDS["best"][lang]
    fc = C.fit_font(cap, C.ui_font_kind(lang), 22, 110, 26)
    # Best-score rows: labels end at x +78 points, rank images at +91 points.
    for row_y in (51.9, -23.6, -123.6):
        py = h / 2 - row_y * 2
        strip = C.rrect_mask((w, h), (w / 2 - 120, py - 17, w / 2 + 218, py + 17), 17)
        C.mask_fill(img, strip, (214, 230, 250))
        C.draw_text(img, (w / 2 + 14, py), cap, fc, C.rgba(C.INK_SOFT), anchor="rm", bold=_bold(lang))
    return img


# --- how to play --------------------------------------------------------------------------------

def howto(lang):
    """The rules in one picture, 300 x 264 points: a little shaft with the hero's path."""
    w, h = 600, 528
    img = _card(w, h, 64, (C.BUTTON_COLOURS["green"][0], C.BUTTON_COLOURS["green"][1]), r=30)
    word = WORDS["howto_title"][lang]
    f = C.fit_font(word, C.ui_font_kind(lang), 40, w - 100, 48, stroke=3)
    C.draw_text(img, (w / 2, 44), word, f, C.rgba(C.WHITE), stroke=3, stroke_fill=C.rgba(C.BUTTON_COLOURS["green"][2]),
                bold=_bold(lang))
    # Mini shaft on the left.
    sx0, sx1, sy0, sy1 = 30, 250, 90, 500
    sky = C.rrect_mask((w, h), (sx0, sy0, sx1, sy1), 16)
    C.mask_fill(img, sky, C.vgradient(w, h, [(sy0 / h, (60, 160, 250)), (sy1 / h, (160, 220, 255))]))
    d = ImageDraw.Draw(img)
    for x0, x1 in ((sx0, sx0 + 34), (sx1 - 34, sx1)):
        m = ImageChops.multiply(sky, C.rrect_mask((w, h), (x0, sy0, x1, sy1), 0, ss=1))
        C.mask_fill(img, m, (150, 128, 112))
        for yy in range(sy0 + 20, sy1, 42):
            d.line([(x0 + 2, yy), (x1 - 2, yy + 4)], fill=(96, 80, 74, 255), width=3)
    path = [(sx0 + 54, 460), (sx1 - 60, 380), (sx0 + 70, 290), (sx1 - 56, 190)]
    for (a, b) in zip(path, path[1:]):
        steps = 9
        for i in range(steps):
            t = i / steps
            x = a[0] + (b[0] - a[0]) * t
            y = a[1] + (b[1] - a[1]) * t - math.sin(math.pi * t) * 30
            d.ellipse([x - 4, y - 4, x + 4, y + 4], fill=(255, 255, 255, 230))
    for (x, y) in path[:1]:
        img.alpha_composite(hero.face_picture(56, "happy"), (int(x - 28), int(y - 28)))
    img.alpha_composite(hero.face_picture(56, "happy", mirror=True), (int(path[-1][0] - 28), int(path[-1][1] - 28)))
    # Enemy and spikes to avoid.
    from . import enemy
    img.alpha_composite(enemy.picture(60), (150, 236))
    nd = field_needle()
    img.alpha_composite(nd.resize((16, 90)), (sx0 + 34, 150))
    # Captions on the right.
    kind = C.ui_font_kind(lang)
    for i, key in enumerate(("howto_1", "howto_2", "howto_3", "howto_4")):
        y = 130 + i * 96
        num = C.ellipse_mask((w, h), (266, y - 18, 302, y + 18))
        C.mask_fill(img, num, C.BUTTON_COLOURS["orange"][1])
        C.draw_text(img, (284, y), str(i + 1), C.font("latin_bold", 24), C.rgba(C.WHITE))
        # Between the number and the card's inner edge (x 588), with a margin on both sides.
        lines, fnt = C.wrap(WORDS[key][lang], kind, 26, 252, max_lines=2, stroke=_bold(lang))
        C.text_block(img, 446, y, lines, fnt, C.rgba(C.INK), line_gap=1.25, bold=_bold(lang))
    return img


def field_needle():
    from . import field
    return field.needle()


def frames_lang(lang):
    out = {}
    out.update(buttons(lang))
    out["cmm_timesleft.png"] = times_left(lang)
    out["pause_bg.png"] = pause_bg(lang)
    out["result_bg.png"] = result_bg(lang)
    out.update(result_modes(lang))
    out["result_score_update.png"] = new_record(lang)
    out["top_title.png"] = title(lang)
    out["top_copyright.png"] = copyright_notice(lang)
    out.update(mode_buttons(lang))
    out["mode_mode_02_btn_l.png"] = lock_caption(lang, 2)
    out["mode_mode_03_btn_l.png"] = lock_caption(lang, 3)
    out["mode_stage_bg.png"] = mode_stage_bg(lang)
    out["howto_bg.png"] = howto(lang)
    return out


def frames_shared():
    out = {}
    out.update(icons())
    out["cmm_indicator.png"] = indicator()
    out["mode_btn_l.png"] = mode_lock()
    out.update(ranks())
    return out
