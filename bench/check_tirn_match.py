#!/usr/bin/env python3
"""Smoke test of the benchmark's plumbing (run by ctest): tirn-match's
command line, output and decisions file, its refusal of bad input, and the
request generator's reproducibility. Python 3 standard library only.

Usage: check_tirn_match.py TIRN_MATCH SOURCE_DIR
"""

import json
import os
import subprocess
import sys
import tempfile

TYPES = {"main_frame", "sub_frame", "script", "stylesheet", "image", "font", "xmlhttprequest", "media",
         "websocket", "ping", "other"}
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def main():
    tirn_match, source_dir = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        lst = os.path.join(tmp, "list.txt")
        with open(lst, "w") as f:
            f.write("[Adblock Plus 2.0]\n||ads.example^\n@@||ads.example/ok^\n")
        requests = os.path.join(tmp, "requests.ndjson")
        rows = [
            {"url": "https://ads.example/banner.js", "frameUrl": "https://site.example/", "cpt": "script"},
            {"url": "https://ads.example/ok/x.js", "frameUrl": "https://site.example/", "cpt": "script"},
            {"url": "https://site.example/", "frameUrl": "https://site.example/", "cpt": "main_frame"},
            {"url": "not an address", "frameUrl": "", "cpt": "other"},
            {"url": "https://site.example/" + "a" * 100000, "cpt": "image"},  # frameUrl missing
        ]
        with open(requests, "w") as f:
            for row in rows:
                f.write(json.dumps(row) + "\n")
            f.write("\n")  # a blank line is skipped
        decisions = os.path.join(tmp, "decisions.bin")
        proc = subprocess.run([tirn_match, "--requests", requests, "--decisions", decisions, lst],
                              capture_output=True, text=True)
        check(proc.returncode == 0, "tirn-match exits 0 (got %d: %s)" % (proc.returncode, proc.stderr))
        lines = proc.stdout.strip().splitlines()
        check(len(lines) == 1, "tirn-match prints one line")
        if lines:
            result = json.loads(lines[0])
            check(list(result) == ["parse_ms", "memory_bytes", "requests", "blocked_count", "all"],
                  "output keys in order: %s" % list(result))
            check(list(result.get("all", {})) == ["median_ms", "p99_ms", "mean_ms"], "timing keys")
            check(result.get("requests") == len(rows), "all requests decided")
            with open(decisions, "rb") as f:
                data = f.read()
            check(len(data) == len(rows) and all(b in (0, 1) for b in data), "one 0/1 byte per request")
            check(sum(data) == result.get("blocked_count"), "blocked_count matches the decisions")
            if "not wired" not in proc.stderr:
                check(data == bytes([1, 0, 0, 0, 0]), "verdicts of the sample requests: %r" % data)

        bad = os.path.join(tmp, "bad.ndjson")
        with open(bad, "wb") as f:
            f.write(b'{"url": "https://a.example/"}\n{"url": \n')
        proc = subprocess.run([tirn_match, "--requests", bad, lst], capture_output=True, text=True)
        check(proc.returncode == 1 and "bad.ndjson:2" in proc.stderr, "a broken line is refused with its number")
        proc = subprocess.run([tirn_match, "--requests", requests], capture_output=True, text=True)
        check(proc.returncode == 2, "no list file is a usage error")
        proc = subprocess.run([tirn_match, "--requests", os.path.join(tmp, "missing"), lst],
                              capture_output=True, text=True)
        check(proc.returncode == 1, "a missing requests file is an error")

        generator = os.path.join(source_dir, "tools", "generate_requests")
        outputs = []
        for name in ("a", "b"):
            out = os.path.join(tmp, name + ".ndjson")
            proc = subprocess.run([sys.executable, generator, "--count", "500", "--seed", "3", "-o", out],
                                  capture_output=True, text=True)
            check(proc.returncode == 0, "generator runs: %s" % proc.stderr.strip())
            outputs.append(open(out, "rb").read() if proc.returncode == 0 else b"")
        check(outputs[0] == outputs[1] and outputs[0], "the same seed gives the same requests")
        objects = [json.loads(line) for line in outputs[0].splitlines()]
        check(len(objects) == 500, "the generator writes --count requests")
        check(all(set(o) == {"url", "frameUrl", "cpt"} and o["cpt"] in TYPES for o in objects),
              "generated objects have url, frameUrl and a known type")
        check(objects and objects[0]["cpt"] == "main_frame", "a visit starts with its page")

    print("%d check(s) failed" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
