#!/usr/bin/env python3
"""Tests of the built-in list checker's matcher and platform-safety test:
the checker is only as good as these answers."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_builtin_filter_list as check  # noqa: E402


class RuleMatching(unittest.TestCase):
    def test_table(self):
        cases = [
            # rule, url, matches
            ("||ads.example.com^", "https://ads.example.com/x", True),
            ("||example.com^", "https://ads.example.com/", True),
            ("||example.com^", "https://badexample.com/", False),
            ("||example.com^", "https://example.com.evil.net/", False),
            ("||example.com^", "https://example.community/", False),
            ("||example.com/tr^", "https://www.example.com/tr?id=1", True),
            ("||example.com/tr^", "https://example.com/tr", True),
            ("||example.com/tr^", "https://example.com/track", False),
            ("||cas.*.criteo.com^", "https://cas.eu.criteo.com/a", True),
            ("||cas.*.criteo.com^", "https://cas.criteo.com/a", False),
            ("||api.example.com/v1/*/events", "https://api.example.com/v1/abc/events", True),
            ("||Example.com/Path", "https://example.com/path", True),
        ]
        for rule, url, expected in cases:
            with self.subTest(rule=rule, url=url):
                self.assertEqual(check.rule_matches_url(rule, url), expected)


class PlatformSafety(unittest.TestCase):
    def test_refused(self):
        for rule in ["||twitter.com^", "||googleapis.com^", "||googlevideo.com^",
                     "||rr1---sn-abc.googlevideo.com^", "||com^", "||fbcdn.net^",
                     "||redd.it^", "||telegram.org^", "||duckduckgo.com^",
                     "||googlevideo.com/videoplayback^", "||youtube.com/youtubei^",
                     "||twimg.com/media^", "||*.cdninstagram.com^"]:
            with self.subTest(rule=rule):
                self.assertIsNotNone(check.blocked_platform_need(rule))

    def test_allowed(self):
        for rule in ["||doubleclick.net^", "||events.reddit.com^", "||facebook.com/tr^",
                     "||youtube.com/api/stats/ads^", "||x.com/1.1/jot^",
                     "||imasdk.googleapis.com^", "||ads-twitter.com^"]:
            with self.subTest(rule=rule):
                self.assertIsNone(check.blocked_platform_need(rule))


class Selectors(unittest.TestCase):
    def test_forms(self):
        good = ["#a", ".a-b", '[data-x="y z"]', "[a*=b]", '[a^="b"]', ".a .b", "#a.b[c]"]
        bad = ["div.a", ".a > .b", ".a:has(.b)", '[a$="b"]', ".a,.b", "." + "a" * 44]
        for selector in good:
            with self.subTest(selector=selector):
                check.check_selector(selector)
        for selector in bad:
            with self.subTest(selector=selector):
                with self.assertRaises(check.Failure):
                    check.check_selector(selector)


if __name__ == "__main__":
    unittest.main()
