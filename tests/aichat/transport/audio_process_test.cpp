/*
 * Tests AudioProcess from plain functions up to live streams: cutting raw 16-bit files into
 * blocks, Opus coding, binary frames with a length header, the bounded playback queue, and
 * recording and playing through PortAudio. The device tests put raw files in place of the sound
 * card, so captured and played sound can be compared sample by sample. They write the device
 * configuration before they build AudioProcess, then start, stop and read the result. Ramps serve
 * as input where lost or reordered samples must show. Error paths are checked through captured
 * stderr, and one capture has to end before the next begins.
 */
#include <gtest/gtest.h>

#include <opus/opus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioProcess.h"
#include "FilePcmTestEnv.h"
#include "../../common/HeapUsage.h"
#include "../../common/count_of.h"
#include "TestUtil.h"

using testutil::Eventually;

namespace {

using Samples = std::vector<int16_t>;

void WriteFile(const std::string& path, const void* data, size_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
}

void WriteSamples(const std::string& path, const Samples& samples) {
  WriteFile(path, samples.data(), samples.size() * sizeof(int16_t));
}

// Uses host byte order, as WriteSamples does. The division by two drops an odd last byte, and a
// file that cannot be opened gives an empty vector.
Samples ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Samples samples(bytes.size() / 2);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * 2),
            reinterpret_cast<char*>(samples.data()));
  return samples;
}

// Non-zero, position-coded samples: value k + 1 at index k (for k < 32767).
Samples Ramp(size_t n, int16_t first = 1) {
  Samples s(n);
  // The modulo restarts the ramp after 30000 samples. Up to that length a value tells its own
  // index: value v lies at v - first.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(first + static_cast<int>(i % 30000));
  return s;
}

Samples Sine(size_t n, double hz, int rate, double amplitude = 8000.0) {
  Samples s(n);
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<int16_t>(amplitude *
                                std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
  return s;
}

// ---------------------------------------------------------------- files

struct LoadCase {
  const char* name;
  long bytes;  // -1: no file
  int block_ms;
  std::vector<size_t> block_sizes;
  bool error_line;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadAudioTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadAudioTest, CutsTheFileIntoBlocks) {
  const LoadCase& c = GetParam();
  const std::string dir = testutil::MakeTempDir();
  const std::string path = dir + "/prompt.raw";
  // One sample more than the whole ones in the file: 32001 bytes give 16001 samples, or 32002
  // bytes, so writing the odd byte stays inside the buffer.
  Samples content = Ramp(static_cast<size_t>(std::max(0L, c.bytes)) / 2 + 1);
  if (c.bytes >= 0) WriteFile(path, content.data(), static_cast<size_t>(c.bytes));

  AudioProcess audio(16000, 1, 40);
  testing::internal::CaptureStderr();
  auto blocks = audio.loadAudioFromFile(path, c.block_ms);
  const std::string log = testing::internal::GetCapturedStderr();

  std::vector<size_t> sizes;
  Samples joined;
  while (!blocks.empty()) {
    sizes.push_back(blocks.front().size());
    joined.insert(joined.end(), blocks.front().begin(), blocks.front().end());
    blocks.pop();
  }
  EXPECT_EQ(sizes, c.block_sizes);
  // Compares only as many samples as were loaded, since content is longer; a missing tail is
  // caught by the sizes check above.
  EXPECT_TRUE(std::equal(joined.begin(), joined.end(), content.begin()));
  EXPECT_EQ(CountOf(log, "[ERRO] ("), c.error_line ? 1u : 0u) << log;
  if (c.bytes < 0) {
    EXPECT_NE(log.find("Failed to open file: " + path), std::string::npos);
  }
}

std::vector<size_t> Repeat(size_t n, size_t v) { return std::vector<size_t>(n, v); }

// At 16 kHz a 40 ms block is 640 samples. 32001 bytes hold 16000 whole samples, which is 25 blocks
// with the odd byte dropped; 1400 bytes hold 700, cut into 640 and 60. An empty file is no error,
// whereas a missing file and a block length of zero each give an empty queue and one error line.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadAudioTest,
    ::testing::Values(LoadCase{"OddSizeGives25FullBlocks", 32001, 40, Repeat(25, 640), false},
                      LoadCase{"ShortFileGivesOneShortBlock", 1000, 40, {500}, false},
                      LoadCase{"LastBlockHoldsTheRest", 2 * 700, 40, {640, 60}, false},
                      LoadCase{"EmptyFile", 0, 40, {}, false},
                      LoadCase{"MissingFile", -1, 40, {}, true},
                      LoadCase{"ZeroBlockLength", 1000, 0, {}, true}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Opus

TEST(AudioOpusTest, RoundTripOf40msFramesAt16kHz) {
  AudioProcess audio(16000, 1, 40);
  const Samples input = Sine(640 * 12, 440.0, 16000);
  Samples output;
  for (size_t f = 0; f < 12; ++f) {
    Samples frame(input.begin() + static_cast<std::ptrdiff_t>(f * 640),
                  input.begin() + static_cast<std::ptrdiff_t>((f + 1) * 640));
    uint8_t packet[1536];
    // Goes in as the room in packet and comes back as the packet's length, so it is set anew for
    // each frame.
    unsigned len = sizeof packet;
    ASSERT_TRUE(audio.encode(frame, packet, len));
    ASSERT_GT(len, 0u);
    ASSERT_LE(len, sizeof packet);
    Samples pcm;
    ASSERT_TRUE(audio.decode(packet, len, pcm));
    ASSERT_EQ(pcm.size(), 640u);
    output.insert(output.end(), pcm.begin(), pcm.end());
  }
  // Compare the second half, allowing for the codec's delay.
  double best = 0;
  // The highest index read is 3840 + 3199 + 639 = 7678, just inside the 7680 decoded samples; a
  // longer n or a larger lag would run past the end of output.
  const size_t from = 640 * 6, n = 640 * 5;
  for (size_t lag = 0; lag < 640; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < n; ++i) {
      const double x = input[from + i], y = output[from + i + lag];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
    // Normalised correlation: 1 means the same shape whatever the gain. The small constant keeps
    // silent output from dividing by zero.
    best = std::max(best, xy / std::sqrt(xx * yy + 1e-9));
  }
  EXPECT_GT(best, 0.9);
}

struct EncodeErrorCase {
  const char* name;
  int frame_duration;
  size_t samples;
  unsigned capacity;
  const char* line;
};

void PrintTo(const EncodeErrorCase& c, std::ostream* os) { *os << c.name; }

class AudioEncodeErrorTest : public ::testing::TestWithParam<EncodeErrorCase> {};

TEST_P(AudioEncodeErrorTest, FailsWithItsLine) {
  const EncodeErrorCase& c = GetParam();
  AudioProcess audio(16000, 1, c.frame_duration);
  const Samples pcm = Sine(c.samples, 300.0, 16000);
  uint8_t packet[1536];
  // The room claimed to the encoder; the real buffer stays 1536 bytes, so a case can claim 0.
  unsigned len = c.capacity;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(audio.encode(pcm, packet, len));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find(c.line), std::string::npos) << log;
  EXPECT_EQ(log.find("[ERRO] ("), 0u) << log;
}

// Opus codes only fixed frame lengths, among them 20, 40 and 60 ms. 500 samples at 16 kHz are
// 31.25 ms and 480 are 30 ms, so the library refuses both. An empty block gets a line of its own,
// and a capacity of 0 fails although 640 samples are a valid frame.
INSTANTIATE_TEST_SUITE_P(
    Errors, AudioEncodeErrorTest,
    ::testing::Values(
        EncodeErrorCase{"EmptyBlock", 40, 0, 1536, "encode: Invalid PCM frame size: 0\n"},
        EncodeErrorCase{"NotAnOpusFrameLength", 40, 500, 1536, "encode: Encoding failed: "},
        EncodeErrorCase{"ThirtyMillisecondBlocks", 30, 480, 1536, "encode: Encoding failed: "},
        EncodeErrorCase{"NoRoomForAPacket", 40, 640, 0, "encode: Encoding failed: "}),
    [](const ::testing::TestParamInfo<EncodeErrorCase>& info) {
      return std::string(info.param.name);
    });

TEST(AudioOpusTest, PacketLongerThan960SamplesFailsAndLeavesSilence) {
  int err = 0;
  OpusEncoder* enc = opus_encoder_create(16000, 1, OPUS_APPLICATION_VOIP, &err);
  ASSERT_EQ(err, OPUS_OK);
  const Samples long_frame = Sine(1920, 300.0, 16000);  // 120 ms
  uint8_t packet[4000];
  // Made straight with libopus: 1920 samples at 16 per ms are 120 ms, a legal packet but twice the
  // 960 samples that decode accepts.
  const int len = opus_encode(enc, long_frame.data(), 1920, packet, sizeof packet);
  opus_encoder_destroy(enc);
  ASSERT_GT(len, 0);

  AudioProcess audio(16000, 1, 40);
  // The five sevens show that a failed decode both resizes the vector to 960 and overwrites it
  // with zeros.
  Samples pcm(5, 7);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(audio.decode(packet, static_cast<unsigned>(len), pcm));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("decode: Decoding failed: "), std::string::npos) << log;
  EXPECT_EQ(pcm, Samples(960, 0));
}

TEST(AudioOpusTest, WithoutCodersEveryCallFails) {
  testing::internal::CaptureStderr();
  // Construction only logs the failure; the object lives on without coders, and its encode and
  // decode calls return false.
  AudioProcess audio(12345, 1, 40);  // no Opus rate
  const std::string created = testing::internal::GetCapturedStderr();
  EXPECT_NE(created.find("Opus encoder initialization failed: "), std::string::npos);
  EXPECT_NE(created.find("Failed to initialize Opus encoder/decoder."), std::string::npos);

  uint8_t packet[64];
  unsigned len = sizeof packet;
  Samples pcm = {1, 2, 3};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(audio.encode(Samples(640, 1), packet, len));
  EXPECT_FALSE(audio.decode(packet, 3, pcm));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Encoder not initialized"), std::string::npos);
  EXPECT_NE(log.find("Decoder not initialized"), std::string::npos);
  // Unlike a packet that fails to decode, a missing decoder leaves the caller's vector as it was.
  EXPECT_EQ(pcm, (Samples{1, 2, 3}));
}

// ---------------------------------------------------------------- frames

struct UnpackCase {
  const char* name;
  std::vector<uint8_t> data;
  bool ok;
  const char* line;
  size_t payload_size;
};

// Builds an 8-byte header with version 1 and the announced length, both big-endian, then payload
// bytes 1, 2, 3 and so on. Announced and real length are separate arguments so that they can
// disagree.
std::vector<uint8_t> Frame(uint32_t announced, size_t behind) {
  std::vector<uint8_t> f = {0, 1, 0, 0, uint8_t(announced >> 24), uint8_t(announced >> 16),
                            uint8_t(announced >> 8), uint8_t(announced)};
  for (size_t i = 0; i < behind; ++i) f.push_back(static_cast<uint8_t>(i + 1));
  return f;
}

void PrintTo(const UnpackCase& c, std::ostream* os) { *os << c.name; }

class UnpackTest : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(UnpackTest, ChecksTheAnnouncedLength) {
  const UnpackCase& c = GetParam();
  // Start values unlike any expected result: on success they must be replaced, and on failure
  // payload must still hold its 42.
  BinProtocolInfo info{9, 9};
  std::vector<uint8_t> payload = {42};
  testing::internal::CaptureStderr();
  const bool ok = AudioProcess::UnpackBinFrame(c.data.data(),
                                               static_cast<unsigned>(c.data.size()), info, payload);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ok, c.ok);
  if (c.ok) {
    EXPECT_EQ(info.version, 1);
    EXPECT_EQ(info.type, 0);
    ASSERT_EQ(payload.size(), c.payload_size);
    for (size_t i = 0; i < payload.size(); ++i) EXPECT_EQ(payload[i], i + 1);
    EXPECT_TRUE(log.empty()) << log;
  } else {
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(payload, std::vector<uint8_t>{42});
  }
}

// The announced length may be smaller than what follows the header, and the surplus is ignored,
// but it may not be larger. For 0xFFFFFFFF a 32-bit sum of header and length would wrap to 7 and
// seem to fit into the 20 bytes given; this row guards against that. Seven bytes are one short of
// a header.
INSTANTIATE_TEST_SUITE_P(
    Frames, UnpackTest,
    ::testing::Values(
        UnpackCase{"SevenBytes", {0, 1, 0, 0, 0, 0, 0}, false,
                   "UnpackBinFrame: Packed data size is too small", 0},
        UnpackCase{"TenAnnouncedNineBehind", Frame(10, 9), false,
                   "UnpackBinFrame: Packed data size does not match payload size", 0},
        UnpackCase{"TenAnnouncedTwelveBehind", Frame(10, 12), true, "", 10},
        UnpackCase{"LargestLengthAnnounced", Frame(0xFFFFFFFFu, 12), false,
                   "Packed data size does not match payload size", 0},
        UnpackCase{"EmptyPayload", Frame(0, 0), true, "", 0}),
    [](const ::testing::TestParamInfo<UnpackCase>& info) { return std::string(info.param.name); });

TEST(PackBinFrameTest, WritesABigEndianHeaderBeforeThePayload) {
  const uint8_t payload[] = {0xde, 0xad, 0xbe};
  uint8_t* frame = AudioProcess::PackBinFrame(payload, sizeof payload, 0x0102);
  ASSERT_NE(frame, nullptr);
  // 8 header bytes plus 3 of payload. The returned block belongs to the caller and is released
  // with free, so it is copied out first.
  const std::vector<uint8_t> got(frame, frame + 11);
  std::free(frame);
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 0, 0, 0, 0, 0, 3, 0xde, 0xad, 0xbe}));

  BinProtocolInfo info{};
  std::vector<uint8_t> back;
  frame = AudioProcess::PackBinFrame(payload, sizeof payload, 7);
  ASSERT_TRUE(AudioProcess::UnpackBinFrame(frame, 11, info, back));
  std::free(frame);
  EXPECT_EQ(info.version, 7);
  EXPECT_EQ(back, std::vector<uint8_t>(payload, payload + 3));
}

TEST(PackBinFrameTest, RefusesALengthThatCannotBeAllocated) {
  const uint8_t payload[1] = {0};
  testing::internal::CaptureStderr();
  // Only one byte stands behind the pointer, so the call has to give up before it copies anything.
  EXPECT_EQ(AudioProcess::PackBinFrame(payload, 0xFFFFFFFFu, 1), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Memory allocation failed"), std::string::npos);
}

// A server that streams faster than the robot plays fills the playback
// queue only to its bound: an hour of sound keeps 120 s of it.
TEST(PlaybackQueueTest, HoldsAtMostItsBoundOfSound) {
  AudioProcess audio(16000, 1, 40);
  const Samples block = Ramp(640);
  const size_t before = LiveHeapBytes();
  testing::internal::CaptureStderr();
  // 90000 blocks of 40 ms are 3600 s. Playback is never started, so nothing leaves the queue on
  // its own. The bound of 120 s is 3000 blocks, about 3.8 MB of samples instead of 115 MB.
  for (int i = 0; i < 90000; ++i) audio.addFrameToPlaybackQueue(block);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_LT(HeapGrowthSince(before), kFloodHeapBound);
  size_t warnings = 0;
  for (size_t at = 0; (at = log.find("Playback queue holds 120 s of sound", at)) != std::string::npos;
       ++at)
    ++warnings;
  EXPECT_EQ(warnings, 1u) << log.substr(0, 1000);
  // Drained, the queue takes sound again.
  audio.clearPlaybackAudioQueue();
  audio.addFrameToPlaybackQueue(block);
  EXPECT_FALSE(audio.playbackQueueIsEmpty());
}

// ---------------------------------------------------------------- device

// Runs PortAudio on the file-backed test PCM through a private HOME.
class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also keeps the test body from running, so no real card is opened.
    if (filepcm::HasSoundCard()) GTEST_SKIP() << "a real sound card is present";
    dir_ = testutil::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    capture_ = dir_ + "/capture.raw";
    playback_ = dir_ + "/playback.raw";
    filepcm::UseHome(dir_);
  }
  // Called before AudioProcess is built, so that the configuration is in place when PortAudio
  // looks for devices. A direction left out is passed as an empty path and then has no device.
  void UseDevice(bool with_capture, bool with_playback) {
    ASSERT_TRUE(filepcm::WriteAsoundrc(dir_, with_capture ? capture_ : "",
                                       with_playback ? playback_ : ""));
  }
  // Played samples after the silence that the library may write first.
  Samples Played() {
    Samples all = ReadSamples(playback_);
    // Works only if the expected sound starts with a non-zero sample, since a leading zero of its
    // own would be cut as well.
    auto first = std::find_if(all.begin(), all.end(), [](int16_t s) { return s != 0; });
    return Samples(first, all.end());
  }

  std::string dir_, capture_, playback_;
};

TEST_F(AudioDeviceTest, CaptureDeliversTheInputFile) {
  const Samples input = Ramp(16000 / 2);
  WriteSamples(capture_, input);
  UseDevice(true, true);
  AudioProcess audio(16000, 1, 40);
  ASSERT_TRUE(audio.startRecording());
  Samples got;
  Samples block;
  // 8000 samples are 12.5 blocks, so the loop takes 13; the resize below cuts off what was read
  // past the input's end.
  while (got.size() < input.size()) {
    ASSERT_TRUE(audio.getRecordedAudio(block));
    EXPECT_EQ(block.size(), 640u);
    got.insert(got.end(), block.begin(), block.end());
  }
  EXPECT_TRUE(audio.stopRecording());
  got.resize(input.size());
  EXPECT_EQ(got, input);
}

TEST_F(AudioDeviceTest, RecordQueueKeepsTheNewest750Blocks) {
  // 8 samples per block at 8 kHz and 1 ms: 750 blocks take 0.75 s.
  const Samples input = Ramp(8 * 1400);
  WriteSamples(capture_, input);
  UseDevice(true, true);
  AudioProcess audio(8000, 1, 1);
  ASSERT_TRUE(audio.startRecording());
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_TRUE(audio.stopRecording());
  // After the stop, getRecordedAudio still hands out what is queued and returns false once nothing
  // is left, which ends the loop.
  std::vector<Samples> blocks;
  Samples block;
  while (audio.getRecordedAudio(block)) blocks.push_back(block);
  ASSERT_EQ(blocks.size(), 750u);
  // The oldest blocks went; what is left is contiguous input.
  const int16_t first = blocks.front().front();
  EXPECT_GT(first, 1);
  Samples joined;
  for (const Samples& b : blocks) joined.insert(joined.end(), b.begin(), b.end());
  // The ramp turns a value into its index: if 350 blocks were dropped, first is 2801 and the
  // comparison starts at index 2800. The length check has to come before the comparison to keep it
  // inside input.
  const auto start = input.begin() + (first - 1);
  ASSERT_LE(static_cast<size_t>(first - 1) + joined.size(), input.size());
  EXPECT_TRUE(std::equal(joined.begin(), joined.end(), start));
}

TEST_F(AudioDeviceTest, PlaybackSplitsLongBlocksAndPadsShortOnes) {
  UseDevice(false, true);
  AudioProcess audio(16000, 1, 40);
  // The three blocks are 1.5, 0.5 and 1 device buffers long and use separate value ranges, so a
  // mix-up between them would show.
  const Samples a = Ramp(960, 1);
  const Samples b = Ramp(320, 5000);
  const Samples c = Ramp(640, 9000);
  audio.addFrameToPlaybackQueue(a);
  audio.addFrameToPlaybackQueue(b);
  audio.addFrameToPlaybackQueue(c);
  ASSERT_TRUE(audio.startPlaying());
  ASSERT_TRUE(Eventually([&] { return audio.playbackQueueIsEmpty(); }));
  // An empty queue says only that the last block was taken; the pause gives it time to reach the
  // file.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(audio.stopPlaying());

  // Each block starts a new buffer: b does not fill up the second half of a's last one. The total
  // is 4 buffers, 2560 samples.
  Samples expected = a;                            // buffer 1 and the first half of 2
  expected.insert(expected.end(), 320, 0);         // rest of buffer 2
  expected.insert(expected.end(), b.begin(), b.end());
  expected.insert(expected.end(), 320, 0);         // b padded to one buffer
  expected.insert(expected.end(), c.begin(), c.end());
  Samples played = Played();
  ASSERT_GE(played.size(), expected.size());
  played.resize(expected.size());
  EXPECT_EQ(played, expected);
}

TEST_F(AudioDeviceTest, PlaybackPlaysTheWakePrompt) {
  UseDevice(false, true);
  const Samples prompt = Sine(16000 / 4 + 100, 500.0, 16000);
  const std::string prompt_path = dir_ + "/wake.raw";
  Samples nonzero = prompt;
  // The sine starts at 0, which Played would cut off as leading silence, shifting the comparison
  // by one sample.
  nonzero[0] = 1234;
  WriteSamples(prompt_path, nonzero);
  AudioProcess audio(16000, 1, 40);
  auto blocks = audio.loadAudioFromFile(prompt_path, 40);
  // 4100 samples are six blocks of 640 and one of 260, whose buffer is filled up with 380 zeros,
  // as the last check requires.
  ASSERT_EQ(blocks.size(), 7u);
  while (!blocks.empty()) {
    audio.addFrameToPlaybackQueue(blocks.front());
    blocks.pop();
  }
  ASSERT_TRUE(audio.startPlaying());
  ASSERT_TRUE(Eventually([&] { return audio.playbackQueueIsEmpty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(audio.stopPlaying());
  Samples played = Played();
  ASSERT_GE(played.size(), 7u * 640u);
  EXPECT_TRUE(std::equal(nonzero.begin(), nonzero.end(), played.begin()));
  EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(nonzero.size()),
                          played.begin() + 7 * 640, [](int16_t s) { return s == 0; }));
}

TEST_F(AudioDeviceTest, StartAndStopTwice) {
  WriteSamples(capture_, Ramp(16000));
  UseDevice(true, true);
  AudioProcess audio(16000, 1, 40);
  // The second round shows that stopped streams can be started again on the same object.
  for (int round = 0; round < 2; ++round) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(audio.startRecording());
    EXPECT_TRUE(audio.startPlaying());
    EXPECT_FALSE(audio.startRecording());
    EXPECT_FALSE(audio.startPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(audio.stopRecording());
    EXPECT_TRUE(audio.stopPlaying());
    EXPECT_FALSE(audio.stopRecording());
    EXPECT_FALSE(audio.stopPlaying());
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* line :
         {"[INFO] (", ") startRecording: Recording started.\n",
          ") startPlaying: Playback started.\n",
          ") startRecording: Already recording. Cannot start again.\n",
          ") startPlaying: Already playing. Cannot start again.\n",
          ") stopRecording: Recording stopped.\n", ") stopPlaying: Playback stopped.\n",
          ") stopRecording: Not recording. Nothing to stop.\n",
          ") stopPlaying: Not playing. Nothing to stop.\n"})
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  Samples block;
  audio.clearRecordedAudioQueue();
  EXPECT_TRUE(audio.recordedQueueIsEmpty());
  // With capture stopped and the queue empty, the call returns false instead of waiting for a
  // block.
  EXPECT_FALSE(audio.getRecordedAudio(block));
}

TEST_F(AudioDeviceTest, NoInputDeviceIsReported) {
  UseDevice(false, true);
  AudioProcess audio(16000, 1, 40);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(audio.startRecording());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[ERRO] ("), std::string::npos) << log;
  EXPECT_NE(log.find(") startRecording: No default input device found.\n"), std::string::npos)
      << log;
  Samples block;
  EXPECT_FALSE(audio.getRecordedAudio(block));
  // The output side still works, and stopping capture only warns.
  EXPECT_TRUE(audio.startPlaying());
  EXPECT_TRUE(audio.stopPlaying());
  EXPECT_FALSE(audio.stopRecording());
}

TEST_F(AudioDeviceTest, StoppingCaptureReleasesABlockedReader) {
  WriteSamples(capture_, Ramp(16000));
  UseDevice(true, true);
  AudioProcess audio(16000, 1, 40);

  std::mutex m;
  std::condition_variable cv;
  // The test raises cycle to let the reader in, and the reader raises released once
  // getRecordedAudio has let it go. Both, like quit, are guarded by m.
  int cycle = 0, released = 0;
  bool quit = false;
  std::thread reader([&] {
    Samples block;
    for (int seen = 0;; ++seen) {
      {
        std::unique_lock<std::mutex> lock(m);
        // seen counts the cycles already served, so the reader enters each one once, even if a
        // notification is repeated.
        cv.wait(lock, [&] { return quit || cycle > seen; });
        if (quit) return;
      }
      while (audio.getRecordedAudio(block)) {
      }
      std::lock_guard<std::mutex> lock(m);
      ++released;
      cv.notify_all();
    }
  });

  auto worst = std::chrono::steady_clock::duration::zero();
  for (int i = 1; i <= 200; ++i) {
    ASSERT_TRUE(audio.startRecording());
    {
      std::lock_guard<std::mutex> lock(m);
      // Raised only after startRecording has succeeded: a reader let in earlier could get false at
      // once and count as released without having waited.
      cycle = i;
    }
    cv.notify_all();
    // 2 ms stops before the first 40 ms block is due, with the reader waiting on an empty queue;
    // in every third cycle 45 ms leaves time for a block to arrive first.
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 3 == 0 ? 45 : 2));
    const auto stop = std::chrono::steady_clock::now();
    ASSERT_TRUE(audio.stopRecording());
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return released == i; }))
        << "reader still blocked in cycle " << i;
    worst = std::max(worst, std::chrono::steady_clock::now() - stop);
  }
  {
    std::lock_guard<std::mutex> lock(m);
    // Without this the reader would wait for a cycle 201 and join would never return.
    quit = true;
  }
  cv.notify_all();
  reader.join();
  EXPECT_LT(worst, std::chrono::milliseconds(200));
}

}  // namespace
