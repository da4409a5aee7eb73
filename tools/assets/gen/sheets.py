"""Sprite sheets: pack frames into one texture and describe them in a property list.

Frames are stored untrimmed (offset {0,0}, sourceSize = frame size), never rotated, with a
two-pixel border around each that repeats the frame's edge pixels, so linear filtering never pulls
in a neighbour. Frame rectangles are in texture pixels with the origin at the top-left corner.
"""

from PIL import Image

from . import common as C
from .plist import plist_xml

MAX_SIDE = 2048
PAD = 2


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


def sheet_plist(rects, texture_name, size):
    frames = {}
    for name in sorted(rects):
        x, y, w, h = rects[name]
        frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceSize": "{%d,%d}" % (w, h),
        }
    return plist_xml({
        "frames": frames,
        "metadata": {"textureFileName": texture_name, "size": "{%d,%d}" % size},
    })


def write_sheet(out_dir, base, frames):
    """Writes base.png and base.plist; returns the texture size and the frame rectangles."""
    tex, rects = pack(frames)
    C.save_png(tex, "%s/%s.png" % (out_dir, base))
    C.write_text("%s/%s.plist" % (out_dir, base), sheet_plist(rects, base + ".png", tex.size))
    return tex.size, rects
