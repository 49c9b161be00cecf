#!/usr/bin/env python3
"""Mutation sweep: applies each single-token mutant of the rule code, rebuilds, and runs the
suites that need no display (ctest -LE e2e). A mutant that builds and passes them survives:
a test is missing, or the mutant is equivalent.

  tools/mutation/sweep.py [--workers N] [--only REPORT] [--skip REPORT] [--report FILE] [PATH...]

Each worker builds in a copy of the tree under $TMPDIR/orvan-mutation/. The report (by default
$TMPDIR/orvan-mutation-report.txt) lists every mutant with its verdict (killed, not-built,
survived); --only REPORT reruns just the mutants that survived in an earlier report, --skip
REPORT leaves out those it judged.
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
# The rules: game, menu, the services the game calls (not the backends, nor the key table that
# only backends read), the program's loop, the runner's output encoders and the virtual clock.
DEFAULT_PATHS = (sorted(glob.glob("src/game/*.cpp", root_dir=ROOT) +
                        glob.glob("src/game/*.h", root_dir=ROOT) +
                        glob.glob("src/menu/*.cpp", root_dir=ROOT) +
                        glob.glob("src/menu/*.h", root_dir=ROOT) +
                        [p for p in glob.glob("src/services/*.cpp", root_dir=ROOT) +
                         glob.glob("src/services/*.h", root_dir=ROOT)
                         if "physical_keys" not in p]) +
                 ["src/program/program.cpp", "tools/runner/outputs.cpp",
                  "src/backends/headless/headless_backend.cpp"])
TARGETS = ["orvan_tests", "orvan-headless", "orvan_window_tests"]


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
                    "-DBUILD_TESTING=ON"], check=True, stdout=subprocess.DEVNULL)
    return tree


def build_and_test(tree):
    build = os.path.join(tree, "build")
    if run(["cmake", "--build", build, "-j2", "--target", *TARGETS], tree, 600) != 0:
        return "not-built"
    # A test takes well under a second; a mutant that makes one loop for ever is cut at 10 s.
    ctest = ["ctest", "--test-dir", build, "-LE", "e2e", "--timeout", "10"]
    for _ in range(2):
        if run(ctest + ["-j2", "--stop-on-failure"], tree, 900) == 0:
            return "survived"
        # Only a failure that comes again counts: a test that keeps real time can miss on a
        # machine this busy, and then the whole suite is run once more.
        if run(ctest + ["--rerun-failed"], tree, 900) != 0:
            return "killed"
    return "killed"


def key(m):
    return f"{m.path}:{m.line}:{m.start}: {m.original} -> {m.replacement}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--workers", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--only")
    parser.add_argument("--skip", help="a report whose mutants are judged already")
    parser.add_argument("--report",
                        default=os.path.join(tempfile.gettempdir(), "orvan-mutation-report.txt"))
    parser.add_argument("paths", nargs="*")
    args = parser.parse_args()

    mutants = []
    for path in args.paths or DEFAULT_PATHS:
        with open(os.path.join(ROOT, path)) as f:
            mutants += mutants_of(path, f.read())
    if args.only:
        with open(args.only) as f:
            wanted = {line.split(" ", 1)[1].strip() for line in f if line.startswith("survived ")}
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
        if build_and_test(tree) != "survived":
            sys.exit(f"the unmutated tree does not pass in {tree}")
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

    counts = {"killed": 0, "not-built": 0, "survived": 0}
    with open(args.report, "w") as report, \
            concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        for m, verdict in zip(mutants, pool.map(judge, mutants)):
            counts[verdict] += 1
            report.write(f"{verdict} {key(m)}\n")
            report.flush()
            if verdict == "survived":
                print("survived", key(m), flush=True)
    print(", ".join(f"{n} {v}" for v, n in counts.items()), f"of {len(mutants)}")


if __name__ == "__main__":
    main()
