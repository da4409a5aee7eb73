#!/usr/bin/python3
"""Every name the game loads resolves: frames in the start-up sheets of each language, image files,
skeletons and their animations, sounds, the font, the shapes, the confetti and the texts."""

import json
import os
import unittest

import assetlib as A

CODES = ["%02d" % i for i in range(1, 9)]
SCORE_CHARS = [str(d) for d in range(10)] + ["dot", "unit_plus", "unit_minus", "unit_slash", "unit_m", "unit_sec"]

FRAMES = [
    # play field
    "game_wall1.png", "game_wall2.png", "game_wall3.png", "game_wall4.png",
    "game_block1.png", "game_block2.png", "game_needle.png", "game_ground.png", "game_goal.png",
    "game_die_arrow.png", "game_human_jump_eff.png",
    # head-up display
    "game_btn_jump_u.png", "game_btn_jump_d.png", "game_mode_1.png", "game_mode_2.png", "game_mode_3.png",
    "cmm_icon_pause_u.png", "cmm_icon_pause_d.png",
    # sky
    "game_bg_stars.png", "game_bg_gradation.png", "game_bg_landscape.png", "game_bg_white.png",
    "game_bg_cloud_01.png", "game_bg_cloud_02.png", "game_bg_cloud_03.png",
    # pause panel and cover
    "pause_bg.png", "cmm_btn_mode_u.png", "cmm_btn_mode_d.png", "cmm_btn_retry_u.png", "cmm_btn_retry_d.png",
    "cmm_btn_resume_u.png", "cmm_btn_resume_d.png", "cmm_indicator.png",
    # result panel
    "top_title.png", "result_bg.png", "result_mode_1.png", "result_mode_2.png", "result_mode_3.png",
    "result_score_update.png", "cmm_timesleft.png", "cmm_btn_retry_st_u.png", "cmm_btn_retry_st_d.png",
    "cmm_btn_continue_ads_u.png", "cmm_btn_continue_ads_d.png", "cmm_icon_share_and_u.png",
    "cmm_icon_share_and_d.png", "cmm_icon_share_u.png",
    # title
    "top_bg.png", "top_copyright.png", "cmm_btn_start_u.png", "cmm_btn_start_d.png", "cmm_icon_sound_u.png",
    "cmm_icon_sound_d.png", "cmm_icon_howto_u.png", "cmm_icon_howto_d.png", "cmm_icon_leaderboard_u.png",
    "cmm_icon_leaderboard_d.png", "cmm_icon_sound_on.png", "cmm_icon_sound_off.png",
    # mode select
    "mode_bg.png", "mode_stage_bg.png", "mode_1_btn_u.png", "mode_1_btn_d.png", "mode_2_btn_u.png",
    "mode_3_btn_u.png", "cmm_btn_top_u.png", "cmm_btn_top_d.png", "mode_btn_l.png", "mode_mode_02_btn_l.png",
    "mode_mode_03_btn_l.png",
    # how-to
    "howto_bg.png",
] + ["result_rank_%s.png" % c for c in CODES] + ["mode_rank_%s.png" % c for c in CODES]

SCORE_FRAMES = ["score_%s_%s.png" % (style, ch) for style in ("std", "stroke") for ch in SCORE_CHARS]

IMAGE_FILES = ["cmm_icon_policy_u.png", "cmm_icon_policy_d.png"]

SKELETONS = {
    ("game_player.json", "game_player.atlas"): ["stand", "jump", "hold", "drop"],
    ("game_enemy.json", "game_enemy.atlas"): ["fly"],
    ("game_title_start.json", "game_title.atlas"): ["fadein2", "fadeout2"],
    ("game_title_clear.json", "game_title.atlas"): ["fadein", "fadeout"],
    ("game_title_gameover.json", "game_title.atlas"): ["fadein", "fadeout"],
}

SOUNDS = ["cmm_select", "cmm_cancel", "cmm_beep", "game_start", "game_stop", "game_handclap", "game_jump",
          "game_drop", "game_rank"]

KEYS = [k + s for k in A.SHEET_KEYS for s in ("_PLIST", "_PNG")] + [
    "STR_EXIT_TITLE", "STR_EXIT_MSG", "STR_EXIT_YES", "STR_EXIT_NO",
    "STR_VIDEO_DIALOG", "STR_VIDEO_DIALOG_YES", "STR_VIDEO_DIALOG_NO",
    "STR_VIDEO_DIALOG_OK", "STR_VIDEO_ERR_STOCK", "STR_VIDEO_ERR_NETWORK",
    "STR_MODE_RELEASE_TIME", "STR_MODE_RELEASE_SCORE_HARD", "STR_DIALOG_OK",
    "STR_TITLE", "STR_MODE_SCORE_NORMAL", "STR_MODE_SCORE_HARD", "STR_MODE_TIME", "STR_COLON",
    "STR_SNS_COMMENT", "STR_SNS_HASH",
]


class LanguageKeys(unittest.TestCase):
    def test_every_key_in_every_language(self):
        for lang in A.LANGS:
            table = A.language(lang)
            missing = [k for k in KEYS if k not in table]
            self.assertEqual(missing, [], "localized_%s lacks keys" % lang)

    def test_sheet_keys_name_existing_files_that_belong_together(self):
        for lang in A.LANGS:
            table = A.language(lang)
            for key in A.SHEET_KEYS:
                plist, png = table[key + "_PLIST"], table[key + "_PNG"]
                self.assertTrue(plist.endswith(".plist") and png.endswith(".png"), (lang, key, plist, png))
                self.assertIsNotNone(A.resolve(plist), "%s: %s does not resolve" % (lang, plist))
                self.assertIsNotNone(A.resolve(png), "%s: %s does not resolve" % (lang, png))
                sheet = A.Sheet(plist)
                self.assertEqual(sheet.texture_name, png, "%s: %s describes another texture" % (lang, plist))


class Frames(unittest.TestCase):
    def test_every_frame_resolves_in_every_language(self):
        for lang in A.LANGS:
            index = A.frame_index(lang)
            missing = [f for f in FRAMES + SCORE_FRAMES if f not in index]
            self.assertEqual(missing, [], "frames missing for %s" % lang)

    def test_no_frame_name_is_defined_twice(self):
        for lang in A.LANGS:
            dup = {n: [s.plist_name for s in sh] for n, sh in A.frame_index(lang).items() if len(sh) > 1}
            self.assertEqual(dup, {}, "frame names in several sheets for %s" % lang)

    def test_score_images_share_the_score_sheet(self):
        # The score label draws every character through one batch node on that sheet's texture.
        for lang in A.LANGS:
            std = A.Sheet(A.language(lang)["FILE_STD_PARTS_1_PLIST"])
            missing = [f for f in SCORE_FRAMES if f not in std.frames]
            self.assertEqual(missing, [], lang)

    def test_policy_icons_are_image_files(self):
        for name in IMAGE_FILES:
            path = A.resolve(name)
            self.assertIsNotNone(path, name)
            self.assertEqual(os.path.dirname(path), A.HD, "%s is a 2x picture" % name)


class Files(unittest.TestCase):
    def test_skeletons_atlases_and_animations(self):
        for (skel, atlas), anims in SKELETONS.items():
            sp, ap = A.resolve(skel), A.resolve(atlas)
            self.assertIsNotNone(sp, skel)
            self.assertIsNotNone(ap, atlas)
            with open(sp, encoding="utf-8") as f:
                doc = json.load(f)
            for a in anims:
                self.assertIn(a, doc["animations"], "%s has no animation %s" % (skel, a))
            page, _, _ = A.parse_atlas(ap)
            self.assertTrue(os.path.isfile(os.path.join(os.path.dirname(ap), page)), "%s page %s" % (atlas, page))

    def test_sounds(self):
        for s in SOUNDS:
            self.assertIsNotNone(A.resolve(s + ".mp3"), s)

    def test_font_shapes_confetti(self):
        fnt = A.resolve("fnt_version.fnt")
        self.assertIsNotNone(fnt)
        self.assertIsNotNone(A.resolve("physics_wall.plist"))
        pex = A.resolve("pex_result_confetti.plist")
        self.assertIsNotNone(pex)
        tex = A.load_plist(pex)["textureFileName"]
        self.assertIsNotNone(A.resolve(tex), tex)

    def test_shapes_named_by_the_stage(self):
        bodies = A.load_plist(A.resolve("physics_wall.plist"))["bodies"]
        want = ["wall%d_%s" % (p, s) for p in range(1, 5) for s in ("left", "right")]
        self.assertEqual(sorted(bodies), sorted(want))


if __name__ == "__main__":
    unittest.main()
