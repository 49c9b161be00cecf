#!/usr/bin/env python3
"""Mutation sweep: applies each single-token mutant of the rule code, rebuilds, and runs the
suites that need no display (ctest -LE e2e). A mutant that builds and passes them survives:
a test is missing, or the mutant is equivalent.

  tools/mutation/sweep.py [--workers N] [--only REPORT] [--skip REPORT] [--report FILE] [PATH...]
  tools/mutation/sweep.py --list

Each worker builds in a copy of the tree under $TMPDIR/orvan-mutation/. The report (by default
$TMPDIR/orvan-mutation-report.txt) lists every mutant with its verdict: killed (a test failed,
and failed again when rerun), flaky (tests failed, but not again when rerun: worth a look, as
it is neither caught nor cleared), not-built or survived. --only REPORT reruns just the mutants
that survived or were flaky in an earlier report, --skip REPORT leaves out those it judged.
--list prints the files a sweep without PATHs covers (SCOPE below) and exits.
"""
import argparse
import concurrent.futures
import glob
import os
import queue
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutants import mutants_of  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# What a sweep without PATHs covers, each with why: the rules, and none of the platform code
# (drawing to a window or a page, the key table only backends read) that the suites without a
# display cannot see.
SCOPE = (
    ("src/game/*.cpp src/game/*.h", "one game from setup to result"),
    ("src/menu/*.cpp src/menu/*.h", "the menu, its settings and the speed chart"),
    ("src/services/*.cpp src/services/*.h",
     "what the game calls (screen, keyboard, delay, random) and the seam"),
    ("src/program/program.cpp", "the loop between menu and games"),
    ("src/recording/number.cpp src/recording/seed.cpp", "the key script's number and seed rules"),
    ("src/recording/key_script.cpp", "the key script's parser and printer"),
    ("src/recording/scripted_key.cpp", "when a scripted or recorded key reaches the game"),
    ("src/backends/window/key_feed.cpp src/backends/window/game_clock.h",
     "when a key typed or replayed in the window reaches the game, on the game's clock"),
    ("src/backends/headless/headless_backend.cpp", "the runner's virtual clock"),
    ("tools/runner/outputs.cpp", "the runner's output encoders"),
)


def scope_files(patterns):
    return [path for pattern in patterns.split()
            for path in sorted(glob.glob(pattern, root_dir=ROOT))]


DEFAULT_PATHS = [path for patterns, _ in SCOPE for path in scope_files(patterns)]
# Every suite that tests the files above: orvan_window_tests holds the key feed's and the game
# clock's, orvan-headless the golden replays'.
TARGETS = ["orvan_tests", "orvan-headless", "orvan_window_tests"]
# A test takes well under a second; a mutant that makes one loop for ever is cut after this
# many seconds (the window's unit tests, which name their own timeout, keep theirs).
TEST_TIMEOUT = 10


def run(command, cwd, timeout):
    # Each tree has a temporary folder of its own, so tests running at once in two trees never
    # share their scratch files.
    env = dict(os.environ, TMPDIR=os.path.join(cwd, "tmp"))
    os.makedirs(env["TMPDIR"], exist_ok=True)
    try:
        return subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return -1


def make_worker(index, scratch):
    tree = os.path.join(scratch, f"w{index}")
    files = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                           cwd=ROOT, capture_output=True, text=True, check=True).stdout.split()
    for name in files:
        if not os.path.isfile(os.path.join(ROOT, name)):
            continue
        os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
        shutil.copy2(os.path.join(ROOT, name), os.path.join(tree, name))
    build = os.path.join(tree, "build")
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=Debug",
                    "-DBUILD_TESTING=ON", f"-DORVAN_UNIT_TEST_TIMEOUT={TEST_TIMEOUT}"],
                   check=True, stdout=subprocess.DEVNULL)
    return tree


def build_and_test(tree):
    build = os.path.join(tree, "build")
    if run(["cmake", "--build", build, "-j2", "--target", *TARGETS], tree, 600) != 0:
        return "not-built"
    ctest = ["ctest", "--test-dir", build, "-LE", "e2e", "--timeout", str(TEST_TIMEOUT)]
    noisy = False
    for _ in range(2):
        if run(ctest + ["-j2", "--stop-on-failure"], tree, 900) == 0:
            return "flaky" if noisy else "survived"
        # Only a failure that comes again counts: a test that keeps real time can miss on a
        # machine this busy. One that does not is noise, and the whole suite is run once more,
        # so a failure it hid behind --stop-on-failure still has its chance to show.
        if run(ctest + ["--rerun-failed"], tree, 900) != 0:
            return "killed"
        noisy = True
    return "flaky"


def key(m):
    return f"{m.path}:{m.line}:{m.start}: {m.original} -> {m.replacement}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--workers", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--only")
    parser.add_argument("--skip", help="a report whose mutants are judged already")
    parser.add_argument("--report",
                        default=os.path.join(tempfile.gettempdir(), "orvan-mutation-report.txt"))
    parser.add_argument("--list", action="store_true", help="print the default scope and exit")
    parser.add_argument("paths", nargs="*")
    args = parser.parse_args()
    if args.list:
        for patterns, why in SCOPE:
            print(f"{why}: {' '.join(scope_files(patterns))}")
        return

    mutants = []
    for path in args.paths or DEFAULT_PATHS:
        with open(os.path.join(ROOT, path)) as f:
            mutants += mutants_of(path, f.read())
    if args.only:
        with open(args.only) as f:
            wanted = {line.split(" ", 1)[1].strip() for line in f
                      if line.startswith(("survived ", "flaky "))}
        mutants = [m for m in mutants if key(m) in wanted]
    if args.skip:
        with open(args.skip) as f:
            judged = {line.split(" ", 1)[1].strip() for line in f}
        mutants = [m for m in mutants if key(m) not in judged]
    print(f"{len(mutants)} mutants, {args.workers} workers", flush=True)

    scratch = os.path.join(tempfile.gettempdir(), "orvan-mutation")
    shutil.rmtree(scratch, ignore_errors=True)
    trees = queue.Queue()
    def ready(index):
        tree = make_worker(index, scratch)
        verdict = build_and_test(tree)
        if verdict != "survived":
            sys.exit(f"the unmutated tree is {verdict} in {tree}, not passing")
        return tree

    with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        for tree in pool.map(ready, range(args.workers)):
            trees.put(tree)

    def judge(m):
        tree = trees.get()
        path = os.path.join(tree, m.path)
        with open(path) as f:
            original = f.read()
        try:
            with open(path, "w") as f:
                f.write(original[:m.start] + m.replacement + original[m.end:])
            verdict = build_and_test(tree)
        finally:
            with open(path, "w") as f:
                f.write(original)
            trees.put(tree)
        return verdict

    counts = {"killed": 0, "flaky": 0, "not-built": 0, "survived": 0}
    with open(args.report, "w") as report, \
            concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        for m, verdict in zip(mutants, pool.map(judge, mutants)):
            counts[verdict] += 1
            report.write(f"{verdict} {key(m)}\n")
            report.flush()
            if verdict in ("survived", "flaky"):
                print(verdict, key(m), flush=True)
    print(", ".join(f"{n} {v}" for v, n in counts.items()), f"of {len(mutants)}")


if __name__ == "__main__":
    main()
