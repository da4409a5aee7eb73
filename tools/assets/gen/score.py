"""Character images of the score label: 32 points high with a transparent 4-point border.

The label lays characters out by their content width minus twice the margin, so every image keeps
exactly 8 transparent pixels on its left and right (and its bottom); glyphs share one baseline so
mixed scales line up. Digits share one width so a counting number does not wobble. The outlined
digits, which the mode select shows at 0.4 and the result's best at 0.5, reach up into the top
margin (to 4 pixels from the top): the label only overlaps its characters sideways, and the taller
digit reads at those scales. A minus is a bar as wide as most of a digit and as heavy as its
strokes, so "-.---" stands beside its unit as "0.000" would.
"""

from PIL import Image, ImageDraw, ImageFilter

from . import common as C

H = 64
BORDER = 8
BASELINE = H - BORDER - 5
TOP = 4  # the outlined digits' ink may reach this far up

CHARS = {
    "0": "0", "1": "1", "2": "2", "3": "3", "4": "4", "5": "5", "6": "6", "7": "7", "8": "8", "9": "9",
    "dot": ".", "unit_plus": "+", "unit_minus": "-", "unit_slash": "/", "unit_m": "m", "unit_sec": "sec",
}

OUTLINE = (24, 34, 76)


def _bar(style, digit_w, digit_top, digit_bottom, stroke):
    """A minus: a rounded bar at the digits' middle height, about three quarters of their width."""
    inner_w = digit_w
    w = inner_w + 2 * BORDER
    img = C.new(w, H)
    ss = 4
    mid = (digit_top + digit_bottom) / 2
    half = 5 if style == "stroke" else 4.5
    bar_w = digit_w * 0.74 - 2 * stroke
    x0, x1 = w / 2 - bar_w / 2, w / 2 + bar_w / 2

    def rect(grow, dx=0.0, dy=0.0):
        m = Image.new("L", (w * ss, H * ss), 0)
        ImageDraw.Draw(m).rounded_rectangle(
            [(x0 - grow + dx) * ss, (mid - half - grow + dy) * ss, (x1 + grow + dx) * ss, (mid + half + grow + dy) * ss],
            radius=(half + grow) * ss * 0.6, fill=255)
        return m.resize((w, H), Image.LANCZOS)

    if style == "stroke":
        sh = C.new(w, H)
        C.mask_fill(sh, rect(stroke, 1, 2), C.rgba(OUTLINE, 150))
        img.alpha_composite(sh.filter(ImageFilter.GaussianBlur(1.2)))
        C.mask_fill(img, rect(stroke), C.rgba(OUTLINE))
        C.mask_fill(img, rect(0), C.rgba(C.WHITE))
    else:
        C.mask_fill(img, rect(1), C.rgba((214, 222, 236)))
        C.mask_fill(img, rect(0), C.rgba(C.WHITE))
    return img


def _glyph(txt, style, fnt, stroke, width=None, top=BORDER):
    probe = Image.new("L", (400, H + 40), 0)
    d = ImageDraw.Draw(probe)
    d.text((20, BASELINE + 20), txt, font=fnt, anchor="ls", fill=255, stroke_width=stroke)
    box = probe.getbbox()
    ink_w = box[2] - box[0]
    inner_w = width if width is not None else ink_w
    w = inner_w + 2 * BORDER
    img = C.new(w, H)
    ox = BORDER + (inner_w - ink_w) / 2 - (box[0] - 20)
    layer = C.new(w, H)
    d = ImageDraw.Draw(layer)
    if style == "stroke":
        sh = C.new(w, H)
        ImageDraw.Draw(sh).text((ox + 1, BASELINE + 2), txt, font=fnt, anchor="ls", fill=C.rgba(OUTLINE, 150),
                                stroke_width=stroke, stroke_fill=C.rgba(OUTLINE, 150))
        img.alpha_composite(sh.filter(ImageFilter.GaussianBlur(1.2)))
        d.text((ox, BASELINE), txt, font=fnt, anchor="ls", fill=C.rgba(OUTLINE), stroke_width=stroke,
               stroke_fill=C.rgba(OUTLINE))
        d.text((ox, BASELINE), txt, font=fnt, anchor="ls", fill=C.rgba(C.WHITE))
        img.alpha_composite(layer)
    else:
        d.text((ox, BASELINE), txt, font=fnt, anchor="ls", fill=C.rgba((214, 222, 236)), stroke_width=1,
               stroke_fill=C.rgba((214, 222, 236)))
        d.text((ox, BASELINE), txt, font=fnt, anchor="ls", fill=C.rgba(C.WHITE))
        img.alpha_composite(layer)
    # Keep the margin strictly transparent whatever the outline did.
    a = img.getchannel("A")
    clear = Image.new("L", img.size, 0)
    clear.paste(a.crop((BORDER, top, w - BORDER, H - BORDER)), (BORDER, top))
    img.putalpha(clear)
    return img


def frames():
    out = {}
    for style in ("std", "stroke"):
        stroke = 4 if style == "stroke" else 0
        digit_font = C.font("latin_bold", 55 if style == "stroke" else 56)
        other_font = C.font("latin_bold", 52 if style == "stroke" else 56)
        unit_font = C.font("latin_bold", 40 if style == "stroke" else 42)
        probe = ImageDraw.Draw(Image.new("L", (1, 1)))
        dw = max(probe.textbbox((0, 0), str(d), font=digit_font, stroke_width=stroke)[2]
                 - probe.textbbox((0, 0), str(d), font=digit_font, stroke_width=stroke)[0] for d in range(10))
        digit_top = TOP if style == "stroke" else BORDER
        digit_box = _glyph("0", style, digit_font, stroke, width=dw, top=digit_top).getchannel("A").getbbox()
        for name, txt in CHARS.items():
            if txt.isdigit():
                img = _glyph(txt, style, digit_font, stroke, width=dw, top=digit_top)
            elif name == "unit_minus":
                img = _bar(style, dw, digit_box[1] + stroke, digit_box[3] - stroke, stroke)
            elif name.startswith("unit_m") or name == "unit_sec":
                img = _glyph(txt, style, unit_font, stroke)
            else:
                img = _glyph(txt, style, other_font, stroke)
            out["score_%s_%s.png" % (style, name)] = img
    return out
