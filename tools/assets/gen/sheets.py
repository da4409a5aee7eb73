"""Sprite sheets: pack frames into one texture and describe them in a property list.

Frames are never rotated and have a two-pixel border that repeats their edge pixels, so linear
filtering never pulls in a neighbour. Frame rectangles are in texture pixels with the origin at
the top-left corner. A frame whose transparent margins are large is stored trimmed (see trim_box):
`offset` is the stored rectangle's centre minus the picture's centre in pixels, y up, and
`sourceSize` the picture's size; other frames have offset {0,0} and sourceSize = frame size.
A picture that is mostly clear inside (a wall around its shaft, a few stars) is stored as pieces
(see pieces_of): rectangles that cover what it shows, each with its own `frame` and `offset`.
Textures store their colours multiplied by alpha (the metadata says so), so the game uploads them
as they are.
"""

import re
from collections import namedtuple

from PIL import Image, ImageFilter

from . import common as C
from .plist import plist_xml

MAX_SIDE = 2048
PAD = 2
# Trimming pays when it spares the blending of many transparent pixels every frame (the screen-sized
# sky pictures); for a small saving an untrimmed frame is the simpler thing to keep.
TRIM_MIN_SHARE = 0.1
TRIM_MIN_PIXELS = 16384

# Pieces pay when they spare many clear pixels: each costs a quad and its border in the texture.
PIECES_MIN_SAVED = 32768
PIECES_MIN_SHARE = 0.25
MAX_PIECES = 64  # the most the game reads for one frame
# Clear gaps narrower than this stay inside one piece; cuts across fall on this grid of rows.
PIECE_GAP = 16
PIECE_ROWS = 8

# A stored frame: its rectangle in the texture, the offset (x, y up) and the picture's size; a
# frame of pieces has them in `pieces` as (x, y, w, h, offset_x, offset_y), its first piece's
# values in the others.
SheetFrame = namedtuple("SheetFrame", "x y w h offset_x offset_y source_w source_h pieces",
                        defaults=((),))


def trim_box(img):
    """The part of a picture a sheet stores, (left, top, right, bottom) in picture pixels.

    One transparent row or column stays on each cut side: drawn at a fraction of a pixel or scaled,
    the edge then blends with the same transparent texels as the whole picture would, so the frame
    draws exactly like it. Each side is cut by an even count in total, so the offset is whole pixels.
    """
    w, h = img.size
    box = img.getchannel("A").getbbox()
    if box is None:
        return 0, 0, w, h
    left, top, right, bottom = max(0, box[0] - 1), max(0, box[1] - 1), min(w, box[2] + 1), min(h, box[3] + 1)
    if (w - (right - left)) % 2:
        if right < w:
            right += 1
        else:
            left -= 1
    if (h - (bottom - top)) % 2:
        if bottom < h:
            bottom += 1
        else:
            top -= 1
    saved = w * h - (right - left) * (bottom - top)
    if saved < TRIM_MIN_PIXELS or saved < TRIM_MIN_SHARE * w * h:
        return 0, 0, w, h
    return left, top, right, bottom


def _visible_rows(img):
    """Per row, a bit mask of the pixels that show or touch one that shows (bit W-1-x is x)."""
    w, h = img.size
    shown = img.getchannel("A").point(lambda v: 255 if v else 0)
    # A filtered edge bleeds half a texel into its clear neighbours: they are drawn too.
    grown = shown.filter(ImageFilter.MaxFilter(3))
    data = grown.tobytes().translate(bytes.maketrans(b"\x00\xff", b"01"))
    return [int(data[y * w:(y + 1) * w], 2) for y in range(h)]


_RUN = re.compile(r"1+(?:0{1,%d}1+)*" % (PIECE_GAP - 1))


def _runs(mask, w):
    """The column runs of a row mask, gaps narrower than PIECE_GAP bridged: [(x0, x1)]."""
    return [(m.start(), m.end()) for m in _RUN.finditer(format(mask, "0%db" % w))]


def _stored_area(w, h):
    return (w + 2 * PAD) * (h + 2 * PAD)


def pieces_of(img):
    """The pieces a mostly clear picture is stored as, [(left, top, w, h)] in picture pixels, or
    None when one rectangle does about as well.

    The pieces do not overlap and cover every pixel that shows and its clear neighbours, so the
    pieces drawn side by side give exactly the picture drawn whole, filtered edges included. The
    picture is cut into bands of rows (on a grid of PIECE_ROWS) and each band into column runs;
    the cuts are chosen to store the fewest pixels, each piece counted with its border and a
    fixed price for its quad.
    """
    w, h = img.size
    rows = _visible_rows(img)
    used = [y for y in range(h) if rows[y]]
    if not used:
        return None
    top, bottom = used[0], used[-1] + 1
    cuts = sorted(set(list(range(top, bottom, PIECE_ROWS)) + [bottom]))
    blocks = []
    for i in range(len(cuts) - 1):
        m = 0
        for y in range(cuts[i], cuts[i + 1]):
            m |= rows[y]
        blocks.append(m)
    price = 4096
    while True:
        best = [0] + [None] * (len(cuts) - 1)
        choice = [None] * len(cuts)
        for j in range(1, len(cuts)):
            m = 0
            for i in range(j - 1, -1, -1):
                m |= blocks[i]
                runs = _runs(m, w)
                cost = best[i] + sum(_stored_area(x1 - x0, cuts[j] - cuts[i]) + price for x0, x1 in runs)
                if best[j] is None or cost < best[j]:
                    best[j], choice[j] = cost, i
        bands = []
        j = len(cuts) - 1
        while j > 0:
            bands.append((cuts[choice[j]], cuts[j]))
            j = choice[j]
        pieces = []
        for y0, y1 in reversed(bands):
            m = 0
            for y in range(y0, y1):
                m |= rows[y]
            for x0, x1 in _runs(m, w):
                run = ((1 << (x1 - x0)) - 1) << (w - x1)
                ys = [y for y in range(y0, y1) if rows[y] & run]
                pieces.append((x0, ys[0], x1 - x0, ys[-1] + 1 - ys[0]))
        if len(pieces) <= MAX_PIECES:
            break
        price *= 4
    left, top_, right, bottom_ = trim_box(img)
    whole = _stored_area(right - left, bottom_ - top_)
    stored = sum(_stored_area(pw, ph) for _, _, pw, ph in pieces)
    if len(pieces) < 2 or whole - stored < PIECES_MIN_SAVED or whole - stored < PIECES_MIN_SHARE * whole:
        return None
    return pieces


class _MaxRects:
    def __init__(self, w, h, lowest=False):
        self.w, self.h = w, h
        self.lowest = lowest
        self.free = [(0, 0, w, h)]

    def insert(self, rw, rh):
        best = None
        for (fx, fy, fw, fh) in self.free:
            if rw <= fw and rh <= fh:
                short = min(fw - rw, fh - rh)
                long_ = max(fw - rw, fh - rh)
                # Lowest bottom edge first when the sheet's height is what the texture costs.
                key = (fy + rh, fx, short, long_) if self.lowest else (short, long_, fy, fx)
                if best is None or key < best[0]:
                    best = (key, fx, fy)
        if best is None:
            return None
        _, x, y = best
        self._split(x, y, rw, rh)
        return x, y

    def _split(self, x, y, w, h):
        out = []
        for (fx, fy, fw, fh) in self.free:
            if x >= fx + fw or x + w <= fx or y >= fy + fh or y + h <= fy:
                out.append((fx, fy, fw, fh))
                continue
            if x > fx:
                out.append((fx, fy, x - fx, fh))
            if x + w < fx + fw:
                out.append((x + w, fy, fx + fw - (x + w), fh))
            if y > fy:
                out.append((fx, fy, fw, y - fy))
            if y + h < fy + fh:
                out.append((fx, y + h, fw, fy + fh - (y + h)))
        pruned = []
        for i, a in enumerate(out):
            contained = False
            for j, b in enumerate(out):
                if i != j and a[0] >= b[0] and a[1] >= b[1] and a[0] + a[2] <= b[0] + b[2] \
                        and a[1] + a[3] <= b[1] + b[3] and (a != b or i > j):
                    contained = True
                    break
            if not contained:
                pruned.append(a)
        self.free = pruned


def _try_pack(frames, w, h, lowest=False):
    mr = _MaxRects(w, h, lowest)
    placed = {}
    for name, img in frames:
        pos = mr.insert(img.width + 2 * PAD, img.height + 2 * PAD)
        if pos is None:
            return None
        placed[name] = (pos[0] + PAD, pos[1] + PAD)
    return placed


def pack(frames, tight=False):
    """frames: dict name -> RGBA image. Returns (texture, {name: (x, y, w, h)}).

    The texture's sides are powers of two; tight (the sprite sheets): as small as the packing
    allows, its sides multiples of 16 (textures need not be powers of two: they are clamped and
    not mipmapped)."""
    if tight:
        w, h, order, placed = _pack_tight(frames)
    else:
        w, h, order, placed = _pack_pot(frames)
    tex = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    rects = {}
    for name, img in order:
        x, y = placed[name]
        _blit_extruded(tex, img, x, y)
        rects[name] = (x, y, img.width, img.height)
    return tex, rects


def _pack_pot(frames):
    order = sorted(frames.items(), key=lambda kv: (-max(kv[1].size), -kv[1].width * kv[1].height, kv[0]))
    sizes = []
    s = 64
    while s <= MAX_SIDE:
        sizes.append(s)
        s *= 2
    candidates = sorted(((w, h) for w in sizes for h in sizes), key=lambda wh: (wh[0] * wh[1], max(wh), wh))
    for (w, h) in candidates:
        placed = _try_pack(order, w, h)
        if placed is not None:
            return w, h, order, placed
    raise RuntimeError("frames do not fit in %dx%d: %s" % (MAX_SIDE, MAX_SIDE, sorted(frames)))


def _pack_tight(frames):
    order = sorted(frames.items(), key=lambda kv: (-kv[1].height, -kv[1].width * kv[1].height, kv[0]))
    widest = max(img.width for img in frames.values()) + 2 * PAD
    tallest = max(img.height for img in frames.values()) + 2 * PAD
    best = None
    for w in range((widest + 15) // 16 * 16, MAX_SIDE + 1, 16):
        if best is not None and w * tallest >= best[0][0]:
            break  # no wider sheet can come out smaller
        placed = _try_pack(order, w, MAX_SIDE, lowest=True)
        if placed is not None:
            used = max(placed[name][1] + img.height + PAD for name, img in order)
            h = min(MAX_SIDE, (used + 15) // 16 * 16)
            key = (w * h, max(w, h), w)
            if best is None or key < best[0]:
                best = (key, w, h, placed)
    if best is None:
        raise RuntimeError("frames do not fit in %dx%d: %s" % (MAX_SIDE, MAX_SIDE, sorted(frames)))
    return best[1], best[2], order, best[3]


def _blit_extruded(tex, img, x, y):
    w, h = img.size
    tex.paste(img, (x, y))
    for i in range(1, PAD + 1):
        tex.paste(img.crop((0, 0, w, 1)), (x, y - i))
        tex.paste(img.crop((0, h - 1, w, h)), (x, y + h - 1 + i))
    for i in range(1, PAD + 1):
        tex.paste(tex.crop((x, y - PAD, x + 1, y + h + PAD)), (x - i, y - PAD))
        tex.paste(tex.crop((x + w - 1, y - PAD, x + w, y + h + PAD)), (x + w - 1 + i, y - PAD))


def _extruded(img):
    """The picture with a PAD-pixel border repeating its edge pixels, as a whole frame is stored."""
    w, h = img.size
    ext = Image.new("RGBA", (w + 2 * PAD, h + 2 * PAD), (0, 0, 0, 0))
    _blit_extruded(ext, img, PAD, PAD)
    return ext


def _piece_image(ext, left, top, w, h):
    """A piece with its PAD-pixel border: the picture's own pixels around it (the repeated edge
    beyond the picture), so filtering across a cut reads what the whole picture has there."""
    return ext.crop((left, top, left + w + 2 * PAD, top + h + 2 * PAD))


def premultiplied(tex):
    """The texture with colours multiplied by alpha, rounded as the game would: c * a / 255."""
    return Image.frombytes("RGBA", tex.size, tex.convert("RGBa").tobytes())


def _offset(left, top, w, h, source_w, source_h):
    """A stored rectangle's centre minus the picture's centre, y up (whole or half pixels)."""
    ox = (2 * left + w - source_w) / 2
    oy = (source_h - 2 * top - h) / 2
    return int(ox) if ox == int(ox) else ox, int(oy) if oy == int(oy) else oy


def _num(v):
    return "%d" % v if v == int(v) else "%g" % v


def sheet_plist(frames_, texture_name, size):
    frames = {}
    for name in sorted(frames_):
        f = frames_[name]
        if f.pieces:
            frames[name] = {
                "pieces": [{"frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h), "offset": "{%s,%s}" % (_num(ox), _num(oy))}
                           for x, y, w, h, ox, oy in f.pieces],
                "rotated": False,
                "sourceSize": "{%d,%d}" % (f.source_w, f.source_h),
            }
            continue
        frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (f.x, f.y, f.w, f.h),
            "offset": "{%d,%d}" % (f.offset_x, f.offset_y),
            "rotated": False,
            "sourceSize": "{%d,%d}" % (f.source_w, f.source_h),
        }
    return plist_xml({
        "frames": frames,
        "metadata": {"premultipliedAlpha": True, "size": "{%d,%d}" % size, "textureFileName": texture_name},
    })


def write_sheet(out_dir, base, frames, atlas_regions=None):
    """Writes base.png and base.plist; returns the texture size and {name: SheetFrame}.

    atlas_regions ({atlas: {region: image}}) are packed untrimmed into the same texture but left
    out of the plist: a skeleton whose atlas names this texture as its page then draws from the
    same texture as the frames, so the two batch. Their rectangles are in the returned
    {name: SheetFrame} under the key (atlas, region).
    """
    pieces = {name: pieces_of(img) for name, img in sorted(frames.items())}
    boxes = {name: trim_box(img) for name, img in frames.items() if not pieces[name]}
    packed = {name: img.crop(boxes[name]) for name, img in frames.items() if not pieces[name]}
    # Pieces are packed with their true neighbours as border; the packer adds its own, so it is
    # given each piece's inner part and the border is pasted over it below.
    piece_key = {}
    for name, cut in pieces.items():
        for i, (left, top, w, h) in enumerate(cut or ()):
            key = "%s:piece%02d" % (name, i)
            piece_key[(name, i)] = key
            packed[key] = frames[name].crop((left, top, left + w, top + h))
    for atlas, regions in (atlas_regions or {}).items():
        for region, img in regions.items():
            packed["%s.atlas:%s" % (atlas, region)] = img  # frame names end in .png: no clash
    tex, rects = pack(packed, tight=True)
    stored = {}
    for name, img in frames.items():
        if pieces[name]:
            ext = _extruded(img)
            out = []
            for i, (left, top, w, h) in enumerate(pieces[name]):
                x, y, _, _ = rects[piece_key[(name, i)]]
                tex.paste(_piece_image(ext, left, top, w, h), (x - PAD, y - PAD))
                out.append((x, y, w, h) + _offset(left, top, w, h, img.width, img.height))
            x, y, w, h, ox, oy = out[0]
            stored[name] = SheetFrame(x, y, w, h, ox, oy, img.width, img.height, tuple(out))
            continue
        x, y, w, h = rects[name]
        left, top, right, bottom = boxes[name]
        # Whole pixels: trim_box cuts an even count from each axis.
        ox = (left + right - img.width) // 2
        oy = (img.height - top - bottom) // 2
        stored[name] = SheetFrame(x, y, w, h, ox, oy, img.width, img.height)
    C.save_png(premultiplied(tex), "%s/%s.png" % (out_dir, base))
    C.write_text("%s/%s.plist" % (out_dir, base), sheet_plist(stored, base + ".png", tex.size))
    for atlas, regions in (atlas_regions or {}).items():
        for region in regions:
            x, y, w, h = rects["%s.atlas:%s" % (atlas, region)]
            stored[(atlas, region)] = SheetFrame(x, y, w, h, 0, 0, w, h)
    return tex.size, stored
