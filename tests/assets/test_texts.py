#!/usr/bin/python3
"""Language files: LF line ends, UTF-8, every key read back by the game's parser, natural texts."""

import os
import re
import unittest

import assetlib as A

from test_names import KEYS

ASCII_OK = {"STR_VIDEO_DIALOG_OK", "STR_DIALOG_OK", "STR_COLON"}
SCRIPT = {
    "ja": re.compile("[\u3040-\u30ff\u4e00-\u9fff]"),
    "ko": re.compile("[\uac00-\ud7a3]"),
}
KEY_LINE = re.compile(r'^"([A-Z0-9_]+)" = "(.*)";$')


def raw(lang):
    with open(os.path.join(A.ASSETS, "localized_" + lang), "rb") as f:
        return f.read()


class Syntax(unittest.TestCase):
    def test_utf8_and_lf_only(self):
        for lang in A.LANGS:
            data = raw(lang)
            data.decode("utf-8")
            self.assertNotIn(b"\r", data, lang)
            self.assertTrue(data.endswith(b"\n"), lang)
            self.assertFalse(data.startswith(b"\xef\xbb\xbf"), "%s starts with a byte-order mark" % lang)

    def test_every_line_is_a_definition_a_comment_or_empty(self):
        for lang in A.LANGS:
            for i, line in enumerate(raw(lang).decode("utf-8").split("\n")):
                if not line or line.startswith("//"):
                    continue
                m = KEY_LINE.match(line)
                self.assertIsNotNone(m, "localized_%s line %d: %r" % (lang, i + 1, line))
                # A comment marker anywhere would make the game skip the whole line.
                for marker in ("//", "/*", "*/"):
                    self.assertNotIn(marker, line, "localized_%s line %d" % (lang, i + 1))

    def test_parser_reads_each_definition_back_exactly(self):
        for lang in A.LANGS:
            table = A.language(lang)
            keys = []
            for line in raw(lang).decode("utf-8").split("\n"):
                m = KEY_LINE.match(line)
                if m:
                    keys.append(m.group(1))
                    self.assertEqual(table[m.group(1)], m.group(2).replace("\\n", "\n"), (lang, m.group(1)))
            self.assertEqual(len(keys), len(set(keys)), "%s defines a key twice" % lang)
            self.assertEqual(sorted(keys), sorted(KEYS), "%s: keys differ from the game's" % lang)


class Wording(unittest.TestCase):
    def test_texts_are_in_their_language(self):
        for lang in ("ja", "ko"):
            table = A.language(lang)
            for key in KEYS:
                if key.startswith("FILE_") or key in ASCII_OK:
                    continue
                self.assertRegex(table[key], SCRIPT[lang], "%s %s is not in its language" % (lang, key))
        en = A.language("en")
        for key in KEYS:
            self.assertTrue(all(ord(c) < 128 for c in en[key]), key)

    def test_texts_are_not_empty_and_not_their_keys(self):
        for lang in A.LANGS:
            table = A.language(lang)
            for key in KEYS:
                self.assertTrue(table[key].strip(), (lang, key))
                self.assertNotEqual(table[key], key, (lang, key))

    def test_share_text_reads_as_one_sentence(self):
        # The share text is title + mode + colon + score + comment: the title must end in a space
        # so it does not run into the mode name.
        for lang in A.LANGS:
            t = A.language(lang)
            self.assertTrue(t["STR_TITLE"].endswith(" "), lang)
            self.assertTrue(t["STR_SNS_HASH"].startswith("#") and " " not in t["STR_SNS_HASH"], lang)

    def test_sheet_names_differ_by_language_where_pictures_carry_words(self):
        per_lang = {}
        for lang in A.LANGS:
            t = A.language(lang)
            per_lang[lang] = [t[k + "_PNG"] for k in ("FILE_CMM_PARTS_1", "FILE_GAME_PARTS_1")]
        self.assertEqual(len({tuple(v) for v in per_lang.values()}), 3)


if __name__ == "__main__":
    unittest.main()
