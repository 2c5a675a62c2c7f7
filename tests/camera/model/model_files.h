// Model files for the NPU runtime stand-in, written into a temporary folder.
#ifndef TESTS_CAMERA_MODEL_FILES_H
#define TESTS_CAMERA_MODEL_FILES_H

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/camera_test_XXXXXX";
    const char* d = mkdtemp(tmpl);
    path_ = d ? d : "";
  }
  ~TempDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& path() const { return path_; }
  std::string write(const std::string& name, const std::string& text) const {
    std::string p = path_ + "/" + name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

 private:
  std::string path_;
};

// The camera model's tensors: one 640 x 640 x 3 input, three outputs with
// scale 1/256 and zero point -128.
inline std::string camera_model_tensors() {
  return "input images 1,640,640,3 INT8 NHWC AFFINE -128 0.003921569\n"
         "output out0 1,80,80,255 INT8 NHWC AFFINE -128 0.00390625\n"
         "output out1 1,40,40,255 INT8 NHWC AFFINE -128 0.00390625\n"
         "output out2 1,20,20,255 INT8 NHWC AFFINE -128 0.00390625\n"
         "fill -128\n";
}

#endif
