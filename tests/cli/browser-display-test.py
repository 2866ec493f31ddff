#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Converted web pages display in a real browser as their originals do.

A corpus of GBK pages (every spelling of a charset declaration the rewrite reads, both
forms, declarations in comments and scripts, none at all, one past the first 1,024 bytes,
XHTML, XML, a page with a linked style sheet) is converted by ombrel-cli with --meta to
each target and back to GB2312, and once without --meta then again with it. Headless
Chromium loads every page from file:// and from a local HTTP server whose Content-Type
names no charset; each must show the text, and the style sheet's font family, that the
original shows when the server names its charset (white space apart: a line break after
an inserted tag lands in the head, where it shows nothing). xmllint must parse every XML
file of every stage, with the same text.

    browser-display-test.py OMBREL-CLI
Exits 77 (skipped) where Chromium cannot start; xmllint's checks run all the same.
"""
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from chromium import Browser

CLI = sys.argv[1]
BODY = "<p>中文网页的正文，繁體字：區域、臺灣。</p>"


def page(head, body=BODY, top="<!DOCTYPE html>\n<html>\n<head>\n"):
    return top + head + "\n<title>编码标签</title>\n</head>\n<body>" + body + "</body>\n</html>\n"


COMMON = '<meta http-equiv="Content-Type" content="text/html; charset=gb2312">'
XHTML_TOP = ('<?xml version="1.0" encoding="GBK"?>\n<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" '
             '"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">\n<html xmlns="http://www.w3.org/1999/xhtml">\n<head>\n')

# name: text, written in GBK
CORPUS = {
    "common.htm": page(COMMON),
    "capitals.htm": page('<META HTTP-EQUIV="Content-Type" CONTENT="TEXT/HTML; CHARSET=GB2312">'),
    "unquoted.htm": page("<meta http-equiv=Content-Type content=text/html;charset=gbk>"),
    "spaced.htm": page('<meta http-equiv = "content-type" content = "text/html ; charset = gbk">'),
    "two-lines.htm": page('<meta\n  http-equiv="Content-Type"\n  content="text/html; charset=gb2312">'),
    "charset-only.htm": page('<meta http-equiv="Content-Type" content="charset=gbk">'),
    "xhtml-type.html": page('<meta http-equiv="Content-Type" content="application/xhtml+xml; charset=gb2312" />'),
    "id-first.htm": page('<meta id="cs" charset="gbk">'),
    "slash.htm": page("<meta charset=gbk/>"),
    "single-quotes.html": page("<meta charset='gb2312'>"),
    "both-forms.htm": page('<meta charset="gbk">\n' + COMMON),
    "commented.htm": page('<!-- <meta http-equiv="Content-Type" content="text/html; charset=big5"> -->\n' + COMMON),
    "script.htm": page("<script>var tag = '<meta charset=\"big5\">';</script>\n" + COMMON),
    "style.htm": page("<style>/* <meta charset=\"big5\"> */ p { margin: 1em }</style>\n<meta charset=gbk>"),
    "none.htm": page(""),
    "no-head.html": "<!DOCTYPE html>\n<html lang=\"zh\">\n" + BODY + "\n</html>\n",
    "no-doctype.htm": page("", top="<html><head>"),
    "far.htm": page("", body=BODY + "<p>" + "长文" * 2048 + "</p><meta charset=\"gbk\">"),
    "xml-declaration.htm": page("", top='<?xml version="1.0" encoding="gbk"?>\n<html>\n<head>\n'),
    "page.xhtml": page('<meta http-equiv="Content-Type" content="text/html; charset=gbk" />', top=XHTML_TOP),
    "data.xml": '<?xml version="1.0" encoding="GBK"?>\n<root><item>中文，區域、臺灣。</item></root>\n',
    "styled.htm": page('<meta charset="gb2312">\n<link rel="stylesheet" href="style.css">',
                       body='<p class="f">宋体的字，區域。</p>'),
    "style.css": '@charset "gb2312";\n.f { font-family: "宋体", serif; }\n',
}
SHOWN = [name for name in CORPUS if not name.endswith(".css")]
XML = [name for name in CORPUS if name.endswith((".xml", ".xhtml"))]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def convert(folder, target, meta):
    arguments = [CLI, "convert", "--to", target] + (["--meta"] if meta else [])
    files = [os.path.join(folder, name) for name in CORPUS]
    done = subprocess.run(arguments + files, capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"ombrel-cli {' '.join(arguments[1:])} in {os.path.basename(folder)}: {done.stdout}{done.stderr}")


def stages(work):
    """The folders of converted pages: name -> folder."""
    original = os.path.join(work, "original")
    os.mkdir(original)
    for name, text in CORPUS.items():
        with open(os.path.join(original, name), "wb") as out:
            out.write(text.encode("gbk"))
    shutil.copytree(original, os.path.join(work, "ref"))
    made = {}
    for target in ("utf8", "utf8-nobom", "utf16"):
        there = os.path.join(work, target)
        shutil.copytree(original, there)
        convert(there, target, True)
        back = there + "-back"
        shutil.copytree(there, back)
        convert(back, "gb2312", True)
        made[target] = there
        made[target + "-back"] = back
    # Converted without the tag option, then repaired by a run with it.
    repaired = os.path.join(work, "repaired")
    shutil.copytree(original, repaired)
    convert(repaired, "utf8-nobom", False)
    convert(repaired, "utf8-nobom", True)
    made["repaired"] = repaired
    return original, made


def xml_text(path):
    done = subprocess.run(["xmllint", "--nonet", "--xpath", "string(/*)", path], capture_output=True)
    return done.returncode, done.stdout, done.stderr.decode(errors="replace")


def check_xml(original, made):
    for name in XML:
        status, expected, error = xml_text(os.path.join(original, name))
        if status != 0:
            fail(f"xmllint refuses the original {name}: {error}")
            continue
        for stage, folder in made.items():
            status, text, error = xml_text(os.path.join(folder, name))
            if status != 0:
                fail(f"xmllint refuses {stage}/{name}: {error}")
            elif text != expected:
                fail(f"xmllint reads {stage}/{name} as {text!r}, not {expected!r}")


class Handler(http.server.SimpleHTTPRequestHandler):
    """Content-Type without a charset, as many servers send it; under /ref/ it names the
    originals' charset, which gives what they are meant to show."""

    extensions_map = {".htm": "text/html", ".html": "text/html", ".xhtml": "application/xhtml+xml",
                      ".xml": "application/xml", ".css": "text/css", "": "application/octet-stream"}

    def guess_type(self, path):
        kind = super().guess_type(path)
        return kind + "; charset=gbk" if self.path.startswith("/ref/") else kind

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *arguments):
        pass


def load(browser, url):
    """What the page shows once loaded: its charset, its text, the font of class f."""
    return browser.evaluate(url, "JSON.stringify({charset: document.characterSet,"
                            " text: document.documentElement ? document.documentElement.textContent : '',"
                            " font: (e => e ? getComputedStyle(e).fontFamily : '')(document.querySelector('.f'))})")


def check_display(work, made):
    executable = shutil.which("chromium") or shutil.which("chromium-browser")
    if not executable:
        return "chromium is not installed"
    try:
        browser = Browser(executable, os.path.join(work, "profile"))
    except (OSError, RuntimeError, TimeoutError, EOFError) as error:
        return f"chromium cannot start here ({error})"
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=work))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    http_root = f"http://127.0.0.1:{server.server_address[1]}"
    try:
        compare(browser, http_root, made)
    except (OSError, RuntimeError, TimeoutError, EOFError) as error:
        fail(f"chromium stopped answering: {error}")
    finally:
        server.shutdown()
        browser.close()
    return None


def compare(browser, http_root, made):
    """Each page of each stage against the original as the server names its charset."""
    for name in SHOWN:
        expected = load(browser, f"{http_root}/ref/{name}")
        if "error" in expected or not expected["text"].strip():
            fail(f"the original {name} does not load: {expected}")
            continue
        for stage, folder in made.items():
            for shown_as, url in (("file", "file://" + os.path.join(folder, name)),
                                  ("http", f"{http_root}/{os.path.basename(folder)}/{name}")):
                shown = load(browser, url)
                if "error" in shown:
                    fail(f"{stage}/{name} over {shown_as} does not load: {shown['error']}")
                elif " ".join(shown["text"].split()) != " ".join(expected["text"].split()):
                    fail(f"{stage}/{name} over {shown_as} shows other text, read as {shown['charset']}: "
                         f"{shown['text'].strip()[:80]!r}")
                elif shown["font"] != expected["font"]:
                    fail(f"{stage}/{name} over {shown_as} has the font {shown['font']!r}, "
                         f"not {expected['font']!r}")


def main():
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="ombrel-browser-") as work:
        original, made = stages(work)
        if shutil.which("xmllint"):
            check_xml(original, made)
        else:
            fail("xmllint is not installed (libxml2-utils)")
        skipped = check_display(work, made)
    print(f"{len(SHOWN)} pages in {len(made)} stages, {time.monotonic() - started:.1f} s")
    if failures:
        print(f"{len(failures)} failures")
        return 1
    if skipped:
        print("SKIP: " + skipped)
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
