#!/usr/bin/env python3
"""Makes the user guide that Help opens from the README's sections for users.

usage: user_guide.py README.md OUTPUT.html

The guide is one self-contained HTML file (its screenshots are embedded), so it opens from the
installation folder without a network. Only the Markdown the README uses is understood:
headings, paragraphs, lists, fenced and indented code, tables, images, links, `code`, **bold**.
"""

import base64
import html
import mimetypes
import os
import re
import sys

# The README's top-level sections that are for users; the text before the first of them (the
# introduction) comes along. A title missing here fails the build, so a renamed section is noticed.
# Building, packaging and translating are left out: whoever reads the guide from Help has the
# program installed already.
USER_SECTIONS = ["Using Clipwend", "The MP4 files", "The command line"]

LIST_ITEM = re.compile(r"^(?:[-*]|\d+\.)\s+")
HEADING = re.compile(r"^(#{1,6})\s+(.*)$")
IMAGE_LINE = re.compile(r"^!\[([^\]]*)\]\(([^)\s]+)\)$")
TABLE_RULE = re.compile(r"^\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?$")


def slug(title):
    """The anchor GitHub gives a heading, so the README's own links work in the guide too."""
    text = re.sub(r"[^\w\- ]", "", title.lower())
    return text.replace(" ", "-")


def user_part(lines):
    """The introduction and the sections in USER_SECTIONS, in the README's order."""
    kept, keeping, fenced, found = [], True, False, set()
    for line in lines:
        if line.startswith("```"):
            fenced = not fenced
        if not fenced and line.startswith("## "):
            title = line[3:].strip()
            keeping = title in USER_SECTIONS
            if keeping:
                found.add(title)
        if keeping:
            kept.append(line)
    missing = [title for title in USER_SECTIONS if title not in found]
    if missing:
        sys.exit("user_guide.py: the README has no section " + ", ".join(missing))
    return kept


class Inline:
    """Inline Markdown to HTML; links lead only where the guide itself can go."""

    def __init__(self, anchors):
        self.anchors = anchors

    def link(self, match):
        text, target = match.group(1), match.group(2)
        if target.startswith(("http://", "https://")) or target[1:] in self.anchors and target.startswith("#"):
            return '<a href="%s">%s</a>' % (html.escape(target), text)
        return text  # a file of the source tree or a section left out: no dead link

    def __call__(self, text):
        parts = re.split(r"(`[^`]+`)", text)
        out = []
        for part in parts:
            if part.startswith("`") and part.endswith("`") and len(part) > 1:
                out.append("<code>%s</code>" % html.escape(part[1:-1]))
                continue
            part = html.escape(part, quote=False)
            part = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", part)
            part = re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)", self.link, part)
            out.append(part)
        return "".join(out)


def image(alt, source, base):
    path = os.path.join(base, source)
    kind = mimetypes.guess_type(path)[0] or "application/octet-stream"
    with open(path, "rb") as data:
        encoded = base64.b64encode(data.read()).decode("ascii")
    return '<p><img alt="%s" src="data:%s;base64,%s"></p>' % (html.escape(alt), kind, encoded)


def table(rows, inline):
    def cells(row):
        return [cell.strip() for cell in row.strip().strip("|").split("|")]

    head = "".join("<th>%s</th>" % inline(cell) for cell in cells(rows[0]))
    body = "".join("<tr>%s</tr>" % "".join("<td>%s</td>" % inline(c) for c in cells(row)) for row in rows[2:])
    return "<table><thead><tr>%s</tr></thead><tbody>%s</tbody></table>" % (head, body)


def blocks(lines, base, inline):
    out, i = [], 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("```"):
            end = i + 1
            while end < len(lines) and not lines[end].startswith("```"):
                end += 1
            out.append("<pre><code>%s</code></pre>" % html.escape("\n".join(lines[i + 1 : end])))
            i = end + 1
        elif HEADING.match(line):
            level, title = HEADING.match(line).groups()
            out.append('<h%d id="%s">%s</h%d>' % (len(level), slug(title), inline(title), len(level)))
            i += 1
        elif IMAGE_LINE.match(line.strip()):
            out.append(image(*IMAGE_LINE.match(line.strip()).groups(), base))
            i += 1
        elif line.startswith("|") and i + 1 < len(lines) and TABLE_RULE.match(lines[i + 1].strip()):
            end = i
            while end < len(lines) and lines[end].startswith("|"):
                end += 1
            out.append(table(lines[i:end], inline))
            i = end
        elif line.startswith("    "):
            end = i
            while end < len(lines) and (lines[end].startswith("    ") or not lines[end].strip()):
                end += 1
            while not lines[end - 1].strip():
                end -= 1
            out.append("<pre><code>%s</code></pre>" % html.escape("\n".join(l[4:] for l in lines[i:end])))
            i = end
        elif LIST_ITEM.match(line):
            tag = "ol" if line[0].isdigit() else "ul"
            items = []
            while i < len(lines) and LIST_ITEM.match(lines[i]):
                text = [LIST_ITEM.sub("", lines[i])]
                i += 1
                while i < len(lines) and lines[i].startswith(" ") and lines[i].strip():
                    text.append(lines[i].strip())
                    i += 1
                items.append("<li>%s</li>" % inline(" ".join(text)))
            out.append("<%s>%s</%s>" % (tag, "".join(items), tag))
        else:
            text = []
            while i < len(lines) and lines[i].strip() and not starts_block(lines, i):
                text.append(lines[i].strip())
                i += 1
            out.append("<p>%s</p>" % inline(" ".join(text)))
    return "\n".join(out)


def starts_block(lines, i):
    line = lines[i]
    return bool(line.startswith("```") or HEADING.match(line) or LIST_ITEM.match(line) or line.startswith("|"))


STYLE = """
body { font-family: sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; line-height: 1.5; }
pre { background: #f4f4f4; color: #111; padding: 0.6em; overflow-x: auto; }
code { font-family: monospace; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
img { max-width: 100%; }
@media (prefers-color-scheme: dark) {
  body { background: #1e1e1e; color: #ddd; } a { color: #8cf; } pre { background: #2a2a2a; color: #ddd; }
}
"""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    readme, output = sys.argv[1], sys.argv[2]
    with open(readme, encoding="utf-8") as source:
        lines = user_part(source.read().splitlines())
    anchors = {slug(m.group(2)) for m in map(HEADING.match, lines) if m}
    body = blocks(lines, os.path.dirname(os.path.abspath(readme)), Inline(anchors))
    page = (
        '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
        "<title>Clipwend user guide</title>\n<style>%s</style>\n</head>\n<body>\n%s\n</body>\n</html>\n" % (STYLE, body)
    )
    with open(output + ".new", "w", encoding="utf-8") as target:
        target.write(page)
    os.replace(output + ".new", output)  # never a half-written guide under its name


if __name__ == "__main__":
    main()
