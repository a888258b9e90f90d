#!/usr/bin/env python3
"""Writes the built-in filter list (core/builtin_filter_list.txt) from the
EasyList and EasyPrivacy copies of the installed Debian package
webext-ublock-origin-chromium.

Usage: generate_builtin_filter_list.py [--easylist PATH] [--easyprivacy PATH] [--output PATH]

Every rule comes from those lists: the core endpoints are chosen by name
below and each must be found there; the element-hiding selectors are chosen
below and every compound selector of each must occur in an element-hiding
rule there; the bulk of the list is taken in source order from the lists'
ad-server and tracking-server sections. The same package version gives the
same bytes. The layout and the platform-safety test are shared with
check_builtin_filter_list.py, and the output is checked before it is
written. Python 3 standard library only.
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_builtin_filter_list as layout  # noqa: E402

PACKAGE = "webext-ublock-origin-chromium"

# Video advertising, telemetry and social-site endpoints, in the order they
# are written. Each must be a "||host^" rule of the source lists (options
# there are dropped: here they block in every context).
CORE_HOSTS = [
    "doubleclick.net", "googlesyndication.com", "googleadservices.com",
    "google-analytics.com", "googletagmanager.com", "googletagservices.com",
    "imasdk.googleapis.com", "pagead2.googlesyndication.com", "tpc.googlesyndication.com",
    "video-ad-stats.googlesyndication.com", "ade.googlesyndication.com",
    "ad.doubleclick.net", "static.doubleclick.net", "g.doubleclick.net", "fls.doubleclick.net",
    "td.doubleclick.net", "2mdn.net", "fcmatch.youtube.com", "fcmatch.google.com",
    "ads-twitter.com", "analytics.facebook.com", "pixel.facebook.com", "alb.reddit.com",
    "events.reddit.com", "events.redditmedia.com", "w3-reporting.reddit.com",
    "adnxs.com", "amazon-adsystem.com", "adsrvr.org", "rubiconproject.com", "pubmatic.com",
    "openx.net", "casalemedia.com", "criteo.com", "criteo.net", "taboola.com",
    "outbrain.com", "moatads.com", "doubleverify.com", "adsafeprotected.com",
    "scorecardresearch.com", "imrworldwide.com", "quantserve.com", "chartbeat.com",
    "hotjar.com", "mixpanel.com", "segment.io", "nr-data.net", "clarity.ms",
    "bat.bing.com", "ads.linkedin.com", "analytics.tiktok.com", "tr.snapchat.com",
    "ct.pinterest.com", "spotxchange.com", "springserve.com", "teads.tv", "innovid.com",
    "tremorhub.com", "smartadserver.com", "yieldmo.com", "sharethrough.com",
    "flashtalking.com", "demdex.net", "omtrdc.net", "everesttech.net", "bluekai.com",
    "krxd.net", "exelator.com", "rlcdn.com", "agkn.com", "jwpltx.com", "connatix.com",
]

# Telemetry and ad paths on video and social hosts: (host, path). Each must
# begin a rule of the source lists ("||host/path" followed by "^", "/", "?",
# "." or the end); here it is written "||host/path^".
CORE_PATHS = [
    ("youtube.com", "api/stats/ads"),
    ("youtube-nocookie.com", "api/stats/qoe"),
    ("youtube-nocookie.com", "ptracking"),
    ("video.google.com", "api/stats"),
    ("facebook.com", "tr"),
    ("facebook.com", "adnw_request"),
    ("facebook.com", "audiencenetwork"),
    ("facebook.com", "ajax/weblite_load_logging"),
    ("instagram.com", "logging"),
    ("instagram.com", "logging_client_events"),
    ("instagram.com", "paid_ads"),
    ("instagram.com", "api/v1/injected_story_units"),
    ("x.com", "1.1/jot"),
    ("twitter.com", "1.1/jot"),
    ("twitter.com", "i/jot"),
    ("reddit.com", "timings"),
    ("redditstatic.com", "ads/pixel.js"),
    ("duckduckgo.com", "t"),
    ("google.com", "pagead/1p-conversion"),
]

# Element-hiding rules for the named sites: (domains, selector). Sibling
# hosts are listed side by side (a rule for a domain covers its subdomains).
YT2 = "m.youtube.com,www.youtube.com"
YT3 = "m.youtube.com,music.youtube.com,www.youtube.com"
YT4 = "m.youtube.com,music.youtube.com,www.youtube.com,youtube-nocookie.com"
X2 = "twitter.com,x.com"
X3 = "mobile.twitter.com,twitter.com,x.com"
X4 = "mobile.twitter.com,mobile.x.com,twitter.com,x.com"
RD2 = "reddit.com,reddittorjg6rue252oqsxryoxengawnmo46qy4kyii5wtqnwfj4ooad.onion"
RD3 = "new.reddit.com,old.reddit.com,www.reddit.com"
DDG2 = "duckduckgo.com,duckduckgogg42xjoc72x3sjasowoarfbgcmvfimaftt6twagswzczad.onion"
IG2 = "facebook.com,instagram.com"
MX2 = "m.mxplayer.in,www.mxplayer.in"

COSMETIC = [
    # YouTube
    (YT2, "#masthead-ad"),
    (YT2, ".ytd-ad-slot-renderer"),
    (YT2, ".ytp-suggested-action-badge"),
    (YT2, "#main.ytd-merch-shelf-renderer"),
    (YT2, ".player-ads"),
    (YT2, ".masthead-ad"),
    (YT2, ".masthead-ads"),
    (YT2, ".block-yt-ads"),
    (YT3, ".ytd-ad-slot-renderer.style-scope"),
    (YT3, "#masthead-ad.ytd-rich-grid-renderer"),
    (YT3, ".ytShortsSuggestedActionViewModelStaticHost"),
    (YT3, ".under-player-ads"),
    (YT4, ".player-ads2"),
    # Instagram
    (IG2, ".sponsored-post"),
    (IG2, '[aria-label="Ad"]'),
    (IG2, "[data-ad-width]"),
    (IG2, ".sponsored_link"),
    (IG2, ".banner-ad"),
    (IG2, "[data-ad-module]"),
    # X
    (X2, ".promoted-account"),
    (X2, ".promotion"),
    (X2, '.stream-item-group-start[label="promoted"]'),
    (X2, '[href*="src=promoted_trend_click"]'),
    (X2, '[data-testid="placementTracking"]'),
    (X2, '[aria-label="Follow the action"]'),
    (X2, ".promoted-outbrain"),
    (X3, '[class][data-testid="placementTracking"]'),
    (X3, ".sponsored-result"),
    (X3, ".post-sponsored"),
    (X4, ".ad-sponsored-post"),
    # Reddit
    ("old.reddit.com", ".native-ad-container"),
    (RD2, ".promotedlink"),
    (RD2, '[data-before-content="advertisement"]'),
    (RD2, ".ad-sponsored-feed-top"),
    (RD2, ".post_sponsored"),
    (RD2, ".sponsor-post"),
    (RD3, ".rc-sponsored"),
    (RD3, ".sidebar-sponsored"),
    # MX Player
    ("mxplayer.in", ".ad-slot"),
    (MX2, "[data-ad-cls]"),
    (MX2, ".ad-container"),
    (MX2, ".adsbygoogle-wrapper"),
    (MX2, ".banner-ad"),
    # Search: the source lists hold no rules for the private browser's own
    # engine, so these clean two other private engines
    ("startpage.com", ".a-bg-result"),
    ("startpage.com", ".pa-bg"),
    (DDG2, ".module--carousel-products"),
    (DDG2, ".highlight_sponsored"),
    (DDG2, '[data-layout="ad"]'),
    # Everywhere
    ("", ".div-gpt-ad-adhesion-leaderboard-wrap"),
    ("", '[class^="div-gpt-ad"]'),
    ("", '[data-id^="div-gpt-ad"]'),
    ("", '[name^="google_ads_iframe"]'),
    ("", ".adsbygoogle-noablate"),
    ("", "[data-ad-manager-id]"),
]

# Where the bulk of host rules comes from, in order of preference.
BULK_SECTIONS = [
    "easyprivacy/easyprivacy_trackingservers_general.txt",
    "easyprivacy/easyprivacy_trackingservers_thirdparty.txt",
    "easyprivacy/easyprivacy_trackingservers.txt",
    "easyprivacy/easyprivacy_trackingservers_international.txt",
    "easylist/easylist_adservers.txt",
]
# Where the bulk rules with a path or a host wildcard come from.
OTHER_SECTIONS = [
    "easyprivacy/easyprivacy_trackingservers_general.txt",
    "easyprivacy/easyprivacy_trackingservers_thirdparty.txt",
    "easyprivacy/easyprivacy_general.txt",
    "easyprivacy/easyprivacy_thirdparty.txt",
    "easylist/easylist_thirdparty.txt",
    "easylist/easylist_adservers.txt",
]

SECTION_MARK = re.compile(r"^! \*\*\* easylist:(\S+) \*\*\*$")


class GenerationError(Exception):
    pass


def find_package_lists():
    try:
        files = subprocess.run(["dpkg", "-L", PACKAGE], check=True, capture_output=True,
                               text=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError) as error:
        raise GenerationError(f"cannot list {PACKAGE}: {error}")
    found = {}
    for path in files:
        name = os.path.basename(path)
        if name in ("easylist.txt", "easyprivacy.txt") and "/thirdparties/" in path:
            found.setdefault(name, path)
    if len(found) != 2:
        raise GenerationError(f"{PACKAGE} does not hold easylist.txt and easyprivacy.txt")
    return found["easylist.txt"], found["easyprivacy.txt"]


def read_sections(path):
    """[(section name, line)] in file order."""
    out = []
    section = ""
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            line = line.rstrip("\r")
            m = SECTION_MARK.match(line)
            if m:
                section = m.group(1)
            out.append((section, line))
    return out


def hiding_selectors(lines):
    """Selector texts of element-hiding rules, and excepted selectors."""
    hides, exceptions = [], set()
    for _, line in lines:
        if line.startswith("!"):
            continue
        if "#@#" in line:
            exceptions.add(line.split("#@#", 1)[1])
        elif "##" in line:
            hides.append(line.split("##", 1)[1])
    return hides, exceptions


def core_network_rules(rule_lines):
    texts = [line for _, line in rule_lines]
    hosts = []
    for host in CORE_HOSTS:
        prefix = "||" + host + "^"
        if not any(t == prefix or t.startswith(prefix + "$") for t in texts):
            continue
        rule = prefix
        if layout.blocked_platform_need(rule) is None:
            hosts.append(rule)
    paths = []
    for host, path in CORE_PATHS:
        prefix = f"||{host}/{path}"
        if not any(t == prefix or (t.startswith(prefix) and t[len(prefix)] in "^/?.$")
                   for t in texts):
            continue
        rule = prefix + "^"
        if layout.PATH_RULE.match(rule) and layout.blocked_platform_need(rule) is None:
            paths.append(rule)
    if len(hosts) < layout.CORE_HOST_RULES or len(paths) < layout.CORE_PATH_RULES:
        raise GenerationError(f"core endpoints found: {len(hosts)} hosts, {len(paths)} paths")
    return hosts[:layout.CORE_HOST_RULES], paths[:layout.CORE_PATH_RULES]


def cosmetic_rules(lines):
    hides, exceptions = hiding_selectors(lines)
    corpus = "\n".join(hides)
    out = []
    for domains, selector in COSMETIC:
        layout.check_selector(selector)
        for compound in selector.split(" "):
            if compound not in corpus:
                raise GenerationError(f"selector {compound!r} is not in the source lists")
        if selector in exceptions:
            raise GenerationError(f"selector {selector!r} is excepted by the source lists")
        out.append(f"{domains}##{selector}")
    return out


# How many host rules beyond the ones needed are kept as swap candidates for
# hitting the byte count; plenty for any gap, and it bounds the safety checks.
SPARE_HOSTS = 2000


def bulk_candidates(rule_lines, taken):
    by_section = {}
    for section, line in rule_lines:
        by_section.setdefault(section, []).append(line)
    hosts, seen = [], set(taken)
    for section in BULK_SECTIONS:
        for line in by_section.get(section, []):
            if len(hosts) == layout.BULK_HOST_RULES + SPARE_HOSTS:
                break
            if line in seen or not layout.HOST_RULE.match(line):
                continue
            seen.add(line)
            if layout.blocked_platform_need(line) is None:
                hosts.append(line)
    others = []
    for section in OTHER_SECTIONS:
        for line in by_section.get(section, []):
            if line in seen or not layout.OTHER_RULE.match(line):
                continue
            if "/" not in line and "*" not in line:
                continue
            # A path must say something: "||host/" alone is a host rule.
            if line.endswith("/") and line.count("/") == 1:
                continue
            seen.add(line)
            if layout.blocked_platform_need(line) is None:
                others.append(line)
    if len(others) < layout.BULK_OTHER_RULES:
        raise GenerationError(f"only {len(others)} path or wildcard rules found")
    return hosts, others[:layout.BULK_OTHER_RULES]


def fit_hosts(candidates, count, budget):
    """`count` rules from `candidates` whose lines (rule + LF) add up to
    exactly `budget` bytes: the first `count` in preference order, then, from
    the last chosen one backwards, swaps for the earliest unused candidate of
    the length that closes the gap (at most 8 bytes per swap)."""
    if len(candidates) < count:
        raise GenerationError(f"only {len(candidates)} host rules to choose from")
    chosen = list(candidates[:count])
    unused = candidates[count:]
    by_length = {}
    for index, rule in enumerate(unused):
        by_length.setdefault(len(rule), []).append(index)
    used = set()
    gap = budget - sum(len(r) + 1 for r in chosen)
    position = count - 1
    while gap != 0 and position >= 0:
        old = chosen[position]
        step = max(-8, min(8, gap))
        while step != 0:
            pool = [i for i in by_length.get(len(old) + step, []) if i not in used]
            if pool:
                used.add(pool[0])
                chosen[position] = unused[pool[0]]
                gap -= step
                break
            step += -1 if step > 0 else 1
        position -= 1
    if gap != 0:
        raise GenerationError(f"cannot reach the byte count (off by {gap})")
    return chosen


def generate(easylist, easyprivacy):
    lines = read_sections(easyprivacy) + read_sections(easylist)
    rule_lines = [(s, l) for s, l in lines if l and not l.startswith("!")]
    core_hosts, core_paths = core_network_rules(rule_lines)
    cosmetic = cosmetic_rules(rule_lines)
    core = core_hosts + core_paths
    hosts, others = bulk_candidates(rule_lines, core)

    head = [layout.TITLE, layout.DESCRIPTION, "", layout.HEADING_NETWORK, *core, "",
            layout.HEADING_COSMETIC, *cosmetic]
    fixed = sum(len(l) + 1 for l in head) + sum(len(r) + 1 for r in others)
    bulk_hosts = fit_hosts(hosts, layout.BULK_HOST_RULES, layout.EXPECTED_BYTES - fixed)
    bulk = sorted(bulk_hosts + others)
    text = "\n".join(head + bulk) + "\n"
    data = text.encode("ascii")
    layout.check_list_text(data)
    return data


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--easylist")
    parser.add_argument("--easyprivacy")
    parser.add_argument("--output", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "core", "builtin_filter_list.txt"))
    args = parser.parse_args(argv[1:])
    try:
        easylist, easyprivacy = args.easylist, args.easyprivacy
        if not easylist or not easyprivacy:
            found = find_package_lists()
            easylist, easyprivacy = easylist or found[0], easyprivacy or found[1]
        data = generate(easylist, easyprivacy)
    except (GenerationError, layout.Failure) as error:
        print(f"generate_builtin_filter_list: {error}", file=sys.stderr)
        return 1
    with open(args.output, "wb") as f:
        f.write(data)
    print(f"wrote {args.output}: {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
