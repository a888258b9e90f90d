#!/usr/bin/env python3
"""Checks that po/tirn.pot holds every fixed interface text of the sources.

Reads app/ on its own (without xgettext) and finds every text given to
tr(), trFormat() and localizable() (app/runtime/localized.h), then:
  1. a text handed over as anything but a plain string literal is refused,
     since the catalog tools would miss it, unless it is a constant defined
     with localizable("..."); raw and prefixed literals are refused too;
  2. xgettext, run as tools/update-pot.sh runs it, finds every text found
     here (nothing slips past its keywords);
  3. the template in po/ is current: it holds exactly the texts xgettext
     finds now;
  4. every translation in po/*.po compiles with msgfmt --check.
Usage: check_pot.py <source root>
"""

import os
import re
import subprocess
import sys
import tempfile

KEYWORDS = ("tr", "trFormat", "localizable")
# The helper itself declares the keywords; it looks nothing up.
SKIPPED = {os.path.join("app", "runtime", "localized.h"), os.path.join("app", "runtime", "localized.cc")}

SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
                  "\\": "\\", '"': '"', "'": "'", "?": "?"}


def strip_comments(text):
    """The source with comments blanked (strings and line numbers kept)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def decode_c_literal(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e in SIMPLE_ESCAPES:
            out.append(SIMPLE_ESCAPES[e])
            i += 2
        elif e in "uU":
            width = 4 if e == "u" else 8
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        elif e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
        else:
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(chr(int(m.group(0), 8)))
            i += 1 + len(m.group(0))
    return "".join(out)


def first_argument(text, start):
    """(kind, value, end) of the argument that starts at `start`: kind is
    "literal" (value: the decoded, joined text), "prefixed" or "expression"
    (value: its source text)."""
    i = start
    ws = re.compile(r"\s*")
    i = ws.match(text, i).end()
    if text[i] == '"':
        parts = []
        while i < len(text) and text[i] == '"':
            j = i + 1
            while text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            parts.append(decode_c_literal(text[i + 1:j]))
            i = ws.match(text, j + 1).end()
        if text[i] in ",)":
            return "literal", "".join(parts), i
        return "expression", text[start:i].strip(), i
    if re.match(r'(u8|u|U|L)?R?"', text[i:]):
        return "prefixed", text[i:i + 20], i
    depth, j = 0, i
    while j < len(text):
        c = text[j]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c == "," and depth == 0:
            break
        j += 1
    return "expression", text[i:j].strip(), j


def scan_sources(root):
    keys, problems, calls, constants = {}, [], [], set()
    call = re.compile(r"(?<![\w.:>])(?:tirn::)?(%s)\s*\(" % "|".join(KEYWORDS))
    for folder, _, names in os.walk(os.path.join(root, "app")):
        for name in sorted(names):
            if not name.endswith((".cc", ".h")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            if rel in SKIPPED:
                continue
            with open(path, encoding="utf-8") as f:
                text = strip_comments(f.read())
            for m in re.finditer(r"\b(k\w+)\s*=\s*localizable\s*\(", text):
                constants.add(m.group(1))
            for m in call.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                kind, value, _ = first_argument(text, m.end())
                calls.append((rel, line, m.group(1), kind, value))
    for rel, line, keyword, kind, value in calls:
        where = "%s:%d: %s()" % (rel, line, keyword)
        if kind == "literal":
            keys.setdefault(value, where)
        elif kind == "prefixed":
            problems.append("%s takes a raw or prefixed literal, which the catalog tools do not read: %s"
                            % (where, value))
        elif keyword == "localizable":
            problems.append("%s needs a string literal, not %s" % (where, value))
        elif value not in constants:
            # A text chosen at run time (a model's field, a variable) never
            # reaches the catalog: look it up where it is chosen, or keep it
            # in a constant made with localizable("...").
            problems.append("%s looks up %s, which is not a literal nor a constant defined with "
                            "localizable(\"...\")" % (where, value))
    return keys, problems


def po_unescape(body):
    return re.sub(r'\\(.)', lambda m: SIMPLE_ESCAPES.get(m.group(1), m.group(1)), body)


def template_keys(path):
    keys, current, state = set(), None, None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            m = re.match(r'(msgid|msgstr|msgid_plural|msgctxt)\s+"(.*)"$', line)
            if m:
                if state == "msgid" and current is not None:
                    keys.add(current)
                state, current = m.group(1), po_unescape(m.group(2))
                if state != "msgid":
                    current = None
            elif line.startswith('"') and state == "msgid":
                current += po_unescape(line[1:-1])
    keys.discard("")
    return keys


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    failures = []
    keys, problems = scan_sources(root)
    failures += problems
    with tempfile.TemporaryDirectory() as tmp:
        generated = os.path.join(tmp, "tirn.pot")
        subprocess.run(["bash", os.path.join(root, "tools", "update-pot.sh"), generated], check=True)
        found = template_keys(generated)
    for key in sorted(set(keys) - found):
        failures.append("%s: %r is not found by xgettext" % (keys[key], key))
    committed_path = os.path.join(root, "po", "tirn.pot")
    committed = template_keys(committed_path) if os.path.exists(committed_path) else set()
    missing, stale = sorted(found - committed), sorted(committed - found)
    if missing or stale:
        failures.append("po/tirn.pot is out of date (run tools/update-pot.sh): missing %r, no longer used %r"
                        % (missing, stale))
    po_dir = os.path.join(root, "po")
    for name in sorted(os.listdir(po_dir)) if os.path.isdir(po_dir) else []:
        if name.endswith(".po"):
            result = subprocess.run(["msgfmt", "--check", "-o", os.devnull, os.path.join(po_dir, name)],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                failures.append("po/%s does not compile: %s" % (name, result.stderr.strip()))
    if not keys:
        failures.append("no looked-up text found under app/: is the scan broken?")
    for failure in failures:
        print(failure)
    print("%d texts, %d problems" % (len(keys), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
