#!/usr/bin/env python3
"""Smoke test of tirn-query (run by ctest): its command line, its one JSON
line and its answers files in both modes, and its refusal of bad arguments.
It checks the shape of what bench/compare_queries.py reads, not timing.
Python 3 standard library only.

Usage: check_tirn_query.py TIRN_QUERY
"""

import json
import os
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def run(args):
    return subprocess.run(args, capture_output=True, text=True)


def one_result(proc, what):
    check(proc.returncode == 0, "%s exits 0 (got %d: %s)" % (what, proc.returncode, proc.stderr.strip()))
    lines = proc.stdout.strip().splitlines()
    check(len(lines) == 1, "%s prints one line" % what)
    try:
        result = json.loads(lines[0]) if lines else {}
    except ValueError:
        check(False, "%s prints JSON" % what)
        return {}
    check(list(result) == ["parse_ms", "memory_bytes", "requests", "blocked_count", "all"],
          "%s output keys in order: %s" % (what, list(result)))
    check(list(result.get("all", {})) == ["median_ms", "p99_ms", "mean_ms"], "%s timing keys" % what)
    check(all(isinstance(v, (int, float)) and v >= 0 for v in result.get("all", {}).values()),
          "%s times are non-negative numbers" % what)
    return result


def main():
    tirn_query = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        lst = os.path.join(tmp, "list.txt")
        with open(lst, "w") as f:
            f.write("[Adblock Plus 2.0]\n||ads.example^\n@@||ok.ads.example^\nsite.example##.tirn-smoke-box\n")

        hosts = os.path.join(tmp, "hosts.txt")
        host_rows = ["ads.example", "ok.ads.example", "site.example", "  ads.example.  ", "example",
                     "x" * 300 + ".example"]
        with open(hosts, "w") as f:
            f.write("\n".join(host_rows[:3]) + "\n\n" + "\n".join(host_rows[3:]) + "\n")  # a blank line is skipped
        answers = os.path.join(tmp, "hosts.bin")
        result = one_result(run([tirn_query, "--mode", "dns", "--queries", hosts, "--answers", answers, lst]), "dns")
        check(result.get("requests") == len(host_rows), "every host asked, blank lines skipped")
        with open(answers, "rb") as f:
            data = f.read()
        check(len(data) == len(host_rows) and all(b in (0, 1) for b in data), "one 0/1 byte per host")
        check(sum(data) == result.get("blocked_count"), "blocked_count matches the answers")
        # blocked, excepted, not named, blocked once trimmed, a single label, a name too long to resolve
        check(data == bytes([1, 0, 0, 1, 0, 0]), "verdicts of the sample hosts: %r" % data)

        pages = os.path.join(tmp, "pages.txt")
        page_rows = ["https://site.example/", "https://www.site.example/a?b", "https://other.example/",
                     "not an address"]
        with open(pages, "w") as f:
            f.write("\n".join(page_rows) + "\n")
        answers = os.path.join(tmp, "pages.txt.out")
        result = one_result(run([tirn_query, "--mode", "cosmetic", "--queries", pages, "--answers", answers, lst]),
                            "cosmetic")
        check(result.get("requests") == len(page_rows), "every page asked")
        with open(answers, encoding="utf-8") as f:
            rows = [json.loads(line) for line in f.read().splitlines()]
        check(len(rows) == len(page_rows), "one answer line per page")
        check(all(isinstance(r, list) and r == sorted(set(r)) for r in rows), "each answer a sorted set of selectors")
        check(sum(1 for r in rows if r) == result.get("blocked_count"), "blocked_count counts pages with selectors")
        if len(rows) == len(page_rows):
            check(rows[0] == [".tirn-smoke-box"] and rows[1] == [".tirn-smoke-box"],
                  "the site rule is the page's own selector, subdomains included: %r" % rows[:2])
            check(rows[2] == [] and rows[3] == [], "pages no rule names get nothing of their own: %r" % rows[2:])

        proc = run([tirn_query, "--queries", hosts, lst])
        check(proc.returncode == 2, "a missing --mode is a usage error")
        proc = run([tirn_query, "--mode", "dns", "--queries", hosts])
        check(proc.returncode == 2, "no list file is a usage error")
        proc = run([tirn_query, "--mode", "dns", "--queries", os.path.join(tmp, "missing"), lst])
        check(proc.returncode == 1, "a missing queries file is an error")

    print("%d check(s) failed" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
