#!/usr/bin/python3
"""Regenerates every asset the game loads into assets/ (pictures for content scale 2 in assets/hd).

    /usr/bin/python3 tools/assets/generate.py [--out DIR]

Needs Pillow, sox, lame and the DejaVu, VL Gothic and Nanum fonts (Debian: python3-pil, sox,
libsox-fmt-mp3, lame, fonts-dejavu-core, fonts-vlgothic, fonts-nanum). All randomness is seeded
and no file carries a time stamp, so a second run writes the same bytes.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from gen import bmfont, common as C, contact, enemy, field, hero, particles, readme, score, skeletons, sky, sounds, ui, walls  # noqa: E402,E501
from gen.sheets import write_sheet  # noqa: E402
from gen.common import LANGS  # noqa: E402
from gen.texts import SHEETS, language_file, sheet_base  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))

# Which frames go into which sheet; a sheet marked per language in SHEETS is built once per language.
# A frame of play draws, in order: the sky colour, the sky pictures, the walls, the field's ground,
# obstacles, enemies and hero, the display's buttons and badge, its score label. Each run of those
# on one texture is one draw call, so: the sky with a wall (game_parts_3); the other walls
# (game_parts_2); everything on the field with the skeletons of the hero and the enemy, whose
# atlases name this sheet's texture as their page, and the score characters, which the label draws
# from this texture (std_parts_1); the display's pictures, which have words, beside the pause icon
# (cmm_parts_1).
LAYOUT = {
    "cmm_parts_1": ("ui.buttons", "ui.times_left", "ui.pause_bg", "ui.icons", "ui.indicator", "sky.top_bg",
                    "hud.lang"),
    "game_parts_1": ("field.goal", "ui.result", "ui.ranks", "ui.title", "ui.mode", "ui.howto"),
    "game_parts_2": ("walls.1", "walls.2", "walls.3"),
    "game_parts_3": ("walls.4", "sky.play", "sky.haze"),
    "std_parts_1": ("score", "sky.mode_bg", "field.shared"),
}
# Skeletons whose atlas regions are packed into a sheet's texture: atlas -> sheet.
ATLAS_PAGES = {"game_player": "std_parts_1", "game_enemy": "std_parts_1"}


def build_frames():
    shared_sky = sky.frames_shared()
    shared_ui = ui.frames_shared()
    groups = {
        "field.shared": lambda lang: field.frames_shared(),
        "field.goal": lambda lang: {k: v for k, v in field.frames_lang(lang).items() if k == "game_goal.png"},
        "hud.lang": lambda lang: {k: v for k, v in field.frames_lang(lang).items() if k != "game_goal.png"},
        "ui.buttons": ui.buttons,
        "ui.times_left": lambda lang: {"cmm_timesleft.png": ui.times_left(lang)},
        "ui.pause_bg": lambda lang: {"pause_bg.png": ui.pause_bg(lang)},
        "ui.icons": lambda lang: {k: v for k, v in shared_ui.items() if k.startswith("cmm_icon_")},
        "ui.indicator": lambda lang: {"cmm_indicator.png": shared_ui["cmm_indicator.png"]},
        "ui.result": lambda lang: dict(ui.result_modes(lang), **{"result_bg.png": ui.result_bg(lang),
                                                                   "result_score_update.png": ui.new_record(lang)}),
        "ui.ranks": lambda lang: {k: v for k, v in shared_ui.items() if "_rank_" in k},
        "ui.title": lambda lang: {"top_title.png": ui.title(lang), "top_copyright.png": ui.copyright_notice(lang)},
        "ui.mode": lambda lang: dict(ui.mode_buttons(lang), **{
            "mode_btn_l.png": shared_ui["mode_btn_l.png"],
            "mode_mode_02_btn_l.png": ui.lock_caption(lang, 2),
            "mode_mode_03_btn_l.png": ui.lock_caption(lang, 3),
            "mode_stage_bg.png": ui.mode_stage_bg(lang)}),
        "ui.howto": lambda lang: {"howto_bg.png": ui.howto(lang)},
        "walls.1": lambda lang: {"game_wall1.png": walls.picture(1)},
        "walls.2": lambda lang: {"game_wall2.png": walls.picture(2)},
        "walls.3": lambda lang: {"game_wall3.png": walls.picture(3)},
        "walls.4": lambda lang: {"game_wall4.png": walls.picture(4)},
        "sky.play": lambda lang: {k: shared_sky[k] for k in ("game_bg_stars.png", "game_bg_gradation.png",
                                                             "game_bg_cloud_01.png", "game_bg_cloud_02.png",
                                                             "game_bg_cloud_03.png")},
        "sky.top_bg": lambda lang: {"top_bg.png": shared_sky["top_bg.png"]},
        "sky.mode_bg": lambda lang: {"mode_bg.png": shared_sky["mode_bg.png"]},
        "sky.haze": lambda lang: {k: shared_sky[k] for k in ("game_bg_white.png", "game_bg_landscape.png")},
        "score": lambda lang: score.frames(),
    }
    return groups


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", default=os.path.join(REPO, "assets"), help="output folder (default: assets/)")
    ap.add_argument("--no-contact", action="store_true", help="skip the review contact sheets")
    args = ap.parse_args()
    out = os.path.abspath(args.out)
    hd = os.path.join(out, "hd")
    os.makedirs(hd, exist_ok=True)

    groups = build_frames()
    cache = {}

    def frames_of(group, lang):
        key = (group, lang)
        if key not in cache:
            cache[key] = groups[group](lang)
        return cache[key]

    sheet_frames = {}
    sheet_info = {}
    atlas_regions = {"game_player": hero.regions(), "game_enemy": enemy.regions()}
    atlas_pages = {}
    for _, base, per_lang in SHEETS:
        for lang in (LANGS if per_lang else ("en",)):
            frames = {}
            for g in LAYOUT[base]:
                for name, img in frames_of(g, lang).items():
                    assert name not in frames, name
                    frames[name] = img
            name = sheet_base(base, per_lang, lang)
            regions = {a: atlas_regions[a] for a, sheet in sorted(ATLAS_PAGES.items()) if sheet == base}
            assert not (regions and per_lang), "an atlas has one page, not one per language"
            size, rects = write_sheet(hd, name, frames, regions)
            for atlas in regions:
                atlas_pages[atlas] = (name + ".png", size, {r: rects[(atlas, r)][:4] for r in regions[atlas]})
                rects = {k: v for k, v in rects.items() if not (isinstance(k, tuple) and k[0] == atlas)}
            sheet_frames[name] = frames
            sheet_info[name] = (size, rects)
            print("sheet %-20s %4dx%-4d %3d frames" % (name, size[0], size[1], len(frames)))

    for name, img in ui.policy_icons().items():
        C.save_png(img, os.path.join(hd, name))
    C.write_text(os.path.join(out, "physics_wall.plist"), walls.shapes_plist())
    skels = {"game_player.json": skeletons.player(hd, atlas_pages.get("game_player")),
             "game_enemy.json": skeletons.enemy_skeleton(hd, atlas_pages.get("game_enemy"))}
    skels.update({k + ".json": v for k, v in skeletons.banners(hd).items()})
    bmfont.generate(hd)
    particles.generate(out, hd)
    for lang in LANGS:
        C.write_text(os.path.join(out, "localized_%s" % lang), language_file(lang))
    sounds.generate(out, work_dir=os.environ.get("TMPDIR"))

    if not args.no_contact:
        review = os.path.join(out, "review")
        for lang in LANGS:
            groups_ = []
            for _, base, per_lang in SHEETS:
                if lang != "en" and not per_lang:
                    continue
                nm = sheet_base(base, per_lang, lang)
                groups_.append((nm + ".plist", sheet_frames[nm]))
            if lang == "en":
                groups_.append(("game_player.atlas", hero.regions()))
                groups_.append(("game_enemy.atlas", enemy.regions()))
                regs = {}
                for key, (word, colour) in skeletons.BANNERS.items():
                    regs["band_" + key] = skeletons._band(colour)
                    regs["txt_" + key] = skeletons._banner_text(word, colour)
                groups_.append(("game_title.atlas", regs))
                groups_.append(("image files", dict(ui.policy_icons(), **{
                    particles.TEXTURE: particles.texture()})))
            title = "Sky Hop assets (%s): frames at their size in points" % lang
            C.save_png(contact.render(groups_, title), os.path.join(review, "contact_sheet_%s.png" % lang))
    # Drop whatever an earlier version of the generator wrote and this one no longer makes.
    for d, _, files in os.walk(out):
        for f in files:
            p = os.path.abspath(os.path.join(d, f))
            if p not in C.WRITTEN:
                os.remove(p)
                print("removed stale %s" % os.path.relpath(p, out))

    if out == os.path.abspath(os.path.join(REPO, "assets")):
        atlas_of = {"game_player.json": "game_player.atlas", "game_enemy.json": "game_enemy.atlas"}
        others = []
        for name, doc in sorted(skels.items()):
            others.append(("hd/" + name, "skeleton with atlas hd/%s; animations %s; slots %s" % (
                atlas_of.get(name, "game_title.atlas"), ", ".join('"%s"' % a for a in doc["animations"]),
                ", ".join(s["name"] for s in doc["slots"]))))
        for name in ("game_player.atlas", "game_enemy.atlas", "game_title.atlas"):
            base = name[:-len(".atlas")]
            if base in atlas_pages:
                others.append(("hd/" + name, "page hd/%s, shared with the sheet's frames" % atlas_pages[base][0]))
            else:
                others.append(("hd/" + name, "page hd/" + base + ".png"))
        others += [("hd/cmm_icon_policy_u.png", "image file"), ("hd/cmm_icon_policy_d.png", "image file"),
                   ("hd/fnt_version.fnt", "page hd/fnt_version.png; digits, point, letters, space, ( ) - _"),
                   ("physics_wall.plist", "shapes " + ", ".join("wall%d_%s" % (p, s) for p in range(1, 5)
                                                                for s in ("left", "right"))),
                   ("pex_result_confetti.plist", "texture hd/" + particles.TEXTURE)]
        others += [("localized_%s" % lang, "") for lang in LANGS]
        others += [("%s.mp3" % n, "effect %d" % i) for i, n in enumerate(sounds.EFFECTS)]
        readme.write(os.path.join(HERE, "README.md"), sheet_info, others)
    print("assets written to %s" % out)


if __name__ == "__main__":
    main()
