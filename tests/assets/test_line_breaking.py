#!/usr/bin/python3
"""The generator's line breaking for words in pictures: Japanese breaks by the usual rules and keeps
short words whole, spaced text breaks into even lines, and text that fits nowhere shrinks."""

import os
import sys
import unittest

import assetlib as A

sys.path.insert(0, os.path.join(A.REPO, "tools", "assets"))
from gen import common as C  # noqa: E402


class LineBreaking(unittest.TestCase):
    def test_japanese_break_points_follow_the_rules(self):
        # (text, indexes where a line may never start)
        for txt in ("タップで壁をけってジャンプ", "空中でもう一回ジャンプ", "つかまりすぎに注意！", "「ゴール」まであと1回。",
                    "100mまでのタイムを競え", "ちょっとまって、ね"):
            for i, _ in C.break_points(txt):
                self.assertNotIn(txt[i], C.JA_NO_START, "%s: a line would start with %s" % (txt, txt[i]))
                self.assertNotIn(txt[i - 1], C.JA_NO_END, "%s: a line would end with %s" % (txt, txt[i - 1]))
                # Never inside a katakana word, a number or a kanji compound.
                self.assertFalse(C._script(txt[i - 1]) == C._script(txt[i]) and C._script(txt[i]) in
                                 ("kata", "latin", "kanji"), "%s: broken inside %s" % (txt, txt[i - 1:i + 1]))

    def test_japanese_wraps_between_phrases(self):
        kind = C.ui_font_kind("ja")
        fnt = C.font(kind, 26)
        whole = C.text_size("タップで壁をけってジャンプ", fnt, 1)[0]
        lines, f = C.wrap("タップで壁をけってジャンプ", kind, 26, whole * 0.75, stroke=1)
        self.assertEqual(f.size, 26)
        self.assertEqual("".join(lines), "タップで壁をけってジャンプ")
        self.assertEqual(len(lines), 2)
        self.assertTrue(any("ジャンプ" in ln for ln in lines), lines)
        for ln in lines:
            self.assertNotIn(ln[0], C.JA_NO_START, lines)

    def test_spaced_text_breaks_into_even_lines(self):
        kind = C.ui_font_kind("en")
        for txt in ("Tap again in the air", "Don't hold on too long!", "Tap to kick off the wall"):
            fnt = C.font(kind, 26)
            whole = C.text_size(txt, fnt)[0]
            lines, f = C.wrap(txt, kind, 26, whole * 0.7)
            self.assertEqual(" ".join(lines), txt)
            self.assertEqual(len(lines), 2, lines)
            # Balanced, not greedy: no word left alone on a line.
            self.assertTrue(all(" " in ln for ln in lines), lines)
            widths = [C.text_size(ln, f)[0] for ln in lines]
            self.assertLess(max(widths) - min(widths), whole * 0.4, lines)

    def test_text_that_fits_no_breaking_shrinks(self):
        kind = C.ui_font_kind("ja")
        word = "コンティニュー"       # one katakana word: never broken
        w26 = C.text_size(word, C.font(kind, 26))[0]
        lines, f = C.wrap(word, kind, 26, w26 * 0.8)
        self.assertEqual(lines, [word])
        self.assertLess(f.size, 26)
        self.assertLessEqual(C.text_size(word, f)[0], w26 * 0.8)


if __name__ == "__main__":
    unittest.main()
