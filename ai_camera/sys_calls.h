// The system calls the ISP capture back end makes, behind one interface so
// that tests can run the back end against a fake V4L2 device.
#ifndef AI_CAMERA_SYS_CALLS_H
#define AI_CAMERA_SYS_CALLS_H

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace aicam {

class SysCalls {
 public:
  virtual ~SysCalls() = default;
  virtual int open(const char* path, int flags) = 0;
  virtual int close(int fd) = 0;
  virtual ssize_t read(int fd, void* buf, size_t count) = 0;
  virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual void* mmap(size_t length, int prot, int flags, int fd, off_t offset) = 0;
  virtual int munmap(void* addr, size_t length) = 0;
  // Waits until fd is readable: > 0 readable, 0 timed out, < 0 error (errno set).
  virtual int wait_readable(int fd, int timeout_ms) = 0;
};

// The calls in use: the system's unless a test installed its own.
SysCalls& sys_calls();
// Installs calls (null restores the system's).  Not thread-safe: call while
// no back end is in use.
void set_sys_calls(SysCalls* calls);

// A fixed absolute path under ROBOT_FS_ROOT when that is set.
std::string fs_path(const char* absolute);

}  // namespace aicam

#endif
