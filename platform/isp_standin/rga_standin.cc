// Test stand-in of the 2D accelerator library: imports DMA buffers by
// mapping their descriptors and converts NV21 to BGR in software.
#include <sys/mman.h>

#include <map>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "camera_abi.h"
#include "isp_standin.h"

namespace {

// One imported buffer. Both fields are kept because the checks in imcvtcolor_t need the size and
// munmap needs the address and the same size again.
struct Mapping {
  void* addr;
  size_t size;
};

// Shared by the functions of this library that touch handles; lock guards the other fields.
// Handles count up from 1 because 0 is the failure answer of importbuffer_fd.
struct State {
  std::mutex lock;
  std::map<rga_buffer_handle_t, Mapping> handles;
  rga_buffer_handle_t next = 1;
  int fail_status = 0;
};

// Built on first use, so it exists whenever the loading program first calls in.
State& state() {
  static State s;
  return s;
}

}  // namespace

// Exported with C++ linkage, as the board's library does.
rga_buffer_handle_t importbuffer_fd(int fd, int size) {
  // The size is checked before it is cast to size_t, where a negative value would become huge.
  if (fd < 0 || size <= 0) return 0;
  // MAP_SHARED lets the converted pixels reach the buffer behind fd. The mapping outlives a close
  // of fd by the caller.
  void* p = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return 0;
  State& s = state();
  std::lock_guard<std::mutex> g(s.lock);
  // A released number is not handed out again, so a stale handle is reported as unknown instead of
  // hitting a newer buffer.
  rga_buffer_handle_t h = s.next++;
  s.handles[h] = Mapping{p, static_cast<size_t>(size)};
  return h;
}

extern "C" {

rga_buffer_t wrapbuffer_handle_t(rga_buffer_handle_t handle, int width, int height, int wstride,
                                 int hstride, int format) {
  rga_buffer_t b{};
  b.handle = handle;
  b.width = width;
  b.height = height;
  b.wstride = wstride;
  b.hstride = hstride;
  b.format = format;
  // The buffer is identified by its handle; no descriptor is carried.
  b.fd = -1;
  return b;
}

// Checks run in a fixed order: injected failure, handles, formats, geometry, sizes. The lock is
// held through the conversion, so no other thread can unmap a buffer meanwhile.
int imcvtcolor_t(rga_buffer_t src, rga_buffer_t dst, int sfmt, int dfmt, int mode, int sync) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.lock);
  // The pending failure is consumed before any argument is looked at, so even a bad call uses it
  // up.
  if (s.fail_status) {
    int status = s.fail_status;
    s.fail_status = 0;
    return status;
  }
  auto si = s.handles.find(src.handle), di = s.handles.find(dst.handle);
  if (si == s.handles.end() || di == s.handles.end()) return -2;
  if (sfmt != RGA_FORMAT_YCrCb_420_SP || dfmt != RGA_FORMAT_BGR_888 || mode != 0 || sync != 1)
    return -3;
  // Rows must be packed (stride equal to width), and the height even, as one NV21 chroma row
  // serves two picture rows.
  if (src.width != dst.width || src.height != dst.height || src.wstride != src.width ||
      dst.wstride != dst.width || src.width <= 0 || src.height <= 0 || src.height % 2)
    return -4;
  size_t pixels = static_cast<size_t>(src.width) * static_cast<size_t>(src.height);
  // For 1920x1080 there are 2073600 pixels, so the source needs 3110400 bytes and the target
  // 6220800.
  if (si->second.size < pixels * 3 / 2 || di->second.size < pixels * 3) return -5;
  // The matrices wrap the mapped memory without copying. NV21 is seen as one plane of height * 3 /
  // 2 rows: 1080 gives 1620.
  cv::Mat nv21(src.height * 3 / 2, src.width, CV_8UC1, si->second.addr);
  // Size and type already match the output, so cvtColor writes into this memory instead of
  // allocating its own.
  cv::Mat bgr(dst.height, dst.width, CV_8UC3, di->second.addr);
  cv::cvtColor(nv21, bgr, cv::COLOR_YUV2BGR_NV21);
  return RGA_IM_STATUS_SUCCESS;
}

const char* imStrError_t(int status) {
  switch (status) {
    case RGA_IM_STATUS_SUCCESS: return "success";
    case -2: return "unknown buffer handle";
    case -3: return "unsupported conversion";
    case -4: return "bad buffer geometry";
    case -5: return "buffer too small";
    // An injected status equal to one of the codes above gets that code's text instead.
    default: return "injected failure";
  }
}

int releasebuffer_handle(rga_buffer_handle_t handle) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.handles.find(handle);
  // A second release of the same handle ends here and unmaps nothing.
  if (it == s.handles.end()) return -2;
  munmap(it->second.addr, it->second.size);
  s.handles.erase(it);
  return RGA_IM_STATUS_SUCCESS;
}

void rga_standin_fail_next(int status) {
  std::lock_guard<std::mutex> g(state().lock);
  // A later call replaces a pending status, and 0 cancels it.
  state().fail_status = status;
}

int rga_standin_live(void) {
  std::lock_guard<std::mutex> g(state().lock);
  // Back to 0 once each successful import has been released, which lets a test check for leaks.
  return static_cast<int>(state().handles.size());
}

}  // extern "C"
