#!/usr/bin/env python3
"""A mutation pass: plausible slips put into the sources one at a time, each
built and tried by the README's test suite (the default preset's build and
tests), to show which faults the suite lets through.

    tests/mutations/run.py [--list FILE] [--only N ...] [--keep FOLDER]

The list (slips.txt beside this file by default) holds one slip a block:

    == path/of/the/file: what the slip is
    -the exact text as it stands, once in the file
    +what the slip makes of it

A block may have several - and + lines: the text is those lines joined.
The pass works in a clone of the committed tree (so the work tree is never
touched), builds it once as it is, then for each slip: puts it in, builds,
runs the suite, and takes it out again. A slip in the Windows console
(platform/windows/) is tried by the Windows cases under Wine instead, which
the README's suite leaves out. A slip that fails the build or a
case is caught; one that passes the suite is reported, to be judged: one
that cannot change what a user sees, or a case that fails on it. Exit
status 0 when every slip applied; the counts close the run.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def slips_in(path):
    slips = []
    with open(path, encoding="utf-8") as listed:
        blocks = ("\n" + listed.read()).split("\n== ")[1:]
    for block in blocks:
        lines = block.rstrip("\n").split("\n")
        head = lines[0]
        file, what = head.split(": ", 1)
        before = "\n".join(line[1:] for line in lines[1:] if line.startswith("-"))
        after = "\n".join(line[1:] for line in lines[1:] if line.startswith("+"))
        slips.append((file.strip(), what.strip(), before, after))
    return slips


def run(command, folder):
    return subprocess.run(command, cwd=folder, shell=True, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", default=os.path.join(HERE, "slips.txt"))
    parser.add_argument("--only", type=int, nargs="*", help="the slips of these numbers (from 1)")
    parser.add_argument("--keep", help="work in this folder, kept afterwards")
    options = parser.parse_args()
    slips = slips_in(options.list)
    folder = options.keep or tempfile.mkdtemp(prefix="mutations-")
    if not os.path.exists(os.path.join(folder, ".git")):
        subprocess.run(["git", "clone", "--quiet", SOURCE, folder], check=True)
    build = "cmake --build --preset default"
    tests = "ctest --preset default --stop-on-failure"
    windows_tests = "ctest --preset wine --stop-on-failure"
    if not run("cmake --preset default && " + build, folder) or not run(tests, folder):
        sys.exit("the tree as it is does not build or pass its tests")
    if any(file.startswith("platform/windows/") for file, _, _, _ in slips) and not run(windows_tests, folder):
        sys.exit("the tree as it is does not pass its Windows cases")
    caught = passed = broken = 0
    for number, (file, what, before, after) in enumerate(slips, 1):
        if options.only and number not in options.only:
            continue
        path = os.path.join(folder, file)
        text = open(path, encoding="utf-8").read()
        if text.count(before) != 1:
            print(f"{number:3} {file}: {what}: the text stands {text.count(before)} times, not once")
            broken += 1
            continue
        started = time.monotonic()
        open(path, "w", encoding="utf-8").write(text.replace(before, after))
        try:
            if not run(build, folder):
                verdict = "caught (does not build)"
                caught += 1
            elif not run(windows_tests if file.startswith("platform/windows/") else tests, folder):
                verdict = "caught"
                caught += 1
            else:
                verdict = "PASSES THE SUITE"
                passed += 1
        finally:
            open(path, "w", encoding="utf-8").write(text)
        print(f"{number:3} {verdict:24} {time.monotonic() - started:5.0f} s  {file}: {what}", flush=True)
    run(build, folder)
    print(f"{caught} caught, {passed} passed the suite, {broken} did not apply")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
