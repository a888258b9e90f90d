#!/usr/bin/env python3
"""Runs Tirn's engine and the peer engines on the same lists and requests and
compares them.

Steps: generate the requests (tools/generate_requests) when the requests file
is missing; install the peers (bench/peers/install.sh, a no-op when they are
current); run every peer runner and build/bench/tirn-match (skipped with a
message when it is not built) with the same command line; print a table of
each figure with its ratio to the fastest (smallest) peer, the agreement of
the verdicts with each peer and with the peers' majority, and the
disagreeing requests grouped by cause.

Python 3 standard library only. Usage: python3 bench/compare.py [--help]
"""

import argparse
import collections
import json
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEERS = [  # (name in the table, runner file)
    ("ghostery", "run-ghostery.mjs"),
    ("ubo", "run-ubo.mjs"),
    ("adguard", "run-adguard.mjs"),
    ("abp", "run-abp.mjs"),
]
TIRN = "tirn"
TIRN_NETWORK_ONLY = "tirn network-only"
# What each built engine holds: the network rules alone, or the element
# hiding rules as well. Memory is only comparable between engines that
# hold the same; ubo's static network filtering engine holds the network
# rules alone, so it is set beside tirn's network-only build.
HOLDS = {
    TIRN: "net+cosm",
    TIRN_NETWORK_ONLY: "net",
    "ghostery": "net+cosm",
    "ubo": "net",
    "adguard": "net+cosm",
    "abp": "net+cosm",
}
LIST_PACKAGE = "webext-ublock-origin-chromium"
LIST_NAMES = ("easylist.txt", "easyprivacy.txt")


def find_package_file(suffix):
    try:
        out = subprocess.run(["dpkg", "-L", LIST_PACKAGE], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    for line in out.splitlines():
        if line.endswith(suffix):
            return line
    return None


def default_lists():
    found = [find_package_file("/thirdparties/easylist/" + name) for name in LIST_NAMES]
    return found if all(found) else None


class Domains:
    """Registrable domain of a host from the public suffix list (for grouping only)."""

    def __init__(self, path):
        self.rules, self.wild, self.exceptions = set(), set(), set()
        if not path:
            return
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if not line or line.startswith("//"):
                    continue
                line = line.split()[0]
                if line.startswith("!"):
                    self.exceptions.add(line[1:])
                elif line.startswith("*."):
                    self.wild.add(line[2:])
                else:
                    self.rules.add(line)

    def registrable(self, host):
        host = host.strip(".").lower()
        if not host or host.replace(".", "").isdigit() or ":" in host:
            return host
        labels = host.split(".")
        for i in range(len(labels)):
            candidate = ".".join(labels[i:])
            parent = ".".join(labels[i + 1:])
            if candidate in self.exceptions:
                return candidate
            if candidate in self.rules or (parent and parent in self.wild):
                return ".".join(labels[i - 1:]) if i > 0 else host
        return ".".join(labels[-2:])


def host_of(url):
    rest = url.split("://", 1)[1] if "://" in url else ""
    rest = rest.split("/", 1)[0].split("?", 1)[0].split("#", 1)[0]
    rest = rest.rsplit("@", 1)[-1]
    if rest.startswith("["):
        return rest.split("]", 1)[0] + "]"
    return rest.split(":", 1)[0]


def run_engine(name, command, expected):
    print("running %s ..." % name, file=sys.stderr, flush=True)
    try:
        proc = subprocess.run(command, capture_output=True, text=True)
    except OSError as error:
        print("  %s could not be started: %s" % (name, error), file=sys.stderr)
        return None
    if proc.returncode != 0:
        print("  %s failed (exit %d):\n%s" % (name, proc.returncode, proc.stderr.strip()[-2000:]), file=sys.stderr)
        return None
    if proc.stderr.strip():
        print("  " + proc.stderr.strip().replace("\n", "\n  "), file=sys.stderr)
    stand_in = "not wired" in proc.stderr
    after_run = None
    for line in proc.stderr.splitlines():
        if line.startswith("memory after deciding every request:"):
            after_run = int(line.split(":")[1].split()[0])
    lines = [line for line in proc.stdout.splitlines() if line.strip()]
    try:
        result = json.loads(lines[-1])
    except (IndexError, ValueError):
        print("  %s printed no JSON result:\n%s" % (name, proc.stdout[-2000:]), file=sys.stderr)
        return None
    if result.get("requests") != expected:
        print("  %s decided %s requests, expected %d" % (name, result.get("requests"), expected), file=sys.stderr)
        return None
    result["stand_in"] = stand_in
    result["memory_after_run_bytes"] = after_run
    return result


def median_result(runs):
    """Each figure's median over repeated runs of one engine."""
    def med(values):
        values = sorted(values)
        return values[len(values) // 2]
    first = runs[0]
    return {
        "parse_ms": med(r["parse_ms"] for r in runs),
        "memory_bytes": med(r["memory_bytes"] for r in runs),
        "requests": first["requests"],
        "blocked_count": first["blocked_count"],
        "all": {k: med(r["all"][k] for r in runs) for k in ("median_ms", "p99_ms", "mean_ms")},
        "stand_in": first.get("stand_in", False),
        "memory_after_run_bytes": med(r.get("memory_after_run_bytes") or 0 for r in runs),
    }


def fmt_ratio(value, best):
    if best is None or best <= 0:
        return ""
    return "x%.2f" % (value / best)


def print_table(results, peer_names):
    columns = [
        ("build ms", lambda r: r["parse_ms"], lambda v: "%.0f" % v),
        ("memory MB", lambda r: r["memory_bytes"] / 1e6, lambda v: "%.1f" % v),
        ("after run MB", lambda r: (r.get("memory_after_run_bytes") or 0) / 1e6, lambda v: "%.1f" % v),
        ("median us", lambda r: r["all"]["median_ms"] * 1000, lambda v: "%.2f" % v),
        ("p99 us", lambda r: r["all"]["p99_ms"] * 1000, lambda v: "%.2f" % v),
        ("mean us", lambda r: r["all"]["mean_ms"] * 1000, lambda v: "%.2f" % v),
    ]
    best = {}
    for title, get, _ in columns:
        values = [get(results[p]) for p in peer_names if p in results]
        positive = [v for v in values if v > 0]
        best[title] = min(positive) if positive else None
    header = ["engine", "holds"] + [t for t, _, _ in columns] + ["blocked"]
    rows = []
    for name, r in results.items():
        row = [name, HOLDS.get(name, "?")]
        for title, get, fmt in columns:
            v = get(r)
            row.append("%s (%s)" % (fmt(v), fmt_ratio(v, best[title])) if best[title] else fmt(v))
        row.append("%d (%.2f%%)" % (r["blocked_count"], 100.0 * r["blocked_count"] / max(1, r["requests"])))
        rows.append(row)
    widths = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
    line = "  ".join(h.ljust(w) for h, w in zip(header, widths))
    print(line)
    print("-" * len(line))
    for row in rows:
        print("  ".join(str(x).ljust(w) for x, w in zip(row, widths)))
    print("(ratio: the figure divided by the best peer's; build = time to build from the list texts; "
          "memory = heap of the built engine; after run = the same once every request was decided, "
          "which shows caches and rules parsed on first use; holds: net = network rules only, "
          "net+cosm = network and element hiding rules)")
    # Memory like for like: each tirn build against the smallest peer that
    # holds the same rules.
    for name in (TIRN, TIRN_NETWORK_ONLY):
        if name not in results:
            continue
        same = [p for p in peer_names if p in results and HOLDS.get(p) == HOLDS[name]]
        if not same:
            continue
        smallest = min(same, key=lambda p: results[p]["memory_bytes"])
        mine = results[name]["memory_bytes"]
        theirs = results[smallest]["memory_bytes"]
        print("memory, %s (%s): %.2f MB, x%.2f of the smallest peer holding the same (%s, %.2f MB)"
              % (name, HOLDS[name], mine / 1e6, mine / max(1, theirs), smallest, theirs / 1e6))


def majority(verdicts, names, i):
    """1 or 0 when a strict majority of `names` agrees on request i, else None."""
    yes = sum(verdicts[n][i] for n in names)
    if 2 * yes > len(names):
        return 1
    if 2 * yes < len(names):
        return 0
    return None


def describe_groups(title, cases, requests, domains, examples=3, limit=12):
    """Prints disagreeing requests grouped by direction, type and party."""
    if not cases:
        return
    print("  %s: %d request(s)" % (title, len(cases)))
    groups = collections.defaultdict(list)
    for i, direction in cases:
        r = requests[i]
        party = "third-party" if domains.registrable(host_of(r["url"])) != domains.registrable(
            host_of(r["frameUrl"])) else "first-party"
        groups[(direction, r["cpt"], party)].append(i)
    ordered = sorted(groups.items(), key=lambda kv: (-len(kv[1]), kv[0]))
    for (direction, cpt, party), ids in ordered[:limit]:
        print("    %6d  %s, %s, %s" % (len(ids), direction, cpt, party))
        for i in ids[:examples]:
            r = requests[i]
            print("            %s  (frame %s)" % (r["url"][:140], r["frameUrl"][:80]))
    if len(ordered) > limit:
        rest = sum(len(ids) for _, ids in ordered[limit:])
        print("    %6d  in %d smaller groups" % (rest, len(ordered) - limit))


def print_agreement(verdicts, peer_names, requests, domains, examples):
    n = len(requests)
    names = list(verdicts)
    print()
    print("Agreement of verdicts (share of requests with the same verdict)")
    header = ["engine"] + ["vs " + p for p in peer_names if p in verdicts] + ["vs majority"]
    rows = []
    for name in names:
        row = [name]
        for p in peer_names:
            if p not in verdicts:
                continue
            if p == name:
                row.append("-")
                continue
            same = sum(1 for a, b in zip(verdicts[name], verdicts[p]) if a == b)
            row.append("%.3f%%" % (100.0 * same / max(1, n)))
        # A peer is compared with the majority of the other peers.
        voters = [p for p in peer_names if p in verdicts and p != name]
        agree = decided = 0
        for i in range(n):
            m = majority(verdicts, voters, i)
            if m is None:
                continue
            decided += 1
            agree += verdicts[name][i] == m
        split = n - decided
        row.append("%.3f%% (%d differ%s)" % (100.0 * agree / max(1, decided), decided - agree,
                                              ", %d split" % split if split else ""))
        rows.append(row)
    widths = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
    print("  ".join(h.ljust(w) for h, w in zip(header, widths)))
    for row in rows:
        print("  ".join(str(x).ljust(w) for x, w in zip(row, widths)))
    print("(majority: of the peers, leaving out the engine itself; a tie among an even number of voters "
          "is a split and counts in neither direction)")

    present_peers = [p for p in peer_names if p in verdicts]
    print()
    print("Where the peers disagree among themselves, grouped by which peers block")
    patterns = collections.defaultdict(list)
    for i in range(n):
        blockers = tuple(p for p in present_peers if verdicts[p][i])
        if 0 < len(blockers) < len(present_peers):
            patterns[blockers].append(i)
    if not patterns:
        print("  none")
    for blockers, ids in sorted(patterns.items(), key=lambda kv: -len(kv[1])):
        others = [p for p in present_peers if p not in blockers]
        by_type = collections.Counter(requests[i]["cpt"] for i in ids)
        print("  %6d  blocked by %s, not by %s; types: %s" % (
            len(ids), "+".join(blockers), "+".join(others),
            ", ".join("%s %d" % kv for kv in by_type.most_common(5))))
        for i in ids[:examples]:
            r = requests[i]
            print("            %s %s  (frame %s)" % (r["cpt"], r["url"][:130], r["frameUrl"][:70]))

    print()
    print("Disagreements with the majority of the other peers, by cause")
    for name in names:
        voters = [p for p in present_peers if p != name]
        cases = []
        for i in range(n):
            m = majority(verdicts, voters, i)
            if m is not None and verdicts[name][i] != m:
                cases.append((i, "blocks, majority does not" if verdicts[name][i] else "does not block, majority does"))
        if not cases:
            print("  %s: none" % name)
            continue
        describe_groups(name, cases, requests, domains, examples)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--requests", default=os.path.join(ROOT, "build", "bench-run", "requests.ndjson"),
                        help="requests file; generated when missing (default %(default)s)")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "bench-run"),
                        help="folder for the decision files and results.json (default %(default)s)")
    parser.add_argument("--tirn-match", default=os.path.join(ROOT, "build", "bench", "tirn-match"),
                        help="Tirn's runner (default %(default)s)")
    parser.add_argument("--peers", default=",".join(p for p, _ in PEERS),
                        help="comma-separated peers to run (default %(default)s)")
    parser.add_argument("--repeat", type=int, default=1,
                        help="run every engine this many times, in rounds of one run each, and report "
                             "the median of each figure (verdicts must not change between runs)")
    parser.add_argument("--examples", type=int, default=3, help="example requests per group")
    parser.add_argument("--no-install", action="store_true", help="do not run bench/peers/install.sh")
    parser.add_argument("lists", nargs="*", help="list files (default: EasyList and EasyPrivacy of %s)" % LIST_PACKAGE)
    args = parser.parse_args()

    lists = args.lists or default_lists()
    if not lists:
        sys.exit("compare.py: EasyList/EasyPrivacy not found; install %s or name the list files" % LIST_PACKAGE)
    os.makedirs(args.out, exist_ok=True)

    if not os.path.isfile(args.requests):
        print("generating %s ..." % args.requests, file=sys.stderr, flush=True)
        os.makedirs(os.path.dirname(os.path.abspath(args.requests)), exist_ok=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "generate_requests"), "-o", args.requests]
                       + (["--lists", os.path.dirname(lists[0])] if args.lists else []), check=True)
    with open(args.requests, encoding="utf-8") as f:
        requests = [json.loads(line) for line in f if line.strip()]
    n = len(requests)

    wanted = [p for p in args.peers.split(",") if p]
    unknown = [p for p in wanted if p not in dict(PEERS)]
    if unknown:
        sys.exit("compare.py: unknown peer(s) %s" % ", ".join(unknown))
    if wanted and not shutil.which("node"):
        print("skipping the peers: node is not installed (Node.js 20 or later with npm)", file=sys.stderr)
        wanted = []
    if wanted and not args.no_install:
        if subprocess.run(["bash", os.path.join(ROOT, "bench", "peers", "install.sh")]).returncode != 0:
            print("skipping the peers: bench/peers/install.sh failed", file=sys.stderr)
            wanted = []

    results, verdicts = {}, {}

    # Every engine runs once per round, the rounds one after another, so a
    # machine that slows down or speeds up over time (a shared one does)
    # weighs on every engine alike rather than on whichever ran then.
    engines = []  # (name, command, compare_verdicts)
    if os.access(args.tirn_match, os.X_OK):
        engines.append((TIRN, [args.tirn_match], True))
        # The same network rules without the element hiding tables: the
        # engine to set beside peers that hold network rules alone. Its
        # verdicts are the full build's (checked, not listed twice).
        engines.append((TIRN_NETWORK_ONLY, [args.tirn_match, "--network-only"], False))
    else:
        print("skipping tirn: %s is not built (cmake --build build --target tirn-match)" % args.tirn_match,
              file=sys.stderr)
    peer_dir = os.path.join(ROOT, "bench", "peers")
    for name, runner in PEERS:
        if name in wanted:
            engines.append((name, ["node", "--expose-gc", os.path.join(peer_dir, runner)], True))

    runs = {name: [] for name, _, _ in engines}
    data = {}
    failed = set()
    for _ in range(max(1, args.repeat)):
        for name, command, _ in engines:
            if name in failed:
                continue
            decisions = os.path.join(args.out, name + ".bin")
            if os.path.exists(decisions):
                os.remove(decisions)
            result = run_engine(name, command + ["--requests", args.requests, "--decisions", decisions] + lists, n)
            if result is None:
                failed.add(name)
                continue
            with open(decisions, "rb") as f:
                this = f.read()
            if len(this) != n or any(b > 1 for b in this):
                print("  %s wrote a bad decisions file (%d bytes for %d requests)" % (name, len(this), n),
                      file=sys.stderr)
                failed.add(name)
                continue
            if name in data and this != data[name]:
                print("  %s changed its verdicts between runs" % name, file=sys.stderr)
                failed.add(name)
                continue
            data[name] = this
            runs[name].append(result)
    for name, _, compare_verdicts in engines:
        if name in failed or not runs[name]:
            continue
        result = median_result(runs[name])
        shown = name
        if result.pop("stand_in", False):
            # A stand-in that blocks nothing would only fill the agreement
            # section with noise; its timings are still shown.
            shown += " (stand-in, engine not wired)"
        elif compare_verdicts:
            verdicts[shown] = data[name]
        results[shown] = result
    if TIRN in data and TIRN_NETWORK_ONLY in data and data[TIRN] != data[TIRN_NETWORK_ONLY]:
        print("  tirn network-only decides differently from the full build", file=sys.stderr)

    if not results:
        sys.exit("compare.py: no engine ran")
    with open(os.path.join(args.out, "results.json"), "w", encoding="utf-8") as f:
        json.dump({"requests": args.requests, "lists": lists, "results": results}, f, indent=2)

    peer_names = [p for p, _ in PEERS if p in results]
    print()
    print("%d requests, lists: %s" % (n, ", ".join(os.path.basename(x) for x in lists)))
    print()
    print_table(results, peer_names)
    if len(verdicts) > 1:
        domains = Domains(find_package_file("/publicsuffix.org/list/effective_tld_names.dat"))
        print_agreement(verdicts, peer_names, requests, domains, args.examples)


if __name__ == "__main__":
    main()
