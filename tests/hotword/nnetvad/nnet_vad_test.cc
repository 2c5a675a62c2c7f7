// The network voice-activity stage: delay, marks and model checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "intercept-stream.h"
#include "raw-nnet-vad-stream.h"

namespace harklo {
namespace {

// Two features per frame, one frame of right context; the non-voice
// probability (label 0) is sigmoid(10 * feature 0 of the centre frame).
const char kVadNet[] =
    "<Nnet> <NumComponents> 3 <Components> "
    "<SpliceComponent> <InputDim> 2 <Context> [ -1 0 1 ] <ConstComponentDim> 0 "
    "</SpliceComponent> "
    "<AffineComponent> <LinearParams> [\n 0 0 10 0 0 0 \n 0 0 0 0 0 0 ]\n"
    "<BiasParams> [ 0 0 ] </AffineComponent> "
    "<SoftmaxComponent> <Dim> 2 </SoftmaxComponent> "
    "</Components> </Nnet> ";

// Writes the small network above to a temporary file for each test, because the stage loads its
// model by file name.
class NnetVad : public testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/harklo-nnetvad-XXXXXX";
    // mkstemp creates the file and fills in its name. The descriptor is closed at once, since the
    // file is reopened by name below.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = path;
    // The temporary stream closes at the end of this statement, so the model is on disk before a
    // stage reads it.
    std::ofstream(path_) << kVadNet;
  }
  void TearDown() override { std::remove(path_.c_str()); }
  RawNnetVadStreamOptions Options() {
    RawNnetVadStreamOptions o;
    o.model_filename = path_;
    return o;
  }
  std::string path_;
};

// Column 0 drives the voice decision, and column 1 carries the frame number so a returned row can
// be traced to its frame. Flag 0x2 is set beforehand to show that marking changes bit 0x1 alone.
void Queue(InterceptStream* head, const std::vector<float>& feature0,
           int first_frame, HarkloSignal signal) {
  Matrix m(static_cast<int32_t>(feature0.size()), 2);
  std::vector<FrameInfo> info(feature0.size());
  for (size_t i = 0; i < feature0.size(); ++i) {
    m(static_cast<int32_t>(i), 0) = feature0[i];
    m(static_cast<int32_t>(i), 1) = static_cast<float>(first_frame + i);
    info[i] = {first_frame + static_cast<int>(i), 0x2};
  }
  head->SetData(m, info, signal);
}

TEST_F(NnetVad, DelaysByTheRightContextAndMarksByThreshold) {
  InterceptStream head;
  RawNnetVadStream vad(Options());
  vad.Connect(&head);
  Matrix out;
  std::vector<FrameInfo> info;
  // Frame 3 waits for its right context, so three frames give two rows. Feature 1 gives a
  // non-voice probability of sigmoid(10), about 0.99995, and -1 gives about 0.00005, which marks
  // the frame as voiced.
  Queue(&head, {1.0f, -1.0f, -1.0f}, 1, kSignalData);
  EXPECT_EQ(kSignalData, vad.Read(&out, &info));
  ASSERT_EQ(2, out.NumRows());
  ASSERT_EQ(2u, info.size());
  // The rows are the input features, not the posteriors.
  EXPECT_EQ(1.0f, out(0, 0));
  EXPECT_EQ(2.0f, out(1, 1));
  EXPECT_EQ(1, info[0].frame_id);
  EXPECT_EQ(0x2u, info[0].flags);         // unvoiced; other bits kept
  EXPECT_EQ(0x3u, info[1].flags);         // voiced
  // The end signal lets frame 4 out without a right neighbour, together with the held frame 3.
  Queue(&head, {1.0f}, 4, kSignalData | kSignalEnd);
  EXPECT_EQ(0x30, vad.Read(&out, &info));
  ASSERT_EQ(2, out.NumRows());  // the held frame and the last one
  EXPECT_EQ(3, info[0].frame_id);
  EXPECT_EQ(4, info[1].frame_id);
  EXPECT_EQ(3.0f, out(0, 1));
  EXPECT_EQ(0x3u, info[0].flags);
  EXPECT_EQ(0x2u, info[1].flags);
}

TEST_F(NnetVad, StopSignalGivesEmptyOutputAndResetDropsTheDelay) {
  InterceptStream head;
  RawNnetVadStream vad(Options());
  vad.Connect(&head);
  Matrix out;
  std::vector<FrameInfo> info;
  Queue(&head, {1.0f}, 1, 0x80);
  EXPECT_EQ(0x80, vad.Read(&out, &info));
  EXPECT_EQ(0, out.NumRows());
  // One frame comes out and frame 2 is held back.
  Queue(&head, {1.0f, 1.0f}, 1, kSignalData);
  vad.Read(&out, &info);
  EXPECT_EQ(1, out.NumRows());
  vad.Reset();
  // Had Reset kept frame 2, this read would return two rows. The matrix counts here although the
  // signal has no data bit.
  Queue(&head, {-1.0f}, 9, kSignalEnd);
  vad.Read(&out, &info);
  ASSERT_EQ(1, out.NumRows());
  EXPECT_EQ(9, info[0].frame_id);
}

TEST_F(NnetVad, ConstructionErrors) {
  RawNnetVadStreamOptions o;
  // No model file name is set in the default options.
  EXPECT_THROW(RawNnetVadStream v(o), std::runtime_error);
  o = Options();
  // Valid labels run from 0 to 1, so 2 is the first value past the end; -1 below tries the other
  // side.
  o.non_voice_index = 2;  // the network has two outputs
  try {
    RawNnetVadStream v(o);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string::npos,
              std::string(e.what()).find("RawNnetVadStream: index for non-voice "
                                         "label runs out of range, wrong index?"));
  }
  o.non_voice_index = -1;
  EXPECT_THROW(RawNnetVadStream v(o), std::runtime_error);
  o = Options();
  o.model_filename = path_ + ".missing";
  EXPECT_THROW(RawNnetVadStream v(o), std::runtime_error);
}

}  // namespace
}  // namespace harklo
