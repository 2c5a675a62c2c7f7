// Wiring stages: the intercept queue, the tap and the pipeline's resource
// reading with its option prefix filter.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "eavesdrop-stream.h"
#include "harklo-io.h"
#include "intercept-stream.h"
#include "pipeline-lib.h"

namespace harklo {
namespace {

Matrix Filled(int rows, int cols, float v) {
  Matrix m(rows, cols);
  m.Set(v);
  return m;
}

TEST(InterceptStream, ReturnsEntriesInOrderThenEmpty) {
  InterceptStream head;
  head.SetData(Filled(1, 3, 1.0f), {{1, 0}}, kSignalData);
  head.SetData(Filled(2, 2, 2.0f), {{2, 1}, {3, 0}}, kSignalData | kSignalEnd);

  Matrix out;
  std::vector<FrameInfo> info;
  EXPECT_EQ(kSignalData, head.Read(&out, &info));
  EXPECT_EQ(1, out.NumRows());
  EXPECT_EQ(3, out.NumCols());
  EXPECT_EQ(1.0f, out(0, 2));
  ASSERT_EQ(1u, info.size());
  EXPECT_EQ(1, info[0].frame_id);

  EXPECT_EQ(0x30, head.Read(&out, &info));
  EXPECT_EQ(2, out.NumRows());
  EXPECT_EQ(2.0f, out(1, 1));
  ASSERT_EQ(2u, info.size());
  EXPECT_EQ(1u, info[0].flags);

  // An empty queue must also clear the caller's matrix and records, which still hold the previous
  // entry's 2 x 2 data here.
  EXPECT_EQ(kSignalEmpty, head.Read(&out, &info));
  EXPECT_EQ(0, out.NumRows());
  EXPECT_EQ(0, out.NumCols());
  EXPECT_TRUE(info.empty());
}

TEST(InterceptStream, QueuedDataIsACopy) {
  InterceptStream head;
  Matrix m = Filled(1, 2, 5.0f);
  head.SetData(m, {{0, 0}}, kSignalData);
  // Changing the caller's matrix after queueing must not show in the read, which still gives 5.
  m.Set(7.0f);
  Matrix out;
  std::vector<FrameInfo> info;
  head.Read(&out, &info);
  EXPECT_EQ(5.0f, out(0, 0));
}

TEST(InterceptStream, ResetDropsQueuedEntries) {
  InterceptStream head;
  head.SetData(Filled(1, 1, 1.0f), {{0, 0}}, kSignalData);
  EXPECT_TRUE(head.Reset());
  Matrix out;
  std::vector<FrameInfo> info;
  EXPECT_EQ(kSignalEmpty, head.Read(&out, &info));
}

TEST(EavesdropStream, CopiesEachReadAndPassesTheSignal) {
  InterceptStream head;
  std::vector<FrameInfo> seen;
  // Either target may be null, as here the one for data, but not both; a tap with no target is
  // refused in the constructor.
  EavesdropStream tap(nullptr, &seen);
  ASSERT_TRUE(tap.Connect(&head));
  head.SetData(Filled(2, 1, 1.0f), {{4, 0}, {5, 1}}, kSignalData);
  head.SetData(Filled(1, 1, 1.0f), {{6, 0}}, kSignalEnd);

  Matrix out;
  std::vector<FrameInfo> info;
  EXPECT_EQ(kSignalData, tap.Read(&out, &info));
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(kSignalEnd, tap.Read(&out, &info));
  ASSERT_EQ(1u, seen.size());  // overwritten, not appended
  EXPECT_EQ(6, seen[0].frame_id);
}

TEST(EavesdropStream, DataTargetTakesTheOutput) {
  InterceptStream head;
  Matrix copy;
  EavesdropStream tap(&copy, nullptr);
  tap.Connect(&head);
  head.SetData(Filled(3, 2, 4.0f), {{1, 0}, {2, 0}, {3, 0}}, kSignalData);
  Matrix out;
  std::vector<FrameInfo> info;
  tap.Read(&out, &info);
  EXPECT_EQ(3, copy.NumRows());
  EXPECT_EQ(4.0f, copy(2, 1));
}

TEST(EavesdropStream, NoTargetIsAnEngineError) {
  EXPECT_THROW(EavesdropStream(nullptr, nullptr), std::runtime_error);
}

// Disconnecting a stream that has no upstream is not an error: it returns true and changes
// nothing.
TEST(StreamItf, DisconnectWhenNotConnected) {
  InterceptStream head;
  EXPECT_FALSE(head.IsConnected());
  EXPECT_TRUE(head.Disconnect());
  EXPECT_FALSE(head.IsConnected());
  InterceptStream other;
  head.Connect(&other);
  EXPECT_TRUE(head.IsConnected());
  EXPECT_TRUE(head.Disconnect());
  EXPECT_EQ(nullptr, head.Upstream());
}

// A pipeline with one option, to see which resource tokens reach it.
class OneOptionPipeline : public PipelineItf {
 public:
  explicit OneOptionPipeline(std::string prefix) : prefix_(std::move(prefix)) {}
  void RegisterOptions(const std::string& prefix, OptionsItf* opts) override {
    opts->Register(prefix + ".framer", "frame-length", "Frame length.",
                   &frame_length);
  }
  int32_t GetPipelineSampleRate() const override { return 16000; }
  // Setting initialized_ is what later makes SetResource refuse to change options, so an Init that
  // left it out would defeat the order check.
  bool Init() override {
    initialized_ = true;
    return true;
  }
  bool Reset() override { return true; }
  std::string Name() const override { return "OneOptionPipeline"; }
  std::string OptionPrefix() const override { return prefix_; }
  // The default differs from the 20 and 30 used in the resources, so a test can tell a value that
  // arrived from one that did not.
  int frame_length = 25;

 private:
  std::string prefix_;
};

// Packs the option string into a new temporary file and returns its path; the caller has to remove
// the file. mkstemp writes the chosen name over the X characters, so path must be a writable
// array. The descriptor is closed at once because the packing works by file name.
std::string WriteResource(const std::string& config) {
  char path[] = "/tmp/harklo-stage-XXXXXX";
  int fd = mkstemp(path);
  // EXPECT rather than ASSERT, because a failed ASSERT returns without a value and does not
  // compile in a function that returns a string.
  EXPECT_GE(fd, 0);
  close(fd);
  PackPipelineResource(false, path, config);
  return path;
}

// One resource carries the same option for two pipelines. Each picks the token under its own
// prefix and passes over the other without an error: detectp ends at 20 and vadp at 30.
TEST(PipelineItf, ResourceTokensOfOtherPrefixesDoNotReachThePipeline) {
  std::string res =
      WriteResource("--vadp.framer.frame-length=30 --detectp.framer.frame-length=20");
  OneOptionPipeline detect("detectp");
  detect.SetResource(res);
  EXPECT_EQ(20, detect.frame_length);
  OneOptionPipeline vad("vadp");
  vad.SetResource(res);
  EXPECT_EQ(30, vad.frame_length);
  std::remove(res.c_str());
}

// Skipping is for foreign prefixes only. A token under the pipeline's own prefix must name a
// registered option, or SetResource throws.
TEST(PipelineItf, UnknownOptionOfOwnPrefixIsAnEngineError) {
  std::string res = WriteResource("--detectp.framer.no-such-option=1");
  OneOptionPipeline detect("detectp");
  EXPECT_THROW(detect.SetResource(res), std::runtime_error);
  std::remove(res.c_str());
}

TEST(PipelineItf, SetResourceAfterInitChangesNothing) {
  std::string res = WriteResource("--detectp.framer.frame-length=20");
  OneOptionPipeline detect("detectp");
  detect.Init();
  // The capture has to begin before SetResource, because the refusal shows only as a message on
  // stderr and an unchanged option, not as an exception.
  testing::internal::CaptureStderr();
  detect.SetResource(res);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(25, detect.frame_length);
  EXPECT_NE(std::string::npos,
            err.find("OneOptionPipeline: class has already been initialized, "
                     "you have to call SetResource() before calling Init()."));
  std::remove(res.c_str());
}

}  // namespace
}  // namespace harklo
