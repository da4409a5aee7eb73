"""Readers shared by the asset tests. They read the committed files the way the game does, and are
written independently of the generator so a generator mistake cannot hide itself."""

import os
import plistlib
import re

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
ASSETS = os.environ.get("SKYHOP_ASSETS_DIR") or os.path.join(REPO, "assets")
HD = os.path.join(ASSETS, "hd")
LANGS = ("en", "ja", "ko")
SHEET_KEYS = ("FILE_CMM_PARTS_1", "FILE_GAME_PARTS_1", "FILE_GAME_PARTS_2", "FILE_GAME_PARTS_3",
              "FILE_STD_PARTS_1")


def resolve(name):
    """The engine looks in the resolution folder first, then in the resource root."""
    for d in (HD, ASSETS):
        p = os.path.join(d, name)
        if os.path.isfile(p):
            return p
    return None


def parse_language(data):
    """The game's language-file parser, step by step; returns (table, skipped lines)."""
    text = data.decode("utf-8")
    table = {}
    for line in text.split("\n"):
        if len(line) >= 2 and ("/*" in line or "//" in line or "*/" in line):
            continue
        eq = line.find("=")
        if eq < 0:
            continue
        key = line[:eq][:-1] if eq > 0 else ""
        val = line[eq + 1:]
        key = key.strip(" \t")
        val = val.strip(" \t")
        key = key.lstrip('"').rstrip('"')
        val = val.lstrip('"').rstrip(";").rstrip('"')
        val = val.replace("\\n", "\n")
        if key not in table:
            table[key] = val
    return table


def language(lang):
    with open(os.path.join(ASSETS, "localized_" + lang), "rb") as f:
        return parse_language(f.read())


def load_plist(path):
    with open(path, "rb") as f:
        return plistlib.load(f)


_RECT = re.compile(r"^\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}$")
_PAIR = re.compile(r"^\{(-?\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?)\}$")


def parse_rect(s):
    m = _RECT.match(s)
    if not m:
        raise ValueError("not a rectangle: %r" % s)
    return tuple(int(v) for v in m.groups())


def parse_pair(s):
    m = _PAIR.match(s)
    if not m:
        raise ValueError("not a pair: %r" % s)
    return tuple(float(v) for v in m.groups())


class Sheet:
    """A sheet as the game reads it. A frame of pieces is listed in `frames` by its first piece and
    in `pieces` with all of them, each (rect, offset). A premultiplied sheet's pixels are given
    back straight by texture/stored/image (alpha is exact; colours at low alpha are rounded) and
    as stored by premultiplied_image."""

    def __init__(self, plist_name):
        self.plist_name = plist_name
        self.path = resolve(plist_name)
        self.doc = load_plist(self.path)
        meta = self.doc["metadata"]
        self.texture_name = meta["textureFileName"]
        self.size = tuple(int(v) for v in parse_pair(meta["size"]))
        self.premultiplied = bool(meta.get("premultipliedAlpha", False))
        self.frames = {}
        self.offsets = {}
        self.source_sizes = {}
        self.pieces = {}
        for name, fr in self.doc["frames"].items():
            self.source_sizes[name] = tuple(int(v) for v in parse_pair(fr["sourceSize"]))
            if "pieces" in fr:
                self.pieces[name] = [(parse_rect(p["frame"]), parse_pair(p["offset"])) for p in fr["pieces"]]
                self.frames[name], self.offsets[name] = self.pieces[name][0]
            else:
                self.frames[name] = parse_rect(fr["frame"])
                self.offsets[name] = parse_pair(fr["offset"])
        self._raw = None
        self._tex = None

    def rects(self):
        """Every stored rectangle: (frame name, rect), a frame of pieces once per piece."""
        for name, rect in self.frames.items():
            if name in self.pieces:
                for r, _ in self.pieces[name]:
                    yield name, r
            else:
                yield name, rect

    @property
    def raw_texture(self):
        """The texture's pixels as stored."""
        if self._raw is None:
            with Image.open(os.path.join(os.path.dirname(self.path), self.texture_name)) as img:
                self._raw = img.convert("RGBA")
        return self._raw

    @property
    def texture(self):
        """The texture with straight colours."""
        if self._tex is None:
            raw = self.raw_texture
            self._tex = Image.frombytes("RGBa", raw.size, raw.tobytes()).convert("RGBA") if self.premultiplied else raw
        return self._tex

    def stored(self, name):
        """The pixels the sheet stores for a frame (the trimmed part of a trimmed frame)."""
        x, y, w, h = self.frames[name]
        return self.texture.crop((x, y, x + w, y + h))

    @staticmethod
    def _placement(rect, offset, source):
        _, _, w, h = rect
        sw, sh = source
        ox, oy = offset
        return (sw - w) / 2 + ox, (sh - h) / 2 - oy

    def placement(self, name):
        """Where the stored part sits in the whole picture: (left, top) in pixels, y down."""
        return self._placement(self.frames[name], self.offsets[name], self.source_sizes[name])

    def _whole(self, name, tex):
        parts = self.pieces.get(name) or [(self.frames[name], self.offsets[name])]
        (x, y, w, h), _ = parts[0]
        if len(parts) == 1 and (w, h) == self.source_sizes[name]:
            return tex.crop((x, y, x + w, y + h))
        whole = Image.new("RGBA", self.source_sizes[name], (0, 0, 0, 0))
        for rect, offset in parts:
            x, y, w, h = rect
            left, top = self._placement(rect, offset, self.source_sizes[name])
            whole.paste(tex.crop((x, y, x + w, y + h)), (int(left), int(top)))
        return whole

    def image(self, name):
        """The whole picture as the game shows it: the stored part (or every piece) placed on a
        clear picture of the source size where the offset puts it."""
        return self._whole(name, self.texture)

    def premultiplied_image(self, name):
        """The whole picture with colours multiplied by alpha, as the game uploads it."""
        if self.premultiplied:
            return self._whole(name, self.raw_texture)
        return Image.frombytes("RGBA", self.source_sizes[name], self.image(name).convert("RGBa").tobytes())


_SHEETS = {}


def sheets_for(lang):
    if lang not in _SHEETS:
        table = language(lang)
        _SHEETS[lang] = [Sheet(table[k + "_PLIST"]) for k in SHEET_KEYS]
    return _SHEETS[lang]


def frame_index(lang):
    """Frame name -> the sheet that holds it, over the five sheets the start-up loads."""
    out = {}
    for sh in sheets_for(lang):
        for name in sh.frames:
            out.setdefault(name, []).append(sh)
    return out


def parse_atlas(path):
    with open(path, "r", encoding="utf-8") as f:
        lines = f.read().split("\n")
    page = lines[0].strip()
    header = {}
    i = 1
    while i < len(lines) and ":" in lines[i] and not lines[i].startswith(" "):
        k, v = lines[i].split(":", 1)
        header[k.strip()] = v.strip()
        i += 1
    regions = {}
    cur = None
    for ln in lines[i:]:
        if not ln.strip():
            continue
        if not ln.startswith(" "):
            cur = ln.strip()
            regions[cur] = {}
        else:
            k, v = ln.strip().split(":", 1)
            regions[cur][k.strip()] = tuple(int(x) for x in v.split(","))
    return page, header, regions


# The obstacle layouts of the four wall patterns: (kind, x, y) per level.
LAYOUTS = {
    1: [
        "M 160,300; N 272,300; E 160,500; N 48,700; M 160,800",
        "F 160,200; E 160,300; N 48,500; M 160,500; F 160,700; E 160,800",
        "E 160,200; M 160,300; N 272,300; E 160,400; N 48,500; M 160,500; E 160,600; M 160,700; N 272,700; E 160,800",
        "E 160,200; E 160,300; N 272,300; M 160,350; N 48,400; E 160,400; N 48,500; M 160,500; E 160,600; "
        "N 272,600; E 160,700; N 272,700; E 160,800; N 48,900; E 160,900; N 272,900",
        "E 160,200; E 160,300; N 272,300; M 160,350; N 48,400; E 160,400; N 48,500; M 160,500; E 160,600; "
        "N 272,600; E 160,700; N 272,700; E 160,800; E 160,890; N 48,900; N 272,900; E 160,930",
    ],
    2: [
        "F 160,300; E 160,400; M 160,550; E 160,700; F 160,800",
        "E 160,200; M 160,250; E 160,400; N 18,500; F 160,500; E 160,600; M 160,800; E 160,850",
        "E 160,200; M 160,250; E 160,300; N 302,300; N 18,400; M 160,400; E 160,450; M 160,500; N 302,500; "
        "N 18,600; E 160,600; M 160,650; E 160,700; N 302,700; N 18,800; M 160,800; E 160,850; M 160,900",
        "E 160,200; M 160,250; E 160,300; N 302,300; N 18,400; M 160,400; E 160,450; N 302,500; E 160,550; "
        "N 18,600; E 160,600; M 160,650; E 160,700; N 302,700; E 160,750; N 18,800; E 160,850; E 160,900",
        "E 160,200; M 160,250; E 160,300; N 302,300; N 18,400; M 160,400; E 160,450; N 302,500; E 160,550; "
        "N 18,600; E 160,600; M 160,650; E 160,700; N 302,700; E 160,750; N 18,800; E 160,850; E 160,900; "
        "N 302,900",
    ],
    3: [
        "N 18,250; E 160,250; M 160,800; N 302,800",
        "N 18,150; F 160,150; E 160,250; M 160,300; N 18,750; E 160,750; M 160,850",
        "E 160,150; N 18,200; M 160,200; E 160,300; N 302,300; M 160,350; N 18,750; E 160,750; M 160,850; "
        "N 302,850; E 160,950",
        "E 160,150; N 18,200; E 160,200; E 160,300; N 302,300; E 160,350; E 160,650; N 18,700; E 160,750; "
        "E 160,850; N 302,850; N 18,900; E 160,950",
        "E 160,150; N 18,200; E 160,200; N 302,200; E 160,300; N 302,300; E 160,350; E 160,650; N 18,700; "
        "E 160,750; E 160,850; N 302,850; N 18,900; E 160,950",
    ],
    4: [
        "E 200,250; F 100,500; N 232,500; E 200,850",
        "E 200,200; N 88,250; M 140,450; N 18,500; F 190,750; E 200,850",
        "E 200,170; M 200,270; N 302,270; E 130,400; N 18,500; N 232,500; E 130,550; F 170,630; M 200,770; "
        "N 302,770; E 200,850",
        "E 200,170; E 200,270; N 302,270; E 130,400; N 18,500; N 232,500; E 130,510; E 140,650; N 88,770; "
        "N 302,770; E 200,850; E 200,900; N 302,900",
        "N 88,170; E 200,170; E 200,270; N 302,270; E 130,400; N 232,495; N 18,505; E 130,510; E 140,650; "
        "N 88,770; E 200,770; N 302,770; E 200,850; E 200,900; N 302,900",
    ],
}


def obstacles(pattern):
    out = []
    for level, row in enumerate(LAYOUTS[pattern]):
        for entry in row.split(";"):
            kind, xy = entry.split()
            x, y = xy.split(",")
            out.append((level, kind, int(x), int(y)))
    return out
