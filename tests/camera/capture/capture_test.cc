// The ISP capture back end and the capture front on a supported board (this
// executable runs with ROBOT_FS_ROOT at a board tree holding the ISP and
// accelerator stand-ins), against the fake V4L2 device.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <linux/dma-buf.h>
#include <linux/dma-heap.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "capture_v4l2_rk_aiq.h"
#include "fake_v4l2.h"
#include "isp_standin.h"
#include "sys_calls.h"
#include "videocapture.h"

// The names that setenv() was given while a test watched (this definition
// takes the place of the C library's for the whole executable).
class EnvWrites {
 public:
  // Turning the watch off keeps the names gathered so far, so a test can stop watching right after
  // the call it checks and read the list later.
  void watch(bool on) { watching_ = on; }
  void record(const char* name) {
    // The flag is tested before the lock is taken, so a setenv() call outside a watched stretch
    // costs one atomic read and leaves the list alone.
    if (!watching_) return;
    std::lock_guard<std::mutex> g(lock_);
    names_.emplace_back(name);
  }
  // Returns a copy made under the lock, so the caller can compare it while other threads may still
  // be recording.
  std::vector<std::string> names() {
    std::lock_guard<std::mutex> g(lock_);
    return names_;
  }

 private:
  // Atomic because setenv() can be called from a different thread than the test that switches the
  // watch. Static storage starts zeroed, so a call that runs before env_writes is constructed
  // reads false and does not touch the list.
  std::atomic<bool> watching_{false};
  std::mutex lock_;
  std::vector<std::string> names_;
};
EnvWrites env_writes;

// Must keep the C library's signature, with C linkage and noexcept, or it would clash with the
// declaration in cstdlib instead of replacing the function.
extern "C" int setenv(const char* name, const char* value, int overwrite) noexcept {
  using setenv_fn = int (*)(const char*, const char*, int);
  // RTLD_NEXT looks up the next definition after this executable's own, which is the C library's;
  // a plain lookup would find this function again and recurse without end. The static makes the
  // lookup happen once, on the first call, and its initialisation is thread-safe.
  static const auto libc_setenv = reinterpret_cast<setenv_fn>(dlsym(RTLD_NEXT, "setenv"));
  env_writes.record(name);
  return libc_setenv(name, value, overwrite);
}

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

template <typename Fn>
Fn standin(const char* lib, const char* name) {
  std::string path = aicam::fs_path((std::string("/oem/usr/lib/") + lib).c_str());
  // RTLD_NOLOAD gives a handle only if the library is already in the process. The test thus talks
  // to the same instance, with the same log and counters, that the back end uses, and a library
  // that was never loaded shows up as a failure instead of being loaded here.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(h, nullptr) << path << " is not loaded";
  if (!h) return nullptr;
  auto fn = reinterpret_cast<Fn>(dlsym(h, name));
  // Gives back the reference that dlopen() added. The function pointer stays usable because
  // whoever loaded the library first still holds it.
  dlclose(h);
  return fn;
}

std::string isp_log() { return standin<rkaiq_standin_log_fn>("librkaiq.so", "rkaiq_standin_log")(); }
int isp_live() { return standin<rkaiq_standin_live_fn>("librkaiq.so", "rkaiq_standin_live")(); }
int rga_live() { return standin<rga_standin_live_fn>("librga.so", "rga_standin_live")(); }
void isp_fail(const char* call, int code) {
  standin<rkaiq_standin_fail_fn>("librkaiq.so", "rkaiq_standin_fail")(call, code);
}

// An NV21 frame with smooth gradients and some noise.
std::vector<uint8_t> nv21_fixture(int w, int h) {
  // NV21 has one luma byte per pixel followed by interleaved chroma at a quarter of the pixels,
  // two bytes each: 864 x 480 gives 414720 + 207360 = 622080 bytes.
  std::vector<uint8_t> f(static_cast<size_t>(w) * h * 3 / 2);
  // The fixed seed gives the same frame on each run, so a pixel mismatch can be reproduced.
  std::mt19937 rng(3);
  // Luma depends on both x and y, so a crop taken at the wrong offset gives different pixels. At x
  // = 100, y = 50 the value is 200 plus 0 to 15 of noise; sums above 255 wrap around.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x + 2 * y + rng() % 16) & 0xff);
  // Chroma stays within 96 to 159, close to the neutral value 128.
  for (size_t i = static_cast<size_t>(w) * h; i < f.size(); ++i) f[i] = static_cast<uint8_t>(96 + rng() % 64);
  return f;
}

// The common starting point that the tests alter one field at a time. The main path sits at number
// 2 behind another ISP node, and its name carries a suffix, so the back end has to search by name
// and accept "rkisp_mainpath" followed by more text.
FakeV4L2Script sensor_script() {
  FakeV4L2Script s;
  s.names = {{0, "rkisp_selfpath"}, {2, "rkisp_mainpath_v2"}};
  s.sizes = {continuous_size(320, 240, 2304, 1296)};
  s.intervals = {discrete_interval(1, 30)};
  return s;
}

class IspBackend : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(aicam::capture_v4l2_rk_aiq::supported());
    // Several tests compare the whole ISP log, so calls or injected failures left by an earlier
    // test would break them.
    standin<rkaiq_standin_reset_fn>("librkaiq.so", "rkaiq_standin_reset")();
  }
  // Opens for 640 x 480 and starts streaming, dropping the messages.
  static void open_streaming(aicam::capture_v4l2_rk_aiq& cap) {
    CaptureStderr();
    int opened = cap.open(640, 480, 30);
    // Streaming is not started after a failed open; the -1 merely fills the second result, and the
    // first assertion reports the real cause.
    int started = opened == 0 ? cap.start_streaming() : -1;
    std::string err = GetCapturedStderr();
    ASSERT_EQ(opened, 0) << err;
    ASSERT_EQ(started, 0) << err;
  }
  void expect_released(const FakeV4L2& fake) {
    EXPECT_TRUE(fake.open_fds.empty()) << fake.open_fds.size() << " descriptors left open";
    EXPECT_TRUE(fake.mappings.empty()) << fake.mappings.size() << " mappings left";
    EXPECT_EQ(isp_live(), 0);
    EXPECT_EQ(rga_live(), 0);
  }
};

TEST_F(IspBackend, OpensReadsCroppedFramesAndCloses) {
  FakeV4L2 fake(sensor_script());
  // The frame has the capture size, 864 x 480, not the requested 640 x 480, because the device
  // delivers the uncropped picture.
  fake.script.frame = nv21_fixture(864, 480);
  aicam::capture_v4l2_rk_aiq cap;
  CaptureStderr();
  env_writes.watch(true);
  // The watch covers open() alone, so a recorded name can come from nothing before or after it.
  ASSERT_EQ(cap.open(640, 480, 30), 0);
  env_writes.watch(false);
  std::string err = GetCapturedStderr();
  // The ISP's HDR_MODE was set before main, while the process had one
  // thread; opening (on the camera's thread) writes no environment.
  EXPECT_EQ(env_writes.names(), std::vector<std::string>{});
  ASSERT_NE(std::getenv("HDR_MODE"), nullptr);
  EXPECT_STREQ(std::getenv("HDR_MODE"), "0");
  std::string dev = aicam::fs_path("/dev/video2");
  EXPECT_EQ(fake.device_path, dev);
  EXPECT_NE(err.find("   devpath = " + dev + "\n   driver = rkisp_v6\n   card = rkisp_mainpath\n"
                     "   bus_info = platform:rkisp-vir0\n   version = 20000\n"
                     "   capabilities = 4000001\n   device_caps = 4000001\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("   fmt = Y/CrCb 4:2:0  3132564e\n"
                     "       size = 320 x 240  ~  2304 x 1296\n"
                     "           fps = 1 / 30\n"),
            std::string::npos)
      << err;
  // The sensor's largest size, 2304 x 1296, is 16:9. At 480 rows that shape needs 480 * 16 / 9 =
  // 853.3 columns, which is taken up to 864, a multiple of 16. The caller still sees 640 x 480.
  EXPECT_EQ(fake.set_format.fmt.pix.width, 864u);
  EXPECT_EQ(fake.set_format.fmt.pix.height, 480u);
  EXPECT_EQ(fake.set_format.fmt.pix.pixelformat, static_cast<uint32_t>(V4L2_PIX_FMT_NV21));
  EXPECT_EQ(fake.set_interval.numerator, 1u);
  EXPECT_EQ(fake.set_interval.denominator, 30u);
  EXPECT_EQ(cap.get_width(), 640);
  EXPECT_EQ(cap.get_height(), 480);
  EXPECT_FLOAT_EQ(cap.get_fps(), 30.f);

  ASSERT_EQ(cap.start_streaming(), 0);
  // The filler value makes a pixel that read_frame() left unwritten very likely to differ from the
  // expected picture.
  std::vector<uint8_t> bgr(640 * 480 * 3, 0xee);
  // The second read shows that a buffer and its sync calls are handled correctly more than once;
  // the comparison below uses the picture from that read.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(cap.read_frame(bgr.data()), 0);
  EXPECT_EQ(fake.last_timeout_ms, 2000);
  ASSERT_EQ(fake.sync_flags.size(), 4u);  // each START matched by END
  EXPECT_EQ(fake.sync_flags[0], static_cast<uint64_t>(DMA_BUF_SYNC_START | DMA_BUF_SYNC_RW));
  EXPECT_EQ(fake.sync_flags[1], static_cast<uint64_t>(DMA_BUF_SYNC_END | DMA_BUF_SYNC_RW));

  // Wraps the fixture without copying, as a single-channel image of 720 rows: 480 of luma and 240
  // of chroma. This is the layout cvtColor expects for NV21.
  cv::Mat nv21(480 * 3 / 2, 864, CV_8UC1, fake.script.frame.data());
  cv::Mat full;
  cv::cvtColor(nv21, full, cv::COLOR_YUV2BGR_NV21);
  // The crop is centred: (864 - 640) / 2 = 112 columns are dropped on each side, and no rows,
  // since the heights are equal.
  cv::Mat expected = full(cv::Rect(112, 0, 640, 480)).clone();
  cv::Mat got(480, 640, CV_8UC3, bgr.data());
  // The infinity norm is the largest difference of any byte, so zero means an exact match, with no
  // rounding tolerance.
  EXPECT_EQ(cv::norm(got, expected, cv::NORM_INF), 0.0);

  EXPECT_EQ(cap.stop_streaming(), 0);
  EXPECT_EQ(cap.close(), 0);
  // The log is read after close() so that it includes deinit. Comparing the full text pins the
  // order of calls: both preInit steps come before init, prepare gets the capture size 864 x 480
  // and not the output size, and stop comes before deinit.
  EXPECT_EQ(isp_log(),
            "enumStaticMetasByPhyId 0\n"
            "preInit_devBufCnt m00_b_standin 4-0036,rkraw_rx,2\n"
            "preInit_scene m00_b_standin 4-0036,normal,day\n"
            "init m00_b_standin 4-0036," + aicam::fs_path("/oem/usr/share/iqfiles") + ",null,null\n"
            "prepare 864,480,0\n"
            "start \n"
            "stop false\n"
            "deinit \n");
  expect_released(fake);
  // close() also clears the reported size and rate, so stale values cannot be mistaken for an open
  // camera.
  EXPECT_EQ(cap.get_width(), 0);
  EXPECT_FLOAT_EQ(cap.get_fps(), 0.f);
}

TEST_F(IspBackend, FrameSizeChoices) {
  // Each row gives the sizes a driver offers and a request, then the size set on the device and
  // the size handed to the caller. The two differ when the picture is cropped.
  struct Case {
    const char* what;
    std::vector<v4l2_frmsizeenum> sizes;
    int w, h;            // request
    // With a wider request the width decides: 640 x 240 needs 640 * 9 / 16 = 360 rows. With steps
    // of 24 x 3 the width becomes 672, the first multiple of both 16 and 24 that is not below 640,
    // and the height stays 360. Steps of zero must not cause a division by zero and give the same
    // result as a continuous range.
    uint32_t cw, ch;     // capture size
    // The output never exceeds the capture size: a 640 x 480 request on a 320 x 240 sensor yields
    // 320 x 240. Callers must therefore size their buffer from get_width() and get_height() after
    // open(), not from their request. For discrete sizes the first entry wins, even when a later
    // one matches the request exactly.
    int ow, oh;          // output size
  } cases[] = {
      {"continuous, narrower request", {continuous_size(320, 240, 2304, 1296)}, 640, 480, 864, 480, 640, 480},
      {"continuous, wider request", {continuous_size(320, 240, 2304, 1296)}, 640, 240, 640, 360, 640, 240},
      {"continuous, below the minimum", {continuous_size(1280, 720, 2304, 1296)}, 640, 480, 1280, 720, 640, 480},
      {"discrete, first listed", {discrete_size(1920, 1080), discrete_size(640, 480)}, 640, 480, 1920, 1080, 640, 480},
      {"step-wise 8 x 8", {stepwise_size(320, 240, 2304, 1296, 8, 8)}, 640, 480, 864, 480, 640, 480},
      {"step-wise 24 x 3", {stepwise_size(320, 240, 2304, 1296, 24, 3)}, 640, 480, 864, 480, 640, 480},
      {"step-wise wider, 24 x 3", {stepwise_size(320, 240, 2304, 1296, 24, 3)}, 640, 240, 672, 360, 640, 240},
      {"step-wise zero steps", {stepwise_size(320, 240, 2304, 1296, 0, 0)}, 640, 480, 864, 480, 640, 480},
      {"request larger than the sensor", {discrete_size(320, 240)}, 640, 480, 320, 240, 320, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeV4L2Script s = sensor_script();
    s.sizes = c.sizes;
    // A new fake and a new capture object for each row keep one case's format and descriptors out
    // of the next.
    FakeV4L2 fake(s);
    aicam::capture_v4l2_rk_aiq cap;
    CaptureStderr();
    int ret = cap.open(c.w, c.h, 30);
    std::string err = GetCapturedStderr();
    ASSERT_EQ(ret, 0) << err;
    EXPECT_EQ(fake.set_format.fmt.pix.width, c.cw);
    EXPECT_EQ(fake.set_format.fmt.pix.height, c.ch);
    EXPECT_EQ(cap.get_width(), c.ow);
    EXPECT_EQ(cap.get_height(), c.oh);
    cap.close();
    expect_released(fake);
  }
}

TEST_F(IspBackend, FrameIntervalChoices) {
  struct Case {
    const char* what;
    std::vector<v4l2_frmivalenum> intervals;
    // Whether the driver lets the interval be set. If not, open() still succeeds, S_PARM is not
    // issued and the rate comes from the listed interval, 25 for 1/25.
    bool timeperframe;
    // An interval is seconds per frame, so the rate is den / num. For the range 1/10 to 4/60 a
    // request of 30 fps is too fast; the nearest allowed interval is 4/60, expressed as 2/30,
    // which gives 15 fps.
    uint32_t num, den;  // chosen interval
    const char* line;
  } cases[] = {
      {"discrete, first listed", {discrete_interval(1, 30), discrete_interval(1, 15)}, true, 1, 30,
       "           fps = 1 / 30\n           fps = 1 / 15\n"},
      {"continuous", {continuous_interval(1, 10, 4, 60)}, true, 2, 30,
       "           fps = 1 / 10  ~   4 / 60\n"},
      {"step-wise", {stepwise_interval({1, 10}, {4, 60}, {1, 5})}, true, 2, 30,
       "           fps = 1 / 10  ~   4 / 60  (+1 +5)\n"},
      {"step-wise zero steps", {stepwise_interval({1, 10}, {4, 60}, {0, 0})}, true, 2, 30,
       "           fps = 1 / 10  ~   4 / 60  (+0 +0)\n"},
      {"no interval control", {discrete_interval(1, 25)}, false, 1, 25,
       " does not support changing fps\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeV4L2Script s = sensor_script();
    s.intervals = c.intervals;
    s.timeperframe = c.timeperframe;
    FakeV4L2 fake(s);
    aicam::capture_v4l2_rk_aiq cap;
    CaptureStderr();
    int ret = cap.open(640, 480, 30);
    std::string err = GetCapturedStderr();
    ASSERT_EQ(ret, 0) << err;
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    EXPECT_FLOAT_EQ(cap.get_fps(), static_cast<float>(c.den) / c.num);
    bool set_parm = std::find(fake.calls.begin(), fake.calls.end(), "S_PARM") != fake.calls.end();
    EXPECT_EQ(set_parm, c.timeperframe);
    cap.close();
  }
}

// The device offers just the multi-planar capture type, so the buffer type and the format fields
// must switch to their multi-planar forms while the frames reach the caller as before.
TEST_F(IspBackend, MultiPlanarDevice) {
  FakeV4L2Script s = sensor_script();
  s.capabilities = V4L2_CAP_VIDEO_CAPTURE_MPLANE | V4L2_CAP_STREAMING;
  s.frame = nv21_fixture(864, 480);
  FakeV4L2 fake(s);
  aicam::capture_v4l2_rk_aiq cap;
  open_streaming(cap);
  if (HasFatalFailure()) return;
  EXPECT_EQ(fake.requested_type, static_cast<uint32_t>(V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE));
  // pix and pix_mp share a union in v4l2_format, so the width has to be read through the member
  // that belongs to the buffer type in use.
  EXPECT_EQ(fake.set_format.fmt.pix_mp.width, 864u);
  std::vector<uint8_t> bgr(640 * 480 * 3);
  EXPECT_EQ(cap.read_frame(bgr.data()), 0);
  cap.stop_streaming();
  cap.close();
  expect_released(fake);
}

// Walks open() from finding the device to allocating the conversion buffer and breaks one step per
// row. Later rows have more to undo, so a new step in open() needs a row here as well as its own
// cleanup.
TEST_F(IspBackend, EachOpenFailureIsReportedAndReleasesEverything) {
  const std::string dev = aicam::fs_path("/dev/video2");
  const std::string heap = aicam::fs_path("/dev/rk_dma_heap/rk-dma-heap-cma");
  struct Case {
    const char* what;
    // A plain function pointer, which works because the lambdas capture nothing. Null leaves the
    // script as it is, for rows that fail an ISP call instead.
    void (*script)(FakeV4L2Script&);
    const char* isp_call;  // ISP call to fail, or null
    int isp_code;
    // Text that standard error must end with, as open() may already have printed device details by
    // then. In the heap rows, 1244160 is 864 * 480 * 3: the conversion buffer holds the full
    // capture picture in BGR, before cropping.
    std::string err;       // expected in standard error
    std::string out;       // expected in standard output
  } cases[] = {
      {"no main path", [](FakeV4L2Script& s) { s.names = {{0, "rkisp_selfpath"}, {1, "rkisp_mainpat"}}; },
       nullptr, 0, "cannot find v4l device with name rkisp_mainpath\n", ""},
      {"device busy", [](FakeV4L2Script& s) { s.fail_device_open = true; }, nullptr, 0,
       "open " + dev + " failed 16 Device or resource busy\n", ""},
      {"QUERYCAP", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_QUERYCAP] = EIO; }, nullptr, 0,
       dev + " ioctl VIDIOC_QUERYCAP failed 5 Input/output error\n", ""},
      {"not capture", [](FakeV4L2Script& s) { s.capabilities = V4L2_CAP_STREAMING; }, nullptr, 0,
       dev + " is not V4L2_CAP_VIDEO_CAPTURE or V4L2_CAP_VIDEO_CAPTURE_MPLANE\n", ""},
      {"not streaming", [](FakeV4L2Script& s) { s.capabilities = V4L2_CAP_VIDEO_CAPTURE; }, nullptr, 0,
       dev + " is not V4L2_CAP_STREAMING\n", ""},
      {"ENUM_FMT", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_ENUM_FMT] = EIO; }, nullptr, 0,
       dev + " ioctl VIDIOC_ENUM_FMT failed 5 Input/output error\n", ""},
      {"ENUM_FRAMESIZES", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_ENUM_FRAMESIZES] = EIO; }, nullptr, 0,
       dev + " ioctl VIDIOC_ENUM_FRAMESIZES failed 5 Input/output error\n", ""},
      {"ENUM_FRAMEINTERVALS", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_ENUM_FRAMEINTERVALS] = EIO; },
       nullptr, 0, dev + " ioctl VIDIOC_ENUM_FRAMEINTERVALS failed 5 Input/output error\n", ""},
      {"no NV21", [](FakeV4L2Script& s) { s.formats = {{V4L2_PIX_FMT_NV12, "NV12"}}; }, nullptr, 0,
       dev + " no supported pixel format or size\n", ""},
      {"compressed NV21 skipped",
       [](FakeV4L2Script& s) { s.formats = {{V4L2_PIX_FMT_NV21, "odd", V4L2_FMT_FLAG_COMPRESSED}}; },
       nullptr, 0, dev + " no supported pixel format or size\n", ""},
      {"no sizes", [](FakeV4L2Script& s) { s.sizes.clear(); }, nullptr, 0,
       dev + " no supported pixel format or size\n", ""},
      {"sensor query", nullptr, "enumStaticMetasByPhyId", -1,
       "ERROR: aiq_static_info.sensor_info.phyId is 0\n", ""},
      {"preInit_scene", nullptr, "preInit_scene", -1,
       "rk_aiq_uapi2_sysctl_preInit_scene m00_b_standin 4-0036 failed -1\n", ""},
      {"init", nullptr, "init", -1, "rk_aiq_uapi2_sysctl_init m00_b_standin 4-0036 failed\n", ""},
      {"prepare", nullptr, "prepare", -2, "rk_aiq_uapi2_sysctl_prepare failed -2\n", ""},
      {"S_FMT", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_S_FMT] = EINVAL; }, nullptr, 0,
       dev + " ioctl VIDIOC_S_FMT failed 22 Invalid argument\n", ""},
      {"G_FMT", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_G_FMT] = EINVAL; }, nullptr, 0,
       dev + " ioctl VIDIOC_G_FMT failed 22 Invalid argument\n", ""},
      {"G_PARM", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_G_PARM] = EIO; }, nullptr, 0,
       dev + " ioctl VIDIOC_G_PARM failed 5 Input/output error\n", ""},
      {"S_PARM", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_S_PARM] = EBUSY; }, nullptr, 0,
       dev + " ioctl VIDIOC_S_PARM failed 16 Device or resource busy\n", ""},
      {"REQBUFS", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_REQBUFS] = ENOMEM; }, nullptr, 0,
       dev + " ioctl VIDIOC_REQBUFS failed 12 Cannot allocate memory\n", ""},
      {"QUERYBUF", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_QUERYBUF] = EINVAL; }, nullptr, 0,
       dev + " ioctl VIDIOC_QUERYBUF failed 22 Invalid argument\n", ""},
      {"mmap", [](FakeV4L2Script& s) { s.fail_mmap_device = true; }, nullptr, 0,
       dev + " mmap failed 12 Cannot allocate memory\n", ""},
      {"EXPBUF", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_EXPBUF] = EINVAL; }, nullptr, 0,
       dev + " ioctl VIDIOC_EXPBUF failed\n", ""},
      {"QBUF", [](FakeV4L2Script& s) { s.fail_ioctl[VIDIOC_QBUF] = EINVAL; }, nullptr, 0,
       dev + " ioctl VIDIOC_QBUF failed\n", ""},
      {"heap open", [](FakeV4L2Script& s) { s.fail_heap_open = true; }, nullptr, 0,
       "dma_buf_alloc 1244160 failed\n", "open " + heap + " fail!\n"},
      {"heap allocation", [](FakeV4L2Script& s) { s.fail_heap_alloc = true; }, nullptr, 0,
       "dma_buf_alloc 1244160 failed\n", "RK_DMA_HEAP_ALLOC_BUFFER failed\n"},
      {"heap mapping", [](FakeV4L2Script& s) { s.fail_heap_mmap = true; }, nullptr, 0,
       "dma_buf_alloc 1244160 failed\n", "mmap failed: Cannot allocate memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeV4L2Script s = sensor_script();
    if (c.script) c.script(s);
    FakeV4L2 fake(s);
    // Armed before open(), since the ISP calls in these rows happen inside it.
    if (c.isp_call) isp_fail(c.isp_call, c.isp_code);
    aicam::capture_v4l2_rk_aiq cap;
    // Both streams are captured because the heap allocator reports its cause on standard output
    // while the back end reports on standard error.
    CaptureStdout();
    CaptureStderr();
    int ret = cap.open(640, 480, 30);
    std::string err = GetCapturedStderr();
    std::string out = GetCapturedStdout();
    EXPECT_EQ(ret, -1);
    // Guards the subtraction below: with a shorter output the unsigned difference would wrap and
    // substr() would throw instead of showing the text.
    ASSERT_GE(err.size(), c.err.size()) << err;
    EXPECT_EQ(err.substr(err.size() - c.err.size()), c.err) << err;
    EXPECT_EQ(out, c.out);
    // Checked while cap still exists and without calling close(), so it proves that the failed
    // open() cleaned up by itself, not the destructor.
    expect_released(fake);
    EXPECT_EQ(cap.get_width(), 0);
    // Clears the log and any injected failure before the next row; SetUp() runs once per test, not
    // once per row.
    standin<rkaiq_standin_reset_fn>("librkaiq.so", "rkaiq_standin_reset")();
  }
}

TEST_F(IspBackend, SensorQueryFailureAsksForTheBoundSensor) {
  FakeV4L2 fake(sensor_script());
  isp_fail("enumStaticMetasByPhyId", -1);
  aicam::capture_v4l2_rk_aiq cap;
  CaptureStderr();
  EXPECT_EQ(cap.open(640, 480, 30), -1);
  GetCapturedStderr();
  // The exact log shows that the query for the bound sensor follows the failed one and that
  // nothing after it, such as preInit or init, is reached.
  EXPECT_EQ(isp_log(), "enumStaticMetasByPhyId 0\ngetBindedSnsEntNmByVd " +
                           aicam::fs_path("/dev/video11") + "\n");

  standin<rkaiq_standin_set_phy_id_fn>("librkaiq.so", "rkaiq_standin_set_phy_id")(-1);
  CaptureStderr();
  // The same object is opened again after a failure, so a failed open() must leave it ready for
  // another try.
  EXPECT_EQ(cap.open(640, 480, 30), -1);
  EXPECT_NE(GetCapturedStderr().find("ERROR: aiq_static_info.sensor_info.phyId is -1\n"),
            std::string::npos);
  expect_released(fake);
}

TEST_F(IspBackend, DriverWithoutStreamParametersStillOpens) {
  FakeV4L2Script s = sensor_script();
  // ENOTTY means that the driver does not know the request, so open() treats the rate as fixed and
  // carries on. Another error, such as EIO in the table of open failures, makes open() fail.
  s.fail_ioctl[VIDIOC_G_PARM] = ENOTTY;
  FakeV4L2 fake(s);
  aicam::capture_v4l2_rk_aiq cap;
  CaptureStderr();
  EXPECT_EQ(cap.open(640, 480, 30), 0);
  EXPECT_NE(GetCapturedStderr().find(aicam::fs_path("/dev/video2") + " does not support changing fps\n"),
            std::string::npos);
}

TEST_F(IspBackend, ReadFailuresAndRecovery) {
  const std::string dev = aicam::fs_path("/dev/video2");
  FakeV4L2Script s = sensor_script();
  s.frame = nv21_fixture(864, 480);
  FakeV4L2 fake(s);
  aicam::capture_v4l2_rk_aiq cap;
  open_streaming(cap);
  if (HasFatalFailure()) return;
  std::vector<uint8_t> bgr(640 * 480 * 3);
  // Runs one read with its messages captured, so each step below can compare the exact text. The
  // buffer is shared, as these steps check results and messages, not pixels.
  auto read = [&](std::string* err) {
    CaptureStderr();
    int r = cap.read_frame(bgr.data());
    *err = GetCapturedStderr();
    return r;
  };
  std::string err;

  // The script is changed on the live fake while the stream runs. A wait result of 0 stands for a
  // timeout, -1 for a failed wait and 1 for a frame that is ready.
  fake.script.wait_result = 0;
  EXPECT_EQ(read(&err), -1);
  EXPECT_EQ(err, "select " + dev + " timeout\n");
  EXPECT_EQ(fake.last_timeout_ms, 2000);
  fake.script.wait_result = -1;
  EXPECT_EQ(read(&err), -1);
  EXPECT_EQ(err, "select " + dev + " failed\n");
  // Must be restored by hand, or the reads below would stop at the wait and not reach the step
  // they are meant to break.
  fake.script.wait_result = 1;

  // An injected ioctl failure is used up by one call: the entry is not cleared here, yet later
  // reads are expected to get past VIDIOC_DQBUF.
  fake.script.fail_ioctl[VIDIOC_DQBUF] = EIO;
  EXPECT_EQ(read(&err), -1);
  EXPECT_EQ(err, dev + " ioctl VIDIOC_DQBUF failed 5 Input/output error\n");

  // A failed conversion or sync hands the buffer back, so the next read works.
  standin<rga_standin_fail_next_fn>("librga.so", "rga_standin_fail_next")(-1);
  EXPECT_EQ(read(&err), -1);
  EXPECT_EQ(err, "imcvtcolor failed -1 injected failure\n");
  EXPECT_EQ(read(&err), 0) << err;

  fake.script.fail_ioctl[DMA_BUF_IOCTL_SYNC] = EIO;
  EXPECT_EQ(read(&err), -1);
  EXPECT_EQ(err, dev + " dma_sync_device_to_cpu failed 5 Input/output error\n");
  // The second read succeeds without restarting the stream, so one failed sync does not cost the
  // caller the session.
  EXPECT_EQ(read(&err), 0) << err;

  // A frame that was converted but whose buffer cannot be queued again still counts as a failed
  // read.
  fake.script.fail_ioctl[VIDIOC_QBUF] = EIO;
  EXPECT_EQ(read(&err), -1);
  EXPECT_EQ(err, dev + " ioctl VIDIOC_QBUF failed 5 Input/output error\n");

  fake.script.fail_ioctl[VIDIOC_STREAMOFF] = EIO;
  CaptureStderr();
  EXPECT_EQ(cap.stop_streaming(), -1);
  EXPECT_EQ(GetCapturedStderr(), dev + " ioctl VIDIOC_STREAMOFF failed 5 Input/output error\n");
  EXPECT_EQ(isp_log().find("stop"), std::string::npos);  // the ISP keeps running
  // The stream was not stopped cleanly, yet close() must still release the buffers, descriptors
  // and ISP context.
  cap.close();
  expect_released(fake);
}

// Failures of the ISP's start and stop are printed but do not change the results, whereas a failed
// VIDIOC_STREAMON makes start_streaming() return -1. The object is also started a second time
// after a stop.
TEST_F(IspBackend, IspStartFailureIsOnlyReported) {
  FakeV4L2 fake(sensor_script());
  aicam::capture_v4l2_rk_aiq cap;
  CaptureStderr();
  ASSERT_EQ(cap.open(640, 480, 30), 0);
  GetCapturedStderr();
  isp_fail("start", -3);
  isp_fail("stop", -4);
  CaptureStderr();
  EXPECT_EQ(cap.start_streaming(), 0);
  EXPECT_EQ(cap.stop_streaming(), 0);
  EXPECT_EQ(GetCapturedStderr(),
            "rk_aiq_uapi2_sysctl_start failed -3\nrk_aiq_uapi2_sysctl_stop failed -4\n");
  fake.script.fail_ioctl[VIDIOC_STREAMON] = EIO;
  CaptureStderr();
  EXPECT_EQ(cap.start_streaming(), -1);
  EXPECT_NE(GetCapturedStderr().find("ioctl VIDIOC_STREAMON failed 5"), std::string::npos);
}

TEST_F(IspBackend, DmaBufAllocMapsAZeroedBuffer) {
  FakeV4L2 fake(sensor_script());
  std::string heap = aicam::fs_path("/dev/rk_dma_heap/rk-dma-heap-cma");
  int fd = -1;
  void* addr = nullptr;
  ASSERT_EQ(aicam::dma_buf_alloc(heap.c_str(), 4096, &fd, &addr), 0);
  EXPECT_GE(fd, 0);
  // The one descriptor left is the buffer's own. It and the mapping belong to the caller, who has
  // to unmap and close them, as done below.
  EXPECT_EQ(fake.open_fds.size(), 1u);  // the heap device is closed again
  // Writing the last byte shows that the mapping spans the full length asked for.
  static_cast<uint8_t*>(addr)[4095] = 1;  // mapped writable
  fake.munmap(addr, 4096);
  fake.close(fd);

  CaptureStdout();
  EXPECT_LT(aicam::dma_buf_alloc("/nonexistent/heap", 16, &fd, &addr), 0);
  EXPECT_EQ(GetCapturedStdout(), "open /nonexistent/heap fail!\n");
}

// The capture front picks the ISP back end on this board.
TEST_F(IspBackend, FrontUsesTheIspBackend) {
  FakeV4L2 fake(sensor_script());
  fake.script.frame = nv21_fixture(864, 480);
  aicam::VideoCapture cap;
  // Properties 3, 4 and 5 are width, height and frame rate, numbered as in OpenCV. The fraction is
  // cut off, not rounded: 640.9 is kept as 640, and get() returns it before the camera is open.
  EXPECT_TRUE(cap.set(3, 640.9));
  EXPECT_TRUE(cap.set(4, 480));
  EXPECT_EQ(cap.get(3), 640);
  CaptureStderr();
  ASSERT_TRUE(cap.open(0));
  GetCapturedStderr();
  EXPECT_TRUE(cap.isOpened());
  EXPECT_EQ(cap.get(3), 640);
  EXPECT_EQ(cap.get(4), 480);
  // No rate was requested, so this is the front's own choice as granted by the device, whose
  // script offers 1/30.
  EXPECT_EQ(cap.get(5), 30);
  cv::Mat frame;
  // No separate start call is needed; the front delivers a frame straight after open() and sizes
  // the empty Mat itself.
  cap >> frame;
  EXPECT_EQ(frame.cols, 640);
  EXPECT_EQ(frame.rows, 480);
  EXPECT_EQ(frame.type(), CV_8UC3);
  cap.release();
  EXPECT_FALSE(cap.isOpened());
  expect_released(fake);
}

}  // namespace
