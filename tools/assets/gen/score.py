"""Character images of the score label: 32 points high with a transparent 4-point border.

The label lays characters out by their content width minus twice the margin, so every image keeps
exactly 8 transparent pixels on each side; glyphs share one baseline so mixed scales line up.
Digits share one width so a counting number does not wobble.
"""

from PIL import Image, ImageDraw, ImageFilter

from . import common as C

H = 64
BORDER = 8
BASELINE = H - BORDER - 5

CHARS = {
    "0": "0", "1": "1", "2": "2", "3": "3", "4": "4", "5": "5", "6": "6", "7": "7", "8": "8", "9": "9",
    "dot": ".", "unit_plus": "+", "unit_minus": "-", "unit_slash": "/", "unit_m": "m", "unit_sec": "sec",
}

OUTLINE = (24, 34, 76)


def _glyph(txt, style, fnt, stroke, width=None):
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
    clear.paste(a.crop((BORDER, BORDER, w - BORDER, H - BORDER)), (BORDER, BORDER))
    img.putalpha(clear)
    return img


def frames():
    out = {}
    for style in ("std", "stroke"):
        stroke = 4 if style == "stroke" else 0
        digit_font = C.font("latin_bold", 52 if style == "stroke" else 56)
        unit_font = C.font("latin_bold", 40 if style == "stroke" else 42)
        probe = ImageDraw.Draw(Image.new("L", (1, 1)))
        dw = max(probe.textbbox((0, 0), str(d), font=digit_font, stroke_width=stroke)[2]
                 - probe.textbbox((0, 0), str(d), font=digit_font, stroke_width=stroke)[0] for d in range(10))
        for name, txt in CHARS.items():
            if txt.isdigit():
                img = _glyph(txt, style, digit_font, stroke, width=dw)
            elif name.startswith("unit_m") or name == "unit_sec":
                img = _glyph(txt, style, unit_font, stroke)
            else:
                img = _glyph(txt, style, digit_font, stroke)
            out["score_%s_%s.png" % (style, name)] = img
    return out
