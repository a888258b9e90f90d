#!/usr/bin/env python3
"""Checks the built-in filter list: its exact layout, and that no rule in it
blocks what the eight built-in platforms need to load their pages and media.

Usage: check_builtin_filter_list.py [LIST]   (default: core/builtin_filter_list.txt)

The generator (generate_builtin_filter_list.py) imports the tables and the
matcher from here, so both agree on what a list may hold. Python 3 standard
library only; the rule matcher below is a plain scan, not a regex engine, and
understands the rule shapes the list may hold: "||" anchors, "^" and "*".
"""

import os
import re
import sys

# ---------------------------------------------------------------------------
# Layout of the list.

EXPECTED_BYTES = 93855
EXPECTED_LINES = 4576

TITLE = "! Title: Tirn Built-in Filters"
DESCRIPTION = ("! Description: Blocks advertising, telemetry and tracking endpoints "
               "and hides advertising on the platforms that Tirn opens.")
HEADING_NETWORK = "! --- Core Video, Social, Telemetry & Ad-Network Endpoints ---"
HEADING_COSMETIC = ("! --- Cosmetic Hiding Rules (YouTube Web, Instagram, X, Reddit, "
                    "MX Player, Search) ---")

CORE_HOST_RULES = 65
CORE_PATH_RULES = 16
COSMETIC_BY_DOMAIN_COUNT = {1: 4, 2: 33, 3: 9, 4: 2}
COSMETIC_GENERIC = 6
BULK_HOST_RULES = 4369
BULK_OTHER_RULES = 66
MAX_SELECTOR_LENGTH = 44

LABEL = r"[a-z0-9](?:[a-z0-9-]*[a-z0-9])?"
HOST = rf"{LABEL}(?:\.{LABEL})*\.[a-z][a-z0-9-]*[a-z0-9]"
HOST_RULE = re.compile(rf"^\|\|({HOST})\^$")
PATH_RULE = re.compile(rf"^\|\|({HOST})/([A-Za-z0-9_.~/-]+)\^$")
# A bulk rule with a path or a wildcard in the host, as the source lists
# write them: "||" host or host pattern, optional path, optional "^".
OTHER_RULE = re.compile(r"^\|\|[a-z0-9*][a-z0-9.*-]*(?:/[A-Za-z0-9_.~/*-]*)?\^?$")

IDENT = r"-?[A-Za-z_][A-Za-z0-9_-]*"
ATTRIBUTE = rf'\[{IDENT}(?:(?:=|\*=|\^=)(?:"[^"\\\]]*"|{IDENT}))?\]'
SIMPLE = rf"(?:#{IDENT}|\.{IDENT}|{ATTRIBUTE})"
COMPOUND = rf"(?:{SIMPLE})+"
SELECTOR = re.compile(rf"^{COMPOUND}(?: {COMPOUND})*$")
COSMETIC_RULE = re.compile(rf"^((?:{HOST})(?:,{HOST})*)?##(.+)$")

# ---------------------------------------------------------------------------
# What the built-in platforms load. Hosts: a rule for one of them, or for a
# domain above one of them, would cut the platform off. "*." entries stand
# for every host in that domain (media and CDN shards), so no rule may name
# any host inside it either.

PLATFORM_HOSTS = {
    "youtube": [
        "youtube.com", "www.youtube.com", "m.youtube.com", "youtubei.googleapis.com",
        "*.googlevideo.com", "i.ytimg.com", "i9.ytimg.com", "s.ytimg.com", "yt3.ggpht.com",
        "yt3.googleusercontent.com", "lh3.googleusercontent.com", "accounts.google.com",
        "accounts.youtube.com", "www.gstatic.com", "fonts.gstatic.com", "fonts.googleapis.com",
        "jnn-pa.googleapis.com", "www.google.com",
    ],
    "ytmusic": [
        "music.youtube.com", "youtubei.googleapis.com", "*.googlevideo.com",
        "lh3.googleusercontent.com", "yt3.ggpht.com", "i.ytimg.com",
    ],
    "instagram": [
        "instagram.com", "www.instagram.com", "i.instagram.com", "*.cdninstagram.com",
        "static.cdninstagram.com", "scontent.cdninstagram.com", "graph.instagram.com",
    ],
    "facebook": [
        "facebook.com", "www.facebook.com", "m.facebook.com", "web.facebook.com",
        "*.fbcdn.net", "static.xx.fbcdn.net", "scontent.xx.fbcdn.net", "video.xx.fbcdn.net",
        "graph.facebook.com", "edge-chat.facebook.com",
    ],
    "telegram": [
        "web.telegram.org", "telegram.org", "*.web.telegram.org", "t.me", "telegram.me",
        "*.telesco.pe",
    ],
    "twitter": [
        "x.com", "twitter.com", "api.x.com", "api.twitter.com", "mobile.x.com",
        "mobile.twitter.com", "twimg.com", "*.twimg.com", "pbs.twimg.com", "video.twimg.com",
        "abs.twimg.com", "abs-0.twimg.com", "t.co",
    ],
    "reddit": [
        "reddit.com", "www.reddit.com", "old.reddit.com", "oauth.reddit.com", "gql.reddit.com",
        "redd.it", "i.redd.it", "v.redd.it", "preview.redd.it", "external-preview.redd.it",
        "redditmedia.com", "styles.redditmedia.com", "redditstatic.com", "www.redditstatic.com",
        "emoji.redditmedia.com",
    ],
    # The private browser's search engine, and another private engine whose
    # pages the list also cleans.
    "browser": [
        "mojeek.com", "www.mojeek.com", "duckduckgo.com", "html.duckduckgo.com",
        "links.duckduckgo.com", "external-content.duckduckgo.com",
    ],
}

# Concrete addresses the platforms load: pages, API calls, scripts, media.
# Every rule is matched against each of them as well.
PLATFORM_URLS = [
    "https://m.youtube.com/",
    "https://www.youtube.com/watch?v=dQw4w9WgXcQ",
    "https://www.youtube.com/youtubei/v1/player?prettyPrint=false",
    "https://www.youtube.com/youtubei/v1/next",
    "https://www.youtube.com/s/player/0f1e2d3c/player_ias.vflset/en_US/base.js",
    "https://youtubei.googleapis.com/youtubei/v1/browse",
    "https://rr3---sn-4g5e6nz7.googlevideo.com/videoplayback?expire=1&itag=18",
    "https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg",
    "https://yt3.ggpht.com/ytc/avatar=s88-c-k",
    "https://music.youtube.com/watch?v=dQw4w9WgXcQ",
    "https://music.youtube.com/youtubei/v1/player",
    "https://www.instagram.com/",
    "https://www.instagram.com/api/graphql",
    "https://www.instagram.com/api/v1/feed/timeline/",
    "https://static.cdninstagram.com/rsrc.php/v3/yb/r/main.js",
    "https://scontent-fra5-1.cdninstagram.com/v/t51.2885-15/photo.jpg",
    "https://m.facebook.com/",
    "https://www.facebook.com/api/graphql/",
    "https://static.xx.fbcdn.net/rsrc.php/v3/y4/r/main.js",
    "https://video-fra3-1.xx.fbcdn.net/v/t42.1790-2/clip.mp4",
    "https://web.telegram.org/k/",
    "https://web.telegram.org/k/assets/index.js",
    "https://venus.web.telegram.org/apiws",
    "https://x.com/home",
    "https://x.com/i/api/graphql/abc123/HomeTimeline",
    "https://api.x.com/graphql/abc123/TweetDetail",
    "https://pbs.twimg.com/media/photo.jpg",
    "https://video.twimg.com/ext_tw_video/1/pu/vid/720x1280/clip.mp4",
    "https://abs.twimg.com/responsive-web/client-web/main.js",
    "https://www.reddit.com/r/all/",
    "https://www.reddit.com/svc/shreddit/feeds/popular-feed",
    "https://gql.reddit.com/",
    "https://i.redd.it/photo.jpg",
    "https://v.redd.it/abc/DASH_720.mp4",
    "https://preview.redd.it/photo.png?width=640",
    "https://www.redditstatic.com/shreddit/en-US/main.js",
    "https://styles.redditmedia.com/t5_1/styles/icon.png",
    "https://www.mojeek.com/",
    "https://www.mojeek.com/search?q=weather",
    "https://www.mojeek.com/search?q=weather&fmt=images",
    "https://duckduckgo.com/",
    "https://duckduckgo.com/?q=weather",
    "https://links.duckduckgo.com/d.js?q=weather",
    "https://external-content.duckduckgo.com/iu/?u=https%3A%2F%2Fexample.org%2Fa.jpg",
]


def catalog_urls():
    """The start addresses written in the application's platform catalog
    (when the tree has it), so a change of address there is checked too."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "runtime")
    urls = []
    for name in ("tirn_platform.h", "tirn_platform.cc"):
        try:
            with open(os.path.join(root, name), encoding="utf-8") as f:
                urls += re.findall(r'"(https://[^"\\]+)"', f.read())
        except OSError:
            pass
    return urls


# ---------------------------------------------------------------------------
# Matching.

CATALOG_URLS = catalog_urls()

SEPARATOR_EXEMPT = set("abcdefghijklmnopqrstuvwxyz0123456789_-.%")


def _glob_prefix(pattern, text):
    """True when `pattern` ("*" any run, "^" a separator or the end, other
    bytes literal) matches a prefix of `text`. Iterative, with the usual
    single backtrack point per "*", so it runs in linear-ish time."""
    p = t = 0
    star_p = star_t = -1
    while True:
        if p == len(pattern):
            return True
        if p < len(pattern) and pattern[p] == "*":
            star_p, star_t = p, t
            p += 1
            continue
        if p < len(pattern):
            c = pattern[p]
            if c == "^":
                if t == len(text):
                    p += 1
                    continue
                if text[t] not in SEPARATOR_EXEMPT:
                    p += 1
                    t += 1
                    continue
            elif t < len(text) and text[t] == c:
                p += 1
                t += 1
                continue
        if star_p < 0 or star_t >= len(text):
            return False
        star_t += 1
        p, t = star_p + 1, star_t


def rule_matches_url(rule, url):
    """True when the "||" rule matches `url` (case-insensitive)."""
    assert rule.startswith("||")
    pattern = rule[2:].lower()
    url = url.lower()
    scheme_end = url.index("://") + 3
    host_end = scheme_end
    while host_end < len(url) and url[host_end] not in "/?#:":
        host_end += 1
    starts = [scheme_end] + [i + 1 for i in range(scheme_end, host_end) if url[i] == "."]
    return any(_glob_prefix(pattern, url[s:]) for s in starts)


def rule_host_pattern(rule):
    """The host part of a "||" rule (up to the first "/" or "^")."""
    body = rule[2:]
    end = len(body)
    for sep in "/^":
        i = body.find(sep)
        if i >= 0:
            end = min(end, i)
    return body[:end].lower()


def _within(host, domain):
    return host == domain or host.endswith("." + domain)


def blocked_platform_need(rule):
    """The platform host or address that `rule` would block, or None."""
    host = rule_host_pattern(rule)
    host_only = rule == "||" + host + "^" or rule == "||" + host
    for hosts in PLATFORM_HOSTS.values():
        for needed in hosts:
            if needed.startswith("*."):
                domain = needed[2:]
                # Any rule inside the domain, or above it, hits its shards.
                if "*" not in host and (_within(host, domain) or _within(domain, host)):
                    return needed
                if rule_matches_url(rule, f"https://shard-1.{domain}/"):
                    return needed
            else:
                if host_only and "*" not in host and _within(needed, host):
                    return needed
                if rule_matches_url(rule, f"https://{needed}/"):
                    return needed
    for url in PLATFORM_URLS + CATALOG_URLS:
        if rule_matches_url(rule, url):
            return url
    return None


# ---------------------------------------------------------------------------
# Structure.


class Failure(Exception):
    pass


def _expect(condition, message):
    if not condition:
        raise Failure(message)


def check_selector(selector):
    _expect(len(selector) <= MAX_SELECTOR_LENGTH,
            f"selector longer than {MAX_SELECTOR_LENGTH}: {selector}")
    _expect(SELECTOR.match(selector) is not None,
            f"selector outside class/id/attribute/descendant form: {selector}")


def check_list_text(data):
    """Raises Failure on the first fault; returns a summary line."""
    _expect(len(data) == EXPECTED_BYTES, f"{len(data)} bytes, expected {EXPECTED_BYTES}")
    _expect(all(b < 0x80 for b in data), "not ASCII")
    _expect(b"\r" not in data, "holds CR")
    _expect(data.endswith(b"\n"), "last line not ended by LF")
    lines = data.decode("ascii").split("\n")[:-1]
    _expect(len(lines) == EXPECTED_LINES, f"{len(lines)} lines, expected {EXPECTED_LINES}")

    _expect(lines[0] == TITLE, "line 1 is not the title")
    _expect(lines[1] == DESCRIPTION, "line 2 is not the description")
    _expect(lines[1].startswith("! Description: ") and lines[1].endswith("."),
            "description is not one sentence")
    _expect(lines[2] == "", "line 3 not empty")
    _expect(lines[3] == HEADING_NETWORK, "line 4 is not the network heading")
    _expect(lines[85] == "", "line 86 not empty")
    _expect(lines[86] == HEADING_COSMETIC, "line 87 is not the cosmetic heading")

    core = lines[4:85]
    hosts = [r for r in core if HOST_RULE.match(r)]
    paths = [r for r in core if PATH_RULE.match(r)]
    _expect(len(hosts) == CORE_HOST_RULES and len(paths) == CORE_PATH_RULES
            and len(hosts) + len(paths) == len(core),
            f"core section: {len(hosts)} host and {len(paths)} path rules")

    cosmetic = lines[87:141]
    by_count = {}
    generic = 0
    for line in cosmetic:
        m = COSMETIC_RULE.match(line)
        _expect(m is not None, f"not an element-hiding rule: {line}")
        check_selector(m.group(2))
        if m.group(1) is None:
            generic += 1
        else:
            n = len(m.group(1).split(","))
            by_count[n] = by_count.get(n, 0) + 1
    _expect(by_count == COSMETIC_BY_DOMAIN_COUNT and generic == COSMETIC_GENERIC,
            f"cosmetic section: domains {by_count}, generic {generic}")

    bulk = lines[141:]
    bulk_hosts = [r for r in bulk if HOST_RULE.match(r)]
    others = [r for r in bulk if not HOST_RULE.match(r)]
    _expect(len(bulk_hosts) == BULK_HOST_RULES, f"bulk host rules: {len(bulk_hosts)}")
    _expect(len(others) == BULK_OTHER_RULES, f"bulk path/wildcard rules: {len(others)}")
    for rule in others:
        _expect(OTHER_RULE.match(rule) and ("/" in rule or "*" in rule),
                f"bulk rule of an unexpected shape: {rule}")

    network = core + bulk
    _expect(len(set(network)) == len(network), "a network rule appears twice")
    for rule in network:
        # "#" would make the line an element-hiding rule, "$" would add
        # options, "@@" would be an exception.
        _expect("#" not in rule and "$" not in rule and not rule.startswith("@@"),
                f"network rule with a forbidden character: {rule}")
        need = blocked_platform_need(rule)
        _expect(need is None, f"rule {rule} blocks {need}, which a built-in platform needs")
    return (f"{len(data)} bytes, {len(lines)} lines, {len(network)} network rules, "
            f"{len(cosmetic)} element-hiding rules")


def main(argv):
    path = argv[1] if len(argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "core", "builtin_filter_list.txt")
    with open(path, "rb") as f:
        data = f.read()
    try:
        summary = check_list_text(data)
    except Failure as failure:
        print(f"{path}: {failure}", file=sys.stderr)
        return 1
    print(f"{path}: ok: {summary}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
