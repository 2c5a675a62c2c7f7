/*
 * Captures camera frames on a board with an ISP, has the 2D accelerator turn them from NV21 to
 * BGR, and copies out a centred crop. Two libraries are loaded at run time into symbol tables held
 * by static loaders, and capture is refused unless both tables are complete. Opening finds the
 * video node, negotiates a size, prepares the ISP, sets format and frame interval, then sets up
 * one capture buffer and one BGR buffer; each step relies on fields left by the earlier ones.
 * Streaming must then be started before frames arrive. Every read cycles the single capture buffer
 * through dequeue, convert, copy and requeue. Closing releases whatever exists and resets the
 * fields, so it also serves half-finished opens.
 */
#include "capture_v4l2_rk_aiq.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "camera_abi.h"
#include "sys_calls.h"
#include "videocapture.h"

namespace aicam {
namespace {

// Stores the looked-up address through the typed pointer and reports whether it was found, so
// lookups can be chained with && and stop at the first missing name.
template <typename Find, typename Fn>
bool find_symbol(Find& find, Fn* fn, const char* name) {
  *fn = reinterpret_cast<Fn>(find(name));
  return *fn != nullptr;
}

// Loads a board library by file name, else by its fallback path, only on a
// supported board.  Symbols::bind looks up every symbol of the table; the
// library counts as loaded only when all of them are present.
template <typename Symbols>
class library_loader : public Symbols {
 public:
  // True only while the library is open and its whole table is filled; the function pointers may
  // be called only then.
  bool ready = false;

  // Leaves the object unloaded, with null pointers and ready false, when the board is not
  // recognised, neither path opens, or a symbol is missing.
  library_loader(const char* file, const char* fallback) {
    if (!get_device_model()) return;
    // RTLD_NOW makes unresolved dependencies fail here rather than at a later call; RTLD_LOCAL
    // keeps the library's symbols out of the global lookup scope.
    libhandle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!libhandle) libhandle = dlopen(fs_path(fallback).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!libhandle) return;
    // The lookup fills a temporary table that is copied over only on full success, so a library
    // lacking one symbol leaves no half-filled table behind.
    Symbols found;
    auto find = [this](const char* name) { return dlsym(libhandle, name); };
    if (found.bind(find)) {
      static_cast<Symbols&>(*this) = found;
      ready = true;
    } else {
      unload();
    }
  }
  ~library_loader() { unload(); }
  // A copy would hold the same handle and close it a second time.
  library_loader(const library_loader&) = delete;
  library_loader& operator=(const library_loader&) = delete;

  // Clears the table together with the handle, since its pointers lead into code that dlclose may
  // unmap. A second call does nothing more, which lets the destructor run after a failed bind.
  void unload() {
    if (libhandle) dlclose(libhandle);
    libhandle = nullptr;
    ready = false;
    static_cast<Symbols&>(*this) = Symbols{};
  }

 private:
  void* libhandle = nullptr;
};

// Function table of the ISP control library. The default null values are what a reset table goes
// back to.
struct rkaiq_symbols {
  rk_aiq_enumStaticMetasByPhyId_fn enumStaticMetasByPhyId = nullptr;
  rk_aiq_preInit_devBufCnt_fn preInit_devBufCnt = nullptr;
  rk_aiq_preInit_scene_fn preInit_scene = nullptr;
  rk_aiq_init_fn init = nullptr;
  rk_aiq_prepare_fn prepare = nullptr;
  rk_aiq_start_fn start = nullptr;
  rk_aiq_stop_fn stop = nullptr;
  rk_aiq_deinit_fn deinit = nullptr;
  rk_aiq_getBindedSnsEntNmByVd_fn getBindedSnsEntNmByVd = nullptr;
  void* getStaticMetas = nullptr;   // looked up, never called
  void* preInit_tb_info = nullptr;  // looked up, never called

  // The && chain makes every name mandatory, including the two that are only looked up: a library
  // without them is rejected as a whole.
  template <typename Find>
  bool bind(Find& f) {
    return find_symbol(f, &enumStaticMetasByPhyId, "rk_aiq_uapi2_sysctl_enumStaticMetasByPhyId") &&
           find_symbol(f, &preInit_devBufCnt, "rk_aiq_uapi2_sysctl_preInit_devBufCnt") &&
           find_symbol(f, &preInit_scene, "rk_aiq_uapi2_sysctl_preInit_scene") &&
           find_symbol(f, &init, "rk_aiq_uapi2_sysctl_init") &&
           find_symbol(f, &prepare, "rk_aiq_uapi2_sysctl_prepare") &&
           find_symbol(f, &start, "rk_aiq_uapi2_sysctl_start") &&
           find_symbol(f, &stop, "rk_aiq_uapi2_sysctl_stop") &&
           find_symbol(f, &deinit, "rk_aiq_uapi2_sysctl_deinit") &&
           find_symbol(f, &getBindedSnsEntNmByVd, "rk_aiq_uapi2_sysctl_getBindedSnsEntNmByVd") &&
           find_symbol(f, &getStaticMetas, "rk_aiq_uapi2_sysctl_getStaticMetas") &&
           find_symbol(f, &preInit_tb_info, "rk_aiq_uapi2_sysctl_preInit_tb_info");
  }
};

// Function table of the 2D accelerator library, filled by the same all-or-nothing rule.
struct rga_symbols {
  rga_importbuffer_fd_fn importbuffer_fd = nullptr;
  rga_wrapbuffer_handle_fn wrapbuffer_handle_t = nullptr;
  rga_imcvtcolor_fn imcvtcolor_t = nullptr;
  rga_imStrError_fn imStrError_t = nullptr;
  rga_releasebuffer_handle_fn releasebuffer_handle = nullptr;

  template <typename Find>
  bool bind(Find& f) {
    return find_symbol(f, &importbuffer_fd, RGA_IMPORTBUFFER_FD_SYMBOL) &&
           find_symbol(f, &wrapbuffer_handle_t, "wrapbuffer_handle_t") &&
           find_symbol(f, &imcvtcolor_t, "imcvtcolor_t") &&
           find_symbol(f, &imStrError_t, "imStrError_t") &&
           find_symbol(f, &releasebuffer_handle, "releasebuffer_handle");
  }
};

}  // namespace

// The ISP control library reads HDR_MODE from the environment.  It is set
// here, while the process still has one thread (a setenv while other threads
// read the environment is a data race), and never changed later.
struct hdr_mode_setting {
  // Nothing is changed in the environment on a machine that is not a supported board. The last
  // argument 1 overwrites a value inherited from the parent process.
  hdr_mode_setting() {
    if (get_device_model()) setenv("HDR_MODE", "0", 1);
  }
};

// The order of the base classes matters: bases are constructed in the order listed, so HDR_MODE is
// in the environment before the library is opened and its own initialisers run.
class rkaiq_library_loader : hdr_mode_setting, public library_loader<rkaiq_symbols> {
 public:
  rkaiq_library_loader() : library_loader("librkaiq.so", "/oem/usr/lib/librkaiq.so") {}
};

class rga_library_loader : public library_loader<rga_symbols> {
 public:
  rga_library_loader() : library_loader("librga.so", "/oem/usr/lib/librga.so") {}
};

// Loaded during static initialisation, the ISP control library first; the
// destructors close the libraries at process exit.
static rkaiq_library_loader rkaiq;
// Statics in one source file are constructed in order of definition and destroyed in reverse, so
// this library is closed before the ISP one. Capture objects must be closed before then, as their
// close calls through both tables.
static rga_library_loader rga;

namespace {

// Rounds a non-negative v up to a multiple of a: for 853 and 16, (853 + 15) / 16 is 54, giving
// 864.
int align_up(int v, int a) { return (v + a - 1) / a * a; }
int gcd(int a, int b) { return b == 0 ? a : gcd(b, a % b); }
// Least common multiple; a zero step leaves the other alignment.
int lcm(int a, int b) {
  // The two checks also keep gcd from returning 0 and being divided by. With 12 and 16 the gcd is
  // 4, so the result is 12 / 4 * 16 = 48; dividing first keeps the intermediate value small.
  if (a <= 0) return b;
  if (b <= 0) return a;
  return a / gcd(a, b) * b;
}
// Counts the steps of b needed to cover a: 853 in steps of 16 gives 54.
int ceil_div(int a, int b) { return (a + b - 1) / b; }

// Middle of a step-wise interval range; a zero step is taken as continuous.
uint32_t stepwise_middle(uint32_t min, uint32_t max, uint32_t step) {
  // Goes down from max by whole steps, at most max / 2 in total, and never below min. For min 1,
  // max 30 and step 4, 15 / 4 is 3 steps, so the result is 30 - 12 = 18. A zero step must be
  // caught first because the formula divides by it.
  if (step == 0) return std::max(min, max / 2);
  uint32_t v = max - step * ((max / 2) / step);
  return std::max(min, v);
}

}  // namespace

// State of one capture device. Descriptors are -1 and pointers and handles 0 or null while not
// held; close relies on these marks to release only what was acquired.
class capture_v4l2_rk_aiq_impl {
 public:
  rk_aiq_sys_ctx_t* aiq_ctx = nullptr;
  int fd = -1;
  std::string devpath;
  // Single-planar or multi-planar capture. It decides which members of the V4L2 unions are valid,
  // so each request that carries format or buffer data branches on it.
  uint32_t buf_type = 0;
  uint32_t cap_pixelformat = 0;
  // Size of the full frame in the buffers. It starts as the negotiated choice and is replaced by
  // the driver's answer in set_format; the buffers are sized from that answer.
  int cap_width = 0;
  int cap_height = 0;
  // A frame interval in seconds, not a rate: 1 / 30 means thirty frames a second. A zero numerator
  // means that none has been chosen yet.
  uint32_t fps_num = 0;
  uint32_t fps_den = 0;
  // Size handed to the caller, at most the capture size in each direction; read_frame crops to it.
  int output_width = 0;
  int output_height = 0;
  void* data = nullptr;
  size_t data_length = 0;
  int data_dmafd = -1;
  void* bgr_data = nullptr;
  size_t bgr_length = 0;
  int bgr_dmafd = -1;
  rga_buffer_handle_t src_handle = 0;
  rga_buffer_handle_t dst_handle = 0;
  rga_buffer_t src_img{};
  rga_buffer_t dst_img{};

  int open(int width, int height);
  int start_streaming();
  int read_frame(uint8_t* bgr);
  int stop_streaming();
  int close();

 private:
  // Lets a failing step of open release everything and return -1 in one statement.
  int fail() {
    close();
    return -1;
  }
  // "<device> ioctl <request> failed <errno> <text>" on standard error.
  void ioctl_error(const char* request) const {
    // errno is saved first, because the printing calls may change it.
    int e = errno;
    std::fprintf(stderr, "%s ioctl %s failed %d %s\n", devpath.c_str(), request, e,
                 std::strerror(e));
  }
  bool find_device();
  int query_capabilities();
  int negotiate(int width, int height);
  int start_isp();
  int set_format(int width, int height);
  int set_frame_interval();
  int setup_buffers();
  int enum_intervals();
  void prepare_buffer(v4l2_buffer* buf, v4l2_plane* planes) const;
  int requeue();
};

// Looks through the sysfs names of video0 to video63 and takes the first that begins with
// rkisp_mainpath. Numbers without a readable name are skipped, so gaps in the numbering do no
// harm.
bool capture_v4l2_rk_aiq_impl::find_device() {
  SysCalls& sys = sys_calls();
  for (int i = 0; i < 64; i++) {
    char path[64];
    std::snprintf(path, sizeof path, "/sys/class/video4linux/video%d/name", i);
    int nfd = sys.open(fs_path(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (nfd < 0) continue;
    char name[32] = {};
    // Reads at most 31 of the 32 bytes, which leaves room for the terminator written at name[n].
    ssize_t n = sys.read(nfd, name, 31);
    sys.close(nfd);
    if (n <= 0) continue;
    name[n] = '\0';
    name[std::strcspn(name, "\n")] = '\0';
    // Compares the 14 characters of the prefix only, so a name with a suffix matches too.
    if (std::strncmp(name, "rkisp_mainpath", 14) == 0) {
      std::snprintf(path, sizeof path, "/dev/video%d", i);
      devpath = fs_path(path);
      return true;
    }
  }
  return false;
}

// Lists the intervals for NV21 at the chosen capture size and keeps the first one. It may run
// several times during negotiation; the checks for a zero fps_num keep the first choice from being
// replaced.
int capture_v4l2_rk_aiq_impl::enum_intervals() {
  SysCalls& sys = sys_calls();
  for (uint32_t index = 0;; index++) {
    v4l2_frmivalenum ival;
    std::memset(&ival, 0, sizeof ival);
    ival.index = index;
    ival.pixel_format = V4L2_PIX_FMT_NV21;
    ival.width = static_cast<uint32_t>(cap_width);
    ival.height = static_cast<uint32_t>(cap_height);
    if (sys.ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &ival) != 0) {
      // V4L2 answers EINVAL for an index past the last entry, so this is the normal end of the
      // list and not an error.
      if (errno == EINVAL) return 0;
      ioctl_error("VIDIOC_ENUM_FRAMEINTERVALS");
      return -1;
    }
    if (ival.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      std::fprintf(stderr, "           fps = %d / %d\n", ival.discrete.numerator,
                   ival.discrete.denominator);
      if (fps_num == 0) {
        fps_num = ival.discrete.numerator;
        fps_den = ival.discrete.denominator;
      }
      // Discrete intervals come one per index, so the loop goes on; a continuous or step-wise
      // range is described by a single entry and returns below.
      continue;
    }
    const v4l2_frmival_stepwise& s = ival.stepwise;
    if (ival.type == V4L2_FRMIVAL_TYPE_CONTINUOUS) {
      std::fprintf(stderr, "           fps = %d / %d  ~   %d / %d\n", s.min.numerator,
                   s.min.denominator, s.max.numerator, s.max.denominator);
      if (fps_num == 0) {
        fps_num = std::max(s.min.numerator, s.max.numerator / 2);
        fps_den = std::max(s.min.denominator, s.max.denominator / 2);
      }
    } else {
      std::fprintf(stderr, "           fps = %d / %d  ~   %d / %d  (+%d +%d)\n", s.min.numerator,
                   s.min.denominator, s.max.numerator, s.max.denominator, s.step.numerator,
                   s.step.denominator);
      if (fps_num == 0) {
        fps_num = stepwise_middle(s.min.numerator, s.max.numerator, s.step.numerator);
        fps_den = stepwise_middle(s.min.denominator, s.max.denominator, s.step.denominator);
      }
    }
    return 0;
  }
}

// Formats, frame sizes and intervals: chooses NV21 and the capture size for
// a request of width x height.
int capture_v4l2_rk_aiq_impl::negotiate(int width, int height) {
  // Returning 0 means only that the enumeration worked. If NV21 or a size was not found, the
  // fields stay zero and open rejects them.
  SysCalls& sys = sys_calls();
  for (uint32_t index = 0;; index++) {
    v4l2_fmtdesc fmtdesc;
    std::memset(&fmtdesc, 0, sizeof fmtdesc);
    fmtdesc.index = index;
    fmtdesc.type = buf_type;
    if (sys.ioctl(fd, VIDIOC_ENUM_FMT, &fmtdesc) != 0) {
      if (errno == EINVAL) break;
      ioctl_error("VIDIOC_ENUM_FMT");
      return -1;
    }
    // The text comes from the driver, so it is terminated before being printed as a string.
    fmtdesc.description[sizeof fmtdesc.description - 1] = '\0';
    std::fprintf(stderr, "   fmt = %s  %x\n", reinterpret_cast<const char*>(fmtdesc.description),
                 fmtdesc.pixelformat);
    if (fmtdesc.flags & V4L2_FMT_FLAG_COMPRESSED) continue;
    // Only the first NV21 entry goes on to the size search; all other formats are just printed.
    if (cap_pixelformat != 0 || fmtdesc.pixelformat != V4L2_PIX_FMT_NV21) continue;
    cap_pixelformat = V4L2_PIX_FMT_NV21;

    for (uint32_t sindex = 0;; sindex++) {
      v4l2_frmsizeenum fs;
      std::memset(&fs, 0, sizeof fs);
      fs.index = sindex;
      fs.pixel_format = V4L2_PIX_FMT_NV21;
      if (sys.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &fs) != 0) {
        if (errno == EINVAL) break;
        ioctl_error("VIDIOC_ENUM_FRAMESIZES");
        return -1;
      }
      // Stays true for continuous and step-wise entries, which describe all sizes at once;
      // discrete sizes are listed one per index, so that branch clears it.
      bool last = true;
      if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        std::fprintf(stderr, "       size = %d x %d\n", fs.discrete.width, fs.discrete.height);
        // The first discrete size is taken whatever the request was; later ones are only printed.
        if (cap_width == 0) {
          cap_width = static_cast<int>(fs.discrete.width);
          cap_height = static_cast<int>(fs.discrete.height);
        }
        last = false;
      } else {
        const v4l2_frmsize_stepwise& s = fs.stepwise;
        int min_w = static_cast<int>(s.min_width), max_w = static_cast<int>(s.max_width);
        int min_h = static_cast<int>(s.min_height), max_h = static_cast<int>(s.max_height);
        // True when the request is wider in shape than the sensor's largest picture. Then the
        // width sets the scale and the height follows, otherwise the reverse, so the capture keeps
        // the sensor's shape and covers the request. The checks for positive values prevent a
        // division by zero.
        bool wider = max_w > 0 && max_h > 0 && height > 0 &&
                     static_cast<float>(width) / height > static_cast<float>(max_w) / max_h;
        int w, h;
        if (fs.type == V4L2_FRMSIZE_TYPE_CONTINUOUS) {
          std::fprintf(stderr, "       size = %d x %d  ~  %d x %d\n", min_w, min_h, max_w, max_h);
          if (wider) {
            h = max_h * width / max_w;
            h = (h + 1) & ~1;
            w = align_up(width, 16);
          } else {
            // For a 640 x 480 request and a largest size of 2304 x 1296, 1.33 is below 1.78, so
            // the height leads: h is 480 and w is 2304 * 480 / 1296 = 853, aligned to 864. The 224
            // surplus columns are cropped off in read_frame.
            h = align_up(height, 2);
            w = max_h > 0 ? align_up(max_w * height / max_h, 16) : 0;
          }
        } else {
          std::fprintf(stderr, "       size = %d x %d  ~  %d x %d  (+%d +%d)\n", min_w, min_h,
                       max_w, max_h, s.step_width, s.step_height);
          // The width must suit both the driver's step and the 16-pixel alignment, hence the
          // common multiple: a step of 8 gives 16, a step of 12 gives 48.
          int a = lcm(static_cast<int>(s.step_width), 16);
          int step_h = static_cast<int>(s.step_height);
          // The height step must be even, since NV21 has one chroma row for every two rows of
          // pixels. An odd step is doubled, so 3 becomes 6; steps up to 2 become 2.
          int b = step_h <= 2 ? 2 : (step_h % 2 == 0 ? step_h : 2 * step_h);
          if (wider) {
            h = b * ceil_div(max_h * width / max_w, b);
            w = a * ceil_div(width, a);
          } else {
            h = b * ceil_div(height, b);
            w = max_h > 0 ? a * ceil_div(max_w * height / max_h, a) : 0;
          }
        }
        // If either side is too small, both take the minimum: 864 x 480 against a minimum of 1280
        // x 720 becomes 1280 x 720. This also catches the zero width computed when max_h is 0.
        if (w < min_w || h < min_h) {
          w = min_w;
          h = min_h;
        }
        if (cap_width == 0) {
          cap_width = w;
          cap_height = h;
        }
      }
      // Intervals depend on the size, so they can be listed only once a size is chosen.
      if (cap_width != 0 && enum_intervals() != 0) return -1;
      if (last) break;
    }
  }
  return 0;
}

// Builds the request for buffer 0, the only one used. In multi-planar mode buf points at the
// caller's two-element planes array, which must therefore live as long as buf is in use.
void capture_v4l2_rk_aiq_impl::prepare_buffer(v4l2_buffer* buf, v4l2_plane* planes) const {
  std::memset(buf, 0, sizeof *buf);
  buf->type = buf_type;
  buf->memory = V4L2_MEMORY_MMAP;
  buf->index = 0;
  if (buf_type == V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE) {
    std::memset(planes, 0, 2 * sizeof(v4l2_plane));
    buf->m.planes = planes;
    buf->length = 2;
  }
}

// Returns 0 with the buffer queued but streaming not yet started, or -1 with nothing held.
int capture_v4l2_rk_aiq_impl::open(int width, int height) {
  if (!rkaiq.ready) {
    std::fprintf(stderr, "rkaiq not ready\n");
    return -1;
  }
  if (!rga.ready) {
    std::fprintf(stderr, "rga not ready\n");
    return -1;
  }
  // Opening an open device starts over: the old buffers and the ISP context are released first.
  if (fd >= 0) close();

  if (!find_device()) {
    std::fprintf(stderr, "cannot find v4l device with name rkisp_mainpath\n");
    return -1;
  }
  // With O_NONBLOCK a dequeue fails at once instead of blocking when no frame is ready; read_frame
  // does its waiting separately.
  fd = sys_calls().open(devpath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    std::fprintf(stderr, "open %s failed %d %s\n", devpath.c_str(), e, std::strerror(e));
    return -1;
  }
  // From here on every failure closes what was set up.
  if (query_capabilities() != 0 || negotiate(width, height) != 0) return fail();
  // Negotiation succeeds even for a device that offers no NV21 or no size, so the result is
  // checked before the ISP is given it.
  if (cap_pixelformat == 0 || cap_width == 0 || cap_height == 0) {
    std::fprintf(stderr, "%s no supported pixel format or size\n", devpath.c_str());
    return fail();
  }
  // The order counts: the ISP takes the negotiated size, set_format settles the final one, and
  // setup_buffers computes its byte counts from that. The first failure skips the remaining steps.
  if (start_isp() != 0 || set_format(width, height) != 0 || set_frame_interval() != 0 ||
      setup_buffers() != 0)
    return fail();
  return 0;
}

// Capabilities: prints them and picks the buffer type.
int capture_v4l2_rk_aiq_impl::query_capabilities() {
  SysCalls& sys = sys_calls();
  v4l2_capability caps;
  std::memset(&caps, 0, sizeof caps);
  if (sys.ioctl(fd, VIDIOC_QUERYCAP, &caps) != 0) {
    ioctl_error("VIDIOC_QUERYCAP");
    return -1;
  }
  caps.driver[sizeof caps.driver - 1] = 0;
  caps.card[sizeof caps.card - 1] = 0;
  caps.bus_info[sizeof caps.bus_info - 1] = 0;
  std::fprintf(stderr, "   devpath = %s\n", devpath.c_str());
  std::fprintf(stderr, "   driver = %s\n", reinterpret_cast<const char*>(caps.driver));
  std::fprintf(stderr, "   card = %s\n", reinterpret_cast<const char*>(caps.card));
  std::fprintf(stderr, "   bus_info = %s\n", reinterpret_cast<const char*>(caps.bus_info));
  std::fprintf(stderr, "   version = %x\n", caps.version);
  std::fprintf(stderr, "   capabilities = %x\n", caps.capabilities);
  std::fprintf(stderr, "   device_caps = %x\n", caps.device_caps);

  // Single-planar wins when a device reports both kinds.
  if (caps.capabilities & V4L2_CAP_VIDEO_CAPTURE) {
    buf_type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  } else if (caps.capabilities & V4L2_CAP_VIDEO_CAPTURE_MPLANE) {
    buf_type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
  } else {
    std::fprintf(stderr, "%s is not V4L2_CAP_VIDEO_CAPTURE or V4L2_CAP_VIDEO_CAPTURE_MPLANE\n",
                 devpath.c_str());
    return -1;
  }
  // The memory-mapped buffers used here need the streaming interface.
  if (!(caps.capabilities & V4L2_CAP_STREAMING)) {
    std::fprintf(stderr, "%s is not V4L2_CAP_STREAMING\n", devpath.c_str());
    return -1;
  }
  return 0;
}

// Brings up the ISP for the sensor of phy id 0 at the capture size.
int capture_v4l2_rk_aiq_impl::start_isp() {
  rk_aiq_static_info_t aiq_static_info;
  std::memset(&aiq_static_info, 0, sizeof aiq_static_info);
  int ret = rkaiq.enumStaticMetasByPhyId(0, &aiq_static_info);
  if (ret != 0) rkaiq.getBindedSnsEntNmByVd(fs_path("/dev/video11").c_str());
  if (ret != 0 || aiq_static_info.sensor_info.phyId == -1) {
    std::fprintf(stderr, "ERROR: aiq_static_info.sensor_info.phyId is %d\n",
                 aiq_static_info.sensor_info.phyId);
    return -1;
  }
  char* sns_name = aiq_static_info.sensor_info.sensor_name;
  // Terminates the name in place, so that a name filling all 32 bytes cannot run on into the next
  // field when used as a string.
  sns_name[sizeof aiq_static_info.sensor_info.sensor_name - 1] = '\0';
  rkaiq.preInit_devBufCnt(sns_name, "rkraw_rx", 2);
  ret = rkaiq.preInit_scene(sns_name, "normal", "day");
  if (ret != 0) {
    std::fprintf(stderr, "rk_aiq_uapi2_sysctl_preInit_scene %s failed %d\n", sns_name, ret);
    return -1;
  }
  aiq_ctx = rkaiq.init(sns_name, fs_path("/oem/usr/share/iqfiles").c_str(), nullptr, nullptr);
  if (!aiq_ctx) {
    std::fprintf(stderr, "rk_aiq_uapi2_sysctl_init %s failed\n", sns_name);
    return -1;
  }
  ret = rkaiq.prepare(aiq_ctx, static_cast<uint32_t>(cap_width), static_cast<uint32_t>(cap_height),
                      RK_AIQ_WORKING_MODE_NORMAL);
  if (ret != 0) {
    std::fprintf(stderr, "rk_aiq_uapi2_sysctl_prepare failed %d\n", ret);
    return -1;
  }
  return 0;
}

// Sets the capture format and takes what the driver answers.
int capture_v4l2_rk_aiq_impl::set_format(int width, int height) {
  SysCalls& sys = sys_calls();
  v4l2_format fmt;
  std::memset(&fmt, 0, sizeof fmt);
  fmt.type = buf_type;
  if (buf_type == V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE) {
    fmt.fmt.pix_mp.width = static_cast<uint32_t>(cap_width);
    fmt.fmt.pix_mp.height = static_cast<uint32_t>(cap_height);
    fmt.fmt.pix_mp.pixelformat = cap_pixelformat;
    fmt.fmt.pix_mp.field = V4L2_FIELD_NONE;
  } else {
    fmt.fmt.pix.width = static_cast<uint32_t>(cap_width);
    fmt.fmt.pix.height = static_cast<uint32_t>(cap_height);
    fmt.fmt.pix.pixelformat = cap_pixelformat;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
  }
  if (sys.ioctl(fd, VIDIOC_S_FMT, &fmt) != 0) {
    ioctl_error("VIDIOC_S_FMT");
    return -1;
  }
  // The driver may adjust the requested format, so the one in force is read back and replaces the
  // negotiated values.
  if (sys.ioctl(fd, VIDIOC_G_FMT, &fmt) != 0) {
    ioctl_error("VIDIOC_G_FMT");
    return -1;
  }
  if (buf_type == V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE) {
    cap_pixelformat = fmt.fmt.pix_mp.pixelformat;
    cap_width = static_cast<int>(fmt.fmt.pix_mp.width);
    cap_height = static_cast<int>(fmt.fmt.pix_mp.height);
  } else {
    cap_pixelformat = fmt.fmt.pix.pixelformat;
    cap_width = static_cast<int>(fmt.fmt.pix.width);
    cap_height = static_cast<int>(fmt.fmt.pix.height);
  }
  // The crop cannot exceed the captured frame. With a 640 x 480 request, an 864 x 480 capture
  // yields 640 x 480, while a 320 x 240 capture yields only 320 x 240; callers must size their
  // buffer from get_width and get_height.
  output_width = std::min(width, cap_width);
  output_height = std::min(height, cap_height);
  return 0;
}

// Sets the chosen frame interval where the driver lets it be set.
int capture_v4l2_rk_aiq_impl::set_frame_interval() {
  SysCalls& sys = sys_calls();
  v4l2_streamparm parm;
  std::memset(&parm, 0, sizeof parm);
  parm.type = buf_type;
  bool can_set_fps = false;
  if (sys.ioctl(fd, VIDIOC_G_PARM, &parm) != 0) {
    int e = errno;
    // ENOTTY means the driver does not implement this request; the capture then goes on at the
    // device's own rate.
    if (e != ENOTTY) {
      std::fprintf(stderr, "%s ioctl VIDIOC_G_PARM failed %d %s\n", devpath.c_str(), e,
                   std::strerror(e));
      return -1;
    }
  } else {
    can_set_fps = (parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) != 0;
  }
  if (can_set_fps) {
    parm.parm.capture.timeperframe.numerator = fps_num;
    parm.parm.capture.timeperframe.denominator = fps_den;
    if (sys.ioctl(fd, VIDIOC_S_PARM, &parm) != 0) {
      ioctl_error("VIDIOC_S_PARM");
      return -1;
    }
    // The driver writes back the interval it really set, which get_fps then reports.
    fps_num = parm.parm.capture.timeperframe.numerator;
    fps_den = parm.parm.capture.timeperframe.denominator;
  } else {
    std::fprintf(stderr, "%s does not support changing fps\n", devpath.c_str());
  }
  return 0;
}

// The capture buffer (mapped, exported, queued), the BGR buffer and their
// accelerator handles.
int capture_v4l2_rk_aiq_impl::setup_buffers() {
  SysCalls& sys = sys_calls();
  v4l2_requestbuffers req;
  std::memset(&req, 0, sizeof req);
  // With one buffer, the driver has nothing to fill while a frame is being converted; every
  // dequeue must be followed by a requeue or no further frame comes.
  req.count = 1;
  req.type = buf_type;
  req.memory = V4L2_MEMORY_MMAP;
  if (sys.ioctl(fd, VIDIOC_REQBUFS, &req) != 0) {
    ioctl_error("VIDIOC_REQBUFS");
    return -1;
  }

  v4l2_buffer buf;
  v4l2_plane planes[2];
  prepare_buffer(&buf, planes);
  if (sys.ioctl(fd, VIDIOC_QUERYBUF, &buf) != 0) {
    ioctl_error("VIDIOC_QUERYBUF");
    return -1;
  }
  off_t offset;
  if (buf_type == V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE) {
    offset = planes[0].m.mem_offset;
    data_length = planes[0].length;
  } else {
    offset = buf.m.offset;
    data_length = buf.length;
  }
  // The accelerator reads a whole NV21 frame from the buffer.
  if (data_length < static_cast<size_t>(cap_width) * cap_height * 3 / 2) {
    std::fprintf(stderr, "%s buffer of %zu bytes is smaller than a frame\n", devpath.c_str(),
                 data_length);
    data_length = 0;
    return -1;
  }
  void* p = sys.mmap(data_length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
  if (p == MAP_FAILED) {
    int e = errno;
    std::fprintf(stderr, "%s mmap failed %d %s\n", devpath.c_str(), e, std::strerror(e));
    data_length = 0;
    return -1;
  }
  // Set only after a successful mapping, because close unmaps whenever this is not null.
  data = p;
  std::memset(data, 0, data_length);

  v4l2_exportbuffer expbuf;
  std::memset(&expbuf, 0, sizeof expbuf);
  expbuf.type = buf_type;
  expbuf.index = 0;
  expbuf.plane = 0;
  expbuf.flags = O_CLOEXEC | O_RDWR;
  // Exports the capture buffer as a DMA-buffer descriptor, through which the accelerator can
  // import the same memory without a copy.
  if (sys.ioctl(fd, VIDIOC_EXPBUF, &expbuf) != 0) {
    std::fprintf(stderr, "%s ioctl VIDIOC_EXPBUF failed\n", devpath.c_str());
    return -1;
  }
  data_dmafd = expbuf.fd;

  prepare_buffer(&buf, planes);
  // The buffer has to be with the driver before the first frame can be filled.
  if (sys.ioctl(fd, VIDIOC_QBUF, &buf) != 0) {
    std::fprintf(stderr, "%s ioctl VIDIOC_QBUF failed\n", devpath.c_str());
    return -1;
  }

  // The whole capture is converted and cropped afterwards, so this buffer has the capture size:
  // 864 * 480 * 3 = 1,244,160 bytes.
  size_t bgr_size = static_cast<size_t>(cap_width) * cap_height * 3;
  if (dma_buf_alloc(fs_path("/dev/rk_dma_heap/rk-dma-heap-cma").c_str(), bgr_size, &bgr_dmafd,
                    &bgr_data) != 0) {
    std::fprintf(stderr, "dma_buf_alloc %d failed\n", static_cast<int>(bgr_size));
    bgr_dmafd = -1;
    bgr_data = nullptr;
    return -1;
  }
  bgr_length = bgr_size;

  src_handle = rga.importbuffer_fd(data_dmafd, static_cast<int>(data_length));
  if (src_handle == 0) {
    std::fprintf(stderr, "importbuffer_fd src_handle %d failed\n", static_cast<int>(data_length));
    return -1;
  }
  dst_handle = rga.importbuffer_fd(bgr_dmafd, static_cast<int>(bgr_length));
  if (dst_handle == 0) {
    std::fprintf(stderr, "importbuffer_fd dst_handle %d failed\n", static_cast<int>(bgr_length));
    return -1;
  }
  // Width and height are passed again as the strides, so rows are taken to lie back to back
  // without padding. read_frame computes its source stride by the same rule.
  src_img = rga.wrapbuffer_handle_t(src_handle, cap_width, cap_height, cap_width, cap_height,
                                    RGA_FORMAT_YCrCb_420_SP);
  dst_img = rga.wrapbuffer_handle_t(dst_handle, cap_width, cap_height, cap_width, cap_height,
                                    RGA_FORMAT_BGR_888);
  return 0;
}

int capture_v4l2_rk_aiq_impl::start_streaming() {
  if (fd < 0) return -1;
  int ret = rkaiq.start(aiq_ctx);
  if (ret != 0) std::fprintf(stderr, "rk_aiq_uapi2_sysctl_start failed %d\n", ret);
  int type = static_cast<int>(buf_type);
  // VIDIOC_STREAMON takes a pointer to an int holding the buffer type.
  if (sys_calls().ioctl(fd, VIDIOC_STREAMON, &type) != 0) {
    ioctl_error("VIDIOC_STREAMON");
    return -1;
  }
  return 0;
}

// Hands the capture buffer back to the driver after a failed read, so that
// the next read can get a frame.
int capture_v4l2_rk_aiq_impl::requeue() {
  v4l2_buffer buf;
  v4l2_plane planes[2];
  prepare_buffer(&buf, planes);
  if (sys_calls().ioctl(fd, VIDIOC_QBUF, &buf) != 0) {
    ioctl_error("VIDIOC_QBUF");
    return -1;
  }
  return 0;
}

// Writes get_width() * get_height() * 3 bytes to bgr, rows back to back; 640 x 480 needs 921,600.
// On most failures bgr is left untouched; if only the closing sync or the requeue fails, it has
// been filled although -1 is returned.
int capture_v4l2_rk_aiq_impl::read_frame(uint8_t* bgr) {
  if (fd < 0) return -1;
  SysCalls& sys = sys_calls();
  int r = sys.wait_readable(fd, 2000);
  if (r < 0) {
    std::fprintf(stderr, "select %s failed\n", devpath.c_str());
    return -1;
  }
  if (r == 0) {
    std::fprintf(stderr, "select %s timeout\n", devpath.c_str());
    return -1;
  }

  v4l2_buffer buf;
  v4l2_plane planes[2];
  prepare_buffer(&buf, planes);
  // A failed dequeue leaves the buffer with the driver, so nothing is queued back here.
  if (sys.ioctl(fd, VIDIOC_DQBUF, &buf) != 0) {
    ioctl_error("VIDIOC_DQBUF");
    return -1;
  }

  // From the dequeue on, this function holds the only buffer, so the failure paths before the copy
  // call requeue.
  int status = rga.imcvtcolor_t(src_img, dst_img, RGA_FORMAT_YCrCb_420_SP, RGA_FORMAT_BGR_888, 0, 1);
  if (status != RGA_IM_STATUS_SUCCESS) {
    std::fprintf(stderr, "imcvtcolor failed %d %s\n", status, rga.imStrError_t(status));
    requeue();
    return -1;
  }

  dma_buf_sync sync;
  // The accelerator wrote this memory, so the CPU's view must be made coherent before reading it;
  // the matching END after the copy hands it back to the device.
  sync.flags = DMA_BUF_SYNC_START | DMA_BUF_SYNC_RW;
  if (sys.ioctl(bgr_dmafd, kDmaBufSync, &sync) != 0) {
    int e = errno;
    std::fprintf(stderr, "%s dma_sync_device_to_cpu failed %d %s\n", devpath.c_str(), e,
                 std::strerror(e));
    requeue();
    return -1;
  }

  // Centres the crop: 864 columns cut to 640 start at column 112, which is byte 336 of each
  // 2592-byte row, and 1920 bytes are copied from there.
  int start_row = (cap_height - output_height) / 2;
  int start_col = (cap_width - output_width) / 2;
  const auto* src = static_cast<const uint8_t*>(bgr_data);
  size_t src_stride = static_cast<size_t>(cap_width) * 3;
  size_t row_bytes = static_cast<size_t>(output_width) * 3;
  for (int y = 0; y < output_height; y++) {
    std::memcpy(bgr + y * row_bytes,
                src + (static_cast<size_t>(start_row) + y) * src_stride + start_col * 3, row_bytes);
  }

  int result = 0;
  sync.flags = DMA_BUF_SYNC_END | DMA_BUF_SYNC_RW;
  if (sys.ioctl(bgr_dmafd, kDmaBufSync, &sync) != 0) {
    int e = errno;
    std::fprintf(stderr, "%s dma_sync_cpu_to_device failed %d %s\n", devpath.c_str(), e,
                 std::strerror(e));
    // The failure is remembered rather than returned at once, so that the capture buffer still
    // goes back to the driver.
    result = -1;
  }

  if (sys.ioctl(fd, VIDIOC_QBUF, &buf) != 0) {
    ioctl_error("VIDIOC_QBUF");
    return -1;
  }
  return result;
}

int capture_v4l2_rk_aiq_impl::stop_streaming() {
  if (fd < 0) return -1;
  int type = static_cast<int>(buf_type);
  if (sys_calls().ioctl(fd, VIDIOC_STREAMOFF, &type) != 0) {
    ioctl_error("VIDIOC_STREAMOFF");
    return -1;
  }
  int ret = rkaiq.stop(aiq_ctx, false);
  if (ret != 0) std::fprintf(stderr, "rk_aiq_uapi2_sysctl_stop failed %d\n", ret);
  return 0;
}

// May be called at any stage and repeatedly: each resource is tested, released and marked as gone.
// Accelerator handles go before the mappings and descriptors they were imported from, and the
// lengths are cleared only after munmap has used them. Zeroing the negotiated fields matters too,
// since the next negotiation fills only those that are still zero.
int capture_v4l2_rk_aiq_impl::close() {
  SysCalls& sys = sys_calls();
  if (aiq_ctx) {
    rkaiq.deinit(aiq_ctx);
    aiq_ctx = nullptr;
  }
  if (src_handle) {
    rga.releasebuffer_handle(src_handle);
    src_handle = 0;
  }
  if (dst_handle) {
    rga.releasebuffer_handle(dst_handle);
    dst_handle = 0;
  }
  src_img = rga_buffer_t{};
  dst_img = rga_buffer_t{};
  if (data) {
    sys.munmap(data, data_length);
    data = nullptr;
  }
  data_length = 0;
  if (data_dmafd >= 0) {
    sys.close(data_dmafd);
    data_dmafd = -1;
  }
  if (bgr_data) {
    sys.munmap(bgr_data, bgr_length);
    bgr_data = nullptr;
  }
  bgr_length = 0;
  if (bgr_dmafd >= 0) {
    sys.close(bgr_dmafd);
    bgr_dmafd = -1;
  }
  if (fd >= 0) {
    sys.close(fd);
    fd = -1;
  }
  buf_type = 0;
  cap_pixelformat = 0;
  cap_width = 0;
  cap_height = 0;
  fps_num = 0;
  fps_den = 0;
  output_width = 0;
  output_height = 0;
  return 0;
}

capture_v4l2_rk_aiq::capture_v4l2_rk_aiq() : d(new capture_v4l2_rk_aiq_impl) {}

// The device is closed explicitly because the implementation class has no destructor that would do
// it.
capture_v4l2_rk_aiq::~capture_v4l2_rk_aiq() {
  d->close();
  delete d;
}

// Tells whether open can get past its library checks; it says nothing about a camera being
// attached.
bool capture_v4l2_rk_aiq::supported() { return rkaiq.ready && rga.ready; }

int capture_v4l2_rk_aiq::open(int width, int height, float fps) {
  (void)fps;  // the rate comes from the device
  return d->open(width, height);
}

// Zero before a successful open and after close.
int capture_v4l2_rk_aiq::get_width() const { return d->output_width; }
int capture_v4l2_rk_aiq::get_height() const { return d->output_height; }
float capture_v4l2_rk_aiq::get_fps() const {
  // Inverts the stored interval: 1 / 30 gives 30.0. Without a chosen interval the answer is 0.
  return d->fps_num ? static_cast<float>(d->fps_den) / static_cast<float>(d->fps_num) : 0.f;
}
int capture_v4l2_rk_aiq::start_streaming() { return d->start_streaming(); }
int capture_v4l2_rk_aiq::read_frame(uint8_t* bgr) { return d->read_frame(bgr); }
int capture_v4l2_rk_aiq::stop_streaming() { return d->stop_streaming(); }
int capture_v4l2_rk_aiq::close() { return d->close(); }

// Allocates size bytes from the DMA heap at path and maps them. On success the caller owns both
// results and must munmap addr with the same size and close fd. On failure a negative value is
// returned, neither output is written, and nothing stays open.
int dma_buf_alloc(const char* path, size_t size, int* fd, void** addr) {
  SysCalls& sys = sys_calls();
  int heap = sys.open(path, O_RDWR | O_CLOEXEC);
  if (heap < 0) {
    std::printf("open %s fail!\n", path);
    return heap;
  }
  rk_dma_heap_allocation_data data;
  std::memset(&data, 0, sizeof data);
  data.len = size;
  data.fd_flags = O_RDWR | O_CLOEXEC;
  data.heap_flags = 0;
  int ret = sys.ioctl(heap, kRkDmaHeapAllocBuffer, &data);
  if (ret < 0) {
    std::printf("RK_DMA_HEAP_ALLOC_BUFFER failed\n");
    sys.close(heap);
    return ret;
  }
  int buf_fd = static_cast<int>(data.fd);
  int prot = PROT_READ;
  // The mapping is made writable only if the buffer's descriptor was requested for reading and
  // writing.
  if ((data.fd_flags & O_ACCMODE) == O_RDWR) prot |= PROT_WRITE;
  void* p = sys.mmap(size, prot, MAP_SHARED, buf_fd, 0);
  if (p == MAP_FAILED) {
    // Saved before printing and closing, either of which may change errno, because it becomes the
    // return value.
    int e = errno;
    std::printf("mmap failed: %s\n", std::strerror(e));
    sys.close(buf_fd);
    sys.close(heap);
    return -e;
  }
  // The heap device is needed only for the allocation; the buffer lives on through its own
  // descriptor and mapping.
  sys.close(heap);
  *fd = buf_fd;
  *addr = p;
  return 0;
}

}  // namespace aicam
