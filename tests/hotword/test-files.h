// Scratch files for the engine tests.
#ifndef TESTS_HOTWORD_TEST_FILES_H_
#define TESTS_HOTWORD_TEST_FILES_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace harklo {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents.
class TempDir {
 public:
  TempDir() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base ? base : "/tmp") + "/harklo-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer;
    // afterwards tmpl holds the real name.
    if (mkdtemp(&tmpl[0]) == nullptr) {
      throw std::runtime_error("cannot make a directory from " + tmpl);
    }
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the same directory a second time, while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Only joins the path; nothing is created on disk.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that cannot be opened gives an empty string, just like an empty file.
inline std::string ReadAll(const std::string& path) {
  std::ifstream is(path, std::ios::binary);
  std::ostringstream os;
  os << is.rdbuf();
  return os.str();
}

// Replaces existing contents; the stream's destructor flushes and closes before the return, so a
// reader can open the path next.
inline void WriteAll(const std::string& path, const std::string& data) {
  std::ofstream os(path, std::ios::binary);
  os << data;
}

}  // namespace harklo

#endif  // TESTS_HOTWORD_TEST_FILES_H_
