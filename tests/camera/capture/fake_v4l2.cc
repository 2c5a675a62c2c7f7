/*
 * Plays the kernel for the camera back end: the constructor installs the object through
 * aicam::set_sys_calls and the destructor takes it out again. Answers are driven by script, while
 * what the caller did is kept in public fields such as calls, open_fds and mappings. A call to
 * open hands out a memfd and remembers which one is the device or the heap; ioctl and mmap choose
 * their behaviour by comparing descriptors with those. Capture memory is sized by S_FMT, created
 * by REQBUFS and filled at DQBUF, so the requests must come in that order.
 */
#include "fake_v4l2.h"

#include <fcntl.h>
#include <linux/dma-buf.h>
#include <linux/dma-heap.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The length test must come first: for a tail longer than s the unsigned subtraction would wrap
// around.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// An unlisted request is logged as "?" rather than dropped, so calls keeps one entry per ioctl.
const char* ioctl_name(unsigned long r) {
  switch (r) {
    case VIDIOC_QUERYCAP: return "QUERYCAP";
    case VIDIOC_ENUM_FMT: return "ENUM_FMT";
    case VIDIOC_ENUM_FRAMESIZES: return "ENUM_FRAMESIZES";
    case VIDIOC_ENUM_FRAMEINTERVALS: return "ENUM_FRAMEINTERVALS";
    case VIDIOC_S_FMT: return "S_FMT";
    case VIDIOC_G_FMT: return "G_FMT";
    case VIDIOC_G_PARM: return "G_PARM";
    case VIDIOC_S_PARM: return "S_PARM";
    case VIDIOC_REQBUFS: return "REQBUFS";
    case VIDIOC_QUERYBUF: return "QUERYBUF";
    case VIDIOC_EXPBUF: return "EXPBUF";
    case VIDIOC_QBUF: return "QBUF";
    case VIDIOC_DQBUF: return "DQBUF";
    case VIDIOC_STREAMON: return "STREAMON";
    case VIDIOC_STREAMOFF: return "STREAMOFF";
    case DMA_HEAP_IOCTL_ALLOC: return "HEAP_ALLOC";
    case DMA_BUF_IOCTL_SYNC: return "DMA_BUF_SYNC";
    default: return "?";
  }
}

}  // namespace

FakeV4L2::FakeV4L2(FakeV4L2Script s) : script(std::move(s)) { aicam::set_sys_calls(this); }

FakeV4L2::~FakeV4L2() {
  aicam::set_sys_calls(nullptr);
  // Releases whatever the caller left mapped or open. buffer_fd_ is closed separately because
  // REQBUFS creates it outside open_fds, which lists only descriptors the caller was given.
  for (auto& m : mappings) ::munmap(m.first, m.second);
  for (int fd : open_fds) ::close(fd);
  if (buffer_fd_ >= 0) ::close(buffer_fd_);
}

int FakeV4L2::new_fd(const char* name) {
  int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd >= 0) open_fds.insert(fd);
  return fd;
}

int FakeV4L2::open(const char* path, int flags) {
  (void)flags;
  std::string p(path);
  for (const auto& n : script.names) {
    // Only the end of the path is compared, so a test may put a root folder in front. Index 11
    // answers to a path ending in /sys/class/video4linux/video11/name.
    if (ends_with(p, "/sys/class/video4linux/video" + std::to_string(n.first) + "/name")) {
      int fd = new_fd("name");
      std::string text = n.second + "\n";
      // Writing leaves the file offset at the end; without the seek back to 0 the caller's first
      // read would return nothing.
      if (::write(fd, text.data(), text.size()) < 0) return -1;
      ::lseek(fd, 0, SEEK_SET);
      return fd;
    }
  }
  // A path containing /dev/video opens the one device whatever its index, but only if the script
  // names a device. The path is recorded before the scripted failure, so a refused open shows up
  // in device_path too.
  if (p.find("/dev/video") != std::string::npos && script.names.size()) {
    device_path = p;
    if (script.fail_device_open) {
      errno = EBUSY;
      return -1;
    }
    device_fd_ = new_fd("video");
    return device_fd_;
  }
  if (ends_with(p, "/dev/rk_dma_heap/rk-dma-heap-cma")) {
    if (script.fail_heap_open) {
      errno = ENOENT;
      return -1;
    }
    heap_fd_ = new_fd("heap");
    return heap_fd_;
  }
  errno = ENOENT;
  return -1;
}

int FakeV4L2::close(int fd) {
  // A second close of the same descriptor ends here with EBADF, since the first one removed it
  // from open_fds.
  if (!open_fds.count(fd)) {
    errno = EBADF;
    return -1;
  }
  open_fds.erase(fd);
  dmabufs_.erase(fd);
  // The kernel reuses descriptor numbers, so a closed device or heap must be forgotten; otherwise
  // a later memfd with the same number would be taken for it.
  if (fd == device_fd_) device_fd_ = -1;
  if (fd == heap_fd_) heap_fd_ = -1;
  return ::close(fd);
}

ssize_t FakeV4L2::read(int fd, void* buf, size_t count) { return ::read(fd, buf, count); }

// Each scripted failure works once: with VIDIOC_QBUF mapped to EIO, the first QBUF sets errno to
// EIO and fails, and the next one is handled normally.
bool FakeV4L2::take_failure(unsigned long request) {
  auto it = script.fail_ioctl.find(request);
  if (it == script.fail_ioctl.end()) return false;
  errno = it->second;
  script.fail_ioctl.erase(it);
  return true;
}

int FakeV4L2::ioctl(int fd, unsigned long request, void* arg) {
  // Logged before the failure check, so refused requests appear in calls as well.
  calls.push_back(ioctl_name(request));
  if (take_failure(request)) return -1;
  // The fd >= 0 test matters because device_fd_ is -1 while the device is closed, and a caller
  // passing -1 would otherwise match it.
  if (fd == device_fd_ && fd >= 0) return device_ioctl(request, arg);
  if (fd == heap_fd_ && fd >= 0 && request == DMA_HEAP_IOCTL_ALLOC) {
    if (script.fail_heap_alloc) {
      errno = ENOMEM;
      return -1;
    }
    auto* data = static_cast<dma_heap_allocation_data*>(arg);
    int buf = new_fd("dmabuf");
    if (ftruncate(buf, static_cast<off_t>(data->len)) != 0) return -1;
    // new_fd has already put the buffer in open_fds; membership in dmabufs_ is what lets mmap and
    // DMA_BUF_IOCTL_SYNC accept it.
    dmabufs_.insert(buf);
    data->fd = static_cast<uint32_t>(buf);
    return 0;
  }
  if (dmabufs_.count(fd) && request == DMA_BUF_IOCTL_SYNC) {
    sync_flags.push_back(static_cast<dma_buf_sync*>(arg)->flags);
    return 0;
  }
  errno = ENOTTY;
  return -1;
}

int FakeV4L2::device_ioctl(unsigned long request, void* arg) {
  // Single-planar or multi-planar is decided by the scripted capabilities alone. Below, break
  // means the request was refused with EINVAL, and a handled request returns directly.
  bool mplane = !(script.capabilities & V4L2_CAP_VIDEO_CAPTURE);
  uint32_t type = mplane ? V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE : V4L2_BUF_TYPE_VIDEO_CAPTURE;
  switch (request) {
    case VIDIOC_QUERYCAP: {
      auto* c = static_cast<v4l2_capability*>(arg);
      std::memset(c, 0, sizeof *c);
      std::strcpy(reinterpret_cast<char*>(c->driver), "rkisp_v6");
      std::strcpy(reinterpret_cast<char*>(c->card), "rkisp_mainpath");
      std::strcpy(reinterpret_cast<char*>(c->bus_info), "platform:rkisp-vir0");
      c->version = 0x20000;
      c->capabilities = script.capabilities;
      c->device_caps = script.capabilities;
      return 0;
    }
    case VIDIOC_ENUM_FMT: {
      auto* f = static_cast<v4l2_fmtdesc*>(arg);
      // EINVAL for an index past the end is how V4L2 tells a caller that the enumeration is
      // complete.
      if (f->type != type || f->index >= script.formats.size()) break;
      const FakeFormat& ff = script.formats[f->index];
      f->pixelformat = ff.pixelformat;
      f->flags = ff.flags;
      std::snprintf(reinterpret_cast<char*>(f->description), sizeof f->description, "%s",
                    ff.description.c_str());
      return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
      auto* f = static_cast<v4l2_frmsizeenum*>(arg);
      if (f->pixel_format != V4L2_PIX_FMT_NV21 || f->index >= script.sizes.size()) break;
      // The scripted answer overwrites the whole structure, including the caller's index, so the
      // index is saved first and put back.
      uint32_t index = f->index;
      *f = script.sizes[index];
      f->index = index;
      f->pixel_format = V4L2_PIX_FMT_NV21;
      return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
      auto* f = static_cast<v4l2_frmivalenum*>(arg);
      if (f->pixel_format != V4L2_PIX_FMT_NV21 || f->index >= script.intervals.size()) break;
      uint32_t index = f->index, w = f->width, h = f->height;
      *f = script.intervals[index];
      f->index = index;
      f->width = w;
      f->height = h;
      f->pixel_format = V4L2_PIX_FMT_NV21;
      return 0;
    }
    case VIDIOC_S_FMT: {
      auto* f = static_cast<v4l2_format*>(arg);
      if (f->type != type) break;
      // The request is stored unadjusted, and G_FMT returns it as it stands.
      set_format = *f;
      uint32_t w = mplane ? f->fmt.pix_mp.width : f->fmt.pix.width;
      uint32_t h = mplane ? f->fmt.pix_mp.height : f->fmt.pix.height;
      // NV21 takes one and a half bytes per pixel: 640 x 480 gives 307200 * 3 / 2 = 460800 bytes.
      // The cast comes first so that the product is computed in size_t.
      buffer_size_ = static_cast<size_t>(w) * h * 3 / 2;
      return 0;
    }
    case VIDIOC_G_FMT: {
      auto* f = static_cast<v4l2_format*>(arg);
      if (f->type != type) break;
      *f = set_format;
      return 0;
    }
    case VIDIOC_G_PARM: {
      auto* p = static_cast<v4l2_streamparm*>(arg);
      if (p->type != type) break;
      p->parm.capture.capability = script.timeperframe ? V4L2_CAP_TIMEPERFRAME : 0;
      p->parm.capture.timeperframe = set_interval;
      return 0;
    }
    case VIDIOC_S_PARM: {
      auto* p = static_cast<v4l2_streamparm*>(arg);
      if (p->type != type) break;
      set_interval = p->parm.capture.timeperframe;
      return 0;
    }
    case VIDIOC_REQBUFS: {
      auto* r = static_cast<v4l2_requestbuffers*>(arg);
      if (r->type != type || r->memory != V4L2_MEMORY_MMAP || r->count != 1) break;
      requested_type = r->type;
      // A repeated REQBUFS keeps the same memfd and only resizes it to the latest format.
      if (buffer_fd_ < 0) buffer_fd_ = memfd_create("capture", MFD_CLOEXEC);
      if (ftruncate(buffer_fd_, static_cast<off_t>(buffer_size_)) != 0) return -1;
      return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF: {
      auto* b = static_cast<v4l2_buffer*>(arg);
      if (b->type != type || b->index != 0 || b->memory != V4L2_MEMORY_MMAP) break;
      // For multi-planar buffers length counts the entries in the planes array, not bytes. Two are
      // required, though only the first is filled in by QUERYBUF.
      if (mplane && (b->length != 2 || !b->m.planes)) break;
      if (request == VIDIOC_QUERYBUF) {
        if (mplane) {
          b->m.planes[0].length = static_cast<uint32_t>(buffer_size_);
          b->m.planes[0].m.mem_offset = 0;
        } else {
          b->length = static_cast<uint32_t>(buffer_size_);
          b->m.offset = 0;
        }
        return 0;
      }
      if (request == VIDIOC_QBUF) {
        // There is a single buffer, so queueing it again before a DQBUF is refused.
        if (queued) break;
        queued = true;
        return 0;
      }
      if (!queued) {
        errno = EAGAIN;
        return -1;
      }
      queued = false;
      // The frame is copied only if its length equals the buffer size, for example 12 bytes for 4
      // x 2 pixels. With another length the buffer keeps its contents and DQBUF still succeeds.
      if (script.frame.size() == buffer_size_ &&
          pwrite(buffer_fd_, script.frame.data(), buffer_size_, 0) !=
              static_cast<ssize_t>(buffer_size_))
        return -1;
      return 0;
    }
    case VIDIOC_EXPBUF: {
      auto* e = static_cast<v4l2_exportbuffer*>(arg);
      if (e->type != type || e->index != 0 || e->plane != 0) break;
      // The duplicate refers to the same memory as the capture buffer and enters open_fds, so the
      // caller has to close it separately.
      int fd = dup(buffer_fd_);
      open_fds.insert(fd);
      e->fd = fd;
      return 0;
    }
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
      if (*static_cast<int*>(arg) != static_cast<int>(type)) break;
      return 0;
    default:
      errno = ENOTTY;
      return -1;
  }
  errno = EINVAL;
  return -1;
}

void* FakeV4L2::mmap(size_t length, int prot, int flags, int fd, off_t offset) {
  int target = -1;
  if (fd == device_fd_ && fd >= 0) {
    if (script.fail_mmap_device) {
      errno = ENOMEM;
      return MAP_FAILED;
    }
    // The device's own memfd is empty, so the mapping is redirected to the memory made by REQBUFS.
    target = buffer_fd_;
  } else if (dmabufs_.count(fd)) {
    if (script.fail_heap_mmap) {
      errno = ENOMEM;
      return MAP_FAILED;
    }
    target = fd;
  } else {
    errno = EBADF;
    return MAP_FAILED;
  }
  void* p = ::mmap(nullptr, length, prot, flags, target, offset);
  if (p != MAP_FAILED) mappings[p] = length;
  return p;
}

int FakeV4L2::munmap(void* addr, size_t length) {
  auto it = mappings.find(addr);
  // Stricter than the kernel: only the exact start address and full length of a recorded mapping
  // are accepted, so a partial unmap fails.
  if (it == mappings.end() || it->second != length) {
    errno = EINVAL;
    return -1;
  }
  mappings.erase(it);
  return ::munmap(addr, length);
}

// Returns at once with the scripted result, so timeouts can be tested without waiting.
int FakeV4L2::wait_readable(int fd, int timeout_ms) {
  (void)fd;
  last_timeout_ms = timeout_ms;
  if (script.wait_result < 0) errno = EIO;
  return script.wait_result;
}

v4l2_frmsizeenum discrete_size(uint32_t w, uint32_t h) {
  v4l2_frmsizeenum f{};
  f.type = V4L2_FRMSIZE_TYPE_DISCRETE;
  f.discrete.width = w;
  f.discrete.height = h;
  return f;
}

v4l2_frmsizeenum continuous_size(uint32_t min_w, uint32_t min_h, uint32_t max_w, uint32_t max_h) {
  // A continuous range is a stepwise one with steps of 1; only the type has to be replaced.
  v4l2_frmsizeenum f = stepwise_size(min_w, min_h, max_w, max_h, 1, 1);
  f.type = V4L2_FRMSIZE_TYPE_CONTINUOUS;
  return f;
}

v4l2_frmsizeenum stepwise_size(uint32_t min_w, uint32_t min_h, uint32_t max_w, uint32_t max_h,
                               uint32_t step_w, uint32_t step_h) {
  v4l2_frmsizeenum f{};
  f.type = V4L2_FRMSIZE_TYPE_STEPWISE;
  // The kernel structure lists minimum, maximum and step for the width and then for the height,
  // unlike the parameters here.
  f.stepwise = {min_w, max_w, step_w, min_h, max_h, step_h};
  return f;
}

v4l2_frmivalenum discrete_interval(uint32_t num, uint32_t den) {
  v4l2_frmivalenum f{};
  f.type = V4L2_FRMIVAL_TYPE_DISCRETE;
  f.discrete = {num, den};
  return f;
}

v4l2_frmivalenum continuous_interval(uint32_t min_num, uint32_t min_den, uint32_t max_num,
                                     uint32_t max_den) {
  v4l2_frmivalenum f{};
  f.type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
  f.stepwise.min = {min_num, min_den};
  f.stepwise.max = {max_num, max_den};
  f.stepwise.step = {1, 1};
  return f;
}

v4l2_frmivalenum stepwise_interval(v4l2_fract min, v4l2_fract max, v4l2_fract step) {
  v4l2_frmivalenum f{};
  f.type = V4L2_FRMIVAL_TYPE_STEPWISE;
  f.stepwise = {min, max, step};
  return f;
}
