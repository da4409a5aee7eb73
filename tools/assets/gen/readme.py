"""tools/assets/README.md: how the assets are made and what the game can load, listed from the
files just written so the list cannot drift from them."""

import os

from .texts import SHEETS, sheet_base

INTRO = """# Game assets and their generator

`/usr/bin/python3 tools/assets/generate.py` writes everything the game loads into `assets/`
(`--out DIR` writes elsewhere; `--no-contact` skips the review sheets). A second run writes the
same bytes: every random choice is seeded, PNG files carry no time or text chunks, sox runs in
repeatable mode without dither and lame writes no tag. The build and the tests use the committed
files; only regenerating needs these Debian packages:

    python3-pil sox libsox-fmt-mp3 lame fonts-dejavu-core fonts-vlgothic fonts-nanum

(`libsox-fmt-mp3` lets the sound tests decode the mp3 files.) The tests are under `tests/assets`
(ctest label `assets`); `assets/review/contact_sheet_*.png` (true colour) shows every frame with
its name.

## Where things are

- `assets/hd/`: everything measured in pixels of content scale 2: the sprite sheets (`.plist`
  beside its `.png`), skeletons (`.json`) with their atlases (`.atlas` beside its page `.png`),
  the bitmap font (`fnt_version.fnt` and `fnt_version.png`), the two policy icons (image files,
  not frames) and the confetti texture.
- `assets/`: the language files `localized_en`, `localized_ja`, `localized_ko`, the wall shapes
  `physics_wall.plist`, the particle file `pex_result_confetti.plist` (its `textureFileName` is
  found through the search path, so in `hd/`), and the nine sound effects (`.mp3`, mono, 44.1 kHz).

## Formats, as written

- Sprite sheets (DESIGN 5.1): frame rectangles in texture pixels, origin at the top-left corner;
  no frame is rotated; each frame has a 2-pixel border that repeats its edge pixels. Texture sides
  are multiples of 16, at most 2048, as small as the packing allows (they need not be powers of
  two: the game clamps them and makes no mipmaps). A frame whose transparent margins hold at least
  a tenth of its pixels and at least 16384 of them is stored trimmed, so those pixels are not
  blended every frame: `frame` is the stored part, `offset` its centre minus the picture's centre
  in pixels with y up (whole pixels), `sourceSize` the picture's size. One transparent row or
  column stays on each cut side, so the frame draws exactly like the whole picture even at a
  fraction of a pixel. Every other frame is untrimmed (`offset` `{0,0}`, `sourceSize` = frame
  size). The listing below gives each picture's size, and the stored size of the trimmed ones.
- Pieces: a picture that is mostly clear inside (the walls around their shaft, the stars, a
  title with clear gaps) is stored as several rectangles: instead of `frame` and `offset` its
  entry has `pieces`, an array of dicts each with its own `frame` and `offset` (meaning as above,
  for that piece; an offset may be a half pixel), beside `sourceSize`. The game draws one quad
  per piece and nothing between them, so neither the texture nor the blending pays for the clear
  parts. The pieces never overlap and cover every pixel that shows together with its clear
  neighbours (a filtered edge reads half a texel into them), and each piece's 2-pixel border
  holds the picture's own pixels around it (its repeated edge beyond the picture), so the pieces
  draw exactly what the whole picture drew. At most 64 pieces a frame; cuts are chosen to store
  the fewest pixels, a piece priced with its border and its quad.
- Colours are stored multiplied by alpha (`c * a / 255`, rounded), as the game draws them: each
  sheet's `metadata` says so with `premultipliedAlpha` true, and each atlas whose page is such a
  texture with the header line `premultiplied: true`, so the game uploads them without a pass of
  its own. A sheet or atlas without the mark holds straight colours and is premultiplied when
  loaded. The policy icons, the font page and the confetti texture are plain straight PNGs.
- PNG files are written with every row filtered by the row above ("up"), which the game decodes
  faster at start-up than adaptively filtered rows.
- Shapes (DESIGN 5.2): one fixture per wall side, made of convex counter-clockwise quads in points
  relative to the segment's bottom-left corner (the body's origin); category 1, mask 0xFFFF,
  friction 0.5. The right-side shapes lie at x 236..320 of the same segment frame, since both
  wall bodies sit at the segment's corner. Faces: needles at x 18/302 stand against faces at
  14/306, at 48/272 against 44/276, at 88/232 against 84/236; every pattern has its faces at
  44/276 at heights 0 and 1000, so segments stack without a step.
- Skeletons (DESIGN 5.3): units are hd pixels, y up, rotations in degrees counter-clockwise.
  Every animated bone has the identity setup pose and every animation keys all of them (and every
  slot that changes attachment) at time 0, so keys may be applied on top of the setup pose or in
  place of it with the same result. Slots whose attachment key is `null` are hidden. Attachment
  names equal atlas region names. Atlas `xy` is the region's top-left corner in the page. The
  hero's and the enemy's atlases name `std_parts_1.png` as their page: their regions are packed
  among that sheet's frames (they are not frames of it), so the field's sprites and skeletons
  draw from one texture.
- Which frames share a sheet follows what a frame of play draws in a row, since each run on one
  texture is one draw call: the sky pictures with a wall (`game_parts_3`), the other walls
  (`game_parts_2`), the field's pictures, skeletons and the score characters (`std_parts_1`),
  the display's buttons and badges, which have words, beside the pause icon (`cmm_parts_1`).
- The hero and the enemy are shown under a node scale of 0.5, so P hd pixels are P / 4 points on
  screen: the hero's ball is 128 px (its 32-point body), the enemy's body circle 112 px (its
  radius of 14 points). The contact sheet shows them at half size, as frames, so twice that.
- The hero faces right when its skeleton's x scale is positive; a wall it holds is on its left.
  `hold` shows hands on that side. `stand` and `fly` loop seamlessly; the others end in a pose
  that stays.
- Banners: `fadein`/`fadein2` start fully transparent (their first pose, shown by an update of
  0 s, is empty) and end opaque; `fadeout`/`fadeout2` end with the text transparent.
- Bitmap font: the common text form with `info`, `common`, `page`, `chars`, `char` lines.
- Particle file: the usual emitter keys (`maxParticles`, `duration`, `emissionRate`,
  `particleLifespan[Variance]`, `angle[Variance]`, `speed[Variance]`, `gravityx/y`,
  `sourcePositionVariancex/y`, `start/finishParticleSize[Variance]`, `start/finishColor*` and
  their variances, `rotationStart/End[Variance]`, `blendFuncSource/Destination`, `emitterType` 0,
  `textureFileName`); sizes, speeds and distances in points, angles in degrees (270 = down).
- Score characters: 64 pixels high, 8 transparent pixels (the label's 4-point margin) on the
  left, right and bottom, and on top except for the outlined digits, which reach up to 4 pixels
  from the top (the label overlaps characters only sideways; shown at 0.4 on the mode select,
  they read larger so); one baseline for all; digits share one width; the minus is a bar about
  three quarters of a digit wide, at the digits' middle height.
- Picture edges: no picture's visible pixels touch its frame's border (a shape cut there shows a
  flat edge, and the sheet's repeated border makes it a hard line), except on the sides where
  the picture goes on: the walls, the full-screen backgrounds, the ground, the goal's band, the
  needle's plate against the wall, the banners' band, the bottoms of the pause and result panels
  (cards rising from below the screen: their top, 199 points above the centre, fits the tablet's
  frame, the shortest screen the hosts offer, and their body runs past the tallest screen's
  bottom). `tests/assets/test_edges.py` holds that
  list and checks every frame and atlas region against it.
- Ground: the picture stands 16 points above the ground body's top, and its grass surface is 16
  points (32 pixels) under the picture's top, so the ball rests on the grass; only blades and
  flowers stand above that line.
- Text in pictures: lines break at spaces, or in Japanese between characters by the usual rules
  (no small kana, long-vowel mark or closing punctuation at a line's start, no opening bracket
  at its end, no break inside a katakana, Latin or kanji run), into as few and as even lines as
  fit their place, the font shrinking when none do; Japanese and Korean are drawn a pixel
  heavier, inside the same outline as the Latin bold.
"""


def _listing(sheet_info, other_files):
    out = ["## Sheets loaded at start-up", "",
           "Each language file names its five sheets under the keys below. Sheets with words exist per "
           "language; the others are shared.", ""]
    out.append("| key | en | ja | ko |")
    out.append("|---|---|---|---|")
    for key, base, per_lang in SHEETS:
        names = [sheet_base(base, per_lang, lang) for lang in ("en", "ja", "ko")]
        out.append("| %s_PLIST / _PNG | %s | %s | %s |" % (key, *("`%s.plist/.png`" % n for n in names)))
    out.append("")
    for key, base, per_lang in SHEETS:
        name = sheet_base(base, per_lang, "en")
        size, rects = sheet_info[name]
        title = base + ("_<lang>" if per_lang else "")
        out.append("### %s (%s, %dx%d, %d frames)" % (title, key, size[0], size[1], len(rects)))
        out.append("")
        for fname in sorted(rects):
            f = rects[fname]
            trimmed = (f.w, f.h) != (f.source_w, f.source_h)
            if f.pieces:
                kept = sum(p[2] * p[3] for p in f.pieces)
                note = ", stored in %d pieces (%d%% of its pixels)" % (len(f.pieces), round(100 * kept / (f.source_w * f.source_h)))
            else:
                note = ", stored trimmed to %dx%d" % (f.w, f.h) if trimmed else ""
            out.append("- `%s` %dx%d px%s" % (fname, f.source_w, f.source_h, note))
        out.append("")
    out += ["## Other files", ""]
    for path, note in other_files:
        out.append("- `%s`%s" % (path, (": " + note) if note else ""))
    out.append("")
    return "\n".join(out)


def write(path, sheet_info, other_files):
    text = INTRO + "\n" + _listing(sheet_info, other_files)
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)
