#!/usr/bin/env python3
"""Start-up to the first frame, Keyquilt against a minimal Qt Widgets window, as whole processes.

    startup_ratio.py BUILD_DIR [--runs N] [--warmup N]

Runs BUILD_DIR/keyquilt (over an empty store of its own each time) and
BUILD_DIR/bench/keyquilt_minimal_window alternately, each with the module
BUILD_DIR/bench/libkeyquilt_first_frame_exit.so preloaded, which ends the process once its first
frame is painted and the display has it. Every run is timed from before the process is started
to after it has ended, so the loading of its libraries counts. Run it on an X server (DISPLAY
set; QT_QPA_PLATFORM is taken as it is given, xcb when unset). Prints the median and range of
each, and the ratio of the medians (budget: at most 1.3).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed_run(command, env):
    start = time.perf_counter()
    finished = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = (time.perf_counter() - start) * 1000.0
    if finished.returncode != 0:
        sys.exit(f"{command[0]} ended with status {finished.returncode} before its first frame")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=15, help="counted pairs (default 15)")
    parser.add_argument("--warmup", type=int, default=2, help="pairs not counted, first (default 2)")
    args = parser.parse_args()

    keyquilt = os.path.join(args.build_dir, "keyquilt")
    minimal = os.path.join(args.build_dir, "bench", "keyquilt_minimal_window")
    preload = os.path.join(args.build_dir, "bench", "libkeyquilt_first_frame_exit.so")
    for path in (keyquilt, minimal, preload):
        if not os.path.exists(path):
            sys.exit(f"missing {path}: build the targets keyquilt and keyquilt_ui_bench first")
    if not os.environ.get("DISPLAY") and not os.environ.get("QT_QPA_PLATFORM"):
        sys.exit("no DISPLAY: run on an X server (for example under Xvfb)")

    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "xcb")
    env["LD_PRELOAD"] = preload
    keyquilt_ms, minimal_ms, ratios = [], [], []
    with tempfile.TemporaryDirectory(prefix="keyquilt-startup-") as scratch:
        for run in range(args.warmup + args.runs):
            # An empty store and settings of its own, as at a first start.
            home = os.path.join(scratch, str(run))
            os.makedirs(home)
            own = dict(env, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CONFIG_HOME=os.path.join(home, "config"))
            # Which of the two runs first alternates, so that neither always meets the caches
            # the other left.
            if run % 2 == 0:
                ours = timed_run([keyquilt], own)
                reference = timed_run([minimal], env)
            else:
                reference = timed_run([minimal], env)
                ours = timed_run([keyquilt], own)
            if run < args.warmup:
                continue
            keyquilt_ms.append(ours)
            minimal_ms.append(reference)
            ratios.append(ours / reference)

    def spread(values):
        return f"median {statistics.median(values):7.1f} ms  (min {min(values):.1f}, max {max(values):.1f})"

    print(f"platform {env['QT_QPA_PLATFORM']}, {args.runs} pairs after {args.warmup} not counted")
    print(f"keyquilt        {spread(keyquilt_ms)}")
    print(f"minimal window  {spread(minimal_ms)}")
    print(f"ratio of the medians {statistics.median(keyquilt_ms) / statistics.median(minimal_ms):.2f}"
          f"  (pair by pair: median {statistics.median(ratios):.2f}, min {min(ratios):.2f}, max {max(ratios):.2f};"
          f" budget 1.3)")


if __name__ == "__main__":
    main()
