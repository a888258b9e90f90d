#!/usr/bin/env python3
"""Start-up of Tirn beside a bare GTK 4 window with one WebKitWebView.

Runs both programs in turn (a round: one of each, the order alternating),
each with a fresh private profile made once and kept over the rounds, and
prints per program the median time from exec to the window mapped and to the
first local page painted, then Tirn's ratios to the bare window.

Run it on a display with a session bus, e.g.
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \\
      python3 bench/startup/compare_startup.py build --repeat 10
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

PAGE = """<!doctype html><html><head><title>local page</title></head>
<body style="background:#204060;color:white;font:40px sans-serif">A local page</body></html>"""


def run(command, env):
    started = time.monotonic()  # CLOCK_MONOTONIC, as g_get_monotonic_time
    out = subprocess.run(command, env=env, capture_output=True, text=True, timeout=120).stdout
    times = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] in ("mapped", "painted"):
            times[parts[0]] = int(parts[1]) / 1e6 - started
    if set(times) != {"mapped", "painted"}:
        raise SystemExit(f"{command[0]} reported {out!r}")
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", help="the build directory")
    parser.add_argument("--repeat", type=int, default=10)
    args = parser.parse_args()
    bench = os.path.join(args.build, "bench")
    root = tempfile.mkdtemp(prefix="tirn-startup-")
    page = os.path.join(root, "page.html")
    with open(page, "w") as f:
        f.write(PAGE)
    url = "file://" + page

    def profile(name):
        env = dict(os.environ)
        for var, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache")):
            env[var] = os.path.join(root, name, sub)
            os.makedirs(env[var], exist_ok=True)
        return env

    bare_env = profile("bare")
    tirn_env = profile("tirn")
    os.makedirs(os.path.join(tirn_env["XDG_CONFIG_HOME"], "tirn"), exist_ok=True)
    entry = {"id": "bench", "name": "Bench", "subtitle": "A local page", "urlString": url,
             "systemIcon": "globe", "accentHex": "green", "isBuiltIn": False}
    with open(os.path.join(tirn_env["XDG_CONFIG_HOME"], "tirn", "defaults.json"), "w") as f:
        json.dump({"tirn.customPlatforms.v1": [entry]}, f)

    programs = {
        "bare": ([os.path.join(bench, "bare_webview_window"), url], bare_env),
        "tirn": ([os.path.join(bench, "tirn_startup"), "tirn://open/bench"], tirn_env),
    }
    # One untimed round: the first start of each fills caches of its own.
    for command, env in programs.values():
        run(command, env)
    results = {name: {"mapped": [], "painted": []} for name in programs}
    for round_index in range(args.repeat):
        order = list(programs) if round_index % 2 == 0 else list(reversed(list(programs)))
        for name in order:
            command, env = programs[name]
            for key, value in run(command, env).items():
                results[name][key].append(value)

    print(f"start-up, median of {args.repeat} runs (seconds from exec)")
    print(f"{'program':<8} {'window mapped':>14} {'page painted':>14}")
    medians = {}
    for name in programs:
        medians[name] = {key: statistics.median(values) for key, values in results[name].items()}
        print(f"{name:<8} {medians[name]['mapped']:>14.3f} {medians[name]['painted']:>14.3f}")
    for key in ("mapped", "painted"):
        print(f"tirn / bare, {key}: {medians['tirn'][key] / medians['bare'][key]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
