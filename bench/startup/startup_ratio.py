#!/usr/bin/env python3
"""Start-up to the first frame that shows the window's content, Keyquilt against a minimal Qt
Widgets window, as whole processes seen from the X server.

    startup_ratio.py BUILD_DIR [--pairs N] [--warmup N] [--xvfb N] [--colours N] [--verbose]

Runs BUILD_DIR/keyquilt (over an empty store of its own each time) and
BUILD_DIR/bench/keyquilt_minimal_window alternately, each a fresh process started by
BUILD_DIR/bench/keyquilt_startup_observer, which times it from just before it is started to the
X damage event after which its window's pixels show content (more than N distinct colours, not a
blank fill), then ends it. So the loading of libraries, everything before the window is mapped and
every frame that does not yet show the content count, for both alike.

With --xvfb N it starts an X server of its own (Xvfb on display :N, 1440x900, with openbox as
the window manager) and stops it at the end; otherwise it uses the server named by DISPLAY.
Prints the median and range of each, how many runs put a blank frame on the screen before the
content, and the ratio of the medians (budget: at most 1.3).
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def observe(observer, command, env, colours, verbose):
    """Milliseconds to the first damage and to the content frame, and the blank frames before it."""
    arguments = [observer, "--colours", str(colours)] + (["--verbose"] if verbose else []) + ["--"] + command
    finished = subprocess.run(arguments, env=env, stdout=subprocess.PIPE,
                              stderr=None if verbose else subprocess.DEVNULL, text=True)
    line = finished.stdout.strip().splitlines()[-1] if finished.stdout.strip() else ""
    values = dict(re.findall(r"(\w+)=([^\s]+)", line))
    if finished.returncode != 0 or "content_ms" not in values:
        sys.exit(f"{command[0]} showed no content ({line or 'no output'})")
    return float(values["first_damage_ms"]), float(values["content_ms"]), int(values["blank_frames"])


def wait_for_display(display, env, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(f"/tmp/.X11-unix/X{display.lstrip(':')}"):
            probe = subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) \
                if shutil.which("xdpyinfo") else None
            if probe is None or probe.returncode == 0:
                return
        time.sleep(0.1)
    sys.exit(f"the X server on {display} did not start")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--pairs", type=int, default=15, help="counted pairs (default 15, at least 9)")
    parser.add_argument("--warmup", type=int, default=2, help="pairs not counted, first (default 2)")
    parser.add_argument("--xvfb", metavar="N", help="start Xvfb with openbox on display :N for the runs")
    parser.add_argument("--colours", type=int, default=8,
                        help="a window shows its content once its pixels hold more distinct colours (default 8)")
    parser.add_argument("--verbose", action="store_true", help="print each frame the observer read")
    args = parser.parse_args()
    if args.pairs < 9:
        sys.exit("at least 9 pairs")

    keyquilt = os.path.join(args.build_dir, "keyquilt")
    minimal = os.path.join(args.build_dir, "bench", "keyquilt_minimal_window")
    observer = os.path.join(args.build_dir, "bench", "keyquilt_startup_observer")
    for path in (keyquilt, minimal, observer):
        if not os.path.exists(path):
            sys.exit(f"missing {path}: build the targets keyquilt, keyquilt_minimal_window and "
                     f"keyquilt_startup_observer first (the last needs libxdamage-dev, scripts/install-deps.sh)")

    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb"
    servers = []
    try:
        if args.xvfb:
            display = ":" + args.xvfb.lstrip(":")
            env["DISPLAY"] = display
            servers.append(subprocess.Popen(["Xvfb", display, "-screen", "0", "1440x900x24", "-nolisten", "tcp"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            wait_for_display(display, env)
            servers.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(0.5)  # openbox takes the screen before the first window is mapped
        elif not env.get("DISPLAY"):
            sys.exit("no DISPLAY: give --xvfb N or run on an X server")
        run_pairs(args, env, keyquilt, minimal, observer)
    finally:
        for server in reversed(servers):
            server.terminate()
            server.wait()


def run_pairs(args, env, keyquilt, minimal, observer):
    ours_ms, minimal_ms, ratios, ours_damage, minimal_damage = [], [], [], [], []
    ours_blank = minimal_blank = 0
    with tempfile.TemporaryDirectory(prefix="keyquilt-startup-") as scratch:
        for run in range(args.warmup + args.pairs):
            # An empty store and settings of its own, as at a first start.
            home = os.path.join(scratch, str(run))
            os.makedirs(home)
            own = dict(env, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CONFIG_HOME=os.path.join(home, "config"))
            # Which of the two runs first alternates, so that neither always meets the caches
            # the other left.
            if run % 2 == 0:
                ours = observe(observer, [keyquilt], own, args.colours, args.verbose)
                reference = observe(observer, [minimal], env, args.colours, args.verbose)
            else:
                reference = observe(observer, [minimal], env, args.colours, args.verbose)
                ours = observe(observer, [keyquilt], own, args.colours, args.verbose)
            if args.verbose:
                print(f"pair {run}: keyquilt {ours[1]:.1f} ms, minimal window {reference[1]:.1f} ms"
                      f"{' (not counted)' if run < args.warmup else ''}", file=sys.stderr)
            if run < args.warmup:
                continue
            ours_damage.append(ours[0])
            minimal_damage.append(reference[0])
            ours_ms.append(ours[1])
            minimal_ms.append(reference[1])
            ratios.append(ours[1] / reference[1])
            ours_blank += ours[2] > 0
            minimal_blank += reference[2] > 0

    def spread(values):
        return f"median {statistics.median(values):7.1f} ms  (min {min(values):.1f}, max {max(values):.1f})"

    print(f"X server {env['DISPLAY']}, {args.pairs} pairs after {args.warmup} not counted;"
          f" content: more than {args.colours} colours")
    print(f"keyquilt        content {spread(ours_ms)}; first damage median {statistics.median(ours_damage):.1f} ms;"
          f" blank frame first in {ours_blank} of {args.pairs}")
    print(f"minimal window  content {spread(minimal_ms)}; first damage median {statistics.median(minimal_damage):.1f} ms;"
          f" blank frame first in {minimal_blank} of {args.pairs}")
    print(f"ratio of the medians {statistics.median(ours_ms) / statistics.median(minimal_ms):.2f}"
          f"  (pair by pair: median {statistics.median(ratios):.2f}, min {min(ratios):.2f}, max {max(ratios):.2f};"
          f" budget 1.3)")


if __name__ == "__main__":
    main()
