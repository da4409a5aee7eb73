"""The version text's bitmap font: white glyphs with a dark outline, 24 pixels (12 points) high."""

from PIL import Image, ImageDraw

from . import common as C
from .sheets import pack

CHARSET = "0123456789.-_ ()" + "ABCDEFGHIJKLMNOPQRSTUVWXYZ" + "abcdefghijklmnopqrstuvwxyz"
SIZE = 22
STROKE = 2
PAD = 1


def generate(out_dir):
    fnt = C.font("latin_bold", SIZE)
    ascent, descent = fnt.getmetrics()
    line_h = ascent + descent + 2 * STROKE
    base = ascent + STROKE
    glyphs = {}
    metrics = {}
    for ch in CHARSET:
        adv = int(round(fnt.getlength(ch))) + STROKE
        if ch == " ":
            metrics[ch] = (0, 0, 0, 0, adv)
            continue
        canvas = C.new(adv + 4 * STROKE + 8, line_h + 8)
        d = ImageDraw.Draw(canvas)
        ox, oy = 2 * STROKE + 4, 4
        d.text((ox, oy + base), ch, font=fnt, anchor="ls", fill=C.rgba((24, 40, 90)), stroke_width=STROKE,
               stroke_fill=C.rgba((24, 40, 90)))
        d.text((ox, oy + base), ch, font=fnt, anchor="ls", fill=C.rgba(C.WHITE))
        box = canvas.getbbox()
        glyph = canvas.crop(box)
        glyphs["%d" % ord(ch)] = glyph
        # Offsets from the pen position at the top of the line.
        metrics[ch] = (box[0] - ox, box[1] - oy, glyph.width, glyph.height, adv)
    tex, rects = pack(glyphs)
    C.save_png(tex, "%s/fnt_version.png" % out_dir)
    lines = [
        'info face="DejaVu Sans Bold" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=1,1 outline=%d' % (SIZE, STROKE),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (line_h, base, tex.width, tex.height),
        'page id=0 file="fnt_version.png"',
        "chars count=%d" % len(CHARSET),
    ]
    for ch in sorted(CHARSET, key=ord):
        xo, yo, w, h, adv = metrics[ch]
        if ch == " ":
            x = y = 0
        else:
            x, y, _, _ = rects["%d" % ord(ch)]
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                     % (ord(ch), x, y, w, h, xo, yo, adv))
    C.write_text("%s/fnt_version.fnt" % out_dir, "\n".join(lines) + "\n")
