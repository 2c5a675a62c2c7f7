// Energy marks, hangover smoothing and voiced segments.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "intercept-stream.h"
#include "raw-energy-vad-stream.h"
#include "vad-lib.h"
#include "vad-state-stream.h"

namespace harklo {
namespace {

// A switch needs more marks in a row than the minimum, which by default is 10 for voice and 100
// for non-voice. The count carries over between calls: ten marks in one call and one in the next
// add up to eleven.
TEST(VadState, SwitchesAfterEnoughConsecutiveMarks) {
  VadState state{VadStateOptions{}};
  std::vector<VoiceStateType> out;
  state.GetVoiceStates(std::vector<VoiceType>(10, kVoice), &out);
  for (VoiceStateType s : out) EXPECT_EQ(kNonVoice, s);
  state.GetVoiceStates({kVoice}, &out);
  EXPECT_EQ(kVoice, out[0]);  // the eleventh
  // A hundred unvoiced marks are hangover; the 101st leaves voice.
  state.GetVoiceStates(std::vector<VoiceType>(100, kNonVoice), &out);
  for (VoiceStateType s : out) EXPECT_EQ(kVoice, s);
  state.GetVoiceStates({kNonVoice}, &out);
  EXPECT_EQ(kNonVoice, out[0]);
}

// There are 19 voiced marks but the longest run is 10, one short of opening. The single mark in
// the next call makes it eleven, so the second run is still being counted.
TEST(VadState, AnUnvoicedMarkRestartsTheCount) {
  VadState state{VadStateOptions{}};
  std::vector<VoiceType> raw(9, kVoice);
  raw.push_back(kNonVoice);
  raw.insert(raw.end(), 10, kVoice);
  std::vector<VoiceStateType> out;
  state.GetVoiceStates(raw, &out);
  for (VoiceStateType s : out) EXPECT_EQ(kNonVoice, s);
  state.GetVoiceStates({kVoice}, &out);
  EXPECT_EQ(kVoice, out[0]);
}

// One-sample frames whose log energy is e.
Matrix EnergyFrames(const std::vector<float>& energies) {
  // The energy of a one-sample frame is its square, so the sample is the root of exp(e). For e = 5
  // it is about 12.18, whose square has the logarithm 5.
  Matrix m(static_cast<int32_t>(energies.size()), 1);
  for (size_t i = 0; i < energies.size(); ++i)
    m(static_cast<int32_t>(i), 0) = std::sqrt(std::exp(energies[i]));
  return m;
}

std::vector<FrameInfo> Numbered(int first, int count, uint32_t flags = 0) {
  std::vector<FrameInfo> v(count);
  for (int i = 0; i < count; ++i) v[i] = {first + i, flags};
  return v;
}

TEST(RawEnergyVadStream, BuffersUntilTheBackgroundIsKnown) {
  InterceptStream head;
  RawEnergyVadStream vad{RawEnergyVadStreamOptions{}};
  vad.Connect(&head);
  // Frames 0..29 are loud, 30..59 sit at log energy 5: only the later half
  // makes the background.
  std::vector<float> first(30, 20.0f), second(30, 5.0f);
  second[29] = 7.0f;  // exactly the threshold above: unvoiced
  Matrix out;
  std::vector<FrameInfo> info;
  head.SetData(EnergyFrames(first), Numbered(1, 30), kSignalData);
  vad.Read(&out, &info);
  // Nothing can be judged without a background, so the frames are held back and must all come out
  // later, in order.
  EXPECT_EQ(0, out.NumRows());
  EXPECT_FALSE(vad.Initialized());
  head.SetData(EnergyFrames(second), Numbered(31, 30), kSignalData);
  vad.Read(&out, &info);
  ASSERT_EQ(60, out.NumRows());
  ASSERT_EQ(60u, info.size());
  EXPECT_TRUE(vad.Initialized());
  // (145 + 7) / 30 is about 5.07. Averaging all 60 frames would let the loud first half raise it
  // to about 12.5.
  EXPECT_NEAR((29 * 5.0f + 7.0f) / 30, vad.BackgroundEnergy(), 1e-4);
  EXPECT_EQ(1u, info[0].flags & 1u);
  EXPECT_EQ(0u, info[30].flags & 1u);
  EXPECT_EQ(31, info[30].frame_id);
}

TEST(RawEnergyVadStream, ExactThresholdIsUnvoicedAndCapHolds) {
  RawEnergyVadStreamOptions o;
  o.bg_buffer_size = 2;
  InterceptStream head;
  RawEnergyVadStream vad(o);
  vad.Connect(&head);
  Matrix out;
  std::vector<FrameInfo> info;
  head.SetData(EnergyFrames({40.0f, 40.0f}), Numbered(1, 2), kSignalData);
  vad.Read(&out, &info);
  // The mean of the two frames is 40, so the cap decides.
  EXPECT_FLOAT_EQ(12.0f, vad.BackgroundEnergy());  // held at the cap
  // Reading silent frames must not lower the background by itself. If it did, the frame at 14
  // would lie more than 2 above it and come out voiced.
  head.SetData(Matrix(2, 1), Numbered(3, 2), kSignalData);
  head.SetData(EnergyFrames({14.0f, 14.5f}), Numbered(5, 2), kSignalData);
  vad.Read(&out, &info);
  EXPECT_EQ(0u, info[0].flags & 1u);  // an all-zero frame, ln(FLT_MIN)
  vad.Read(&out, &info);
  EXPECT_EQ(0u, info[0].flags & 1u);  // 14 - 12 is not above 2
  EXPECT_EQ(1u, info[1].flags & 1u);
}

// Twenty frames are too few for a background, yet the end of input has to release them. They
// arrive with the voice bit set, so the test also shows that the stage clears marks it cannot
// justify.
TEST(RawEnergyVadStream, InputEndingEarlyComesOutUnmarked) {
  InterceptStream head;
  RawEnergyVadStream vad{RawEnergyVadStreamOptions{}};
  vad.Connect(&head);
  Matrix out;
  std::vector<FrameInfo> info;
  head.SetData(EnergyFrames(std::vector<float>(20, 30.0f)),
               Numbered(1, 20, 1u), kSignalData | kSignalEnd);
  EXPECT_EQ(0x30, vad.Read(&out, &info));
  ASSERT_EQ(20, out.NumRows());
  for (const FrameInfo& fi : info) EXPECT_EQ(0u, fi.flags & 1u);
  EXPECT_FALSE(vad.Initialized());
}

TEST(RawEnergyVadStream, BackgroundFollowsFramesJudgedUnvoiced) {
  RawEnergyVadStreamOptions o;
  o.bg_buffer_size = 4;
  o.bg_energy_cap = 100.0f;
  InterceptStream head;
  RawEnergyVadStream vad(o);
  vad.Connect(&head);
  Matrix out;
  std::vector<FrameInfo> info;
  head.SetData(EnergyFrames({1, 1, 1, 1}), Numbered(1, 4), kSignalData);
  vad.Read(&out, &info);
  // The window is full after four frames, so the background is their mean, 1.
  EXPECT_FLOAT_EQ(1.0f, vad.BackgroundEnergy());
  head.SetData(EnergyFrames({3, 5, 7, 9, 11}), Numbered(5, 5), kSignalData);
  vad.Read(&out, &info);
  // Records older than the pending queue change nothing.
  vad.UpdateBackgroundEnergy(Numbered(1, 3));
  // This also shows that reading frames 5 to 9 left the background alone; it moves when judged
  // records come back.
  EXPECT_FLOAT_EQ(1.0f, vad.BackgroundEnergy());
  // Frame 6 was judged voiced later; 5, 7, 8, 9 fill the window.
  std::vector<FrameInfo> judged = Numbered(5, 5);
  judged[1].flags = 1;
  // The records are matched to stored energies by frame number. Frames 5 to 9 have energies 3, 5,
  // 7, 9 and 11; leaving out frame 6 gives 30 / 4 = 7.5, and the four old ones drop out.
  vad.UpdateBackgroundEnergy(judged);
  EXPECT_FLOAT_EQ((3 + 7 + 9 + 11) / 4.0f, vad.BackgroundEnergy());
}

TEST(RawEnergyVadStream, BufferSizeBelowOneIsRefused) {
  RawEnergyVadStreamOptions o;
  o.bg_buffer_size = 0;
  EXPECT_THROW(RawEnergyVadStream v(o), std::runtime_error);
}

// Frames of one column whose value is the frame number, with given marks.
void Queue(InterceptStream* head, int first, const std::vector<int>& marks,
           HarkloSignal signal) {
  Matrix m(static_cast<int32_t>(marks.size()), 1);
  std::vector<FrameInfo> info(marks.size());
  for (size_t i = 0; i < marks.size(); ++i) {
    // Value and frame_id carry the same number, and the mark goes into the flags, where bit 0
    // means voiced.
    m(static_cast<int32_t>(i), 0) = static_cast<float>(first + static_cast<int>(i));
    info[i] = {first + static_cast<int>(i), static_cast<uint32_t>(marks[i])};
  }
  head->SetData(m, info, signal);
}

// With both minimums at zero a single mark switches the state, so segment borders fall exactly
// where the marks change.
VadStateStreamOptions NoSmoothing() {
  VadStateStreamOptions o;
  o.min_voice_frames = 0;
  o.min_non_voice_frames = 0;
  o.extra_frame_adjust = 0;
  return o;
}

TEST(VadStateStream, StartAndEndInOneBlock) {
  InterceptStream head;
  VadStateStream state(NoSmoothing());
  state.Connect(&head);
  Queue(&head, 1, {1, 1, 0, 0}, kSignalNormal);
  Matrix out;
  std::vector<FrameInfo> info;
  // The block ends where the voice ends. Frames 1 and 2 are a whole segment, so one signal carries
  // both its start and its end, and the two unvoiced frames are left for a later read.
  EXPECT_EQ(13, state.Read(&out, &info));
  EXPECT_EQ(2, out.NumRows());
}

TEST(VadStateStream, WithheldChunkSignalComesWithTheLastFrames) {
  InterceptStream head;
  VadStateStream state(NoSmoothing());
  state.Connect(&head);
  Queue(&head, 1, {0, 0, 1, 1, 0, 0}, kSignalData);
  Matrix out;
  std::vector<FrameInfo> info;
  std::vector<HarkloSignal> signals;
  int frames = 0;
  // The chunk is split wherever the state changes, into three blocks of two frames. The data bit
  // comes with the last block and ends the loop; the limit of ten stops a stage that loses the
  // bit.
  for (int i = 0; i < 10; ++i) {
    HarkloSignal s = state.Read(&out, &info);
    signals.push_back(s);
    frames += out.NumRows();
    if (s & kSignalData) break;
  }
  EXPECT_EQ(6, frames);
  ASSERT_EQ(3u, signals.size());
  EXPECT_EQ(kSignalNormal, signals[0]);
  EXPECT_EQ(kSignalNormal | kSignalVoiceStart | kSignalVoiceEnd, signals[1]);
  EXPECT_EQ(kSignalNormal | kSignalData, signals[2]);
}

// Voice borders are this stage's own to set. A start from upstream is ignored, and an end without
// an open segment is taken out, while both frames still pass through.
TEST(VadStateStream, UpstreamVoiceStartIsDroppedAndUnopenedEndRemoved) {
  InterceptStream head;
  VadStateStream state(NoSmoothing());
  state.Connect(&head);
  Queue(&head, 1, {0, 0}, kSignalVoiceStart | kSignalVoiceEnd);
  Matrix out;
  std::vector<FrameInfo> info;
  EXPECT_EQ(kSignalNormal, state.Read(&out, &info));
  EXPECT_EQ(2, out.NumRows());
}

TEST(VadStateStream, AFlushRestartsTheVoicedCount) {
  // Eleven voiced marks in a row open a segment; six before an end of
  // input and six after it are two runs, and neither opens one.
  for (HarkloSignal flush : {kSignalEnd | kSignalData, kSignalVoiceEnd}) {
    InterceptStream head;
    VadStateStream state(VadStateStreamOptions{});
    state.Connect(&head);
    Matrix out;
    std::vector<FrameInfo> info;
    // Six marks on each side make twelve, enough to open a segment if the count survived the
    // flush.
    Queue(&head, 1, std::vector<int>(6, 1), flush);
    Queue(&head, 7, std::vector<int>(6, 1), kSignalData);
    HarkloSignal seen = 0;
    int reads = 0;
    // Two data bits mean that both chunks are through. When the flush is a bare voice end, only
    // the second chunk carries that bit, so the limit on reads ends the loop.
    for (int data_reads = 0; data_reads < 2 && reads < 10; ++reads) {
      const HarkloSignal s = state.Read(&out, &info);
      seen |= s;
      for (const FrameInfo& f : info) EXPECT_EQ(0u, f.flags & 1u) << f.frame_id;
      if (s & kSignalData) ++data_reads;
    }
    EXPECT_EQ(0u, seen & kSignalVoiceStart) << flush;
  }
}

TEST(VadStateStream, LeftContextBeforeASegment) {
  // With the default smoothing the first ten marks of a voiced run come out
  // cleared, so the segment's first voiced frame follows silent + 10 frames
  // with cleared marks; at most 30 of them are kept in front of it.
  for (int silent : {50, 5, 0}) {
    VadStateStreamOptions o;
    // Unvoiced frames outside a segment are dropped, so the ones found in front of the first
    // voiced frame are there as its left context.
    o.remove_non_voice = true;
    InterceptStream head;
    VadStateStream state(o);
    state.Connect(&head);
    std::vector<int> marks(silent, 0);
    marks.insert(marks.end(), 20, 1);
    Queue(&head, 1, marks, kSignalNormal);
    Matrix out;
    std::vector<FrameInfo> info;
    std::vector<FrameInfo> segment;
    for (int i = 0; i < 10 && segment.empty(); ++i) {
      if (state.Read(&out, &info) & kSignalVoiceStart) segment = info;
    }
    ASSERT_FALSE(segment.empty()) << silent;
    int context = 0;
    // Counts the cleared frames at the front of the block, up to its first voiced one.
    while (context < static_cast<int>(segment.size()) &&
           !(segment[context].flags & 1u))
      ++context;
    // For 50 silent frames 60 are cleared and 30 kept: the segment starts at frame 31 and its
    // voice at 61. For 5 silent frames all 15 are kept, starting at frame 1 with voice from 16.
    const int cleared = silent + 10;
    EXPECT_EQ(std::min(cleared, 30), context) << silent;
    EXPECT_EQ(cleared - context + 1, segment[0].frame_id) << silent;
    EXPECT_EQ(cleared + 1, segment[context].frame_id) << silent;
  }
}

}  // namespace
}  // namespace harklo
