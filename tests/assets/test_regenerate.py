#!/usr/bin/python3
"""Running the generator again gives exactly the committed files: nothing more, nothing less."""

import filecmp
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import assetlib as A

GENERATOR = os.path.join(A.REPO, "tools", "assets", "generate.py")


def listing(root):
    out = set()
    for d, _, files in os.walk(root):
        for f in files:
            out.add(os.path.relpath(os.path.join(d, f), root))
    return out


def png_chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, out = 8, []
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        out.append(kind.decode("ascii"))
        pos += 12 + n
    return out


class Regenerate(unittest.TestCase):
    def test_pictures_carry_no_time_or_text(self):
        for d, _, files in os.walk(A.ASSETS):
            for f in files:
                if f.endswith(".png"):
                    chunks = png_chunks(os.path.join(d, f))
                    self.assertEqual([c for c in chunks if c in ("tIME", "tEXt", "zTXt", "iTXt")], [], f)


    def test_second_run_changes_nothing(self):
        with tempfile.TemporaryDirectory(prefix="skyhop-assets-") as tmp:
            out = os.path.join(tmp, "assets")
            r = subprocess.run([sys.executable, GENERATOR, "--out", out], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)
            committed, fresh = listing(A.ASSETS), listing(out)
            self.assertEqual(sorted(fresh - committed), [], "generated but not committed")
            self.assertEqual(sorted(committed - fresh), [], "committed but no longer generated")
            differ = [f for f in sorted(fresh) if not filecmp.cmp(os.path.join(out, f), os.path.join(A.ASSETS, f),
                                                                    shallow=False)]
            self.assertEqual(differ, [], "files differ from a fresh run")


if __name__ == "__main__":
    unittest.main()
