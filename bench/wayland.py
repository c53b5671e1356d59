#!/usr/bin/python3
"""The native Wayland rows of bench/run, under real compositors, headless
(tests/support/compositors.py):

- the one-argument run against wl-copy, on sway and on kwin without
  Xwayland, interleaved run by run by time-runs inside the session (ours
  shows a window, wl-copy does not): dulmo as the build leaves it and
  `cmake --install` installs it, and as the .deb installs it (a stripped
  install, as cpack makes it); with BENCH_BEFORE (another tree's build/bin),
  that build's dulmo too. kwin runs as a user's session runs it, with its
  Wayland permission checks on; the rows "checks off" are the kwin the tests
  run (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, for fake input), where kwin 5
  hashes each client's whole executable, so that the file's size is the
  cost there;
- the list window's first frame at 10 and 100,000 entries, natively and on
  the X11 path through the same sway's Xwayland.

The list's first frame: natively, the time from the launch until Qt's first
commit of a buffer to a surface (libwayland's trace, WAYLAND_DEBUG=client,
read as it comes); on the X11 path, list-visible's time to the first rows on
screen. Both include the model's filling and the first paint of every row
shown.

    bench/wayland.py BIN_DIR RUNS ROUNDS

prints table rows in bench/run's format (measure, dulmo, then three ratio
columns and a target).
"""

import os
import statistics
import subprocess
import sys
import time

BIN_DIR, RUNS, ROUNDS = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.environ["DULMO_BIN_DIR"] = BIN_DIR
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))

from support.compositors import TRACE_ID, Kwin, Sway  # noqa: E402

DULMO = os.path.join(BIN_DIR, "dulmo")
BEFORE = os.environ.get("BENCH_BEFORE", "")

# Run inside the session by the test user: starts dulmo with N entries under
# libwayland's trace and prints the seconds until its first buffer commit;
# the third argument is how the trace names an object (TRACE_ID).
FIRST_FRAME = r"""
import os, re, subprocess, sys, time
dulmo, n, ID = sys.argv[1], int(sys.argv[2]), os.fsencode(sys.argv[3])
attached = set()
start = time.monotonic()
process = subprocess.Popen([dulmo] + [f"e{i}" for i in range(n)], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           env=dict(os.environ, WAYLAND_DEBUG="client"))
found = None
for line in process.stderr:
    attach = re.search(rb"-> wl_surface(" + ID + rb")\.attach\(wl_buffer" + ID, line)
    if attach:
        attached.add(attach.group(1))
    commit = re.search(rb"-> wl_surface(" + ID + rb")\.commit\(\)", line)
    if commit and commit.group(1) in attached:
        found = time.monotonic() - start
        break
process.kill()
process.wait()
print(found if found is not None else "none")
"""


def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def ratio(ours, theirs):
    """Pooled ratio of medians, then the lowest and highest of single rounds."""
    pooled = statistics.median(t for r in ours for t in r) / statistics.median(t for r in theirs for t in r)
    rounds = [statistics.median(o) / statistics.median(t) for o, t in zip(ours, theirs)]
    return f"{pooled:.2f}x ({min(rounds):.2f}-{max(rounds):.2f})"


def packaged_copy(desktop):
    """dulmo as the .deb installs it: a stripped install of the build
    (cmake --install --strip, as cpack makes the package's tree)."""
    stage = os.path.join(desktop.runtime_dir, "packaged")
    subprocess.run(["cmake", "--install", os.path.dirname(BIN_DIR), "--strip", "--prefix", stage], check=True,
                   stdout=subprocess.DEVNULL)
    path = os.path.join(stage, "bin", "dulmo")
    os.chown(path, desktop.uid, desktop.gid)
    return path


# The contenders of the one-argument rows, besides wl-copy: name, title.
DULMOS = [("dulmo", "as built and installed"), ("dulmo-deb", "as the .deb installs it")] + \
    ([("before", "before")] if BEFORE else [])


def one_shot_rounds(desktop):
    """Per round: the times of dulmo, of wl-copy TEXT and of wl-copy --type,
    interleaved by time-runs."""
    programs = {"dulmo": DULMO, "dulmo-deb": packaged_copy(desktop), "before": os.path.join(BEFORE, "dulmo")}
    text = os.path.join(desktop.runtime_dir, "x")
    with open(text, "w") as file:
        file.write("x")
    os.chown(text, desktop.uid, desktop.gid)
    env = desktop.env(x11=False)
    ours = []
    for name, _ in DULMOS:
        ours += ["--", name, programs[name], "@" + text]
    times = {name: [] for name in [n for n, _ in DULMOS] + ["wl-copy", "wl-copy-typed"]}
    for round_ in range(ROUNDS):
        output = os.path.join(desktop.runtime_dir, f"oneshot.{round_}")
        result = desktop.run([os.path.join(BIN_DIR, "time-runs"), output, str(RUNS), "5", text, *ours,
                              "--", "wl-copy", "/usr/bin/wl-copy", "@" + text,
                              "--", "wl-copy-typed", "/usr/bin/wl-copy", "--type", "text/plain;charset=utf-8"],
                             env=env, timeout=600)
        if result.returncode != 0:
            raise SystemExit(f"time-runs failed under {desktop.NAME}: {result.stderr!r}")
        with open(output) as lines:
            for words in (line.split() for line in lines):
                times[words[0]].append([float(t) for t in words[1:]])
    sizes = {name: os.stat(programs[name]).st_size for name, _ in DULMOS}
    sizes["wl-copy"] = os.stat("/usr/bin/wl-copy").st_size
    return times, sizes


def native_first_frame(desktop, n):
    result = desktop.run(["/usr/bin/python3", "-c", FIRST_FRAME, DULMO, str(n), os.fsdecode(TRACE_ID)],
                         env=desktop.env(x11=False), timeout=120)
    value = result.stdout.decode().strip()
    if result.returncode != 0 or value == "none":
        raise SystemExit(f"no first frame natively: {result.stderr[-2000:]!r}")
    return float(value)


def x11_first_frame(desktop, n):
    result = desktop.run([os.path.join(BIN_DIR, "list-visible"), DULMO, str(n)], env=desktop.env(wayland=False),
                         timeout=120)
    value = result.stdout.decode().strip()
    if result.returncode != 0 or not value:
        raise SystemExit(f"no first rows on the X11 path: {result.stderr[-2000:]!r}")
    return float(value)


def list_rounds():
    """Per path and size, per round, the times (sizes and paths in turns)."""
    times = {(path, n): [[] for _ in range(ROUNDS)] for path in ("native", "x11") for n in (10, 100000)}
    with Sway() as desktop:
        for round_ in range(ROUNDS):
            for i in range(RUNS):
                order = [("native", 10), ("x11", 10), ("native", 100000), ("x11", 100000)]
                for path, n in order[i % 4:] + order[:i % 4]:
                    measure = native_first_frame if path == "native" else x11_first_frame
                    times[path, n][round_].append(measure(desktop, n))
    return times


def main():
    rows = []
    # (session, its options, its name in the rows, the target of ours)
    sessions = [(Sway, {}, "sway", "<= 1.0x wl-copy"),
                (Kwin, {"permission_checks": True}, "kwin", "<= 1.3x wl-copy"),
                (Kwin, {}, "kwin with its permission checks off, as the tests run it", "")]
    for kind, options, session_name, target in sessions:
        with kind(xwayland=False, **options) as desktop:
            times, sizes = one_shot_rounds(desktop)
        wl_copy, typed = times["wl-copy"], times["wl-copy-typed"]
        pooled = lambda rs: ms(statistics.median(t for r in rs for t in r))  # noqa: E731
        for name, title in DULMOS:
            rows.append((f"one-argument run, native Wayland, {session_name}, {title}", pooled(times[name]),
                         f"{sizes[name] / 1000:.0f} kB ({sizes[name] / sizes['wl-copy']:.1f}x wl-copy's)",
                         f"{ratio(times[name], wl_copy)} to wl-copy ({pooled(wl_copy)})",
                         f"{ratio(times[name], typed)} to wl-copy --type ({pooled(typed)})",
                         "" if name == "before" else target))
    times = list_rounds()
    for n in (10, 100000):
        native, x11 = times["native", n], times["x11", n]
        rows.append((f"list's first frame, {n:,} entries, native Wayland, sway",
                     ms(statistics.median(t for r in native for t in r)), "",
                     f"{ratio(native, x11)} to the X11 path ({ms(statistics.median(t for r in x11 for t in r))})",
                     "", ""))
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
