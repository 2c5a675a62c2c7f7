// A scripted V4L2 ISP device, sysfs names and DMA heap behind the back end's
// system-call interface.  Descriptors are real (memfd) so that buffers can
// be mapped and handed to the accelerator stand-in.
#ifndef TESTS_CAMERA_FAKE_V4L2_H
#define TESTS_CAMERA_FAKE_V4L2_H

#include <linux/videodev2.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sys_calls.h"

struct FakeFormat {
  uint32_t pixelformat;
  std::string description;
  uint32_t flags = 0;
};

struct FakeV4L2Script {
  std::map<int, std::string> names;  // video index -> sysfs name
  uint32_t capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  std::vector<FakeFormat> formats = {{V4L2_PIX_FMT_NV12, "Y/CbCr 4:2:0"},
                                     {V4L2_PIX_FMT_NV21, "Y/CrCb 4:2:0"}};
  std::vector<v4l2_frmsizeenum> sizes;      // answers for NV21
  std::vector<v4l2_frmivalenum> intervals;  // answers for NV21 at any size
  bool timeperframe = true;                 // G_PARM reports V4L2_CAP_TIMEPERFRAME
  // ioctl request -> errno, failing the first call of that request
  std::map<unsigned long, int> fail_ioctl;
  bool fail_device_open = false;
  bool fail_mmap_device = false;
  bool fail_heap_open = false;
  bool fail_heap_alloc = false;
  bool fail_heap_mmap = false;
  int wait_result = 1;                  // 1 readable, 0 timeout, -1 error
  std::vector<uint8_t> frame;           // NV21 bytes written into the buffer at DQBUF
};

class FakeV4L2 : public aicam::SysCalls {
 public:
  explicit FakeV4L2(FakeV4L2Script script);
  ~FakeV4L2() override;

  int open(const char* path, int flags) override;
  int close(int fd) override;
  ssize_t read(int fd, void* buf, size_t count) override;
  int ioctl(int fd, unsigned long request, void* arg) override;
  void* mmap(size_t length, int prot, int flags, int fd, off_t offset) override;
  int munmap(void* addr, size_t length) override;
  int wait_readable(int fd, int timeout_ms) override;

  FakeV4L2Script script;
  // What the back end did.
  std::set<int> open_fds;
  std::map<void*, size_t> mappings;
  std::vector<std::string> calls;  // ioctl names in order
  std::vector<uint64_t> sync_flags;
  v4l2_format set_format{};
  v4l2_fract set_interval{};
  uint32_t requested_type = 0;
  int last_timeout_ms = -1;
  std::string device_path;
  bool queued = false;

 private:
  int new_fd(const char* name);
  int device_ioctl(unsigned long request, void* arg);
  bool take_failure(unsigned long request);
  int device_fd_ = -1;
  int heap_fd_ = -1;
  int buffer_fd_ = -1;  // capture buffer memory
  size_t buffer_size_ = 0;
  std::set<int> dmabufs_;
};

// Frame-size and interval answers.
v4l2_frmsizeenum discrete_size(uint32_t w, uint32_t h);
v4l2_frmsizeenum continuous_size(uint32_t min_w, uint32_t min_h, uint32_t max_w, uint32_t max_h);
v4l2_frmsizeenum stepwise_size(uint32_t min_w, uint32_t min_h, uint32_t max_w, uint32_t max_h,
                               uint32_t step_w, uint32_t step_h);
v4l2_frmivalenum discrete_interval(uint32_t num, uint32_t den);
v4l2_frmivalenum continuous_interval(uint32_t min_num, uint32_t min_den, uint32_t max_num,
                                     uint32_t max_den);
v4l2_frmivalenum stepwise_interval(v4l2_fract min, v4l2_fract max, v4l2_fract step);

#endif
