#!/usr/bin/env python3
"""Turns the user guide's Markdown into one HTML file that reads like the guide on GitHub.

cmark-gfm (Debian's cmark-gfm package, GitHub's own Markdown dialect with its tables) makes the
body; this script gives every heading the id GitHub gives it, so the guide's links to its own
sections work, and wraps the body in a page with a little style. The pictures stay files beside
the page, named as the guide names them.

    guide-html.py GUIDE.md OUT.html     write the page
    guide-html.py --check GUIDE.md      make the page in memory and fail when a picture it shows
                                        is not beside the guide or a link to a section of the
                                        page finds no heading
"""
import html
import os
import re
import subprocess
import sys

STYLE = """
body { max-width: 980px; margin: 2em auto; padding: 0 1em; font: 16px/1.5 sans-serif; color: #1f2328; }
h1, h2, h3 { line-height: 1.25; } h2 { border-bottom: 1px solid #d0d7de; padding-bottom: .3em; }
code { background: #eff1f3; padding: .1em .3em; border-radius: 4px; font-size: 90%; }
pre { background: #f6f8fa; padding: 1em; overflow: auto; border-radius: 6px; } pre code { background: none; padding: 0; }
table { border-collapse: collapse; margin: 1em 0; } th, td { border: 1px solid #d0d7de; padding: .3em .6em; vertical-align: top; }
img { max-width: 100%; }
"""


def slug(heading_html, taken):
    """GitHub's anchor of a heading: its text in lower case, punctuation dropped, spaces as
    hyphens, and -1, -2 ... after a repeated one."""
    text = html.unescape(re.sub(r"<[^>]+>", "", heading_html)).lower()
    text = re.sub(r"[^\w\- ]", "", text).replace(" ", "-")
    anchor, n = text, 0
    while anchor in taken:
        n += 1
        anchor = f"{text}-{n}"
    taken.add(anchor)
    return anchor


def page(markdown_path):
    body = subprocess.run(["cmark-gfm", "--extension", "table", "--extension", "autolink", markdown_path],
                          check=True, capture_output=True, text=True).stdout
    taken = set()
    body = re.sub(r"<h([1-6])>(.*?)</h\1>",
                  lambda m: f'<h{m.group(1)} id="{slug(m.group(2), taken)}">{m.group(2)}</h{m.group(1)}>', body)
    title = re.search(r"<h1[^>]*>(.*?)</h1>", body)
    title = html.unescape(re.sub(r"<[^>]+>", "", title.group(1))) if title else "NX7 user guide"
    return ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n{body}</body>\n</html>\n")


def problems(markdown_path, text):
    folder = os.path.dirname(os.path.abspath(markdown_path))
    found = []
    pictures = re.findall(r'<img src="([^"]*)"', text)
    if not pictures:
        found.append("the page shows no picture")
    for picture in pictures:
        if "://" in picture or not os.path.isfile(os.path.join(folder, html.unescape(picture))):
            found.append(f"picture {picture} is not beside the guide")
    ids = set(re.findall(r' id="([^"]*)"', text))
    for anchor in re.findall(r'<a href="#([^"]*)"', text):
        if anchor not in ids:
            found.append(f"link #{anchor} finds no heading")
    return found


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--check":
        found = problems(arguments[1], page(arguments[1]))
        for problem in found:
            print(f"guide-html: {problem}", file=sys.stderr)
        return 1 if found else 0
    if len(arguments) != 2:
        print("usage: guide-html.py GUIDE.md OUT.html | guide-html.py --check GUIDE.md", file=sys.stderr)
        return 2
    with open(arguments[1], "w", encoding="utf-8") as out:
        out.write(page(arguments[0]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
