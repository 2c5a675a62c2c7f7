/*
 * Gives the GUI tests a surrounding of their own: a temporary directory, environment variables
 * that redirect into it, and child processes. ServerProcess forks a Python script with its
 * standard output on a pipe, and its constructor returns only once the script has printed its
 * port; pump then turns what the pipe holds into lines. run_in_child forks without exec, so the
 * function works on a copy of the test's memory and its result comes back as the exit status.
 */
#include "test_support.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace robot_test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "robot-gui-XXXXXX").string();
  if (!mkdtemp(&tmpl[0])) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string server_script(const std::string &relative) {
  return std::string(ROBOT_TEST_SERVERS_DIR) + "/" + relative;
}

ServerProcess::ServerProcess(const std::string &script, const std::vector<std::string> &args) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    // The setting outlives execv, so the server is ended even when the test process dies before
    // the destructor runs.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<std::string> all = {"/usr/bin/python3", script};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // argv points into the strings of `all`, which must be complete before this loop and stay
    // unchanged until execv.
    for (auto &a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  out_ = fds[0];
  // pump reads until nothing is left; on a blocking pipe its last read would wait for the server's
  // next output.
  fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
    pump(100);
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
      // "PORT 8080" gives 8080 from offset 5. The port line and whatever came before it are
      // dropped, so lines() starts with what follows.
      if (it->rfind("PORT ", 0) == 0) {
        port_ = std::atoi(it->c_str() + 5);
        lines_.erase(lines_.begin(), it + 1);
        break;
      }
    }
  }
  if (port_ == 0) throw std::runtime_error("server did not report its port: " + script);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

void ServerProcess::pump(int timeout_ms) {
  struct pollfd p = {out_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return;
  char buf[4096];
  ssize_t n;
  while ((n = read(out_, buf, sizeof(buf))) > 0) {
    pending_.append(buf, static_cast<size_t>(n));
  }
  size_t nl;
  // An unfinished line waits in pending_: "ab\ncd" adds "ab" to lines_ and keeps "cd" for the next
  // call.
  while ((nl = pending_.find('\n')) != std::string::npos) {
    lines_.push_back(pending_.substr(0, nl));
    pending_.erase(0, nl + 1);
  }
}

std::vector<std::string> ServerProcess::lines() {
  pump(50);
  return lines_;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void set_safe_environment(const std::string &dir) {
  std::filesystem::create_directories(dir + "/fsroot");
  setenv("ROBOT_FS_ROOT", (dir + "/fsroot").c_str(), 1);
  setenv("ROBOT_CLOCK_FILE", (dir + "/clock").c_str(), 1);
  // Port 9 on loopback: nothing listens there in these tests.
  setenv("ROBOT_NTP_SERVER", "127.0.0.1:9", 1);
  setenv("ROBOT_PROBE_ADDR", "127.0.0.1:9", 1);
  setenv("ROBOT_MAP_BASE_URL", "https://127.0.0.1:9", 1);
  setenv("LV_LINUX_FBDEV_DEVICE", (dir + "/fb.raw").c_str(), 1);
  setenv("LV_LINUX_EVDEV_POINTER_DEVICE", (dir + "/touch").c_str(), 1);
  // the same game dealt on every run
  setenv("ROBOT_RANDOM_SEED", "1", 1);
}

int run_in_child(int (*fn)(void *), void *arg, int seconds) {
  // Text still buffered at the fork would be printed by both processes.
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int result = fn(arg);
    fflush(stdout);
    fflush(stderr);
    // _exit skips the exit handlers and static destructors copied from the test process, and with
    // them the flushing of stdio, hence the two calls above. Only eight bits fit the status: -1
    // arrives as 255.
    _exit(result & 0xff);
  }
  if (pid < 0) return -2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(10000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

void drop_file_permission_override() {
  struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  struct __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return;
  const int caps[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
  for (int cap : caps) {
    // Version 3 spreads each set over two 32-bit words: CAP_DAC_READ_SEARCH, number 2, is bit 2 of
    // data[0]. Clearing it in the permitted set too keeps it from being raised again.
    data[cap / 32].effective &= ~(1u << (cap % 32));
    data[cap / 32].permitted &= ~(1u << (cap % 32));
  }
  syscall(SYS_capset, &header, data);
}

void make_fake_sysfs(const std::string &dir) {
  std::string gpio = dir + "/fsroot/sys/class/gpio";
  for (int line : {4, 32, 33, 35, 36}) {
    std::string d = gpio + "/gpio" + std::to_string(line);
    std::filesystem::create_directories(d);
    // "x" is neither 0 nor 1, so a line that was written can be told from an untouched one.
    write_file(d + "/value", "x");
    write_file(d + "/direction", "in");
  }
  write_file(gpio + "/export", "");
  std::filesystem::create_directories(dir + "/fsroot/sys/class/backlight/backlight");
  write_file(dir + "/fsroot/sys/class/backlight/backlight/brightness", "");
}

}  // namespace robot_test
