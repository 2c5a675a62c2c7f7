#include "capture_plain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "sys_calls.h"

namespace aicam {

namespace {

// Largest image file of a sequence that is read.
const off_t kMaxImageFileBytes = 64 << 20;

// What a path names, looked at without opening it: opening a FIFO or a
// socket for reading can block for good.
bool stat_is(const std::string& path, mode_t type) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// True when `pattern` holds exactly one "%d" or "%0<width>d" and no other
// '%': the name pattern of an image sequence.
bool is_sequence_pattern(const std::string& pattern) {
  int conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    size_t j = i + 1;
    while (j < pattern.size() && j - i <= 3 && std::isdigit(static_cast<unsigned char>(pattern[j])))
      ++j;
    if (j >= pattern.size() || pattern[j] != 'd') return false;
    ++conversions;
    i = j;
  }
  return conversions == 1;
}

// Reads and decodes one image file without ever blocking: the file is
// opened non-blocking and used only when it is a regular file.
bool read_image_file(const std::string& path, cv::Mat* image) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  std::vector<uint8_t> data;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            st.st_size <= kMaxImageFileBytes;
  if (ok) {
    data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
      ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ok = got == data.size();
  }
  ::close(fd);
  if (!ok) return false;
  *image = cv::imdecode(data, cv::IMREAD_COLOR);
  return !image->empty();
}

}  // namespace

std::string capture_plain::sequence_file(int index) const {
  std::vector<char> name(source_.size() + 16);
  std::snprintf(name.data(), name.size(), source_.c_str(), index);
  return name.data();
}

bool capture_plain::read_source(cv::Mat* image) {
  if (sequence_) {
    if (read_image_file(sequence_file(next_index_), image)) {
      ++next_index_;
      return true;
    }
    // Past the last image: start the sequence again.
    next_index_ = first_index_;
    if (!read_image_file(sequence_file(next_index_), image)) return false;
    ++next_index_;
    return true;
  }
  if (cap_.read(*image) && !image->empty()) return true;
  if (!from_file_) return false;
  // Play the file again: rewind, or open it anew where it cannot seek.
  if (cap_.set(cv::CAP_PROP_POS_FRAMES, 0) && cap_.read(*image) && !image->empty()) return true;
  return stat_is(source_, S_IFREG) && cap_.open(source_, cv::CAP_ANY) && cap_.read(*image) &&
         !image->empty();
}

int capture_plain::open(int width, int height, float fps) {
  close();
  const char* source = std::getenv("ROBOT_CAMERA_SOURCE");
  bool ok = false;
  try {
    if (source && *source) {
      // A video file or an image sequence; nothing else is opened.
      from_file_ = true;
      source_ = source;
      sequence_ = is_sequence_pattern(source_);
      if (sequence_) {
        // The sequence starts at image 0 or 1.
        for (first_index_ = 0; first_index_ <= 1 && !ok; ++first_index_)
          ok = read_image_file(sequence_file(first_index_), &frame_);
        --first_index_;
        next_index_ = first_index_;
        if (ok) {
          width_ = frame_.cols;
          height_ = frame_.rows;
          fps_ = fps;
          return 0;
        }
      } else if (stat_is(source_, S_IFREG)) {
        ok = cap_.open(source_, cv::CAP_ANY);
      }
    } else {
      from_file_ = false;
      // A camera is a character device (opened non-blocking by OpenCV).
      std::string device = fs_path("/dev/video0");
      ok = stat_is(device, S_IFCHR) && cap_.open(device, cv::CAP_V4L2);
      if (ok) {
        cap_.set(cv::CAP_PROP_FRAME_WIDTH, width);
        cap_.set(cv::CAP_PROP_FRAME_HEIGHT, height);
        cap_.set(cv::CAP_PROP_FPS, fps);
      }
    }
  } catch (const cv::Exception&) {
    ok = false;
  }
  if (!ok || !cap_.isOpened()) {
    close();
    return -1;
  }
  int w = static_cast<int>(cap_.get(cv::CAP_PROP_FRAME_WIDTH));
  int h = static_cast<int>(cap_.get(cv::CAP_PROP_FRAME_HEIGHT));
  double f = cap_.get(cv::CAP_PROP_FPS);
  width_ = w > 0 ? w : width;
  height_ = h > 0 ? h : height;
  fps_ = f > 0 ? static_cast<float>(f) : fps;
  return 0;
}

int capture_plain::start_streaming() { return cap_.isOpened() || sequence_ ? 0 : -1; }

int capture_plain::read_frame(uint8_t* bgr) {
  if ((!cap_.isOpened() && !sequence_) || width_ <= 0 || height_ <= 0) return -1;
  try {
    if (!read_source(&frame_)) {
      std::fprintf(stderr, "camera read failed\n");
      return -1;
    }
    cv::Mat out(height_, width_, CV_8UC3, bgr);
    cv::Mat colour;
    if (frame_.depth() != CV_8U) {
      std::fprintf(stderr, "camera frame is not 8-bit\n");
      return -1;
    }
    switch (frame_.channels()) {
      case 1: cv::cvtColor(frame_, colour, cv::COLOR_GRAY2BGR); break;
      case 4: cv::cvtColor(frame_, colour, cv::COLOR_BGRA2BGR); break;
      case 3: colour = frame_; break;
      default: std::fprintf(stderr, "camera frame has %d channels\n", frame_.channels()); return -1;
    }
    if (colour.cols == width_ && colour.rows == height_)
      colour.copyTo(out);
    else
      cv::resize(colour, out, out.size(), 0, 0, cv::INTER_LINEAR);
  } catch (const cv::Exception& e) {
    std::fprintf(stderr, "camera read failed: %s\n", e.what());
    return -1;
  }
  return 0;
}

int capture_plain::stop_streaming() { return 0; }

int capture_plain::close() {
  cap_.release();
  frame_.release();
  from_file_ = sequence_ = false;
  first_index_ = next_index_ = 0;
  width_ = height_ = 0;
  fps_ = 0;
  return 0;
}

}  // namespace aicam
