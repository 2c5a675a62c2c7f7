// Helpers for the GUI application tests: temporary directories, loopback
// test servers started as child processes, and environment set-up.
#pragma once

#include <string>
#include <vector>

namespace robot_test {

// A fresh temporary directory, removed with its content on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One of the servers in tests/servers, started with /usr/bin/python3. The
// server's first line "PORT <n>" gives its port; later lines are collected.
class ServerProcess {
 public:
  ServerProcess(const std::string &script, const std::vector<std::string> &args);
  ~ServerProcess();
  int port() const { return port_; }
  // Every line the server printed after its port line so far.
  std::vector<std::string> lines();

 private:
  int pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  std::string pending_;
  std::vector<std::string> lines_;
  void pump(int timeout_ms);
};

// Path of a server script relative to tests/servers.
std::string server_script(const std::string &relative);

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);

// Points every redirect setting at harmless loopback or temporary places:
// the clock file and the fake file-system root go under `dir`.
void set_safe_environment(const std::string &dir);

// Runs `fn` in a child process and gives its result (0..255), or -1 when
// the child is still running after `seconds` (it is then killed) and -2
// when it ended otherwise. A call that would block for ever fails a test
// instead of hanging it.
int run_in_child(int (*fn)(void *), void *arg, int seconds);
template <typename F>
int run_in_child(F fn, int seconds) {
  return run_in_child([](void *f) { return (*static_cast<F *>(f))(); }, &fn, seconds);
}

// Gives up the capabilities that let root pass file permission checks, so
// that an unreadable file or a read-only folder is one for this process
// too. For a child of run_in_child: it cannot be undone.
void drop_file_permission_override();

// A fake sysfs under `dir`/fsroot (ROBOT_FS_ROOT of set_safe_environment):
// the GPIO export file and the five desktop lines (value "x", direction
// "in"), and the backlight's brightness file.
void make_fake_sysfs(const std::string &dir);

// Runs `fn` while capturing what it prints on standard output and error.
struct Captured {
  std::string out;
  std::string err;
};
template <typename F>
Captured capture(F fn);

}  // namespace robot_test

#include <gtest/gtest.h>

#include <cstdio>

template <typename F>
robot_test::Captured robot_test::capture(F fn) {
  fflush(stdout);
  fflush(stderr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  fn();
  fflush(stdout);
  fflush(stderr);
  Captured c;
  c.out = testing::internal::GetCapturedStdout();
  c.err = testing::internal::GetCapturedStderr();
  return c;
}
