#!/usr/bin/python3
"""Prints the build outputs that the tests chosen by ctest arguments run.

Usage: test_targets.py BUILD_DIR [CTEST_ARGS...]

Every path inside BUILD_DIR that a chosen test's command or its
REQUIRED_FILES name, and that the build knows how to make, is printed
relative to BUILD_DIR, one per line. Building these builds everything the
tests run (with the targets they depend on).

Exit status 1 when the tree cannot tell, and everything has to be built:
the tree was never built, a test program has not been built yet (its cases
are unknown until it is), no test is chosen yet (the cases may be new), or
a chosen test names nothing the build makes.
"""
import json
import os
import re
import subprocess
import sys


def ctest_tests(build, args):
    out = subprocess.run(["ctest", "--show-only=json-v1", *args], cwd=build,
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out[out.index("{"):])["tests"]


def build_outputs(build):
    out = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"],
                         capture_output=True, text=True, check=True).stdout
    return {line.rsplit(": ", 1)[0] for line in out.splitlines() if ": " in line}


def named_paths(test, build):
    texts = list(test.get("command", []))
    for prop in test.get("properties", []):
        if prop["name"] == "REQUIRED_FILES":
            texts += prop["value"]
    prefixes = {os.path.abspath(build), os.path.realpath(build)}
    pattern = re.compile("(" + "|".join(map(re.escape, prefixes)) + r")/[^\s\"';:=]+")
    for text in texts:
        for match in pattern.finditer(text):
            yield os.path.relpath(match.group(0), match.group(1))


def main(argv):
    build = os.path.abspath(argv[1])
    if not os.path.exists(os.path.join(build, ".ninja_log")):
        return 1
    try:
        every = ctest_tests(build, [])
        chosen = ctest_tests(build, argv[2:])
        outputs = build_outputs(build)
    except (subprocess.CalledProcessError, ValueError, KeyError):
        return 1
    # gtest_discover_tests stands in "<target>_NOT_BUILT" for a program
    # whose cases are not known yet.
    if not chosen or any(t["name"].endswith("_NOT_BUILT") for t in every):
        return 1
    needed = set()
    for test in chosen:
        made = {p for p in named_paths(test, build) if p in outputs}
        if not made:
            return 1
        needed |= made
    print("\n".join(sorted(needed)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
