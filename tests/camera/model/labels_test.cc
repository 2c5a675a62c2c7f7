/*
 * Checks how class names get from a text file into an array of C strings, first through readLines
 * on small temporary files, then through loadLabelName on a missing path, and last through
 * init_post_process and the lookup by class number. Labels owns the strings that are read and
 * frees them when each case ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model_files.h"
#include "postprocess.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Entries start as null, so the destructor can free the whole array however few lines were read.
// Filled entries must come from malloc.
struct Labels {
  char* lines[OBJ_CLASS_NUM] = {};
  ~Labels() {
    for (char* l : lines) std::free(l);
  }
};

std::vector<std::string> as_texts(const Labels& l) {
  std::vector<std::string> out;
  // Null becomes a visible marker, which keeps an unfilled entry distinct from an empty line and
  // avoids building a std::string from a null pointer.
  for (char* s : l.lines) out.push_back(s ? s : "<null>");
  return out;
}

TEST(Labels, FileCases) {
  std::string many;
  // Lines c0 to c84 are five more than the array holds, so reading must stop after c79.
  for (int i = 0; i < 85; ++i) many += "c" + std::to_string(i) + "\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> first;  // expected leading entries
    int count;                       // lines read
  } cases[] = {
      {"CRLF lines", "person\r\nbicycle\r\n", {"person\r", "bicycle\r", "<null>"}, 2},
      {"last line without newline", "a\nb", {"a", "b", "<null>"}, 2},
      {"empty line in the middle", "a\n\nc\n", {"a", "", "c", "<null>"}, 3},
      {"empty file", "", {"<null>"}, 0},
      {"more than 80 lines", many, {"c0", "c1"}, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir.write("labels.txt", c.text);
    Labels l;
    EXPECT_EQ(readLines(path.c_str(), l.lines, OBJ_CLASS_NUM), c.count);
    std::vector<std::string> got = as_texts(l);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(got[i], c.first[i]) << i;
    if (c.count == 80) {
      EXPECT_EQ(got[79], "c79");
    }
  }
}

TEST(Labels, LongLineIsReadWhole) {
  TempDir dir;
  std::string long_line(5000, 'x');
  std::string path = dir.write("labels.txt", long_line + "\nshort\n");
  Labels l;
  // A count of 2 shows that the 5000 characters were not split into several entries.
  EXPECT_EQ(readLines(path.c_str(), l.lines, OBJ_CLASS_NUM), 2);
  EXPECT_EQ(std::string(l.lines[0]), long_line);
}

TEST(Labels, MissingFileLeavesEveryClassNull) {
  TempDir dir;
  std::string path = dir.path() + "/none.txt";
  Labels l;
  CaptureStdout();
  EXPECT_EQ(loadLabelName(path.c_str(), l.lines), 0);
  EXPECT_EQ(GetCapturedStdout(), "load lable " + path + "\nOpen " + path + " fail!\n");
  for (char* s : l.lines) EXPECT_EQ(s, nullptr);
}

// Runs in the robot's working directory (runtime/), as the camera does.
TEST(Labels, InitLoadsTheEightyCocoNames) {
  CaptureStdout();
  EXPECT_EQ(init_post_process(), 0);
  EXPECT_EQ(GetCapturedStdout(), "load lable ./model/coco_80_labels_list.txt\n");
  EXPECT_STREQ(coco_cls_to_name(0), "person");
  EXPECT_STREQ(coco_cls_to_name(16), "dog");
  EXPECT_STREQ(coco_cls_to_name(79), "toothbrush");
  // Valid numbers run from 0 to 79, so 80 and -1 test both edges.
  EXPECT_STREQ(coco_cls_to_name(80), "null");
  EXPECT_STREQ(coco_cls_to_name(-1), "null");
  deinit_post_process();
  EXPECT_STREQ(coco_cls_to_name(0), "null");
}

}  // namespace
