"""Skeletons (JSON, hd pixel units, y up) and their texture atlases.

Every animated bone has the identity setup pose, and every animation keys every animated bone and
every slot at time 0, so an animation looks the same whichever one played before it and whether
a runtime applies keys on top of the setup pose or in place of it.
"""

import json

from PIL import Image, ImageDraw

from . import common as C
from . import enemy, hero
from .sheets import pack, premultiplied


def atlas_text(page, size, rects):
    # Every page (a sheet's texture or a page of its own) stores colours multiplied by alpha.
    lines = [page, "size: %d, %d" % size, "format: RGBA8888", "filter: Linear, Linear", "repeat: none",
             "premultiplied: true"]
    for name in sorted(rects):
        x, y, w, h = rects[name]
        lines += [name, "  xy: %d, %d" % (x, y), "  size: %d, %d" % (w, h), "  orig: %d, %d" % (w, h),
                  "  offset: 0, 0"]
    return "\n".join(lines) + "\n"


def write_atlas(out_dir, base, regions, page=None):
    """Writes base.atlas. Its regions go on a page of their own (base.png), or, given page =
    (texture name, size, {region: (x, y, w, h)}), are already packed into that shared texture."""
    if page is None:
        tex, rects = pack(regions)
        C.save_png(premultiplied(tex), "%s/%s.png" % (out_dir, base))
        page = (base + ".png", tex.size, rects)
    name, size, rects = page
    assert set(rects) == set(regions), base
    C.write_text("%s/%s.atlas" % (out_dir, base), atlas_text(name, size, rects))
    return rects


def _r(v):
    v = round(float(v), 3)
    return int(v) if v == int(v) else v


def bone(name, parent=None, x=0, y=0, rotation=0, sx=1, sy=1):
    b = {"name": name}
    if parent:
        b["parent"] = parent
    b.update({"x": _r(x), "y": _r(y), "rotation": _r(rotation), "scaleX": _r(sx), "scaleY": _r(sy)})
    return b


def slot(name, bone_name, attachment=None, color=None):
    s = {"name": name, "bone": bone_name}
    if attachment:
        s["attachment"] = attachment
    if color:
        s["color"] = color
    return s


def att(img_or_size, x=0, y=0, rotation=0, sx=1, sy=1):
    w, h = img_or_size.size if hasattr(img_or_size, "size") else img_or_size
    return {"x": _r(x), "y": _r(y), "rotation": _r(rotation), "scaleX": _r(sx), "scaleY": _r(sy), "width": w,
            "height": h}


def keys_rotate(*pairs):
    return [{"time": _r(t), "angle": _r(a)} for t, a in pairs]


def keys_xy(*triples, stepped=False):
    out = []
    for t, x, y in triples:
        k = {"time": _r(t), "x": _r(x), "y": _r(y)}
        if stepped:
            k["curve"] = "stepped"
        out.append(k)
    return out


def keys_move(u, *triples):
    """Translate keys given in design units, written in hd pixels."""
    return keys_xy(*[(t, x * u, y * u) for t, x, y in triples])


def keys_att(*pairs):
    return [{"time": _r(t), "name": n} for t, n in pairs]


def keys_color(*pairs):
    return [{"time": _r(t), "color": c} for t, c in pairs]


def _dump(obj):
    return json.dumps(obj, ensure_ascii=False, indent=1, separators=(",", ": ")) + "\n"


# --- hero --------------------------------------------------------------------------------------

def player(out_dir, page=None):
    regs = hero.regions()
    write_atlas(out_dir, "game_player", regs, page)
    bones = [bone("root"), bone("body", "root"), bone("face", "body"), bone("fx", "root")]
    slots = [slot("hand_back", "body"), slot("body", "body", "body"), slot("cheeks", "face", "cheeks"),
             slot("eyes", "face", "eyes_open"), slot("mouth", "face", "mouth_smile"), slot("hand_front", "body"),
             slot("sweat", "fx"), slot("stars", "fx")]
    u = hero.U  # positions below are in the parts' design units

    def at(name, x=0, y=0):
        return att(regs[name], x * u, y * u)

    ex, ey = hero.EYES_AT
    mx, my = hero.MOUTH_AT
    cx, cy = hero.CHEEKS_AT
    skin = {
        "hand_back": {"hand": at("hand", -31, 8)},
        "body": {"body": at("body")},
        "cheeks": {"cheeks": at("cheeks", cx, cy)},
        "eyes": {n: at(n, ex, ey) for n in ("eyes_open", "eyes_closed", "eyes_happy", "eyes_strain", "eyes_dizzy")},
        "mouth": {n: at(n, mx, my) for n in ("mouth_smile", "mouth_open", "mouth_o", "mouth_wavy", "mouth_grit")},
        "hand_front": {"hand": at("hand", -27, -16)},
        "sweat": {"sweat": at("sweat", 24, 30)},
        "stars": {"stars": at("stars", 0, 44)},
    }

    def pose(t, eyes="eyes_open", mouth="mouth_smile", hands=False, sweat=False, stars=False):
        return {
            "hand_back": [(t, "hand" if hands else None)],
            "hand_front": [(t, "hand" if hands else None)],
            "eyes": [(t, eyes)],
            "mouth": [(t, mouth)],
            "sweat": [(t, "sweat" if sweat else None)],
            "stars": [(t, "stars" if stars else None)],
        }

    def slots_of(p, extra=None):
        out = {}
        for name, ks in p.items():
            ks = list(ks) + list((extra or {}).get(name, []))
            out[name] = {"attachment": keys_att(*ks)}
        out["body"] = {"color": keys_color((0, "ffffffff"))}
        return out

    def mv(*triples):
        return keys_move(u, *triples)

    still = {"translate": keys_xy((0, 0, 0)), "rotate": keys_rotate((0, 0)), "scale": keys_xy((0, 1, 1))}
    anims = {}
    anims["stand"] = {
        "bones": {
            "body": {"translate": mv((0, 0, 0), (0.6, 0, 2), (1.2, 0, 0), (1.8, 0, 2), (2.4, 0, 0)),
                     "rotate": keys_rotate((0, 0), (2.4, 0)),
                     "scale": keys_xy((0, 1, 1), (0.6, 1.03, 0.97), (1.2, 1, 1), (1.8, 1.03, 0.97), (2.4, 1, 1))},
            "face": {"translate": mv((0, 0, 0), (0.6, 0, 1), (1.2, 0, 0), (1.8, 0, 1), (2.4, 0, 0)),
                     "rotate": keys_rotate((0, 0)), "scale": keys_xy((0, 1, 1))},
            "fx": dict(still),
        },
        "slots": slots_of(pose(0), {"eyes": [(1.9, "eyes_closed"), (2.05, "eyes_open")]}),
    }
    anims["jump"] = {
        "bones": {
            "body": {"translate": mv((0, 0, 0), (0.45, 0, 0)),
                     "rotate": keys_rotate((0, 0), (0.1, -12), (0.3, -4), (0.45, 0)),
                     "scale": keys_xy((0, 0.8, 1.24), (0.12, 1.1, 0.92), (0.24, 0.97, 1.03), (0.45, 1, 1))},
            "face": {"translate": mv((0, 1, 3), (0.24, 1, 1), (0.45, 0, 0)),
                     "rotate": keys_rotate((0, 0)), "scale": keys_xy((0, 1, 1))},
            "fx": dict(still),
        },
        "slots": slots_of(pose(0, "eyes_happy", "mouth_open"), {"eyes": [(0.35, "eyes_open")]}),
    }
    anims["hold"] = {
        "bones": {
            "body": {"translate": mv((0, -4, 0), (0.1, -1, -1), (0.3, -2, 0)),
                     "rotate": keys_rotate((0, 6), (0.1, -3), (0.3, 0)),
                     "scale": keys_xy((0, 0.84, 1.1), (0.12, 1.05, 0.96), (0.3, 0.95, 1.03))},
            "face": {"translate": mv((0, 2, 0), (0.3, 2, 0)),
                     "rotate": keys_rotate((0, 0)), "scale": keys_xy((0, 1, 1))},
            "fx": dict(still),
        },
        "slots": slots_of(pose(0, "eyes_strain", "mouth_grit", hands=True, sweat=True)),
    }
    anims["drop"] = {
        "bones": {
            "body": {"translate": mv((0, 0, 0), (1.2, 0, 0)),
                     "rotate": keys_rotate((0, 0), (0.2, 90), (0.4, 180), (0.6, 270), (0.8, 360), (1.0, 450),
                                           (1.2, 540)),
                     "scale": keys_xy((0, 1.15, 0.85), (0.15, 0.95, 1.05), (0.3, 1, 1), (1.2, 1, 1))},
            "face": {"translate": mv((0, 0, 0)), "rotate": keys_rotate((0, 0)), "scale": keys_xy((0, 1, 1))},
            "fx": {"translate": mv((0, 0, 0)),
                   "rotate": keys_rotate((0, 0), (0.3, 60), (0.6, 120), (0.9, 180), (1.2, 240)),
                   "scale": keys_xy((0, 1, 1))},
        },
        "slots": slots_of(pose(0, "eyes_dizzy", "mouth_wavy", stars=True)),
    }
    doc = {"bones": bones, "slots": slots, "skins": {"default": skin}, "animations": anims}
    C.write_text("%s/game_player.json" % out_dir, _dump(doc))
    return doc


# --- enemy -------------------------------------------------------------------------------------

def enemy_skeleton(out_dir, page=None):
    regs = enemy.regions()
    write_atlas(out_dir, "game_enemy", regs, page)
    u = enemy.U  # positions below are in the parts' design units
    bones = [bone("root"), bone("body", "root"), bone("wing_left_root", "body", -22 * u, 6 * u),
             bone("wing_left", "wing_left_root"), bone("wing_right_root", "body", 22 * u, 6 * u),
             bone("wing_right", "wing_right_root")]
    slots = [slot("wing_left", "wing_left", "wing_left"), slot("wing_right", "wing_right", "wing_right"),
             slot("body", "body", "body"), slot("face", "body", "face")]
    skin = {
        "wing_left": {"wing_left": att(regs["wing_left"], -22 * u, 2 * u)},
        "wing_right": {"wing_right": att(regs["wing_right"], 22 * u, 2 * u)},
        "body": {"body": att(regs["body"], 0, 0)},
        "face": {"face": att(regs["face"], 0, 0)},
    }
    fly = {
        "bones": {
            "body": {"translate": keys_move(u, (0, 0, 0), (0.2, 0, 4), (0.4, 0, 0)),
                     "rotate": keys_rotate((0, 0), (0.4, 0)),
                     "scale": keys_xy((0, 1, 1), (0.1, 1.03, 0.97), (0.2, 1, 1), (0.3, 1.03, 0.97), (0.4, 1, 1))},
            "wing_left": {"translate": keys_move(u, (0, 0, 0)),
                          "rotate": keys_rotate((0, 0), (0.1, 34), (0.2, 0), (0.3, -26), (0.4, 0)),
                          "scale": keys_xy((0, 1, 1))},
            "wing_right": {"translate": keys_move(u, (0, 0, 0)),
                           "rotate": keys_rotate((0, 0), (0.1, -34), (0.2, 0), (0.3, 26), (0.4, 0)),
                           "scale": keys_xy((0, 1, 1))},
        },
        "slots": {"body": {"attachment": keys_att((0, "body")), "color": keys_color((0, "ffffffff"))},
                  "face": {"attachment": keys_att((0, "face"))}},
    }
    doc = {"bones": bones, "slots": slots, "skins": {"default": skin}, "animations": {"fly": fly}}
    C.write_text("%s/game_enemy.json" % out_dir, _dump(doc))
    return doc


# --- banners -----------------------------------------------------------------------------------

BANNERS = {
    "start": ("START!", "orange"),
    "clear": ("FINISH!", "gold"),
    "gameover": ("GAME OVER", "purple"),
}


def _band(colour):
    w, h = 640, 150
    cols = C.BUTTON_COLOURS[colour]
    img = C.new(w, h)
    k = 4
    big = C.new(w * k, h * k)
    d = ImageDraw.Draw(big)
    # The slanted band runs across the screen (its ends are cut by the screen's sides) and stays
    # 2 pixels inside its picture at the top and bottom.
    d.polygon([(0, 20 * k), (w * k, 2 * k), (w * k, (h - 20) * k), (0, (h - 2) * k)], fill=C.rgba(cols[2]))
    d.polygon([(0, 27 * k), (w * k, 9 * k), (w * k, (h - 27) * k), (0, (h - 9) * k)], fill=C.rgba(cols[1]))
    d.polygon([(0, 27 * k), (w * k, 9 * k), (w * k, 40 * k), (0, 57 * k)], fill=C.rgba(cols[0]))
    img.alpha_composite(big.reduce(k))
    return img


def _banner_text(word, colour):
    cols = C.BUTTON_COLOURS[colour]
    w, h = 600, 150
    img = C.new(w, h)
    f = C.fit_font(word, "latin_bold", 104, w - 40, 110, stroke=8)
    C.draw_text(img, (w / 2, h / 2 + 6), word, f, C.rgba((20, 20, 40)), stroke=10, stroke_fill=C.rgba((20, 20, 40)))
    C.draw_text(img, (w / 2, h / 2), word, f, C.rgba(C.WHITE), stroke=8, stroke_fill=C.rgba(cols[2]))
    return img


def banners(out_dir):
    regs = {}
    for key, (word, colour) in BANNERS.items():
        regs["band_" + key] = _band(colour)
        regs["txt_" + key] = _banner_text(word, colour)
    write_atlas(out_dir, "game_title", regs)
    docs = {}
    for key in BANNERS:
        bones = [bone("root"), bone("band", "root"), bone("text", "root")]
        slots = [slot("band", "band", "band_" + key), slot("text", "text", "txt_" + key)]
        skin = {"band": {"band_" + key: att(regs["band_" + key])}, "text": {"txt_" + key: att(regs["txt_" + key], 0, 4)}}
        if key == "start":
            anims = {
                "fadein2": _anim(
                    band=(keys_xy((0, 0, 0), (0.35, 0, 0)), keys_xy((0, 0.02, 1), (0.15, 1.05, 1), (0.22, 1, 1),
                                                                    (0.35, 1, 1))),
                    text=(keys_xy((0, 0, 0), (0.35, 0, 0)), keys_xy((0, 3, 3), (0.22, 0.9, 0.9), (0.3, 1.05, 1.05),
                                                                    (0.35, 1, 1))),
                    band_col=keys_color((0, "ffffff00"), (0.12, "ffffffff"), (0.35, "ffffffff")),
                    text_col=keys_color((0, "ffffff00"), (0.18, "ffffffff"), (0.35, "ffffffff")), key=key),
                "fadeout2": _anim(
                    band=(keys_xy((0, 0, 0), (0.3, 0, 0)), keys_xy((0, 1, 1), (0.3, 1, 0.02))),
                    text=(keys_xy((0, 0, 0), (0.3, 0, 0)), keys_xy((0, 1, 1), (0.3, 1.6, 1.6))),
                    band_col=keys_color((0, "ffffffff"), (0.3, "ffffff00")),
                    text_col=keys_color((0, "ffffffff"), (0.25, "ffffff00"), (0.3, "ffffff00")), key=key),
            }
        else:
            anims = {
                "fadein": _anim(
                    band=(keys_xy((0, -720, 0), (0.2, 12, 0), (0.28, 0, 0), (0.45, 0, 0)),
                          keys_xy((0, 1, 1), (0.45, 1, 1))),
                    text=(keys_xy((0, 0, 180), (0.25, 0, -14), (0.33, 0, 8), (0.4, 0, -3), (0.45, 0, 0)),
                          keys_xy((0, 1, 1), (0.25, 1.1, 0.9), (0.33, 0.95, 1.05), (0.45, 1, 1))),
                    band_col=keys_color((0, "ffffffff"), (0.45, "ffffffff")),
                    text_col=keys_color((0, "ffffff00"), (0.12, "ffffffff"), (0.45, "ffffffff")), key=key),
                "fadeout": _anim(
                    band=(keys_xy((0, 0, 0), (0.3, 720, 0)), keys_xy((0, 1, 1), (0.3, 1, 1))),
                    text=(keys_xy((0, 0, 0), (0.3, 0, 30)), keys_xy((0, 1, 1), (0.3, 0.6, 0.6))),
                    band_col=keys_color((0, "ffffffff"), (0.3, "ffffffff")),
                    text_col=keys_color((0, "ffffffff"), (0.22, "ffffff00"), (0.3, "ffffff00")), key=key),
            }
        doc = {"bones": bones, "slots": slots, "skins": {"default": skin}, "animations": anims}
        name = {"start": "game_title_start", "clear": "game_title_clear", "gameover": "game_title_gameover"}[key]
        C.write_text("%s/%s.json" % (out_dir, name), _dump(doc))
        docs[name] = doc
    return docs


def _anim(band, text, band_col, text_col, key):
    return {
        "bones": {
            "band": {"translate": band[0], "rotate": keys_rotate((0, 0)), "scale": band[1]},
            "text": {"translate": text[0], "rotate": keys_rotate((0, 0)), "scale": text[1]},
        },
        "slots": {
            "band": {"attachment": keys_att((0, "band_" + key)), "color": band_col},
            "text": {"attachment": keys_att((0, "txt_" + key)), "color": text_col},
        },
    }
