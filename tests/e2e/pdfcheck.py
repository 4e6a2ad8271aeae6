#!/usr/bin/env python3
"""Checks a PDF of the table as a reader of the paper would, with poppler's
tools (pdftotext, pdfinfo, pdftoppm). Prints what it found; exits 1 with the
reason on the last line when a check fails.

  pdfcheck.py info PDF                the title, creator and page size
  pdfcheck.py rows PDF TABLE          every row of TABLE (vesk-table's output:
                                      year, interest, capital, marks, by tabs)
                                      in the PDF's text, in order, and nothing
                                      else that looks like a row
  pdfcheck.py pages PDF ROWS          "Seite n von m" at the foot of each of
                                      pdfinfo's m pages; every page but the
                                      last as full as the first
  pdfcheck.py apart PDF PAGE          no word box of the page touches another
                                      (pdftotext -bbox); the page rendered
                                      with pdftoppm shows ink in every word
                                      box
"""

import html
import re
import subprocess
import sys
import xml.etree.ElementTree as ET


def fail(message):
    print(message)
    sys.exit(1)


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        fail(f"{command[0]} failed: {result.stderr.strip()}")
    return result.stdout


def info(pdf):
    fields = {}
    for line in run("pdfinfo", pdf).splitlines():
        key, _, value = line.partition(":")
        fields[key.strip()] = value.strip()
    return fields


ROW = re.compile(r"^\s*(\d+)\s+(-?[\d.,E+-]+)\s+(-?[\d.,E+-]+)\s*$")


def text_rows(pdf):
    rows = []
    for line in run("pdftotext", "-layout", pdf, "-").splitlines():
        match = ROW.match(line)
        if match:
            rows.append(match.groups())
    return rows


def pages_text(pdf):
    return run("pdftotext", "-layout", pdf, "-").split("\f")


def word_boxes(pdf, page):
    xhtml = run("pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-")
    # The output is XHTML with a namespace; strip it for simple paths.
    xhtml = re.sub(r'\sxmlns="[^"]+"', "", xhtml, count=1)
    root = ET.fromstring(xhtml)
    page_node = root.find(".//page")
    size = (float(page_node.get("width")), float(page_node.get("height")))
    words = []
    for word in page_node.iter("word"):
        words.append((html.unescape(word.text or ""),
                      float(word.get("xMin")), float(word.get("yMin")),
                      float(word.get("xMax")), float(word.get("yMax"))))
    return size, words


def apart(a, b):
    return a[3] < b[1] or b[3] < a[1] or a[4] < b[2] or b[4] < a[2]


def render(pdf, page):
    """The page rendered in grey at 144 dpi: width, height, one byte a pixel."""
    result = subprocess.run(["pdftoppm", "-gray", "-r", "144", "-f", str(page), "-l", str(page), pdf],
                            capture_output=True, timeout=60)
    if result.returncode != 0:
        fail(f"pdftoppm failed: {result.stderr.decode(errors='replace').strip()}")
    # A binary PGM: "P5 WIDTH HEIGHT 255" and the pixels.
    parts = result.stdout.split(maxsplit=4)
    return int(parts[1]), int(parts[2]), parts[4]


def main():
    what = sys.argv[1]
    pdf = sys.argv[2]
    if what == "info":
        fields = info(pdf)
        for key in ("Title", "Creator", "Page size", "Pages"):
            print(f"{key}: {fields.get(key, '')}")
    elif what == "rows":
        expected = []
        with open(sys.argv[3], encoding="utf-8") as table:
            for line in table:
                cells = line.rstrip("\n").split("\t")
                expected.append(tuple(cells[:3]))
        found = text_rows(pdf)
        if found != expected:
            for i, (want, got) in enumerate(zip(expected, found)):
                if want != got:
                    fail(f"row {i + 1} of the PDF reads {got}, vesk-table gives {want}")
            fail(f"the PDF holds {len(found)} rows, vesk-table gives {len(expected)}")
        print(f"all {len(found)} rows in order, equal to vesk-table's")
    elif what == "pages":
        rows = int(sys.argv[3])
        count = int(info(pdf)["Pages"])
        texts = [t for t in pages_text(pdf) if t.strip()]
        if len(texts) != count:
            fail(f"pdfinfo counts {count} pages, the text has {len(texts)}")
        per_page = []
        for number, text in enumerate(texts, 1):
            lines = [l.strip() for l in text.splitlines() if l.strip()]
            if lines[-1] != f"Seite {number} von {count}":
                fail(f"page {number} ends with \"{lines[-1]}\", not \"Seite {number} von {count}\"")
            for must in ("Kapitalanlage über mehrere Jahre", "Grundkapital:"):
                if not any(must in l for l in lines):
                    fail(f"page {number} lacks \"{must}\"")
            if not any(re.match(r"^Jahr\s+Zinsen\s+Kapital\s+Balken$", l) for l in lines):
                fail(f"page {number} lacks the column names")
            per_page.append(sum(1 for l in lines if ROW.match(l)))
        full = per_page[0]
        if any(n != full for n in per_page[:-1]) or not 0 < per_page[-1] <= full:
            fail(f"rows per page: {per_page}")
        if count != -(-rows // full):
            fail(f"{count} pages for {rows} rows of {full} a page")
        print(f"{count} pages of {full} rows ({per_page[-1]} on the last), each with its foot")
    elif what == "apart":
        page = int(sys.argv[3])
        (page_w, page_h), words = word_boxes(pdf, page)
        for i, a in enumerate(words):
            if a[1] < 0 or a[2] < 0 or a[3] > page_w or a[4] > page_h:
                fail(f"\"{a[0]}\" reaches past the page: {a[1:]}")
            for b in words[i + 1:]:
                if not apart(a, b):
                    fail(f"\"{a[0]}\" {a[1:]} touches \"{b[0]}\" {b[1:]}")
        width, height, pixels = render(pdf, page)
        scale_x, scale_y = width / page_w, height / page_h
        for word in words:
            x0, y0 = int(word[1] * scale_x), int(word[2] * scale_y)
            x1, y1 = int(word[3] * scale_x) + 1, int(word[4] * scale_y) + 1
            if not any(pixels[y * width + x] < 128
                       for y in range(max(0, y0), min(height, y1))
                       for x in range(max(0, x0), min(width, x1))):
                fail(f"no ink in the box of \"{word[0]}\" on the rendered page")
        print(f"page {page}: {len(words)} words, no box touching another, each inked on the rendered page")
    else:
        fail(f"unknown check {what}")


if __name__ == "__main__":
    main()
