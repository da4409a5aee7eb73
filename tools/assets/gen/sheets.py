"""Sprite sheets: pack frames into one texture and describe them in a property list.

Frames are never rotated and have a two-pixel border that repeats their edge pixels, so linear
filtering never pulls in a neighbour. Frame rectangles are in texture pixels with the origin at
the top-left corner. A frame whose transparent margins are large is stored trimmed (see trim_box):
`offset` is the stored rectangle's centre minus the picture's centre in pixels, y up, and
`sourceSize` the picture's size; other frames have offset {0,0} and sourceSize = frame size.
"""

from collections import namedtuple

from PIL import Image

from . import common as C
from .plist import plist_xml

MAX_SIDE = 2048
PAD = 2
# Trimming pays when it spares the blending of many transparent pixels every frame (the screen-sized
# sky pictures); for a small saving an untrimmed frame is the simpler thing to keep.
TRIM_MIN_SHARE = 0.1
TRIM_MIN_PIXELS = 16384

# A stored frame: its rectangle in the texture, the offset (x, y up) and the picture's size.
SheetFrame = namedtuple("SheetFrame", "x y w h offset_x offset_y source_w source_h")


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


class _MaxRects:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.free = [(0, 0, w, h)]

    def insert(self, rw, rh):
        best = None
        for (fx, fy, fw, fh) in self.free:
            if rw <= fw and rh <= fh:
                short = min(fw - rw, fh - rh)
                long_ = max(fw - rw, fh - rh)
                key = (short, long_, fy, fx)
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


def _try_pack(frames, w, h):
    mr = _MaxRects(w, h)
    placed = {}
    for name, img in frames:
        pos = mr.insert(img.width + 2 * PAD, img.height + 2 * PAD)
        if pos is None:
            return None
        placed[name] = (pos[0] + PAD, pos[1] + PAD)
    return placed


def pack(frames):
    """frames: dict name -> RGBA image. Returns (texture, {name: (x, y, w, h)})."""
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
            break
    else:
        raise RuntimeError("frames do not fit in %dx%d: %s" % (MAX_SIDE, MAX_SIDE, sorted(frames)))
    tex = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    rects = {}
    for name, img in order:
        x, y = placed[name]
        _blit_extruded(tex, img, x, y)
        rects[name] = (x, y, img.width, img.height)
    return tex, rects


def _blit_extruded(tex, img, x, y):
    w, h = img.size
    tex.paste(img, (x, y))
    for i in range(1, PAD + 1):
        tex.paste(img.crop((0, 0, w, 1)), (x, y - i))
        tex.paste(img.crop((0, h - 1, w, h)), (x, y + h - 1 + i))
    for i in range(1, PAD + 1):
        tex.paste(tex.crop((x, y - PAD, x + 1, y + h + PAD)), (x - i, y - PAD))
        tex.paste(tex.crop((x + w - 1, y - PAD, x + w, y + h + PAD)), (x + w - 1 + i, y - PAD))


def sheet_plist(frames_, texture_name, size):
    frames = {}
    for name in sorted(frames_):
        f = frames_[name]
        frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (f.x, f.y, f.w, f.h),
            "offset": "{%d,%d}" % (f.offset_x, f.offset_y),
            "rotated": False,
            "sourceSize": "{%d,%d}" % (f.source_w, f.source_h),
        }
    return plist_xml({
        "frames": frames,
        "metadata": {"textureFileName": texture_name, "size": "{%d,%d}" % size},
    })


def write_sheet(out_dir, base, frames, atlas_regions=None):
    """Writes base.png and base.plist; returns the texture size and {name: SheetFrame}.

    atlas_regions ({atlas: {region: image}}) are packed untrimmed into the same texture but left
    out of the plist: a skeleton whose atlas names this texture as its page then draws from the
    same texture as the frames, so the two batch. Their rectangles are in the returned
    {name: SheetFrame} under the key (atlas, region).
    """
    boxes = {name: trim_box(img) for name, img in frames.items()}
    packed = {name: img.crop(boxes[name]) for name, img in frames.items()}
    for atlas, regions in (atlas_regions or {}).items():
        for region, img in regions.items():
            packed["%s.atlas:%s" % (atlas, region)] = img  # frame names end in .png: no clash
    tex, rects = pack(packed)
    stored = {}
    for name, img in frames.items():
        x, y, w, h = rects[name]
        left, top, right, bottom = boxes[name]
        # Whole pixels: trim_box cuts an even count from each axis.
        ox = (left + right - img.width) // 2
        oy = (img.height - top - bottom) // 2
        stored[name] = SheetFrame(x, y, w, h, ox, oy, img.width, img.height)
    C.save_png(tex, "%s/%s.png" % (out_dir, base))
    C.write_text("%s/%s.plist" % (out_dir, base), sheet_plist(stored, base + ".png", tex.size))
    for atlas, regions in (atlas_regions or {}).items():
        for region in regions:
            x, y, w, h = rects["%s.atlas:%s" % (atlas, region)]
            stored[(atlas, region)] = SheetFrame(x, y, w, h, 0, 0, w, h)
    return tex.size, stored
