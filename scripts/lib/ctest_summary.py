#!/usr/bin/python3
"""Reads the counts of a ctest run from its output.

Usage: ctest_summary.py LOG

Prints "PASSED FAILED SKIPPED" on the first line, then the name of every
skipped test, one a line. ctest counts a skipped test among the passed ones
in its summary line ("N% tests passed, N tests failed out of N") and names
it under "The following tests did not run:" with "(Skipped)"; here it is
counted as skipped only. Exit status 1 when the log has no summary line.
"""
import re
import sys

SUMMARY = re.compile(r"^\d+% tests passed, (\d+) tests? failed out of (\d+)")
SKIPPED = re.compile(r"^\s+\d+ - (.+) \(Skipped\)$")


def counts(lines):
    """(passed, failed, skipped names), or None without a summary line."""
    summary, skipped, in_not_run = None, [], False
    for line in lines:
        line = line.rstrip("\n")
        m = SUMMARY.match(line)
        if m:
            summary = (int(m.group(1)), int(m.group(2)))
            skipped, in_not_run = [], False  # a later summary replaces an earlier one
        elif line.startswith("The following tests did not run:"):
            in_not_run = True
        elif in_not_run:
            s = SKIPPED.match(line)
            if s:
                skipped.append(s.group(1))
            elif not line.startswith("\t") and not line.startswith(" "):
                in_not_run = False
    if summary is None:
        return None
    failed, total = summary
    return total - failed - len(skipped), failed, skipped


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8", errors="replace") as f:
        result = counts(f)
    if result is None:
        return 1
    passed, failed, skipped = result
    print(passed, failed, len(skipped))
    for name in skipped:
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
