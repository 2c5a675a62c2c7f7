/*
 * Supplies the system-backed SysCalls and the switch that decides which implementation is in use.
 * sys_calls() hands out whatever current points at, which is the system's own until set_sys_calls
 * installs another. The pointer does not own its target, so an installed object must outlive its
 * use.
 */
#include "sys_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace aicam {
namespace {

class SystemCalls : public SysCalls {
 public:
  int open(const char* path, int flags) override { return ::open(path, flags); }
  int close(int fd) override { return ::close(fd); }
  ssize_t read(int fd, void* buf, size_t count) override { return ::read(fd, buf, count); }
  int ioctl(int fd, unsigned long request, void* arg) override {
    int r;
    // A signal that interrupts the request is not a failure, so it is issued again.
    do {
      r = ::ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
  }
  void* mmap(size_t length, int prot, int flags, int fd, off_t offset) override {
    return ::mmap(nullptr, length, prot, flags, fd, offset);
  }
  int munmap(void* addr, size_t length) override { return ::munmap(addr, length); }
  int wait_readable(int fd, int timeout_ms) override {
    struct pollfd p = {fd, POLLIN, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeout_ms);
    } while (r == -1 && errno == EINTR);
    return r;
  }
};

SystemCalls system_calls;
SysCalls* current = &system_calls;

}  // namespace

SysCalls& sys_calls() { return *current; }

void set_sys_calls(SysCalls* calls) { current = calls ? calls : &system_calls; }

std::string fs_path(const char* absolute) {
  const char* root = std::getenv("ROBOT_FS_ROOT");
  // An empty value counts as unset; otherwise a root of /tmp/r turns /proc/x into /tmp/r/proc/x.
  if (!root || !*root) return absolute;
  return std::string(root) + absolute;
}

}  // namespace aicam
