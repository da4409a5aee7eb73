"""Contact sheets for review: every frame and region, drawn at its size in points, with its name."""

from PIL import Image, ImageDraw

from . import common as C

MAX_W = 1500


def _checker(w, h):
    img = Image.new("RGBA", (w, h), (200, 206, 214, 255))
    d = ImageDraw.Draw(img)
    s = 8
    for y in range(0, h, s):
        for x in range((y // s) % 2 * s, w, 2 * s):
            d.rectangle([x, y, x + s - 1, y + s - 1], fill=(226, 230, 236, 255))
    return img


def render(groups, title):
    """groups: list of (heading, {name: image}). Images are hd pictures shown at half size."""
    label_font = C.font("latin", 12)
    head_font = C.font("latin_bold", 20)
    cells = []
    for heading, frames in groups:
        cells.append(("head", heading, None))
        for name in sorted(frames):
            img = frames[name]
            k = 0.5 if img.height <= 1500 else 0.25
            thumb = img.resize((max(1, int(img.width * k)), max(1, int(img.height * k))), Image.LANCZOS)
            cells.append(("cell", name, thumb))
    # Lay out in rows.
    x, y, row_h = 10, 50, 0
    placed = []
    for kind, name, thumb in cells:
        if kind == "head":
            if x > 10:
                y += row_h + 10
            x, row_h = 10, 0
            placed.append((kind, name, None, 10, y))
            y += 30
            continue
        tw = max(thumb.width, C.text_size(name, label_font)[0]) + 12
        th = thumb.height + 22
        if x + tw > MAX_W and x > 10:
            x = 10
            y += row_h + 10
            row_h = 0
        placed.append((kind, name, thumb, x, y))
        x += tw
        row_h = max(row_h, th)
    total_h = y + row_h + 20
    sheet = Image.new("RGBA", (MAX_W, total_h), (244, 246, 250, 255))
    d = ImageDraw.Draw(sheet)
    d.text((10, 12), title, font=head_font, fill=(20, 30, 60, 255))
    for kind, name, thumb, px, py in placed:
        if kind == "head":
            d.text((px, py), name, font=head_font, fill=(20, 30, 60, 255))
            d.line([(px, py + 26), (MAX_W - 10, py + 26)], fill=(150, 160, 180, 255), width=1)
            continue
        bg = _checker(thumb.width, thumb.height)
        bg.alpha_composite(thumb)
        sheet.paste(bg, (px, py))
        d.rectangle([px - 1, py - 1, px + thumb.width, py + thumb.height], outline=(150, 160, 180, 255))
        d.text((px, py + thumb.height + 4), name, font=label_font, fill=(30, 40, 70, 255))
    # True colour: a palette would add banding the real pictures do not have.
    return sheet.convert("RGB")
