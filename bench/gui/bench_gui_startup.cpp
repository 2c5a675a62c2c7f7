// Time from starting the robot to its first frame in the file frame buffer,
// with the NTP, probe and map services answering on loopback.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "test_support.h"

namespace {

void BM_StartupToFirstFrame(benchmark::State &state) {
  robot_test::TempDir dir;
  robot_test::set_safe_environment(dir.path());
  std::filesystem::copy_file(ROBOT_DISTRICTS, dir.file("gaode_adcode.json"));
  // Each listed line number gets its own directory under the temporary root, for example
  // fsroot/sys/class/gpio/gpio4, before the robot starts.
  std::string gpio = dir.path() + "/fsroot/sys/class/gpio";
  for (int line : {4, 32, 33, 35, 36}) std::filesystem::create_directories(gpio + "/gpio" + std::to_string(line));
  robot_test::ServerProcess ntp(robot_test::server_script("sntp/sntp_server.py"), {"--mode", "answer"});
  robot_test::ServerProcess probe(robot_test::server_script("probe/probe_server.py"), {"--mode", "accept"});
  robot_test::ServerProcess map(robot_test::server_script("map/map_server.py"), {"--dir", dir.path()});
  // The servers are already running here, so their ports can be put into the environment. The
  // variables must be set before the fork below, because the child inherits them through execl.
  setenv("ROBOT_NTP_SERVER", ("127.0.0.1:" + std::to_string(ntp.port())).c_str(), 1);
  setenv("ROBOT_PROBE_ADDR", ("127.0.0.1:" + std::to_string(probe.port())).c_str(), 1);
  setenv("ROBOT_MAP_BASE_URL", ("https://127.0.0.1:" + std::to_string(map.port())).c_str(), 1);
  setenv("ROBOT_DISPLAY", "fbdev", 1);
  const std::string fb = dir.file("fb.raw");
  const std::string conf = dir.file("system_para.conf");
  // Every service in use: time from NTP and the location by IP.
  robot_test::write_file(conf, "auto_time=true\nauto_location=true\n");
  // The text is kept in memory so that each start gets the same settings, even if the previous run
  // rewrote the file.
  const std::string conf_text = robot_test::read_file(conf);

  for (auto _ : state) {
    robot_test::write_file(fb, "");
    robot_test::write_file(conf, conf_text);
    // The clock starts before fork, so process creation and program loading count as startup time.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      // The child leaves through _exit on failure, so it neither runs the parent's exit handlers
      // nor flushes copies of its buffered output.
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(ROBOT_BIN, ROBOT_BIN, static_cast<char *>(nullptr));
      _exit(127);
    }
    struct stat st;
    bool drawn = false;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      // A frame of 320 x 240 pixels at 2 bytes each is 153600 bytes. Only the file's size is
      // checked, not what was drawn.
      if (stat(fb.c_str(), &st) == 0 && st.st_size >= 320 * 240 * 2) {
        drawn = true;
        break;
      }
      // The pause limits how finely the end time is resolved, to roughly 200 microseconds, and
      // keeps the polling from taking a whole core from the robot.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    auto end = std::chrono::steady_clock::now();
    // The end time is already taken, so the kill is not measured. waitpid reaps the child, so the
    // old robot is gone before the next pass rewrites its files.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!drawn) {
      state.SkipWithError("no frame within 20 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

// Manual time makes the library use the value from SetIterationTime instead of timing the whole
// loop body, which includes file writes and the kill.
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
