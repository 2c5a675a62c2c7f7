#!/usr/bin/python3
"""Runs benchmark programs and shows their results beside the targets of
bench/targets.txt.

Usage: bench_report.py run TARGETS RESULTS WORKDIR PROGRAM... [-- ARG...]
       bench_report.py show TARGETS RESULT.json
       bench_report.py summary TARGETS RESULT.json...

A result file is one program's --benchmark_out JSON, named after the
program. `run` runs every program in WORKDIR with the ARGs, one after the
other whatever the others do: a program none of whose benchmarks the ARGs
select is skipped with one line, one that fails is reported as failed, and
the summary comes last; each program's own output is kept as PROGRAM.txt
and its results as PROGRAM.json in RESULTS. `show` prints every benchmark
of one program with its figures and, under it, each of its targets with the
figure and whether it is met. `summary` says which targets were met and
missed over all the programs, and exits 1 when one was missed, a benchmark
or a program failed.
"""
import json
import operator
import os
import re
import subprocess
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
        # A program that is not timed (the hotword evaluation) gives counters only.
        parts = [f"{kind} {number(b[key])} {unit}" for kind, key in (("real", "real_time"), ("cpu", "cpu_time"))
                 if key in b]
        parts += [f"{k} {number(v)}" for k, v in b.items()
                  if k not in NOT_COUNTERS and isinstance(v, (int, float))]
        print(f"  {b['name']:<{width}}  " + "   ".join(parts))
        for t, figure, met in judge(targets, program, b):
            got = "missing" if figure is None else number(figure) + (" " + t.unit if t.unit else "")
            verdict = "met" if met else "NOT MET"
            what = f"  ({t.what})" if t.what and id(t) not in told else ""
            told.add(id(t))
            print(f"    target: {t.figure} {got}, wanted {t.text()}: {verdict}{what}")


def summary(targets, paths, failed=()):
    """Prints the programs that failed, the benchmarks that failed, the
    targets missed and the targets no benchmark measured, then the count of
    targets met; 1 when anything failed or was missed."""
    checked, missed, errors, debug = 0, [], [], False
    measured, ran = set(), set()
    for path in paths:
        program, result = read_result(path)
        ran.add(program)
        debug |= result.get("context", {}).get("library_build_type") == "debug"
        for b in result.get("benchmarks", []):
            if b.get("error_occurred"):
                errors.append(f"{program} {b['name']}")
                continue
            for t, figure, met in judge(targets, program, b):
                measured.add(id(t))
                checked += 1
                if not met:
                    missed.append(f"{program} {b['name']} {t.figure} {t.text()}")
    if debug:
        print("scripts/bench: Debian's benchmark library reports itself as a debug build; "
              "that is the library's own build, the benchmarked code is built in Release.")
    for p in failed:
        print(f"scripts/bench: failed: {p} (its output is above)")
    for e in errors:
        print(f"scripts/bench: failed: {e}")
    # A target of a program that ran or failed, which no benchmark measured,
    # is named; those of programs the arguments left out are only counted.
    unmeasured = [t for t in targets if id(t) not in measured]
    for t in unmeasured:
        if t.program in failed:
            print(f"scripts/bench: target not measured, {t.program} failed: {t.pattern.pattern} {t.figure} {t.text()}")
        elif t.program in ran:
            print(f"scripts/bench: target not measured, no benchmark of {t.program} "
                  f"ran for it: {t.pattern.pattern} {t.figure} {t.text()}")
    for m in missed:
        print(f"scripts/bench: target not met: {m}")
    left_out = sum(t.program not in failed and t.program not in ran for t in unmeasured)
    line = f"scripts/bench: {checked - len(missed)} of {checked} targets met"
    if left_out:
        line += f" ({left_out} more not measured: their programs were skipped)"
    print(line)
    return 1 if missed or errors or failed else 0


def run_one(targets, program, args, results, workdir):
    """Runs one benchmark program; (result file or None, failed)."""
    name = os.path.basename(program)
    listed = subprocess.run([program, *args, "--benchmark_list_tests=true"], cwd=workdir,
                            capture_output=True, text=True)
    if listed.returncode != 0:
        print(f"== {name}: failed listing its benchmarks ({exit_text(listed.returncode)})")
        sys.stdout.write(listed.stdout + listed.stderr)
        return None, True
    if not listed.stdout.strip():
        print(f"== {name}: skipped, none of its benchmarks matches the arguments")
        return None, False
    text = os.path.join(results, name + ".txt")
    out = os.path.join(results, name + ".json")
    print(f"== {name} (its own output: {text})", flush=True)
    with open(text, "w") as f:
        ran = subprocess.run([program, *args, f"--benchmark_out={out}", "--benchmark_out_format=json"],
                             cwd=workdir, stdout=f, stderr=subprocess.STDOUT)
    if ran.returncode != 0:
        with open(text, errors="replace") as f:
            sys.stdout.writelines(f.readlines()[-20:])
        print(f"scripts/bench: {name} failed ({exit_text(ran.returncode)})")
        return None, True
    try:
        show(targets, out)
    except (OSError, ValueError, KeyError) as e:
        print(f"scripts/bench: {name} failed: its results cannot be read ({e})")
        return None, True
    sys.stdout.flush()
    return out, False


def exit_text(code):
    return f"killed by signal {-code}" if code < 0 else f"exit status {code}"


def run(targets, results, workdir, programs, args):
    results = os.path.abspath(results)
    os.makedirs(results, exist_ok=True)
    paths, failed = [], []
    for program in sorted(programs, key=os.path.basename):
        if not (os.path.isfile(program) and os.access(program, os.X_OK)):
            continue
        try:
            path, bad = run_one(targets, os.path.abspath(program), args, results, workdir)
        except OSError as e:
            print(f"scripts/bench: {os.path.basename(program)} failed: {e}")
            path, bad = None, True
        if path:
            paths.append(path)
        if bad:
            failed.append(os.path.basename(program))
    if not paths and not failed:
        print(f"scripts/bench: no benchmark matches: {' '.join(args)}")
        return 2
    return summary(targets, paths, failed)


def main(argv):
    if len(argv) < 4 or argv[1] not in ("show", "summary", "run"):
        print(__doc__, file=sys.stderr)
        return 2
    targets = read_targets(argv[2])
    if argv[1] == "show":
        show(targets, argv[3])
        return 0
    if argv[1] == "run":
        rest = argv[5:]
        programs, args = (rest[:rest.index("--")], rest[rest.index("--") + 1:]) if "--" in rest else (rest, [])
        return run(targets, argv[3], argv[4], programs, args)
    return summary(targets, argv[3:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
