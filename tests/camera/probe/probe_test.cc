// Board probe and library loading, each case in a fresh process of the
// probe tool with its own ROBOT_FS_ROOT.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The two streams of one run, kept apart because the result line goes to stdout and the banner to
// stderr.
struct ProbeRun {
  std::string out;
  std::string err;
};

class ProbeRoot {
 public:
  // model: the device-tree model file's content, or null for no file.
  ProbeRoot(const char* model, size_t model_size, const std::string& libs_from) {
    // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/camera_probe_XXXXXX";
    root_ = mkdtemp(tmpl);
    std::system(("mkdir -p '" + root_ + "/proc/device-tree' '" + root_ + "/oem/usr/lib'").c_str());
    if (model) {
      // The size is passed on its own because the content may hold a NUL, as in the 18-byte table
      // entry. The temporary stream closes at the end of the statement, before the tool can run.
      std::ofstream(root_ + "/proc/device-tree/model", std::ios::binary)
          .write(model, static_cast<std::streamsize>(model_size));
    }
    for (const char* lib : {"librkaiq.so", "librga.so"}) {
      std::string src = libs_from + "/oem/usr/lib/" + lib;
      std::string dst = root_ + "/oem/usr/lib/" + lib;
      EXPECT_EQ(symlink(src.c_str(), dst.c_str()), 0);
    }
  }
  ~ProbeRoot() { std::system(("rm -rf '" + root_ + "'").c_str()); }
  ProbeRun run() const {
    std::string err_file = root_ + "/stderr.txt";
    // The variable is set for the child alone, so this process keeps its own environment.
    std::string cmd = "ROBOT_FS_ROOT='" + root_ + "' '" CAMERA_PROBE_TOOL "' 2>'" + err_file + "'";
    ProbeRun r;
    FILE* p = popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr);
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p)) r.out += buf;
    if (p) {
      // pclose waits for the tool to exit, so its stderr file is complete when it is read below.
      EXPECT_EQ(pclose(p), 0);
    }
    std::ifstream e(err_file);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return r;
  }

 private:
  std::string root_;
};

const char kBanner[] = "Brisolt MIPI CSI camera with v4l2 rkaiq\n";

TEST(BoardProbe, ModelTable) {
  struct Case {
    const char* what;
    std::string model;  // "<none>": no file
    bool supported;
  } cases[] = {
      {"Luckfox with more text", "Luckfox Pico Mini B\n", true},
      {"Luckfox prefix exactly", "Luckfox Pico", true},
      {"Luckfox first word only", "Luckfox\n", false},
      {"Orvandale with more text", "Orvandale Board 2\n", true},
      {"Orvandale exactly", "Orvandale", true},
      {"Orvandale cut short", "Orvandal\n", false},
      {"Lockzhiner with more text", "LockzhinerVisionModule RV1106\n", true},
      {"Lockzhiner first word only", "Lockzhiner\n", false},
      {"device-tree string ending in NUL", std::string("Luckfox Pico Plus\0", 18), true},
      {"leading blank", " Luckfox Pico Mini\n", false},
      {"other board", "Raspberry Pi 4 Model B\n", false},
      {"only the first line counts", "Other\nLuckfox Pico\n", false},
      {"empty file", "", false},
      {"missing file", "<none>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null pointer means no file at all. The empty-file case passes a valid pointer with size 0
    // and still creates one.
    bool none = c.model == "<none>";
    ProbeRoot root(none ? nullptr : c.model.data(), c.model.size(), CAMERA_BOARD_ROOT);
    ProbeRun r = root.run();
    if (c.supported) {
      EXPECT_EQ(r.out, "model=1 supported=1 rkaiq=1 rga=1\n");
      EXPECT_EQ(r.err, kBanner);  // printed once
    } else {
      // The stand-in libraries are present but never opened.
      EXPECT_EQ(r.out, "model=0 supported=0 rkaiq=0 rga=0\n");
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(BoardProbe, LibraryMissingASymbolIsNotLoaded) {
  // The text is 20 bytes long with its newline. The board is still recognised and librga.so stays
  // loaded, but without librkaiq.so the camera counts as unsupported.
  ProbeRoot root("Luckfox Pico Mini B\n", 20, CAMERA_BOARD_PARTIAL_ROOT);
  ProbeRun r = root.run();
  EXPECT_EQ(r.out, "model=1 supported=0 rkaiq=0 rga=1\n");
  EXPECT_EQ(r.err, kBanner);
}

}  // namespace
