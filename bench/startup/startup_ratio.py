#!/usr/bin/env python3
"""Start-up to the first frame that shows the window's content, Keyquilt against a minimal Qt
Widgets window, as whole processes seen from the X server.

    startup_ratio.py BUILD_DIR [--pairs N] [--warmup N] [--xvfb N] [--colours N] [--check] [--verbose]
                     [--baseline OTHER_BUILD_DIR]

Runs BUILD_DIR/keyquilt (over an empty store of its own each time) and
BUILD_DIR/bench/keyquilt_minimal_window alternately, each a fresh process started by
BUILD_DIR/bench/keyquilt_startup_observer, which times it from just before it is started to the
X damage event after which its window's pixels show content (more than N distinct colours, not a
blank fill), then ends it. So the loading of libraries, everything before the window is mapped and
every frame that does not yet show the content count, for both alike. The observer also says when
the window became viewable (mapped), so the time from the map to the content shows.

With --check, BUILD_DIR/bench/keyquilt_startup_poller watches the same processes too, sharing
nothing with the observer's damage events: it polls the window's map state and reads its pixels
about every millisecond, on the monotonic clock from the observer's launch. The script prints the
poller's figures beside the observer's and how far the two agree (each process's content time by
the poller over the observer's; budget: within 10 %). The observer then keeps each process 100 ms
after its content frame, so the poller sees that frame too.

With --xvfb N it starts an X server of its own (Xvfb on display :N, 1440x900, with openbox as
the window manager) and stops it at the end; otherwise it uses the server named by DISPLAY.
Prints the median and range of each, how many runs put a blank frame on the screen before the
content, and the ratio of the medians (budget: at most 1.3).

With --baseline, OTHER_BUILD_DIR/keyquilt runs in every round too, in turn with the other two, so
that two builds are compared under the same conditions; its figures and its own ratio to the
minimal window are printed beside the others.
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


def observe(observer, command, env, colours, verbose, poller=None, poll_us=1000):
    """The observer's figures for one fresh process (milliseconds from its launch): viewable, first
    damage, content, and the blank frames before it; with `poller`, also the poller's viewable and
    content of the same process."""
    watcher = None
    if poller:
        watcher = subprocess.Popen([poller, "--colours", str(colours), "--period-us", str(poll_us)], env=env, stdout=subprocess.PIPE,
                                   stderr=None if verbose else subprocess.DEVNULL, text=True)
        if watcher.stdout.readline().strip() != "ready":
            sys.exit("the poller did not start")
    arguments = [observer, "--colours", str(colours)] + (["--linger-ms", "100"] if poller else []) + \
        (["--verbose"] if verbose else []) + ["--"] + command
    finished = subprocess.run(arguments, env=env, stdout=subprocess.PIPE,
                              stderr=None if verbose else subprocess.DEVNULL, text=True)
    line = finished.stdout.strip().splitlines()[-1] if finished.stdout.strip() else ""
    values = dict(re.findall(r"(\w+)=([^\s]+)", line))
    if finished.returncode != 0 or "content_ms" not in values:
        if watcher:
            watcher.kill()
        sys.exit(f"{command[0]} showed no content ({line or 'no output'})")
    result = {"viewable": float(values["viewable_ms"]), "first_damage": float(values["first_damage_ms"]),
              "content": float(values["content_ms"]), "blank": int(values["blank_frames"])}
    if watcher:
        polled_line = watcher.communicate()[0].strip().splitlines()
        polled = dict(re.findall(r"(\w+)=([^\s]+)", polled_line[-1] if polled_line else ""))
        if watcher.returncode != 0 or "content_clock_ms" not in polled:
            sys.exit(f"the poller saw no content of {command[0]} ({polled_line or 'no output'})")
        launched = float(values["launched_clock_ms"])
        result["polled_viewable"] = float(polled["viewable_clock_ms"]) - launched
        result["polled_content"] = float(polled["content_clock_ms"]) - launched
        result["polled_after"] = float(polled["content_after_clock_ms"]) - launched
    return result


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
    parser.add_argument("--check", action="store_true",
                        help="time the same processes by polling their window too (keyquilt_startup_poller)")
    parser.add_argument("--poll-us", type=int, default=1000, help="with --check, microseconds between polls (default 1000)")
    parser.add_argument("--verbose", action="store_true", help="print each frame the observer read")
    parser.add_argument("--baseline", metavar="OTHER_BUILD_DIR",
                        help="also run OTHER_BUILD_DIR/keyquilt in every round, for a comparison of two builds")
    args = parser.parse_args()
    if args.pairs < 9:
        sys.exit("at least 9 pairs")

    keyquilt = os.path.join(args.build_dir, "keyquilt")
    minimal = os.path.join(args.build_dir, "bench", "keyquilt_minimal_window")
    observer = os.path.join(args.build_dir, "bench", "keyquilt_startup_observer")
    poller = os.path.join(args.build_dir, "bench", "keyquilt_startup_poller") if args.check else None
    baseline = os.path.join(args.baseline, "keyquilt") if args.baseline else None
    for path in (keyquilt, minimal, observer) + ((poller,) if poller else ()) + ((baseline,) if baseline else ()):
        if not os.path.exists(path):
            sys.exit(f"missing {path}: build the targets keyquilt, keyquilt_minimal_window, keyquilt_startup_observer "
                     f"and keyquilt_startup_poller first (the last two need libxdamage-dev and libxext-dev, "
                     f"scripts/install-deps.sh)")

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
        run_pairs(args, env, keyquilt, minimal, observer, poller, baseline)
    finally:
        for server in reversed(servers):
            server.terminate()
            server.wait()


def run_pairs(args, env, keyquilt, minimal, observer, poller, baseline=None):
    ours, reference, before = [], [], []
    with tempfile.TemporaryDirectory(prefix="keyquilt-startup-") as scratch:
        for run in range(args.warmup + args.pairs):
            def own_home(name):
                # An empty store and settings of its own, as at a first start.
                home = os.path.join(scratch, f"{run}-{name}")
                os.makedirs(home)
                return dict(env, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                            XDG_CONFIG_HOME=os.path.join(home, "config"))
            programs = [("keyquilt", keyquilt, own_home("keyquilt")), ("minimal", minimal, env)]
            if baseline:
                programs.append(("baseline", baseline, own_home("baseline")))
            # Which runs first turns with each round, so that none always meets the caches the
            # others left.
            turn = run % len(programs)
            seen = {name: observe(observer, [program], program_env, args.colours, args.verbose, poller, args.poll_us)
                    for name, program, program_env in programs[turn:] + programs[:turn]}
            app, small = seen["keyquilt"], seen["minimal"]
            if args.verbose:
                print(f"pair {run}: keyquilt {app['content']:.1f} ms, minimal window {small['content']:.1f} ms"
                      + (f", baseline {seen['baseline']['content']:.1f} ms" if baseline else "")
                      + f"{' (not counted)' if run < args.warmup else ''}", file=sys.stderr)
            if run >= args.warmup:
                ours.append(app)
                reference.append(small)
                if baseline:
                    before.append(seen["baseline"])

    def median(runs, key):
        return statistics.median(r[key] for r in runs)

    def spread(runs, key):
        values = [r[key] for r in runs]
        return f"median {statistics.median(values):7.1f} ms  (min {min(values):.1f}, max {max(values):.1f})"

    print(f"X server {env['DISPLAY']}, {args.pairs} pairs after {args.warmup} not counted;"
          f" content: more than {args.colours} colours")
    shown = (("keyquilt", ours), ("minimal window", reference)) + ((("baseline", before),) if baseline else ())
    for name, runs in shown:
        blank = sum(r["blank"] > 0 for r in runs)
        print(f"{name:15s} content {spread(runs, 'content')}; viewable median {median(runs, 'viewable'):.1f} ms,"
              f" viewable to content median {statistics.median(r['content'] - r['viewable'] for r in runs):.1f} ms;"
              f" first damage median {median(runs, 'first_damage'):.1f} ms; blank frame first in {blank} of {args.pairs}")
    ratios = [a["content"] / b["content"] for a, b in zip(ours, reference)]
    print(f"ratio of the medians {median(ours, 'content') / median(reference, 'content'):.2f}"
          f"  (pair by pair: median {statistics.median(ratios):.2f}, min {min(ratios):.2f}, max {max(ratios):.2f};"
          f" budget 1.3)")
    if baseline:
        print(f"baseline ({baseline}): ratio of the medians {median(before, 'content') / median(reference, 'content'):.2f};"
              f" keyquilt over the baseline {median(ours, 'content') / median(before, 'content'):.2f}")
    if not poller:
        return
    print("check by polling the window's map state and pixels (keyquilt_startup_poller):")
    for name, runs in (("keyquilt", ours), ("minimal window", reference)):
        agreement = [r["polled_content"] / r["content"] for r in runs]
        print(f"{name:15s} content {spread(runs, 'polled_content')}; viewable median {median(runs, 'polled_viewable'):.1f} ms;"
              f" poller over observer: median {statistics.median(agreement):.3f},"
              f" min {min(agreement):.3f}, max {max(agreement):.3f}")
    print(f"ratio of the medians by the poller {median(ours, 'polled_content') / median(reference, 'polled_content'):.2f};"
          f" the observer's and the poller's ratios agree within"
          f" {abs((median(ours, 'polled_content') / median(reference, 'polled_content')) / (median(ours, 'content') / median(reference, 'content')) - 1) * 100:.1f} %")


if __name__ == "__main__":
    main()
