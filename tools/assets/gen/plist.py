"""XML property lists, written by hand so the output is byte-stable and easy to diff."""

from xml.sax.saxutils import escape

HEADER = ('<?xml version="1.0" encoding="UTF-8"?>\n'
          '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
          '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
          '<plist version="1.0">\n')


def _real(v):
    s = repr(float(v))
    if "e" in s or "E" in s:
        s = "%.9f" % v
    if s.endswith(".0"):
        s = s[:-2]
    return s


def _emit(v, ind, out):
    pad = "\t" * ind
    if isinstance(v, bool):
        out.append(pad + ("<true/>" if v else "<false/>"))
    elif isinstance(v, int):
        out.append(pad + "<integer>%d</integer>" % v)
    elif isinstance(v, float):
        out.append(pad + "<real>%s</real>" % _real(v))
    elif isinstance(v, str):
        out.append(pad + "<string>%s</string>" % escape(v))
    elif isinstance(v, dict):
        if not v:
            out.append(pad + "<dict/>")
            return
        out.append(pad + "<dict>")
        for k, sub in v.items():
            out.append(pad + "\t<key>%s</key>" % escape(k))
            _emit(sub, ind + 1, out)
        out.append(pad + "</dict>")
    elif isinstance(v, (list, tuple)):
        if not v:
            out.append(pad + "<array/>")
            return
        out.append(pad + "<array>")
        for sub in v:
            _emit(sub, ind + 1, out)
        out.append(pad + "</array>")
    else:
        raise TypeError("no plist form for %r" % (v,))


def plist_xml(root):
    out = []
    _emit(root, 0, out)
    return HEADER + "\n".join(out) + "\n</plist>\n"
