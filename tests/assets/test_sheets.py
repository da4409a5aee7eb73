#!/usr/bin/python3
"""Sprite sheets obey their format and size limit, and the pictures fit how the game uses them."""

import glob
import os
import unittest

from PIL import Image

import assetlib as A

MAX_SIDE = 2048
MAX_PIECES = 64  # the most the game reads for one frame
# What the five sheets loaded at start-up may take on the GPU together (RGBA, 4 bytes a pixel).
START_UP_TEXTURE_BYTES = 40 * 1000 * 1000


def all_sheet_plists():
    names = set()
    for lang in A.LANGS:
        t = A.language(lang)
        names.update(t[k + "_PLIST"] for k in A.SHEET_KEYS)
    return sorted(names)


def placement_in_picture(w, h, sw, sh, ox, oy):
    """The stored part's top-left corner in its picture (y down), from the offset (y up)."""
    return (sw - w) / 2 + ox, (sh - h) / 2 - oy


def premultiplied(img):
    """A straight picture with its colours multiplied by alpha: c * a / 255, rounded."""
    return Image.frombytes("RGBA", img.size, img.convert("RGBA").convert("RGBa").tobytes())


_DRAWN = {}


def drawn_picture(plist, name):
    """The generator's own picture of a frame that may be stored in pieces."""
    import sys
    sys.path.insert(0, os.path.join(A.REPO, "tools", "assets"))
    from gen import sky, ui, walls
    if not _DRAWN:
        _DRAWN.update({"game_wall%d.png" % n: walls.picture(n) for n in range(1, 5)})
        _DRAWN.update(sky.frames_shared())
    if name == "top_title.png":
        lang = plist.split("_")[-1].split(".")[0]
        return ui.title(lang)
    return _DRAWN[name]


def frame_image(lang, name):
    for sh in A.sheets_for(lang):
        if name in sh.frames:
            return sh.image(name)
    raise KeyError(name)


class Format(unittest.TestCase):
    def test_plist_form_and_texture(self):
        for pl in all_sheet_plists():
            sh = A.Sheet(pl)
            doc = sh.doc
            self.assertEqual(set(doc), {"frames", "metadata"}, pl)
            with Image.open(os.path.join(os.path.dirname(sh.path), sh.texture_name)) as tex:
                tex.load()
            self.assertEqual(tex.size, sh.size, "%s: metadata size differs from the texture" % pl)
            self.assertLessEqual(max(tex.size), MAX_SIDE, pl)
            self.assertEqual(tex.mode, "RGBA", pl)
            self.assertIs(doc["metadata"].get("premultipliedAlpha"), True, "%s: not marked premultiplied" % pl)
            for name, fr in doc["frames"].items():
                self.assertTrue(name.endswith(".png"), name)
                sw, sh = A.parse_pair(fr["sourceSize"])
                self.assertFalse(fr.get("rotated", False), name)
                if "pieces" in fr:
                    self.assertNotIn("frame", fr, name)
                    self.assertTrue(2 <= len(fr["pieces"]) <= MAX_PIECES, name)
                parts = fr.get("pieces") or [fr]
                for part in parts:
                    x, y, w, h = A.parse_rect(part["frame"])
                    ox, oy = A.parse_pair(part["offset"])
                    self.assertTrue(w > 0 and h > 0 and x >= 0 and y >= 0 and x + w <= tex.width and
                                    y + h <= tex.height, "%s: %s outside the texture" % (pl, name))
                    # Untrimmed, or a trimmed part (a piece) inside its picture at a whole-pixel place.
                    left, top = placement_in_picture(w, h, sw, sh, ox, oy)
                    self.assertEqual((left, top), (int(left), int(top)), "%s: %s sits between pixels" % (pl, name))
                    self.assertTrue(0 <= left and 0 <= top and left + w <= sw and top + h <= sh,
                                    "%s: %s is larger than its picture or outside it" % (pl, name))
                    if (w, h) == (sw, sh):
                        self.assertEqual((ox, oy), (0.0, 0.0), name)

    def test_frames_do_not_overlap_and_keep_a_gap(self):
        for pl in all_sheet_plists():
            rects = sorted(A.Sheet(pl).rects(), key=lambda kv: kv[1])
            for i, (na, a) in enumerate(rects):
                for nb, b in rects[i + 1:]:
                    if b[0] >= a[0] + a[2] + 2:
                        continue
                    sep = (a[0] + a[2] + 1 <= b[0] or b[0] + b[2] + 1 <= a[0] or
                           a[1] + a[3] + 1 <= b[1] or b[1] + b[3] + 1 <= a[1])
                    self.assertTrue(sep, "%s: %s and %s touch" % (pl, na, nb))

    def test_no_frame_is_blank(self):
        for pl in all_sheet_plists():
            sh = A.Sheet(pl)
            for name in sh.frames:
                self.assertIsNotNone(sh.image(name).getchannel("A").getbbox(), "%s is empty" % name)

    def test_pictures_are_not_stored_twice(self):
        hd_png = {os.path.basename(p) for p in glob.glob(os.path.join(A.HD, "*.png"))}
        frames = set()
        for pl in all_sheet_plists():
            frames.update(A.Sheet(pl).frames)
        self.assertEqual(hd_png & frames, set(), "frames also present as loose files")


class Trimming(unittest.TestCase):
    # Screen-sized pictures the play draws over the sky every frame: their clear margins would be
    # blended for nothing.
    SKY = ("game_bg_gradation.png", "game_bg_white.png", "game_bg_landscape.png")

    def trimmed_frames(self):
        for pl in all_sheet_plists():
            sh = A.Sheet(pl)
            for name, (_, _, w, h) in sorted(sh.frames.items()):
                if (w, h) != sh.source_sizes[name] and name not in sh.pieces:
                    yield pl, sh, name

    def test_cut_sides_keep_a_clear_edge(self):
        # Drawn at a fraction of a pixel, a cut edge must blend with clear texels, as the whole
        # picture's pixels there would.
        seen = 0
        for pl, sh, name in self.trimmed_frames():
            seen += 1
            part = sh.stored(name).getchannel("A")
            w, h = part.size
            sw, s_h = sh.source_sizes[name]
            left, top = sh.placement(name)
            edges = {"left": (left > 0, (0, 0, 1, h)), "top": (top > 0, (0, 0, w, 1)),
                     "right": (left + w < sw, (w - 1, 0, w, h)), "bottom": (top + h < s_h, (0, h - 1, w, h))}
            for side, (cut, box) in edges.items():
                if cut:
                    self.assertEqual(part.crop(box).getextrema(), (0, 0), "%s: %s cut at its %s through ink" %
                                     (pl, name, side))
        self.assertGreater(seen, 0, "no frame is stored trimmed")

    def test_sky_pictures_store_no_wide_clear_margin(self):
        for lang in A.LANGS:
            index = A.frame_index(lang)
            for name in self.SKY:
                for sh in index[name]:
                    part = sh.stored(name)
                    box = part.getchannel("A").getbbox()
                    margins = (box[0], box[1], part.width - box[2], part.height - box[3])
                    self.assertLessEqual(max(margins), 2, "%s in %s stores clear margins %s (left, top, right, "
                                         "bottom)" % (name, sh.plist_name, margins))

    def test_trimmed_sky_pictures_give_back_the_drawn_pictures(self):
        # The packing step against the pictures as the generator draws them: a wrong offset or a
        # cut through ink would show as a difference.
        import sys
        sys.path.insert(0, os.path.join(A.REPO, "tools", "assets"))
        from gen import sky
        drawn = sky.frames_shared()
        index = A.frame_index("en")
        for name in self.SKY:
            sh = index[name][0]
            have = sh.premultiplied_image(name)
            self.assertEqual(have.size, drawn[name].size, name)
            # As the game uploads both: colours multiplied by alpha (clear pixels are all zero).
            want = premultiplied(drawn[name])
            if have.tobytes() != want.tobytes():
                from PIL import ImageChops
                self.fail("%s differs from its drawn picture within %s" % (
                    name, ImageChops.difference(have, want).getbbox()))

    def test_sky_pictures_lie_where_the_sky_needs_them(self):
        # Placed by their offsets: the gradation darkens the top, the haze lies on the bottom.
        gradation = frame_image("en", "game_bg_gradation.png").getchannel("A")
        w, h = gradation.size
        self.assertEqual(gradation.crop((0, 0, w, 1)).getextrema(), (255, 255), "gradation: top row not opaque")
        self.assertEqual(gradation.crop((0, h * 2 // 3, w, h)).getextrema(), (0, 0), "gradation: bottom not clear")
        white = frame_image("en", "game_bg_white.png").getchannel("A")
        w, h = white.size
        self.assertEqual(white.crop((0, 0, w, h * 3 // 5)).getextrema(), (0, 0), "haze: top not clear")
        self.assertGreaterEqual(white.crop((0, h - 1, w, h)).getextrema()[0], 150, "haze: bottom row too faint")


class Storage(unittest.TestCase):
    def test_textures_store_colours_multiplied_by_alpha(self):
        # No colour channel may exceed its alpha in a premultiplied texture.
        for pl in all_sheet_plists():
            raw = A.Sheet(pl).raw_texture
            alpha = raw.getchannel("A")
            from PIL import ImageChops
            for band in "RGB":
                over = ImageChops.subtract(raw.getchannel(band), alpha)
                self.assertEqual(over.getbbox(), None, "%s: %s above alpha, so not premultiplied" % (pl, band))

    def test_start_up_sheets_fit_the_texture_budget(self):
        for lang in A.LANGS:
            total = sum(sh.size[0] * sh.size[1] * 4 for sh in A.sheets_for(lang))
            self.assertLessEqual(total, START_UP_TEXTURE_BYTES, "%s: %d bytes of texture at start-up" % (lang, total))


class Pieces(unittest.TestCase):
    # Mostly clear pictures the play draws all the time: the walls around their shaft, the stars.
    PIECED = ["game_wall%d.png" % n for n in range(1, 5)] + ["game_bg_stars.png"]

    def pieced(self):
        for pl in all_sheet_plists():
            sh = A.Sheet(pl)
            for name in sorted(sh.pieces):
                yield pl, sh, name

    def test_mostly_clear_pictures_are_stored_in_pieces(self):
        names = {name for _, _, name in self.pieced()}
        for name in self.PIECED:
            self.assertIn(name, names, "%s is not stored in pieces" % name)

    def test_pieces_give_back_the_drawn_pictures(self):
        # Every piece where its offset puts it gives the picture exactly (premultiplied, as the
        # game uploads it): a wrong offset or a piece missing shows here.
        for pl, sh, name in self.pieced():
            want = premultiplied(drawn_picture(pl, name))
            have = sh.premultiplied_image(name)
            self.assertEqual(have.tobytes(), want.tobytes(), "%s: %s differs from its drawn picture" % (pl, name))

    def test_pieces_cover_what_shows_and_its_neighbours_without_overlapping(self):
        # A filtered edge reads half a texel into the clear neighbours of what shows: they must be
        # drawn as well, by exactly one piece, or the pieces would not draw like the whole picture.
        from PIL import ImageFilter
        for pl, sh, name in self.pieced():
            sw, s_h = sh.source_sizes[name]
            cover = Image.new("L", (sw, s_h), 0)
            for rect, offset in sh.pieces[name]:
                left, top = sh._placement(rect, offset, (sw, s_h))
                box = (int(left), int(top), int(left) + rect[2], int(top) + rect[3])
                self.assertEqual(cover.crop(box).getextrema(), (0, 0), "%s: %s has overlapping pieces" % (pl, name))
                cover.paste(255, box)
            need = sh.image(name).getchannel("A").point(lambda v: 255 if v else 0).filter(ImageFilter.MaxFilter(3))
            from PIL import ImageChops
            missed = ImageChops.subtract(need, cover).getbbox()
            self.assertIsNone(missed, "%s: %s leaves out shown pixels or their neighbours in %s" % (pl, name, missed))

    def test_each_piece_is_bordered_by_the_pictures_own_pixels(self):
        # Filtering across a cut reads the texels around a piece: they must be what the picture
        # has there (its repeated edge beyond the picture), as around the whole frame.
        for pl, sh, name in self.pieced():
            pic = premultiplied(drawn_picture(pl, name))
            w, h = pic.size
            ext = Image.new("RGBA", (w + 4, h + 4), (0, 0, 0, 0))
            ext.paste(pic, (2, 2))
            for i in (0, 1):
                ext.paste(pic.crop((0, 0, w, 1)), (2, i))
                ext.paste(pic.crop((0, h - 1, w, h)), (2, h + 2 + i))
            for i in (0, 1):
                ext.paste(ext.crop((2, 0, 3, h + 4)), (i, 0))
                ext.paste(ext.crop((w + 1, 0, w + 2, h + 4)), (w + 2 + i, 0))
            for rect, offset in sh.pieces[name]:
                x, y, pw, ph = rect
                left, top = (int(v) for v in sh._placement(rect, offset, (w, h)))
                stored = sh.raw_texture.crop((x - 2, y - 2, x + pw + 2, y + ph + 2))
                want = ext.crop((left, top, left + pw + 4, top + ph + 4))
                self.assertEqual(stored.tobytes(), want.tobytes(), "%s: a piece of %s at %s" % (pl, name, rect))


class Languages(unittest.TestCase):
    WORDY = ["cmm_btn_start_u.png", "cmm_btn_retry_u.png", "cmm_timesleft.png", "pause_bg.png", "game_goal.png",
             "game_mode_3.png", "result_score_update.png", "top_title.png", "mode_1_btn_u.png",
             "mode_mode_02_btn_l.png", "howto_bg.png", "game_btn_jump_u.png"]
    PLAIN = ["game_wall1.png", "game_block1.png", "game_needle.png", "score_stroke_7.png", "cmm_icon_pause_u.png",
             "result_rank_08.png"]

    def test_pictures_with_words_differ_by_language(self):
        for name in self.WORDY:
            en = frame_image("en", name)
            for lang in ("ja", "ko"):
                other = frame_image(lang, name)
                same = other.size == en.size and other.tobytes() == en.tobytes()
                self.assertFalse(same, "%s is not localised for %s" % (name, lang))

    def test_pictures_without_words_are_the_same(self):
        for name in self.PLAIN:
            en = frame_image("en", name)
            for lang in ("ja", "ko"):
                other = frame_image(lang, name)
                self.assertEqual(other.size, en.size, name)
                self.assertEqual(other.tobytes(), en.tobytes(), name)


class Sizes(unittest.TestCase):
    def frame(self, name, lang="en"):
        return frame_image(lang, name)

    def test_score_characters(self):
        for style in ("std", "stroke"):
            digit_w = set()
            for ch in [str(d) for d in range(10)] + ["dot", "unit_plus", "unit_minus", "unit_slash", "unit_m",
                                                     "unit_sec"]:
                img = self.frame("score_%s_%s.png" % (style, ch))
                self.assertEqual(img.height, 64, ch)
                a = img.getchannel("A")
                box = a.getbbox()
                self.assertIsNotNone(box, ch)
                # The label overlaps neighbours by its 4-point (8-pixel) margin on each side.
                self.assertGreaterEqual(box[0], 8, "%s %s ink in the left margin" % (style, ch))
                self.assertLessEqual(box[2], img.width - 8, "%s %s ink in the right margin" % (style, ch))
                # The label only overlaps characters sideways: the outlined digits, shown as small
                # as 0.4, may reach up into the top margin (to 4 pixels); nothing else does.
                top = 4 if style == "stroke" and ch.isdigit() else 8
                self.assertGreaterEqual(box[1], top, ch)
                self.assertLessEqual(box[3], 64 - 8, ch)
                if ch.isdigit():
                    digit_w.add(img.width)
            self.assertEqual(len(digit_w), 1, "digits of %s differ in width" % style)

    def test_walls_are_one_segment(self):
        for p in range(1, 5):
            self.assertEqual(self.frame("game_wall%d.png" % p).size, (640, 2000))

    def test_full_screen_pictures_cover_tall_phones(self):
        # 320 points wide, at least 711 points high (9:20) at 2 pixels per point.
        for name in ("game_bg_stars.png", "game_bg_gradation.png", "game_bg_white.png", "top_bg.png", "mode_bg.png"):
            w, h = self.frame(name).size
            self.assertEqual(w, 640, name)
            self.assertGreaterEqual(h, 1422, name)

    def test_landscape_reaches_the_bottom_of_tall_screens(self):
        # It is centred at h/2 - 120 points; its lower edge must stay below the screen for h up to 711.
        w, h = self.frame("game_bg_landscape.png").size
        self.assertGreaterEqual(h / 2, (711 / 2 - 120) * 2)
        img = self.frame("game_bg_landscape.png")
        bottom = img.crop((0, h - 4, w, h)).getchannel("A")
        self.assertEqual(bottom.getextrema(), (255, 255), "landscape bottom is not solid")

    def test_ground_meets_both_walls(self):
        img = self.frame("game_ground.png")
        self.assertEqual(img.width, 640)
        # The picture's top edge is put 16 points above the ground body's top (y = 0), so the grass
        # surface, where the ball comes to rest, is 32 pixels down: solid from side to side there
        # and below, with only blades and flowers above it.
        a = img.getchannel("A")
        self.assertEqual(a.crop((0, 32, 640, 40)).getextrema()[0], 255, "the grass surface has gaps")
        above = a.crop((0, 0, 640, 31))
        covered = sum(1 for v in above.getdata() if v >= 128) / (640 * 31)
        self.assertLess(covered, 0.5, "the grass stands solid above the ground line")
        self.assertGreaterEqual(img.height, 2 * 136, "must reach the screen bottom under the first segment")

    def test_result_and_pause_buttons_do_not_overlap(self):
        for lang in A.LANGS:
            for name in ("cmm_btn_mode_u.png", "cmm_btn_retry_st_u.png", "cmm_btn_continue_ads_u.png",
                         "cmm_btn_retry_u.png", "cmm_btn_resume_u.png", "cmm_btn_mode_d.png"):
                w, h = self.frame(name, lang).size
                self.assertLessEqual(h, 104, "%s is taller than the 52-point spacing" % name)
                self.assertLessEqual(w, 600, name)

    def test_icon_overlays_match_the_sound_icon(self):
        u = self.frame("cmm_icon_sound_u.png").size
        for name in ("cmm_icon_sound_on.png", "cmm_icon_sound_off.png", "cmm_icon_sound_d.png"):
            self.assertEqual(self.frame(name).size, u, name)

    def test_mode_badge_fits_above_the_height_label(self):
        # Its top is 5 points under the screen top, the label's digits start 25 points under it.
        for lang in A.LANGS:
            for m in (1, 2, 3):
                self.assertLessEqual(self.frame("game_mode_%d.png" % m, lang).height, 40)

    def test_needle_and_blocks(self):
        self.assertEqual(self.frame("game_needle.png").size, (16, 128))
        self.assertEqual(self.frame("game_block1.png").size, (64, 64))
        self.assertEqual(self.frame("game_block2.png").size, (64, 64))
        # The needle's plate is on its left: the wall side of a left-hand needle.
        a = self.frame("game_needle.png").getchannel("A")
        self.assertEqual(a.crop((0, 4, 2, 124)).getextrema()[0], 255)
        self.assertLess(a.crop((14, 0, 16, 8)).getextrema()[0], 128)


if __name__ == "__main__":
    unittest.main()
