# Build trees and build helpers shared by scripts/test, scripts/run,
# scripts/bench and the suites in scripts/test.d. Source it after setting
# `root` to the checkout.
#
# One build tree per build type, each at the top of the checkout:
#   build-test     AddressSanitizer + UndefinedBehaviorSanitizer (scripts/test)
#   build-test-lvgl the same on the LVGL release tree beside the checkout
#                  (robot_lvgl_release) instead of our graphics layer: the
#                  robot, its end-to-end suites and page tests (scripts/test)
#   build-tsan     ThreadSanitizer (scripts/test.d/*-tsan)
#   build-fuzz     clang with libFuzzer, ASan and UBSan (scripts/test.d/hotword-fuzz)
#   build-release  Release: the robot for scripts/run, the benchmarks for scripts/bench
# ROBOT_TEST_BUILD_DIR, ROBOT_TEST_LVGL_BUILD_DIR, ROBOT_TSAN_BUILD_DIR,
# ROBOT_FUZZ_BUILD_DIR and ROBOT_RELEASE_BUILD_DIR move a tree elsewhere;
# ROBOT_LVGL_RELEASE_DIR the LVGL tree; ROBOT_JOBS sets the number of
# parallel build and test jobs (default: every core).

robot_jobs="${ROBOT_JOBS:-$(nproc)}"
robot_lvgl_release="${ROBOT_LVGL_RELEASE_DIR:-$root/../shared/lvgl-9.2.2}"
robot_lvgl_release="$(cd "$robot_lvgl_release" 2>/dev/null && pwd || echo "$robot_lvgl_release")"

# robot_tree_dir KIND: the folder of a build tree (test, test-lvgl, tsan, fuzz, release).
robot_tree_dir() {
  case "$1" in
    test) echo "${ROBOT_TEST_BUILD_DIR:-$root/build-test}" ;;
    test-lvgl) echo "${ROBOT_TEST_LVGL_BUILD_DIR:-$root/build-test-lvgl}" ;;
    tsan) echo "${ROBOT_TSAN_BUILD_DIR:-$root/build-tsan}" ;;
    fuzz) echo "${ROBOT_FUZZ_BUILD_DIR:-$root/build-fuzz}" ;;
    release) echo "${ROBOT_RELEASE_BUILD_DIR:-$root/build-release}" ;;
    *) echo "unknown build tree $1" >&2; return 2 ;;
  esac
}

# robot_configure KIND: configures that tree (quietly; the output goes to
# configure.log in the tree and is shown when configuring fails).
robot_configure() {
  local kind="$1" dir
  dir="$(robot_tree_dir "$kind")" || return
  local args=(-S "$root" -B "$dir" -G Ninja "-DROBOT_LVGL_RELEASE_DIR=$robot_lvgl_release")
  case "$kind" in
    test) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DROBOT_SANITIZE=ON) ;;
    test-lvgl) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DROBOT_SANITIZE=ON
                      "-DROBOT_LVGL_DIR=$robot_lvgl_release" -DROBOT_LVGL_TESTS=ON) ;;
    tsan) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DROBOT_TSAN=ON) ;;
    fuzz) args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DROBOT_SANITIZE=ON
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                 -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link
                 -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link) ;;
    release) args+=(-DCMAKE_BUILD_TYPE=Release -DROBOT_BENCH=ON) ;;
  esac
  mkdir -p "$dir"
  if ! cmake "${args[@]}" > "$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    echo "configuring $dir failed (log: $dir/configure.log)" >&2
    return 1
  fi
}

# robot_build_logged KIND LOG WHO TARGET...: builds the targets in that tree
# with the output in LOG, saying first what it builds; on failure shows the
# end of the log.
robot_build_logged() {
  local kind="$1" log="$2" who="$3" dir
  shift 3
  dir="$(robot_tree_dir "$kind")" || return
  mkdir -p "$(dirname "$log")"
  echo "$who: building $* in ${dir#"$root"/} (log: ${log#"$root"/})"
  if ! cmake --build "$dir" -j "$robot_jobs" --target "$@" > "$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "$who: the build failed (log: $log)" >&2
    return 1
  fi
}

# robot_run_logged LOG WHO COMMAND...: runs a command with its output in LOG;
# on failure shows the end of the log.
robot_run_logged() {
  local log="$1" who="$2"
  shift 2
  mkdir -p "$(dirname "$log")"
  if ! "$@" > "$log" 2>&1; then
    tail -n 80 "$log" >&2
    echo "$who: failed (log: $log)" >&2
    return 1
  fi
}
