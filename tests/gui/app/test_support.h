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
