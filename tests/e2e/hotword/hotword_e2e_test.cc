// The robot's own hotword files through the plain functions, in the chat
// client's call order, on held-out synthetic recordings.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harklo-detect-api.h"

namespace {

// Both paths are relative, so the tests must be started from the directory that holds third_party.
const char kResource[] = "third_party/harklo/resources/common.res";
const char kModel[] = "third_party/harklo/resources/models/tovi.pmdl";
// A detection is made once the word's last frames have passed the feature
// network's right context and the detector: it may come this long after
// the word.
const int kLookAhead = 16000 / 4;

// One manifest line with its audio. The spans are start and end sample positions of the spoken
// words; they stay empty when the line carries no number pairs. The kind "word" marks recordings
// that must wake the detector, and any other kind must not.
struct Recording {
  std::string kind;
  std::string path;
  std::vector<std::pair<int, int>> spans;
  std::vector<int16_t> samples;
};

class HotwordE2e : public ::testing::Test {
 protected:
  // Runs once for the suite, so the tests share the recordings and only read them. Each manifest
  // line gives a kind, a file name and then start and end pairs; the pair loop ends where the
  // numbers run out.
  static void SetUpTestSuite() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/hwe2e-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = new std::string(pattern);
    const std::string cmd = std::string("/usr/bin/python3 ") + HOTWORD_E2E_SCRIPT + " " + *dir_;
    ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
    std::ifstream manifest(*dir_ + "/manifest.txt");
    std::string line;
    recordings_ = new std::vector<Recording>();
    while (std::getline(manifest, line)) {
      std::istringstream is(line);
      Recording r;
      std::string name;
      is >> r.kind >> name;
      r.path = *dir_ + "/" + name;
      int a = 0;
      int b = 0;
      while (is >> a >> b) r.spans.emplace_back(a, b);
      std::ifstream raw(r.path, std::ios::binary);
      std::vector<char> bytes((std::istreambuf_iterator<char>(raw)),
                              std::istreambuf_iterator<char>());
      // Two bytes make one sample. An odd last byte is dropped, because the copy below is limited
      // to whole samples.
      r.samples.resize(bytes.size() / 2);
      std::memcpy(r.samples.data(), bytes.data(), r.samples.size() * 2);
      recordings_->push_back(r);
    }
    ASSERT_GE(recordings_->size(), 19u);
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so leftovers in the
    // temporary directory cannot fail the suite.
    std::filesystem::remove_all(*dir_, ec);
    delete dir_;
    delete recordings_;
  }

  // Sample positions after which detections were reported, feeding chunks
  // of the given size and going on after each detection.
  static std::vector<int> Detections(const Recording& r, int chunk,
                                     const char* model = kModel) {
    // A new handle for each call keeps detector state from one recording out of the next.
    HarkloDetectHandle* h = HarkloDetectConstructor(kResource, model);
    HarkloDetectSetSensitivity(h, "0.5");
    HarkloDetectSetAudioGain(h, 1.0f);
    HarkloDetectApplyFrontend(h, false);
    std::vector<int> found;
    const int n = static_cast<int>(r.samples.size());
    for (int start = 0; start < n; start += chunk) {
      const int length = std::min(chunk, n - start);
      const int result = HarkloDetectRunDetection(h, r.samples.data() + start, length, false);
      EXPECT_TRUE(result >= -2 && result <= 1) << result;
      // The position noted is the end of the chunk, so it is only as fine as the chunk size: a
      // detection in the 160 samples starting at 320 is noted as 480.
      if (result > 0) found.push_back(start + length);
    }
    HarkloDetectDestructor(h);
    return found;
  }

  // The index of the word span that position p falls in (with the
  // look-ahead), or -1.
  static int SpanOf(const Recording& r, int p) {
    for (size_t i = 0; i < r.spans.size(); ++i) {
      // A span of 8000 to 16000 accepts positions 8001 to 20000. Where the look-ahead reaches into
      // the next span, the earlier span wins.
      if (p > r.spans[i].first && p <= r.spans[i].second + kLookAhead) return static_cast<int>(i);
    }
    return -1;
  }

  static std::string* dir_;
  static std::vector<Recording>* recordings_;
};

std::string* HotwordE2e::dir_ = nullptr;
std::vector<Recording>* HotwordE2e::recordings_ = nullptr;

TEST_F(HotwordE2e, EveryHeldOutWordIsDetectedOnceInsideItsSpan) {
  for (const Recording& r : *recordings_) {
    if (r.kind != "word") continue;
    const std::vector<int> found = Detections(r, 160);
    // The count must match before the loop, which pairs the i-th detection with the i-th span.
    ASSERT_EQ(found.size(), r.spans.size()) << r.path;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(SpanOf(r, found[i]), static_cast<int>(i)) << r.path << " at " << found[i];
    }
  }
}

TEST_F(HotwordE2e, OtherWordsAndNoiseNeverWake) {
  int checked = 0;
  for (const Recording& r : *recordings_) {
    if (r.kind == "word") continue;
    EXPECT_TRUE(Detections(r, 160).empty()) << r.path;
    ++checked;
  }
  // Without this count the test would also pass on a manifest that lists no such recordings.
  EXPECT_EQ(checked, 12);
}

TEST_F(HotwordE2e, ChunkSizeDoesNotChangeTheDetections) {
  for (const Recording& r : *recordings_) {
    if (r.path.find("twice") == std::string::npos && r.path.find("tovi0") == std::string::npos) {
      continue;
    }
    std::vector<int> spans_160;
    for (int p : Detections(r, 160)) spans_160.push_back(SpanOf(r, p));
    for (int chunk : {1, 4000}) {
      std::vector<int> spans;
      // Positions differ with the chunk size, so span numbers are compared instead. A large chunk
      // reports its end, which may lie far behind the word; taking the chunk off again turns 16000
      // into 12000 for a full chunk of 4000.
      for (int p : Detections(r, chunk)) spans.push_back(SpanOf(r, p + (chunk > 160 ? -chunk : 0)));
      EXPECT_EQ(spans, spans_160) << r.path << " in chunks of " << chunk;
    }
  }
}

TEST_F(HotwordE2e, TextAndBinaryModelsGiveTheSameDetections) {
  const std::string text = *dir_ + "/tovi-text.pmdl";
  const std::string cmd = std::string(HOTWORD_E2E_HWTOOL) + " dump " + kModel + " > " + text;
  ASSERT_EQ(0, std::system(cmd.c_str()));
  std::ifstream is(text);
  std::string first;
  is >> first;
  // Proves that the dump is in the text form; a plain copy of the binary model would pass the
  // comparison below without testing anything.
  ASSERT_EQ(first, "<PersonalModel>");
  for (const Recording& r : *recordings_) {
    EXPECT_EQ(Detections(r, 160, text.c_str()), Detections(r, 160)) << r.path;
  }
}

}  // namespace
