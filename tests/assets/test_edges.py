#!/usr/bin/python3
"""No picture is cut by its frame: a frame's visible pixels stay off its border, except on the sides
where the picture is meant to go on (a wall that stacks, a background that fills the screen).

A picture that reaches its border is drawn cut flat there (a cloud with a flat top, a ribbon without
its outline); the sheets' bleed border repeats those edge pixels, so the cut even shows as a hard
line once the texture is filtered. The check looks at the whole picture as the game shows it
(a trimmed frame put back on its source size), for every frame of every language's sheets and
every region of the skeletons' atlases.
"""

import os
import unittest

from PIL import Image

import assetlib as A

# An alpha this low on the border is a shadow's last fringe, not a visible cut.
VISIBLE = 24

# Sides (l, t, r, b) on which a picture goes on past its frame, and why.
CONTINUES = {
    # Shaft segments stack on top of each other and their rock runs past the screen's sides.
    "game_wall1.png": "ltrb",
    "game_wall2.png": "ltrb",
    "game_wall3.png": "ltrb",
    "game_wall4.png": "ltrb",
    # Full-screen backgrounds: they cover the whole screen and are meant to end at its edges.
    "top_bg.png": "ltrb",
    "mode_bg.png": "ltrb",
    "game_bg_stars.png": "ltrb",
    "game_bg_gradation.png": "lrt",
    "game_bg_white.png": "lrb",
    "game_bg_landscape.png": "lrb",
    # The pause and result panels rise from below the screen's bottom edge (their card's top fits
    # the shortest screen, their body runs on past the tallest).
    "pause_bg.png": "b",
    "result_bg.png": "b",
    # The ground spans the field's width and reaches below the screen's bottom edge.
    "game_ground.png": "lrb",
    # The finish line's chequered band crosses the whole shaft.
    "game_goal.png": "lr",
    # The needle's plate stands flat against the wall (on the picture's left); it is cut square
    # at its top and bottom, where needles stand one above the other.
    "game_needle.png": "l",
}
# Skeleton parts that join another part at their border.
CONTINUES_REGIONS = {
    # The banners' band crosses the screen from side to side.
    ("game_title.atlas", "band_start"): "lr",
    ("game_title.atlas", "band_clear"): "lr",
    ("game_title.atlas", "band_gameover"): "lr",
}

ATLASES = ("game_player.atlas", "game_enemy.atlas", "game_title.atlas")


def touched_sides(img):
    """The sides ("l", "t", "r", "b") whose outermost pixels include a visible one."""
    a = img.getchannel("A")
    w, h = a.size
    sides = ""
    for side, box in (("l", (0, 0, 1, h)), ("t", (0, 0, w, 1)), ("r", (w - 1, 0, w, h)), ("b", (0, h - 1, w, h))):
        if max(a.crop(box).getdata()) >= VISIBLE:
            sides += side
    return sides


def region_images(atlas):
    path = A.resolve(atlas)
    page, _, regions = A.parse_atlas(path)
    with Image.open(os.path.join(os.path.dirname(path), page)) as img:
        tex = img.convert("RGBA")
    for name, r in regions.items():
        x, y = r["xy"]
        w, h = r["size"]
        yield name, tex.crop((x, y, x + w, y + h))


class Edges(unittest.TestCase):
    def test_touched_sides_finds_a_cut_picture(self):
        img = Image.new("RGBA", (10, 8), (0, 0, 0, 0))
        img.putpixel((4, 0), (255, 255, 255, 255))
        img.putpixel((9, 5), (255, 255, 255, VISIBLE))
        img.putpixel((0, 3), (255, 255, 255, VISIBLE - 1))
        self.assertEqual(touched_sides(img), "tr")
        self.assertEqual(touched_sides(Image.new("RGBA", (4, 4), (0, 0, 0, 0))), "")

    def test_no_frame_is_cut_by_its_border(self):
        cut = []
        seen = set()
        for lang in A.LANGS:
            for sh in A.sheets_for(lang):
                if sh.plist_name in seen:
                    continue
                seen.add(sh.plist_name)
                for name in sorted(sh.frames):
                    extra = set(touched_sides(sh.image(name))) - set(CONTINUES.get(name, ""))
                    if extra:
                        cut.append("%s %s: %s" % (sh.plist_name, name, "".join(sorted(extra))))
        self.assertEqual(cut, [], "pictures cut by their frame (sides l, t, r, b)")

    def test_no_skeleton_part_is_cut_by_its_border(self):
        cut = []
        for atlas in ATLASES:
            for name, img in region_images(atlas):
                extra = set(touched_sides(img)) - set(CONTINUES_REGIONS.get((atlas, name), ""))
                if extra:
                    cut.append("%s %s: %s" % (atlas, name, "".join(sorted(extra))))
        self.assertEqual(cut, [], "skeleton parts cut by their region (sides l, t, r, b)")

    def test_every_listed_picture_exists_and_still_reaches_its_listed_sides(self):
        # A list entry that no longer applies would let a real cut through later.
        found = {}
        for lang in A.LANGS:
            for sh in A.sheets_for(lang):
                for name in sh.frames:
                    if name in CONTINUES:
                        found.setdefault(name, set()).update(touched_sides(sh.image(name)))
        for name, sides in sorted(CONTINUES.items()):
            self.assertIn(name, found, name)
            self.assertTrue(found[name] & set(sides), "%s no longer reaches any of %s" % (name, sides))
        for (atlas, region), sides in sorted(CONTINUES_REGIONS.items()):
            imgs = dict(region_images(atlas))
            self.assertIn(region, imgs, (atlas, region))
            self.assertTrue(set(touched_sides(imgs[region])) & set(sides), (atlas, region))


if __name__ == "__main__":
    unittest.main()
