#!/usr/bin/python3
"""Shows Google Benchmark results beside the targets of bench/targets.txt.

Usage: bench_report.py show TARGETS RESULT.json
       bench_report.py summary TARGETS RESULT.json...

A result file is one program's --benchmark_out JSON, named after the
program. `show` prints every benchmark of one program with its figures and,
under it, each of its targets with the figure and whether it is met.
`summary` says which targets were missed over all the programs, and exits 1
when one was missed or a benchmark failed.
"""
import json
import operator
import os
import re
import sys

OPS = {"<": operator.lt, "<=": operator.le, ">": operator.gt, ">=": operator.ge}
TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
NOT_COUNTERS = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type",
    "repetitions", "repetition_index", "threads", "iterations", "real_time", "cpu_time",
    "time_unit", "error_occurred", "error_message", "aggregate_name", "aggregate_unit",
    "big_o", "rms", "label",
}


class Target:
    def __init__(self, line):
        spec, _, self.what = line.partition(" -- ")
        fields = spec.split()
        if len(fields) not in (5, 6) or fields[3] not in OPS:
            raise ValueError("bad target line: " + line)
        self.program, pattern, self.figure, self.op, value = fields[:5]
        self.pattern = re.compile(pattern)
        self.value = float(value)
        self.unit = fields[5] if len(fields) == 6 else ""
        self.what = self.what.strip()

    def applies(self, program, bench):
        return program == self.program and self.pattern.fullmatch(bench["name"]) is not None

    def measure(self, bench):
        """The figure in the target's unit, or None when the run lacks it."""
        if self.figure in ("real_time", "cpu_time"):
            seconds = bench[self.figure] * TIME_UNITS[bench.get("time_unit", "ns")]
            return seconds / TIME_UNITS[self.unit or "s"]
        value = bench.get(self.figure)
        return float(value) if isinstance(value, (int, float)) else None

    def text(self):
        return f"{self.op} {number(self.value)}{' ' + self.unit if self.unit else ''}"


def number(v):
    a = abs(v)
    if v == int(v) and a < 1e15:
        return str(int(v))
    if a >= 1000:
        return f"{v:.0f}"
    if a >= 10:
        return f"{v:.1f}"
    if a >= 1:
        return f"{v:.2f}"
    return f"{v:.3g}"


def read_targets(path):
    with open(path, encoding="utf-8") as f:
        lines = [l.strip() for l in f]
    return [Target(l) for l in lines if l and not l.startswith("#")]


def read_result(path):
    with open(path, encoding="utf-8") as f:
        return os.path.splitext(os.path.basename(path))[0], json.load(f)


def judge(targets, program, bench):
    """(target, figure or None, met) for each target of one benchmark run."""
    for t in targets:
        if t.applies(program, bench):
            figure = t.measure(bench)
            yield t, figure, figure is not None and OPS[t.op](figure, t.value)


def show(targets, path):
    program, result = read_result(path)
    width = max([len(b["name"]) for b in result.get("benchmarks", [])] + [30])
    told = set()  # targets whose meaning has been printed
    for b in result.get("benchmarks", []):
        if b.get("error_occurred"):
            print(f"  {b['name']:<{width}}  error: {b.get('error_message', '')}")
            continue
        unit = b.get("time_unit", "ns")
        parts = [f"real {number(b['real_time'])} {unit}", f"cpu {number(b['cpu_time'])} {unit}"]
        parts += [f"{k} {number(v)}" for k, v in b.items()
                  if k not in NOT_COUNTERS and isinstance(v, (int, float))]
        print(f"  {b['name']:<{width}}  " + "   ".join(parts))
        for t, figure, met in judge(targets, program, b):
            got = "missing" if figure is None else number(figure) + (" " + t.unit if t.unit else "")
            verdict = "met" if met else "NOT MET"
            what = f"  ({t.what})" if t.what and id(t) not in told else ""
            told.add(id(t))
            print(f"    target: {t.figure} {got}, wanted {t.text()}: {verdict}{what}")


def summary(targets, paths):
    checked, missed, errors, debug = 0, [], [], False
    for path in paths:
        program, result = read_result(path)
        debug |= result.get("context", {}).get("library_build_type") == "debug"
        for b in result.get("benchmarks", []):
            if b.get("error_occurred"):
                errors.append(f"{program} {b['name']}")
                continue
            for t, figure, met in judge(targets, program, b):
                checked += 1
                if not met:
                    missed.append(f"{program} {b['name']} {t.figure} {t.text()}")
    if debug:
        print("scripts/bench: Debian's benchmark library reports itself as a debug build; "
              "that is the library's own build, the benchmarked code is built in Release.")
    for e in errors:
        print(f"scripts/bench: failed: {e}")
    for m in missed:
        print(f"scripts/bench: target not met: {m}")
    print(f"scripts/bench: {checked - len(missed)} of {checked} targets met")
    return 1 if missed or errors else 0


def main(argv):
    if len(argv) < 4 or argv[1] not in ("show", "summary"):
        print(__doc__, file=sys.stderr)
        return 2
    targets = read_targets(argv[2])
    if argv[1] == "show":
        show(targets, argv[3])
        return 0
    return summary(targets, argv[3:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
