#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes one of the teacher's Markdown pages as a whole HTML page, for a teacher who opens it
from the file manager in a web browser: UTF-8 declared (a browser would guess the Cyrillic
wrongly otherwise), the page's first heading as its title, tables drawn as tables, fenced code
(a script to copy) as preformatted text, headings that a link within the page can lead to. A link to
another installed page leads to its HTML; a link to a page that is not installed beside it
keeps its words and loses the link, so that nothing in the installed folder points nowhere.

usage: page_to_html.py PAGE.md OUT.html INSTALLED...   (INSTALLED: the installed pages' names,
                                                       without .md)
"""
import html
import re
import sys

import markdown
from markdown.extensions import Extension
from markdown.treeprocessors import Treeprocessor

STYLE = """body { max-width: 60em; margin: 1em auto; padding: 0 1em; font-family: sans-serif;
       line-height: 1.45; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #888; padding: 0.2em 0.4em; vertical-align: top; text-align: left; }
code { font-size: 0.95em; }"""

# A link into this folder: a page's name, ".md", perhaps a place in the page.
LOCAL_PAGE = re.compile(r"^(?P<page>[^/:#?]+)\.md(?P<anchor>#.*)?$")


class LocalLinks(Treeprocessor):
    def __init__(self, md, installed):
        super().__init__(md)
        self.installed = installed

    def run(self, root):
        for link in root.iter("a"):
            href = link.get("href", "")
            local = LOCAL_PAGE.match(href)
            if local and local["page"] in self.installed:
                link.set("href", local["page"] + ".html" + (local["anchor"] or ""))
            elif local or (href and "://" not in href and not href.startswith(("#", "mailto:"))):
                # Not installed beside this page: the words stay, the link goes.
                link.tag = "span"
                del link.attrib["href"]


class LocalLinksExtension(Extension):
    def __init__(self, installed):
        super().__init__()
        self.installed = installed

    def extendMarkdown(self, md):
        md.treeprocessors.register(LocalLinks(md, self.installed), "kalvetra_local_links", 0)


def title_of(text):
    for line in text.splitlines():
        if line.startswith("# "):
            return line[2:].strip()
    return "Kalvetra"


def main():
    source, target, *installed = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc",
                                               LocalLinksExtension(set(installed))],
                             output_format="html")
    page = (
        "<!DOCTYPE html>\n"
        '<html lang="bg">\n'
        "<head>\n"
        '<meta charset="utf-8">\n'
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
        f"<title>{html.escape(title_of(text))}</title>\n"
        f"<style>\n{STYLE}\n</style>\n"
        "</head>\n"
        f"<body>\n{body}\n</body>\n"
        "</html>\n"
    )
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
