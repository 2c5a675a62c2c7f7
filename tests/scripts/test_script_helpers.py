#!/usr/bin/python3
"""Tests of scripts/lib/test_targets.py, scripts/lib/ctest_summary.py,
scripts/lib/bench_report.py and scripts/lib/screen_agreement.py.

Usage: test_script_helpers.py SOURCE_DIR WORK_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import textwrap
import time
import unittest

SRC = WORK = None


def helper(name):
    return os.path.join(SRC, "scripts", "lib", name)


class TestTargets(unittest.TestCase):
    """A small CMake project: two programs, tests that run them, a test that
    runs nothing built."""

    @classmethod
    def setUpClass(cls):
        cls.src = os.path.join(WORK, "project")
        cls.build = os.path.join(WORK, "project-build")
        shutil.rmtree(cls.src, ignore_errors=True)
        shutil.rmtree(cls.build, ignore_errors=True)
        os.makedirs(cls.src)
        with open(os.path.join(cls.src, "main.c"), "w") as f:
            f.write("int main(void) { return 0; }\n")
        with open(os.path.join(cls.src, "CMakeLists.txt"), "w") as f:
            f.write(textwrap.dedent("""\
                cmake_minimum_required(VERSION 3.20)
                project(p C)
                enable_testing()
                add_executable(one main.c)
                add_executable(two main.c)
                add_library(data STATIC main.c)
                add_test(NAME uses_one COMMAND one)
                add_test(NAME uses_two_in_a_shell COMMAND sh -c "$<TARGET_FILE:two> && true")
                add_test(NAME reads_data COMMAND true)
                set_tests_properties(reads_data PROPERTIES REQUIRED_FILES $<TARGET_FILE:data>)
                add_test(NAME runs_nothing_built COMMAND true)
                """))
        subprocess.run(["cmake", "-S", cls.src, "-B", cls.build, "-G", "Ninja"], check=True,
                       stdout=subprocess.DEVNULL)

    def targets(self, *args):
        r = subprocess.run(["/usr/bin/python3", helper("test_targets.py"), self.build, *args],
                           capture_output=True, text=True)
        return r.returncode, r.stdout.split()

    def test_selection(self):
        # Never built: everything has to be built.
        self.assertEqual(self.targets("-R", "uses_one")[0], 1)
        subprocess.run(["cmake", "--build", self.build], check=True, stdout=subprocess.DEVNULL)
        self.assertEqual(self.targets("-R", "uses_one"), (0, ["one"]))
        self.assertEqual(self.targets("-R", "uses_"), (0, ["one", "two"]))
        self.assertEqual(self.targets("-R", "reads_data"), (0, ["libdata.a"]))
        self.assertEqual(self.targets("-R", "uses_one", "-E", "one"), (1, []))  # nothing chosen
        self.assertEqual(self.targets("-R", "runs_nothing_built")[0], 1)
        self.assertEqual(self.targets("-R", "one|nothing")[0], 1)


class CtestSummary(unittest.TestCase):
    """ctest's own output of a run with passed, failed and skipped tests."""

    def test_skipped_tests_are_counted_and_named_apart_from_the_passed(self):
        src = os.path.join(WORK, "skips")
        build = os.path.join(WORK, "skips-build")
        shutil.rmtree(src, ignore_errors=True)
        shutil.rmtree(build, ignore_errors=True)
        os.makedirs(src)
        with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
            f.write(textwrap.dedent("""\
                cmake_minimum_required(VERSION 3.20)
                project(p NONE)
                enable_testing()
                add_test(NAME passes COMMAND true)
                add_test(NAME also_passes COMMAND sh -c "echo '[       OK ] S.Case'")
                add_test(NAME fails COMMAND false)
                add_test(NAME skips_by_code COMMAND sh -c "exit 77")
                set_tests_properties(skips_by_code PROPERTIES SKIP_RETURN_CODE 77)
                add_test(NAME Suite.SkipsLikeGoogleTest COMMAND sh -c "echo '[  SKIPPED ] S.Case'")
                set_tests_properties(Suite.SkipsLikeGoogleTest PROPERTIES
                  SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
                """))
        subprocess.run(["cmake", "-S", src, "-B", build, "-G", "Ninja"], check=True,
                       stdout=subprocess.DEVNULL)
        run = subprocess.run(["ctest", "-j2"], cwd=build, capture_output=True, text=True)
        log = os.path.join(build, "ctest.log")
        with open(log, "w") as f:
            f.write(run.stdout)
        r = subprocess.run(["/usr/bin/python3", helper("ctest_summary.py"), log],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, run.stdout)
        lines = r.stdout.splitlines()
        self.assertEqual(lines[0], "2 1 2", run.stdout)
        self.assertEqual(sorted(lines[1:]), ["Suite.SkipsLikeGoogleTest", "skips_by_code"])
        with open(log, "w") as f:
            f.write("No tests were found!!!\n")
        self.assertEqual(subprocess.run(["/usr/bin/python3", helper("ctest_summary.py"), log]).returncode, 1)


class ScreenAgreement(unittest.TestCase):
    """Two build trees keeping the same screens: a page fails on the share of
    pixels of its worst screen that differ by more than 8 in a channel."""

    def setUp(self):
        sys.path.insert(0, os.path.join(SRC, "tools", "imgconv"))
        import numpy as np
        from pngio import read_png, write_png
        self.np, self.read_png, self.write_png = np, read_png, write_png
        self.ours = os.path.join(WORK, "agree-ours")
        self.real = os.path.join(WORK, "agree-real")
        self.diffs = os.path.join(WORK, "agree-diffs")
        for d in (self.ours, self.real, self.diffs):
            shutil.rmtree(d, ignore_errors=True)

    def keep(self, tree, name, changed=0, by=9):
        """A 100 x 100 screen whose first `changed` pixels are `by` brighter."""
        img = self.np.full((100, 100, 4), 100, self.np.uint8)
        img.reshape(-1, 4)[:changed, :3] += by
        path = os.path.join(tree, "tests", "e2e", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.write_png(path, img)

    def agree(self, *args):
        return subprocess.run(["/usr/bin/python3", helper("screen_agreement.py"), self.ours, self.real,
                               "--fail-above", "0.1", "--diff-dir", self.diffs, *args],
                              capture_output=True, text=True)

    def test_the_worst_screen_of_a_page_decides(self):
        cases = [  # (pixels changed on home_b, by how much, fails)
            (500, 8, False),  # a difference of 8 is no difference
            (10, 9, False),   # 0.1 %: at the limit
            (11, 9, True),    # 0.11 %
        ]
        for changed, by, fails in cases:
            self.setUp()
            self.keep(self.ours, "home_a.png")
            self.keep(self.real, "home_a.png")
            self.keep(self.ours, "home_b.png")
            self.keep(self.real, "home_b.png", changed, by)
            self.keep(self.real, "only_real.png", 5000)
            r = self.agree()
            self.assertEqual(r.returncode, 1 if fails else 0, r.stdout)
            self.assertIn("home_b.png" if changed and by > 8 else "home_", r.stdout)
            self.assertNotIn("only", r.stdout, "a screen kept by one tree only is not compared")
            written = os.listdir(self.diffs)
            self.assertEqual(written, ["tests_e2e_home_b.png"] if by > 8 else [])
        picture = self.read_png(os.path.join(self.diffs, "tests_e2e_home_b.png"))
        self.assertEqual(picture.shape[:2], (100, 3 * 100 + 2 * 4), "ours, the release tree's, the marks")
        self.assertEqual(tuple(picture[0, 208, :3]), (255, 0, 0), "a differing pixel is marked")
        self.assertNotEqual(tuple(picture[99, 307, :3]), (255, 0, 0))

    def test_a_screen_left_out_is_named_and_not_compared(self):
        self.keep(self.ours, "home_a.png")
        self.keep(self.real, "home_a.png", 5000)
        self.keep(self.ours, "home_b.png")
        self.keep(self.real, "home_b.png", 11)
        listed = os.path.join(WORK, "left_out.txt")
        with open(listed, "w") as f:
            f.write("# why each is left out\ntests/e2e/home_a.png  it moves all the time\n")
        r = self.agree("--leave-out", listed)
        self.assertIn("left out tests/e2e/home_a.png: it moves all the time", r.stdout)
        self.assertEqual(r.returncode, 1, "the other screen of the page is still compared: " + r.stdout)
        self.assertIn("0.110 %", r.stdout)

    def test_with_a_stamp_only_the_screens_of_this_run_are_compared(self):
        # home_a differs but both copies come from an earlier run; home_b
        # was kept again after the stamp in one tree only.
        self.keep(self.ours, "home_a.png")
        self.keep(self.real, "home_a.png", 5000)
        self.keep(self.ours, "home_b.png")
        self.keep(self.real, "home_b.png", 5000)
        for tree in (self.ours, self.real):
            stamp = os.path.join(tree, "run-start")
            open(stamp, "w").close()
            os.utime(stamp, (time.time() + 10, time.time() + 10))
        later = time.time() + 20
        os.utime(os.path.join(self.real, "tests", "e2e", "home_b.png"), (later, later))
        r = self.agree("--stamp", "run-start")
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn("no screens kept by both trees", r.stdout)
        os.utime(os.path.join(self.ours, "tests", "e2e", "home_b.png"), (later, later))
        r = self.agree("--stamp", "run-start")
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertIn("home_b.png", r.stdout)


class BenchReport(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(WORK, "bench")
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.targets = os.path.join(self.dir, "targets.txt")
        with open(self.targets, "w") as f:
            f.write("# comment\n"
                    "bench_a  BM_Fast/.*  real_time  <  2  ms  -- fast enough\n"
                    "bench_a  BM_Rate     x_rate     >= 100    -- rate\n"
                    "bench_b  BM_Other    cpu_time   <  1  us  -- not this program\n")

    def result(self, name, benchmarks, build_type="debug"):
        path = os.path.join(self.dir, name + ".json")
        with open(path, "w") as f:
            json.dump({"context": {"library_build_type": build_type}, "benchmarks": benchmarks}, f)
        return path

    def report(self, *args):
        return subprocess.run(["/usr/bin/python3", helper("bench_report.py"), *args],
                              capture_output=True, text=True)

    def test_figures_beside_targets(self):
        a = self.result("bench_a", [
            {"name": "BM_Fast/1", "real_time": 1500.0, "cpu_time": 1400.0, "time_unit": "us"},
            {"name": "BM_Fast/2", "real_time": 2.5, "cpu_time": 2.4, "time_unit": "ms"},
            {"name": "BM_Rate", "real_time": 1.0, "cpu_time": 1.0, "time_unit": "ns", "x_rate": 99.5},
            {"name": "BM_Untargeted", "real_time": 7.0, "cpu_time": 7.0, "time_unit": "ns"},
        ])
        out = self.report("show", self.targets, a).stdout.splitlines()
        self.assertIn("    target: real_time 1.50 ms, wanted < 2 ms: met  (fast enough)", out)
        self.assertIn("    target: real_time 2.50 ms, wanted < 2 ms: NOT MET", out)
        self.assertIn("    target: x_rate 99.5, wanted >= 100: NOT MET  (rate)", out)
        self.assertEqual(sum("target:" in line for line in out), 3)
        self.assertTrue(any(line.strip().startswith("BM_Untargeted") for line in out))

    def test_summary_says_once_and_fails_on_a_miss(self):
        a = self.result("bench_a", [{"name": "BM_Rate", "real_time": 1, "cpu_time": 1,
                                      "time_unit": "ns", "x_rate": 150}])
        b = self.result("bench_b", [{"name": "BM_Other", "real_time": 3, "cpu_time": 3,
                                      "time_unit": "us"}])
        r = self.report("summary", self.targets, a, b)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout.count("debug build"), 1)
        self.assertIn("target not met: bench_b BM_Other cpu_time < 1 us", r.stdout)
        self.assertIn("1 of 2 targets met", r.stdout)
        met = self.report("summary", self.targets, a)
        self.assertEqual(met.returncode, 0)

    def test_a_failed_benchmark_fails_the_summary(self):
        a = self.result("bench_a", [{"name": "BM_Rate", "error_occurred": True,
                                      "error_message": "no frame", "real_time": 0, "cpu_time": 0}],
                        build_type="release")
        r = self.report("summary", self.targets, a)
        self.assertEqual(r.returncode, 1)
        self.assertIn("failed: bench_a BM_Rate", r.stdout)
        self.assertNotIn("debug build", r.stdout)

    def test_run_goes_through_every_program_and_ends_with_the_summary(self):
        """Four programs in name order: one whose benchmark is measured, one
        that crashes, one the filter leaves nothing of, one that leaves an
        empty results file (as a program that ignores --benchmark_out does)."""
        fake = textwrap.dedent("""\
            #!/usr/bin/python3
            import json, os, sys
            name = os.path.basename(sys.argv[0])
            flags = dict(a[2:].split("=", 1) for a in sys.argv[1:] if "=" in a)
            if name == "bench_c" and flags.get("benchmark_filter") == "Fast":
                sys.exit(0)
            if flags.get("benchmark_list_tests") == "true":
                print("BM_Fast/1")
                sys.exit(0)
            print("running", name)
            if name == "bench_b":
                sys.exit(3)
            with open(flags["benchmark_out"], "w") as f:
                if name == "bench_a":
                    json.dump({"benchmarks": [{"name": "BM_Fast/1", "real_time": 1.5,
                                               "cpu_time": 1.5, "time_unit": "ms"}]}, f)
            """)
        programs = []
        for name in ("bench_d", "bench_c", "bench_b", "bench_a"):
            programs.append(os.path.join(self.dir, name))
            with open(programs[-1], "w") as f:
                f.write(fake)
            os.chmod(programs[-1], 0o755)
        results = os.path.join(self.dir, "results")
        r = self.report("run", self.targets, results, self.dir, *programs, "--", "--benchmark_filter=Fast")
        out = r.stdout.splitlines()
        self.assertEqual(r.returncode, 1, r.stdout)
        headers = [line.split()[1].rstrip(":") for line in out if line.startswith("== ")]
        self.assertEqual(headers, ["bench_a", "bench_b", "bench_c", "bench_d"])
        self.assertIn("    target: real_time 1.50 ms, wanted < 2 ms: met  (fast enough)", out)
        self.assertIn("running bench_b", out)  # the end of a failed program's output
        self.assertIn("scripts/bench: bench_b failed (exit status 3)", out)
        self.assertIn("== bench_c: skipped, none of its benchmarks matches the arguments", out)
        self.assertTrue(any(line.startswith("scripts/bench: bench_d failed: its results cannot be read")
                            for line in out), r.stdout)
        self.assertIn("scripts/bench: failed: bench_b (its output is above)", out)
        self.assertIn("scripts/bench: target not measured, bench_b failed: BM_Other cpu_time < 1 us", out)
        self.assertIn("scripts/bench: target not measured, no benchmark of bench_a ran for it: "
                      "BM_Rate x_rate >= 100", out)
        self.assertEqual(out[-1], "scripts/bench: 1 of 1 targets met")
        with open(os.path.join(results, "bench_b.txt")) as f:
            self.assertEqual(f.read(), "running bench_b\n")
        # Without the failing and the broken program nothing fails.
        ok = self.report("run", self.targets, results, self.dir, programs[3], programs[1],
                         "--", "--benchmark_filter=Fast")
        self.assertEqual(ok.returncode, 0, ok.stdout)
        # A filter that leaves nothing of any program is an error, not a
        # run with every target met.
        none = self.report("run", self.targets, results, self.dir, programs[1], "--", "--benchmark_filter=Fast")
        self.assertEqual(none.returncode, 2, none.stdout)
        self.assertIn("scripts/bench: no benchmark matches: --benchmark_filter=Fast", none.stdout)


if __name__ == "__main__":
    SRC, WORK = sys.argv[1], sys.argv[2]
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"])
