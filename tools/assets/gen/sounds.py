"""The nine sound effects, synthesised with sox and encoded as short mono mp3 files with lame.

sox runs in repeatable mode without dither and lame writes no ID3 tag, so the same commands give
the same bytes every time.
"""

import os
import shutil
import subprocess
import tempfile

from . import common as C

RATE = 44100


def _sox(*args):
    subprocess.run(["sox", "-R", "-D", "-V1"] + list(args), check=True)


def _tone(path, length, wave, freq, fade, gain=-6, extra=()):
    _sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", path, "synth", str(length), wave, str(freq),
         *extra, "fade", *fade, "gain", str(gain))


def _cat(out, parts):
    _sox(*parts, out)


def _mix(out, parts):
    _sox("-m", *parts, out)


def _pad(src, out, before, after=0):
    _sox(src, out, "pad", str(before), str(after))


def _post(src, out, *fx):
    _sox(src, out, *fx)


def _select(t):
    a, b = t("a"), t("b")
    _tone(a, 0.05, "sine", "1500:900", ("q", "0.002", "0.05", "0.04"), -4)
    _tone(b, 0.05, "square", "3000:1800", ("q", "0.001", "0.02", "0.018"), -26)
    _mix(t("out"), [a, b])


def _cancel(t):
    a, b = t("a"), t("b")
    _tone(a, 0.07, "triangle", 740, ("q", "0.003", "0.07", "0.03"), -6)
    _tone(b, 0.10, "triangle", 494, ("q", "0.003", "0.10", "0.06"), -6)
    _cat(t("out"), [a, b])


def _beep(t):
    a, s, b = t("a"), t("s"), t("b")
    _tone(a, 0.1, "square", 196, ("q", "0.004", "0.1", "0.02"), -14, ("lowpass", "2000"))
    _sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", s, "trim", "0", "0.04")
    _tone(b, 0.14, "square", 185, ("q", "0.004", "0.14", "0.04"), -14, ("lowpass", "2000"))
    _cat(t("out"), [a, s, b])


def _notes(t, notes, wave="triangle", gain=-7):
    parts = []
    for i, (f, d) in enumerate(notes):
        p = t("n%d" % i)
        _tone(p, d, wave, f, ("q", "0.004", str(d), str(min(d * 0.7, 0.3))), gain)
        parts.append(p)
    return parts


def _start(t):
    parts = _notes(t, [("C5", 0.09), ("E5", 0.09), ("G5", 0.09), ("C6", 0.32)], "square", -16)
    a = t("a")
    _cat(a, parts)
    parts2 = _notes(t, [("C4", 0.09), ("C4", 0.09), ("G4", 0.09), ("C5", 0.32)], "triangle", -10)
    b = t("b")
    _cat(b, parts2)
    _mix(t("out"), [a, b])


def _stop(t):
    click, bell1, bell2, bell = t("c"), t("b1"), t("b2"), t("bell")
    _sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", click, "synth", "0.012", "whitenoise", "fade", "q", "0.001",
         "0.012", "0.01", "highpass", "2000", "gain", "-8")
    _tone(bell1, 0.8, "sine", 1318.5, ("l", "0.002", "0.8", "0.78"), -8)
    _tone(bell2, 0.8, "sine", 2637, ("l", "0.002", "0.5", "0.49"), -16)
    _mix(bell, [bell1, bell2])
    padded = t("bp")
    _pad(bell, padded, 0.03)
    _mix(t("out"), [click, padded])


def _handclap(t):
    rng = C.Rng(404)
    claps = []
    time = 0.0
    for i in range(9):
        p = t("clap%d" % i)
        raw = t("raw%d" % i)
        _sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", raw, "synth", "0.06", "whitenoise",
             "bandpass", str(int(rng.uniform(1100, 1700))), "1.2q", "fade", "l", "0.001", "0.06", "0.058",
             "gain", str(round(rng.uniform(-3, 0), 1)))
        _pad(raw, p, round(time, 3))
        claps.append(p)
        time += rng.uniform(0.09, 0.16)
    mixed = t("m")
    _mix(mixed, claps)
    _post(mixed, t("out"), "reverb", "20", "50", "30", "gain", "-2")


def _jump(t):
    a, b = t("a"), t("b")
    _tone(a, 0.18, "sine", "220:900", ("q", "0.004", "0.18", "0.09"), -4)
    _tone(b, 0.18, "square", "220:900", ("q", "0.004", "0.18", "0.09"), -26, ("lowpass", "2500"))
    _mix(t("out"), [a, b])


def _drop(t):
    whistle, thud, tp = t("w"), t("th"), t("tp")
    _tone(whistle, 0.5, "sine", "900:180", ("q", "0.01", "0.5", "0.15"), -6)
    _sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", thud, "synth", "0.16", "sine", "90:50", "synth", "0.16",
         "brownnoise", "mix", "fade", "l", "0.002", "0.16", "0.15", "gain", "-3")
    _pad(thud, tp, 0.46)
    _mix(t("out"), [whistle, tp])


def _rank(t):
    parts = _notes(t, [("G5", 0.06), ("C6", 0.06), ("E6", 0.06)], "square", -18)
    arp = t("arp")
    _cat(arp, parts)
    chord = []
    for i, n in enumerate(("C6", "E6", "G6")):
        p = t("c%d" % i)
        _tone(p, 0.5, "triangle", n, ("l", "0.004", "0.5", "0.46"), -10, ("tremolo", "14", "30"))
        chord.append(p)
    ch = t("ch")
    _mix(ch, chord)
    chp = t("chp")
    _pad(ch, chp, 0.18)
    _mix(t("out"), [arp, chp])


EFFECTS = {
    "cmm_select": _select,
    "cmm_cancel": _cancel,
    "cmm_beep": _beep,
    "game_start": _start,
    "game_stop": _stop,
    "game_handclap": _handclap,
    "game_jump": _jump,
    "game_drop": _drop,
    "game_rank": _rank,
}


def generate(out_dir, work_dir=None):
    for tool in ("sox", "lame"):
        if shutil.which(tool) is None:
            raise SystemExit("the %s program is needed for the sounds (Debian packages sox, lame)" % tool)
    os.makedirs(out_dir, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="skyhop-sounds-", dir=work_dir)
    try:
        for name, fn in EFFECTS.items():
            d = os.path.join(tmp, name)
            os.makedirs(d)
            fn(lambda n, d=d: os.path.join(d, n + ".wav"))
            final = os.path.join(d, "final.wav")
            _post(os.path.join(d, "out.wav"), final, "channels", "1", "norm", "-1.5")
            mp3 = os.path.join(d, name + ".mp3")
            subprocess.run(["lame", "--silent", "--noreplaygain", "-m", "m", "--cbr", "-b", "64", "-q", "2",
                            final, mp3], check=True)
            with open(mp3, "rb") as f:
                C.write_bytes(os.path.join(out_dir, name + ".mp3"), f.read())
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
