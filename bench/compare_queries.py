#!/usr/bin/env python3
"""Runs the core's page cosmetic query (tirn_cosmetic_resources) and host-name
check (tirn_should_block_dns_domain) side by side with the peers' equivalent
calls, on the same lists, and compares them.

The queries come from the requests file of bench/compare.py: every distinct
main_frame address is a page, every distinct request host a host name.
build/bench/tirn-query builds its engine through tirn_engine_new, which
always holds the core's built-in list; the peers are given that list too
(core/builtin_filter_list.txt) before the others, so every engine has the
same rules. Peers without the call are left out of that table (ubo has no
page query in its package). For pages the answers set side by side are the
hiding selectors a page gets beyond those of a page no list names.

Python 3 standard library only. Usage: python3 bench/compare_queries.py [--help]
"""

import argparse
import collections
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402  (the same lists, requests and runner conventions)

ROOT = compare.ROOT
PEERS = [  # (name, runner, modes it answers)
    ("ghostery", "query-ghostery.mjs", ("cosmetic", "dns")),
    ("ubo", "query-ubo.mjs", ("dns",)),
    ("adguard", "query-adguard.mjs", ("cosmetic", "dns")),
    ("abp", "query-abp.mjs", ("cosmetic", "dns")),
]
# Peers with no equivalent call: a row in the table says so.
NO_CALL = {
    "cosmetic": {"ubo": "none: the package holds only the static network engine"},
}
CALLS = {
    "dns": {"tirn": "tirn_should_block_dns_domain", "ghostery": "match(https://HOST/, other)",
            "ubo": "matchRequest(https://HOST/, other)", "adguard": "DnsEngine.match(HOST)",
            "abp": "match(https://HOST/, OTHER)"},
    "cosmetic": {"tirn": "tirn_cosmetic_resources", "ghostery": "getCosmeticsFilters (no DOM)",
                 "adguard": "getCosmeticResult(document, all)", "abp": "elemHide.getStyleSheet(host)"},
}


def write_queries(requests, out):
    pages, hosts, seen_pages, seen_hosts = [], [], set(), set()
    for r in requests:
        if r["cpt"] == "main_frame" and r["url"] not in seen_pages:
            seen_pages.add(r["url"])
            pages.append(r["url"])
        host = compare.host_of(r["url"]).lower()
        if host and host not in seen_hosts:
            seen_hosts.add(host)
            hosts.append(host)
    files = {"cosmetic": os.path.join(out, "pages.txt"), "dns": os.path.join(out, "hosts.txt")}
    for mode, items in (("cosmetic", pages), ("dns", hosts)):
        with open(files[mode], "w", encoding="utf-8") as f:
            f.write("\n".join(items) + "\n")
    return files, {"cosmetic": pages, "dns": hosts}


def run_one(name, command, expected):
    print("running %s ..." % name, file=sys.stderr, flush=True)
    proc = subprocess.run(command, capture_output=True, text=True)
    if proc.returncode != 0:
        print("  %s failed (exit %d):\n%s" % (name, proc.returncode, proc.stderr.strip()[-2000:]), file=sys.stderr)
        return None
    lines = [line for line in proc.stdout.splitlines() if line.strip()]
    try:
        result = json.loads(lines[-1])
    except (IndexError, ValueError):
        print("  %s printed no JSON result" % name, file=sys.stderr)
        return None
    if result.get("requests") != expected:
        print("  %s answered %s queries, expected %d" % (name, result.get("requests"), expected), file=sys.stderr)
        return None
    return result


def read_answers(mode, path, n):
    if mode == "dns":
        with open(path, "rb") as f:
            data = f.read()
        return list(data) if len(data) == n else None
    with open(path, encoding="utf-8") as f:
        rows = [frozenset(json.loads(line)) for line in f if line.strip()]
    return rows if len(rows) == n else None


def print_table(mode, results, peer_names, n, missing=()):
    columns = [
        ("build ms", lambda r: r["parse_ms"], "%.0f"),
        ("memory MB", lambda r: r["memory_bytes"] / 1e6, "%.1f"),
        ("median us", lambda r: r["all"]["median_ms"] * 1000, "%.2f"),
        ("p99 us", lambda r: r["all"]["p99_ms"] * 1000, "%.2f"),
        ("mean us", lambda r: r["all"]["mean_ms"] * 1000, "%.2f"),
    ]
    best = {}
    for title, get, _ in columns:
        values = [get(results[p]) for p in peer_names if p in results and get(results[p]) > 0]
        best[title] = min(values) if values else None
    header = ["engine", "call"] + [t for t, _, _ in columns] + ["blocked hosts" if mode == "dns" else "pages with own selectors"]
    rows = []
    for name, r in results.items():
        row = [name, CALLS[mode].get(name, "")]
        for title, get, fmt in columns:
            v = get(r)
            row.append((fmt % v) + (" (x%.2f)" % (v / best[title]) if best[title] else ""))
        row.append("%d (%.2f%%)" % (r["blocked_count"], 100.0 * r["blocked_count"] / max(1, n)))
        rows.append(row)
    for name in missing:
        rows.append([name, NO_CALL[mode][name]] + [""] * (len(header) - 2))
    widths = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
    line = "  ".join(h.ljust(w) for h, w in zip(header, widths))
    print(line)
    print("-" * len(line))
    for row in rows:
        print("  ".join(str(x).ljust(w) for x, w in zip(row, widths)))
    print("(ratio: the figure divided by the best peer's; build and memory as in compare.py, for the engine "
          "this query needs; time per query of the one call named)")


class ListRules:
    """What the list texts say about a host or a selector, to name the cause
    of a disagreement (a plain reading of the rule texts, not an engine)."""

    def __init__(self, paths):
        self.host_rules = collections.defaultdict(list)  # domain -> [rule text] of ||domain^... rules
        self.generic = set()                             # selectors of ##rules for every site
        self.site_domains = collections.defaultdict(set)  # selector -> domain parts of its site rules
        for path in paths:
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    self._add(line.strip())

    def _add(self, line):
        if not line or line.startswith(("!", "[")):
            return
        for mark in ("#@#", "#?#", "##"):
            at = line.find(mark)
            if at >= 0:
                if mark == "#@#":
                    return
                domains, selector = line[:at], line[at + len(mark):]
                if not domains:
                    self.generic.add(selector)
                else:
                    self.site_domains[selector].update(d for d in domains.split(",") if d)
                return
        body = line[2:] if line.startswith("@@") else line
        if not body.startswith("||"):
            return
        end = 2
        while end < len(body) and (body[end].isalnum() or body[end] in ".-_"):
            end += 1
        rest = body[end:]
        if rest in ("", "^", "|", "^|") or rest.startswith(("^$", "$")):
            self.host_rules[body[2:end].lower()].append(line)

    def rules_for_host(self, host):
        labels = host.split(".")
        found = []
        for i in range(len(labels) - 1):
            found.extend(self.host_rules.get(".".join(labels[i:]), ()))
        return found

    def dns_cause(self, host, blocks):
        """Why an engine's host verdict differs from the majority's."""
        rules = self.rules_for_host(host)
        blocking = [r for r in rules if not r.startswith("@@")]
        allowing = [r for r in rules if r.startswith("@@")]
        if not blocks:
            plain = [r for r in blocking if "$" not in r]
            if plain:
                return "misses a plain host rule", plain[0]
            if blocking:
                return "skips host rules with options ($third-party, $script, domain=...)", blocking[0]
            return "no host rule: the others block by a pattern that matches https://HOST/", ""
        if allowing:
            return "blocks despite an exception rule", allowing[0]
        return ("blocks by a host rule" if blocking else "blocks without a host rule"), (blocking or [""])[0]


def selector_kind(selector, rules=None):
    if selector.startswith("+js(") or selector.startswith("//scriptlet("):
        return "scriptlet written as a hiding rule"
    if ":style(" in selector or "{" in selector:
        return "style rule"
    if any(m in selector for m in (":-abp-", ":has-text(", ":contains(", ":xpath(", ":upward(", ":remove(",
                                   ":matches-css", ":min-text-length(", ":watch-attr(", ":matches-path(",
                                   ":others(", ":matches-attr(", ":-abp-properties(")):
        return "procedural selector"
    if rules is not None:
        if selector in rules.generic:
            return "selector of a generic rule as well (served to the page by some, to every page by others)"
        domains = rules.site_domains.get(selector, ())
        if domains and all(d.endswith(".*") for d in domains):
            return "rule for site.* (any top-level domain)"
    if ":has(" in selector:
        return ":has() selector"
    return "plain selector"


def agreement_dns(answers, present, hosts, examples, rules):
    n = len(hosts)
    names = list(answers)
    print()
    print("Agreement of host verdicts")
    for name in names:
        cells = []
        for p in present:
            if p == name:
                continue
            same = sum(1 for a, b in zip(answers[name], answers[p]) if a == b)
            cells.append("vs %s %.3f%%" % (p, 100.0 * same / max(1, n)))
        voters = [p for p in present if p != name]
        agree = decided = 0
        cases = []
        for i in range(n):
            m = compare.majority(answers, voters, i)
            if m is None:
                continue
            decided += 1
            if answers[name][i] == m:
                agree += 1
            else:
                cases.append(i)
        cells.append("vs majority %.3f%% (%d differ, %d split)" % (100.0 * agree / max(1, decided),
                                                                   decided - agree, n - decided))
        print("  %-9s %s" % (name, "  ".join(cells)))
        groups = collections.defaultdict(list)
        for i in cases:
            direction = "blocks, majority does not" if answers[name][i] else "does not block, majority does"
            cause, rule = rules.dns_cause(hosts[i], bool(answers[name][i]))
            groups[(direction, cause)].append((i, rule))
        for (direction, cause), items in sorted(groups.items(), key=lambda kv: -len(kv[1])):
            shown = ", ".join(hosts[i] + (" (%s)" % rule[:70] if rule else "") for i, rule in items[:examples])
            print("            %6d  %s, %s: %s" % (len(items), direction, cause, shown))


def agreement_cosmetic(answers, present, pages, examples, rules):
    n = len(pages)
    print()
    print("Agreement of page answers (own hiding selectors of each page)")
    for name in answers:
        cells = []
        for p in present:
            if p == name:
                continue
            same = sum(1 for a, b in zip(answers[name], answers[p]) if a == b)
            jac = [len(a & b) / len(a | b) if (a | b) else 1.0 for a, b in zip(answers[name], answers[p])]
            cells.append("vs %s %.2f%% same (overlap %.3f)" % (p, 100.0 * same / max(1, n), sum(jac) / max(1, n)))
        print("  %-9s %s" % (name, "  ".join(cells)))
    print()
    print("Selectors against the majority of the other engines, per (page, selector) pair, by kind")
    for name in answers:
        voters = [p for p in present if p != name]
        if len(voters) < 2:
            continue
        pairs = agree = 0
        groups = collections.defaultdict(list)
        for i in range(n):
            union = set(answers[name][i])
            for p in voters:
                union |= answers[p][i]
            for selector in union:
                yes = sum(1 for p in voters if selector in answers[p][i])
                if 2 * yes == len(voters):
                    continue
                pairs += 1
                mine = selector in answers[name][i]
                if mine == (2 * yes > len(voters)):
                    agree += 1
                else:
                    direction = "gives, majority does not" if mine else "does not give, majority does"
                    groups[(direction, selector_kind(selector, rules))].append((i, selector))
        print("  %s: %.3f%% of %d pairs agree" % (name, 100.0 * agree / max(1, pairs), pairs))
        for (direction, kind), items in sorted(groups.items(), key=lambda kv: -len(kv[1]))[:8]:
            shown = "; ".join("%s on %s" % (s[:60], compare.host_of(pages[i])) for i, s in items[:examples])
            print("      %6d  %s, %s: %s" % (len(items), direction, kind, shown))


COSMETIC_NOTES = """
Why the page answers differ (what each call hands out as hiding selectors):
  - tirn and ghostery give the generic selectors made of one class or id only for the
    classes and ids a page reports, and no page reports any here: such a selector that a
    site rule names too counts as the page's own for them, while adguard and abp give it
    to every page (so it is in the blank page's answer and left out).
  - tirn answers #?# rules and :-abp-has/:-abp-contains selectors as plain hiding
    selectors (it checks no selector syntax); the peers hand those out apart (ghostery's
    extended rules, adguard's extCss, abp's emulation filters), which are not read here.
  - Style rules (selector {style}) are not hiding selectors in tirn's and adguard's
    answers; ghostery's style sheet carries them and abp takes the whole line for a
    selector, so both give them here.
  - abp takes uBO's ##+js(...) scriptlet lines for hiding selectors and knows no site.*
    rules, so it misses those pages' selectors.
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--mode", choices=("cosmetic", "dns", "both"), default="both")
    parser.add_argument("--requests", default=os.path.join(ROOT, "build", "bench-run", "requests.ndjson"),
                        help="requests file the queries come from; generated when missing (default %(default)s)")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "bench-run"),
                        help="folder for the query and answer files (default %(default)s)")
    parser.add_argument("--tirn-query", default=os.path.join(ROOT, "build", "bench", "tirn-query"),
                        help="Tirn's runner (default %(default)s)")
    parser.add_argument("--peers", default=",".join(p for p, _, _ in PEERS))
    parser.add_argument("--repeat", type=int, default=1, help="runs per engine; the median of each figure")
    parser.add_argument("--examples", type=int, default=3)
    parser.add_argument("--no-install", action="store_true", help="do not run bench/peers/install.sh")
    parser.add_argument("lists", nargs="*", help="list files (default: EasyList and EasyPrivacy)")
    args = parser.parse_args()

    lists = args.lists or compare.default_lists()
    if not lists:
        sys.exit("compare_queries.py: EasyList/EasyPrivacy not found; name the list files")
    builtin = os.path.join(ROOT, "core", "builtin_filter_list.txt")
    os.makedirs(args.out, exist_ok=True)
    if not os.path.isfile(args.requests):
        print("generating %s ..." % args.requests, file=sys.stderr, flush=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "generate_requests"), "-o", args.requests],
                       check=True)
    with open(args.requests, encoding="utf-8") as f:
        requests = [json.loads(line) for line in f if line.strip()]
    files, queries = write_queries(requests, args.out)

    wanted = [p for p in args.peers.split(",") if p]
    if wanted and not shutil.which("node"):
        print("skipping the peers: node is not installed", file=sys.stderr)
        wanted = []
    if wanted and not args.no_install:
        if subprocess.run(["bash", os.path.join(ROOT, "bench", "peers", "install.sh")]).returncode != 0:
            wanted = []

    peer_dir = os.path.join(ROOT, "bench", "peers")
    rules = None
    for mode in (("cosmetic", "dns") if args.mode == "both" else (args.mode,)):
        n = len(queries[mode])
        results, answers = {}, {}
        engines = []
        if os.access(args.tirn_query, os.X_OK):
            engines.append(("tirn", [args.tirn_query], lists))
        else:
            print("skipping tirn: %s is not built (cmake --build build --target tirn-query)" % args.tirn_query,
                  file=sys.stderr)
        for name, runner, modes in PEERS:
            if name in wanted and mode in modes:
                engines.append((name, ["node", "--expose-gc", os.path.join(peer_dir, runner)], [builtin] + lists))
        for name, command, engine_lists in engines:
            out = os.path.join(args.out, "%s.%s" % (name, mode))
            runs, data = [], None
            for _ in range(max(1, args.repeat)):
                result = run_one(name, command + ["--mode", mode, "--queries", files[mode], "--answers", out]
                                 + engine_lists, n)
                if result is None:
                    break
                this = read_answers(mode, out, n)
                if this is None or (data is not None and this != data):
                    print("  %s wrote a bad or changing answers file" % name, file=sys.stderr)
                    result = None
                    break
                data = this
                runs.append(result)
            if not runs or result is None:
                continue
            results[name] = compare.median_result(runs)
            answers[name] = data
        if not results:
            continue
        present = [p for p, _, _ in PEERS if p in results]
        print()
        print("%s: %d %s, lists: %s (the peers also get builtin_filter_list.txt)" % (
            "Host-name check" if mode == "dns" else "Page cosmetic query", n,
            "hosts" if mode == "dns" else "pages", ", ".join(os.path.basename(x) for x in lists)))
        print()
        missing = [p for p, _, modes in PEERS if p in wanted and mode not in modes and p in NO_CALL[mode]]
        print_table(mode, results, present, n, missing)
        if rules is None:
            rules = ListRules([builtin] + lists)
        if len(answers) > 1:
            if mode == "dns":
                agreement_dns(answers, present, queries[mode], args.examples, rules)
            else:
                agreement_cosmetic(answers, present, queries[mode], args.examples, rules)
                print(COSMETIC_NOTES)


if __name__ == "__main__":
    main()
