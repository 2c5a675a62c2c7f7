/*
 * Captures and plays 16-bit sound through PortAudio, converts it to and from Opus, and wraps
 * packets in a small binary frame. PortAudio's callbacks sit at one end of two queues and the
 * application at the other: recordCallback fills the recorded queue that getRecordedAudio drains,
 * and addFrameToPlaybackQueue fills the one playCallback drains. Each queue has its own mutex and
 * an upper limit, so a stalled consumer cannot make it grow without end. Streams are closed
 * without holding a queue mutex, because the callbacks need it to finish. The codec and framing
 * methods do not touch the queues.
 */
#include "AudioProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "Log.h"

namespace {

// Largest decoded packet, in samples per channel.
constexpr int kMaxDecodeSamples = 960;
// Captured blocks kept when no one reads (30 s at 40 ms).
constexpr size_t kMaxRecordedBlocks = 750;
// Two bytes of version, two of type and four of payload length, all big-endian.
constexpr unsigned kFrameHeaderSize = 8;

// Log texts of one direction (capture or playback).
struct StreamTexts {
  const char* already_running;
  const char* no_device;
  // The four *_failed texts are used as format strings and need exactly one %s for PortAudio's
  // error text; the others are logged as they are.
  const char* open_failed;
  const char* start_failed;
  const char* started;
  const char* not_running;
  const char* stop_failed;
  const char* close_failed;
  const char* stopped;
};

// Filled by position, so the texts must stay in the order of the fields of StreamTexts.
const StreamTexts kRecordTexts = {
    "Already recording. Cannot start again.", "No default input device found.",
    "Error opening recordStream: %s",         "Error starting recordStream: %s",
    "Recording started.",                     "Not recording. Nothing to stop.",
    "Error stopping recordStream: %s",        "Error closing recordStream: %s",
    "Recording stopped."};

const StreamTexts kPlaybackTexts = {
    "Already playing. Cannot start again.", "No default output device found.",
    "Error opening playbackStream: %s",     "Error starting playbackStream: %s",
    "Playback started.",                    "Not playing. Nothing to stop.",
    "Error stopping playbackStream: %s",    "Error closing playbackStream: %s",
    "Playback stopped."};

// Opens and starts a one-direction stream on the default device; on success
// the stream holds one library initialisation.
// Lines are logged under the caller's name.
bool OpenDefaultStream(const char* caller, bool input, int channels, int sample_rate,
                       unsigned long frames, PaStreamCallback* callback, void* user_data,
                       PaStream** stream, const StreamTexts& texts) {
  // PortAudio counts its initialisations: each successful call needs one Pa_Terminate. Every
  // failure below gives this one back, and on success CloseStream does so later.
  PaError err = Pa_Initialize();
  if (err != paNoError) {
    aichat_log("ERRO", caller, "PortAudio error: %s", Pa_GetErrorText(err));
    return false;
  }
  PaStreamParameters params;
  std::memset(&params, 0, sizeof params);
  params.device = input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
  // A missing device and a device without information end in the same branch.
  const PaDeviceInfo* info =
      params.device == paNoDevice ? nullptr : Pa_GetDeviceInfo(params.device);
  if (info == nullptr) {
    aichat_log("ERRO", caller, "%s", texts.no_device);
    Pa_Terminate();
    return false;
  }
  params.channelCount = channels;
  params.sampleFormat = paInt16;
  params.suggestedLatency = input ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
  params.hostApiSpecificStreamInfo = nullptr;
  // Passing parameters for one side and null for the other is what makes the stream input-only or
  // output-only.
  err = Pa_OpenStream(stream, input ? &params : nullptr, input ? nullptr : &params,
                      sample_rate, frames, paClipOff, callback, user_data);
  if (err != paNoError) {
    aichat_log("ERRO", caller, texts.open_failed, Pa_GetErrorText(err));
    *stream = nullptr;
    Pa_Terminate();
    return false;
  }
  // Callbacks may begin before this returns, so whatever they use through user_data must already
  // be set up.
  err = Pa_StartStream(*stream);
  if (err != paNoError) {
    aichat_log("ERRO", caller, texts.start_failed, Pa_GetErrorText(err));
    Pa_CloseStream(*stream);
    *stream = nullptr;
    Pa_Terminate();
    return false;
  }
  return true;
}

// Stops and closes a stream and releases its library initialisation.
bool CloseStream(const char* caller, PaStream** stream, const StreamTexts& texts) {
  // Lets a running callback finish before it returns, so the caller must not hold a mutex that the
  // callback takes. On failure the stream pointer and the library initialisation are kept.
  PaError err = Pa_StopStream(*stream);
  if (err != paNoError) {
    aichat_log("ERRO", caller, texts.stop_failed, Pa_GetErrorText(err));
    return false;
  }
  err = Pa_CloseStream(*stream);
  if (err != paNoError) {
    aichat_log("ERRO", caller, texts.close_failed, Pa_GetErrorText(err));
    return false;
  }
  *stream = nullptr;
  Pa_Terminate();
  return true;
}

// Writes from the last byte backwards, lowest bits first: 300 in four bytes becomes 00 00 01 2C.
// Bits that do not fit in the given number of bytes are dropped.
void PutBigEndian(uint8_t* p, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) {
    p[i] = static_cast<uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

// Shifts in one byte at a time, highest first: 01 2C gives 1 * 256 + 44 = 300. Four bytes is the
// most the result can hold.
uint32_t GetBigEndian(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

}  // namespace

// Needs no object, so settings can be tested before constructing one; the constructor itself does
// not call it.
bool AudioProcess::SettingsSupported(int sample_rate, int channels, int frame_duration) {
  static const int kRates[] = {8000, 12000, 16000, 24000, 48000};
  static const int kDurations[] = {5, 10, 20, 40, 60};
  return std::find(std::begin(kRates), std::end(kRates), sample_rate) != std::end(kRates) &&
         (channels == 1 || channels == 2) &&
         std::find(std::begin(kDurations), std::end(kDurations), frame_duration) !=
             std::end(kDurations);
}

// Encoder and decoder exist together or not at all. A failure is only logged and the object stays
// usable for recording and playback, while encode and decode return false.
AudioProcess::AudioProcess(int sample_rate, int channels, int frame_duration)
    : sample_rate_(sample_rate), channels_(channels), frame_duration_(frame_duration) {
  int err = OPUS_OK;
  encoder_ = opus_encoder_create(sample_rate_, channels_, OPUS_APPLICATION_VOIP, &err);
  if (err != OPUS_OK || encoder_ == nullptr) {
    LOG_ERROR("Opus encoder initialization failed: %s", opus_strerror(err));
    encoder_ = nullptr;
  } else {
    decoder_ = opus_decoder_create(sample_rate_, channels_, &err);
    if (err != OPUS_OK || decoder_ == nullptr) {
      LOG_ERROR("Opus decoder initialization failed: %s", opus_strerror(err));
      decoder_ = nullptr;
      // An encoder without its decoder is given up, so that a null encoder_ stands for a failed
      // setup as a whole.
      opus_encoder_destroy(encoder_);
      encoder_ = nullptr;
    }
  }
  if (encoder_ == nullptr) LOG_ERROR("Failed to initialize Opus encoder/decoder.");
}

AudioProcess::~AudioProcess() {
  // The callbacks use the queues: stop the streams before anything goes.
  if (is_recording_) stopRecording();
  if (is_playing_) stopPlaying();
  clearRecordedAudioQueue();
  clearPlaybackAudioQueue();
  if (encoder_ != nullptr) opus_encoder_destroy(encoder_);
  if (decoder_ != nullptr) opus_decoder_destroy(decoder_);
}

// Frames per callback, counted per channel: 16000 Hz at 40 ms gives 16 * 40 = 640. The rate is
// divided first, so a rate that is not a multiple of 1000 is rounded down. Zero or negative
// settings give 0, which PortAudio takes as leave to choose the size itself.
unsigned long AudioProcess::framesPerBuffer() const {
  long frames = static_cast<long>(sample_rate_ / 1000) * frame_duration_;
  return frames > 0 ? static_cast<unsigned long>(frames) : 0;
}

bool AudioProcess::startRecording() {
  if (is_recording_) {
    LOG_WARN("%s", kRecordTexts.already_running);
    return false;
  }
  if (!OpenDefaultStream(__func__, true, channels_, sample_rate_, framesPerBuffer(),
                         &recordCallback, this, &record_stream_, kRecordTexts))
    return false;
  is_recording_ = true;
  LOG_INFO("%s", kRecordTexts.started);
  return true;
}

// Releases readers without ending the recording: the counter changes, and each waiting reader
// compares it with the value it saw on entry. Changing it under the mutex keeps a reader from
// missing the wake-up between its test and its sleep.
void AudioProcess::wakeRecordReaders() {
  std::lock_guard<std::mutex> lock(recorded_mutex_);
  ++record_wakeups_;
  recorded_cv_.notify_all();
}

bool AudioProcess::stopRecording() {
  if (!is_recording_) {
    LOG_WARN("%s", kRecordTexts.not_running);
    wakeRecordReaders();
    return false;
  }
  // Done without recorded_mutex_, because recordCallback takes it and stopping waits for that
  // callback.
  if (!CloseStream(__func__, &record_stream_, kRecordTexts)) {
    // Still capturing, but a reader waiting for blocks is released anyway so
    // that its owner can join it.
    wakeRecordReaders();
    return false;
  }
  {
    // The flag changes under the mutex so that a reader about to sleep cannot miss it. No more
    // blocks can arrive by now.
    std::lock_guard<std::mutex> lock(recorded_mutex_);
    is_recording_ = false;
    ++record_wakeups_;
    recorded_cv_.notify_all();
  }
  LOG_INFO("%s", kRecordTexts.stopped);
  return true;
}

// Waits for a block and returns false when released without one. Blocks left after a stop are
// still handed out first, so false comes only once the queue is empty.
bool AudioProcess::getRecordedAudio(std::vector<int16_t>& out) {
  std::unique_lock<std::mutex> lock(recorded_mutex_);
  // Only wake-ups after this point count. One sent before the call does not release it, so a
  // reader loop needs its own stop condition.
  const uint64_t wakeups = record_wakeups_;
  recorded_cv_.wait(lock, [&] {
    return !recorded_queue_.empty() || !is_recording_ || record_wakeups_ != wakeups;
  });
  // Decided by the queue and not by the reason for waking: a block that arrived together with a
  // wake-up is still delivered.
  if (recorded_queue_.empty()) return false;
  out = std::move(recorded_queue_.front());
  recorded_queue_.pop();
  return true;
}

bool AudioProcess::recordedQueueIsEmpty() const {
  std::lock_guard<std::mutex> lock(recorded_mutex_);
  return recorded_queue_.empty();
}

// Swapping with an empty queue also gives up the storage. Readers are not woken, as they wait for
// blocks and not for emptiness.
void AudioProcess::clearRecordedAudioQueue() {
  std::lock_guard<std::mutex> lock(recorded_mutex_);
  std::queue<std::vector<int16_t>>().swap(recorded_queue_);
}

// Runs on PortAudio's thread, so the data is copied before the lock is taken and the mutex is held
// only for the push.
int AudioProcess::recordCallback(const void* input, void*, unsigned long frames,
                                 const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
                                 void* user_data) {
  AudioProcess* self = static_cast<AudioProcess*>(user_data);
  // A frame is one sample for each channel: 640 frames in stereo are 1280 interleaved samples.
  const size_t samples = frames * static_cast<size_t>(self->channels_);
  std::vector<int16_t> block(samples, 0);
  // Without input data the block stays zeroed, so a gap is delivered as silence of the right
  // length.
  if (input != nullptr) std::memcpy(block.data(), input, samples * sizeof(int16_t));
  {
    std::lock_guard<std::mutex> lock(self->recorded_mutex_);
    // When full, the oldest block makes way, so a late reader gets the most recent sound.
    if (self->recorded_queue_.size() >= kMaxRecordedBlocks) self->recorded_queue_.pop();
    self->recorded_queue_.push(std::move(block));
  }
  self->recorded_cv_.notify_one();
  return paContinue;
}

bool AudioProcess::startPlaying() {
  if (is_playing_) {
    LOG_WARN("%s", kPlaybackTexts.already_running);
    return false;
  }
  if (!OpenDefaultStream(__func__, false, channels_, sample_rate_, framesPerBuffer(),
                         &playCallback, this, &playback_stream_, kPlaybackTexts))
    return false;
  is_playing_ = true;
  LOG_INFO("%s", kPlaybackTexts.started);
  return true;
}

// Sound still queued is neither played out nor discarded here. It is heard after the next start
// unless clearPlaybackAudioQueue is called.
bool AudioProcess::stopPlaying() {
  if (!is_playing_) {
    LOG_WARN("%s", kPlaybackTexts.not_running);
    return false;
  }
  // playback_mutex_ must not be held here, since playCallback takes it and has to finish. On
  // failure is_playing_ stays set.
  if (!CloseStream(__func__, &playback_stream_, kPlaybackTexts)) return false;
  is_playing_ = false;
  LOG_INFO("%s", kPlaybackTexts.stopped);
  return true;
}

// Pads a short block with silence to at least framesPerBuffer() samples: with 640 per buffer, a
// block of 500 gains 140 zeros and an empty one becomes 640 zeros. Longer blocks are kept whole.
void AudioProcess::addFrameToPlaybackQueue(const std::vector<int16_t>& block) {
  const size_t buffer_samples = framesPerBuffer();
  const size_t samples = std::max(block.size(), buffer_samples);
  // The limit is in samples across all channels: at 16000 Hz mono it is 16000 *
  // kMaxPlaybackSeconds. Negative settings are raised to 0 first, as the conversion to size_t
  // would make them huge.
  const size_t max_samples = static_cast<size_t>(std::max(sample_rate_, 0)) *
                             static_cast<size_t>(std::max(channels_, 0)) * kMaxPlaybackSeconds;
  std::lock_guard<std::mutex> lock(playback_mutex_);
  // Counts the padded size, which is also what playCallback later subtracts. Here the new block is
  // dropped and the queued ones stay, the reverse of recording.
  if (playback_samples_ + samples > max_samples) {
    // Warns once per spell of dropping; the flag is reset when the queue runs empty or is cleared.
    if (!playback_dropping_)
      LOG_WARN("Playback queue holds %d s of sound: dropping new audio.", kMaxPlaybackSeconds);
    playback_dropping_ = true;
    return;
  }
  playback_queue_.push(block);
  playback_queue_.back().resize(samples, 0);
  playback_samples_ += samples;
}

bool AudioProcess::playbackQueueIsEmpty() const {
  std::lock_guard<std::mutex> lock(playback_mutex_);
  return playback_queue_.empty();
}

void AudioProcess::clearPlaybackAudioQueue() {
  std::lock_guard<std::mutex> lock(playback_mutex_);
  std::queue<std::vector<int16_t>>().swap(playback_queue_);
  // The count must go back to 0 together with the queue, or the limit would reject new audio too
  // early.
  playback_samples_ = 0;
  playback_dropping_ = false;
}

// Takes from at most one block per call and fills the rest of the buffer with silence, so an empty
// queue plays as silence and the stream keeps running.
int AudioProcess::playCallback(const void*, void* output, unsigned long frames,
                               const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
                               void* user_data) {
  AudioProcess* self = static_cast<AudioProcess*>(user_data);
  int16_t* out = static_cast<int16_t*>(output);
  const size_t samples = frames * static_cast<size_t>(self->channels_);
  std::lock_guard<std::mutex> lock(self->playback_mutex_);
  size_t copied = 0;
  if (!self->playback_queue_.empty()) {
    std::vector<int16_t>& block = self->playback_queue_.front();
    copied = std::min(samples, block.size());
    std::memcpy(out, block.data(), copied * sizeof(int16_t));
    // A block larger than the request keeps its tail for the next call: of 960 samples with 640
    // asked for, 320 remain at the front.
    if (copied == block.size())
      self->playback_queue_.pop();
    else
      block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(copied));
    self->playback_samples_ -= copied;
    if (self->playback_queue_.empty()) self->playback_dropping_ = false;
  }
  // The output buffer arrives with undefined contents, so the part not copied has to be written
  // too.
  std::fill(out + copied, out + samples, 0);
  return paContinue;
}

// Reads the file as bare 16-bit samples in the machine's byte order, with no header parsed. An
// empty queue means either a failure, which is logged, or a file without samples.
std::queue<std::vector<int16_t>> AudioProcess::loadAudioFromFile(const std::string& path,
                                                                 int block_ms) {
  std::queue<std::vector<int16_t>> blocks;
  // At 16000 Hz and 40 ms a block is 640 samples. Zero must be refused, since the loop below would
  // never advance.
  const long block_samples = static_cast<long>(sample_rate_ / 1000) * block_ms;
  if (block_samples <= 0) {
    LOG_ERROR("Invalid block duration: %d ms", block_ms);
    return blocks;
  }
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) {
    LOG_ERROR("Failed to open file: %s", path.c_str());
    return blocks;
  }
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  if (size < 0 || fseek(file, 0, SEEK_SET) != 0) {
    LOG_ERROR("Error reading file: %s", path.c_str());
    fclose(file);
    return blocks;
  }
  // An odd last byte is left out: 1001 bytes give 500 samples.
  std::vector<int16_t> samples(static_cast<size_t>(size) / sizeof(int16_t));
  if (fread(samples.data(), sizeof(int16_t), samples.size(), file) != samples.size()) {
    LOG_ERROR("Error reading file: %s", path.c_str());
    fclose(file);
    return blocks;
  }
  fclose(file);
  const size_t step = static_cast<size_t>(block_samples);
  for (size_t pos = 0; pos < samples.size(); pos += step) {
    // The last block may be short: 1500 samples in steps of 640 give blocks of 640, 640 and 220.
    const size_t end = std::min(samples.size(), pos + step);
    blocks.emplace(samples.begin() + static_cast<std::ptrdiff_t>(pos),
                   samples.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return blocks;
}

// out_len is the capacity of out on entry and the packet's size on success; after a failure it is
// unchanged. The samples per channel must make up a frame length that Opus accepts.
bool AudioProcess::encode(const std::vector<int16_t>& pcm, uint8_t* out, unsigned& out_len) {
  if (encoder_ == nullptr) {
    LOG_ERROR("Encoder not initialized");
    return false;
  }
  if (pcm.empty()) {
    LOG_ERROR("Invalid PCM frame size: %d", 0);
    return false;
  }
  if (out == nullptr) {
    LOG_ERROR("Encoding failed: %s", opus_strerror(OPUS_BAD_ARG));
    return false;
  }
  // Opus counts per channel: 1280 stereo samples are a frame of 640. The division cannot be by
  // zero, as an encoder exists only for one or two channels.
  const int frame_size = static_cast<int>(pcm.size() / static_cast<size_t>(channels_));
  // Clamped because a capacity beyond the signed range would turn negative in the conversion.
  const opus_int32 capacity = static_cast<opus_int32>(
      std::min<unsigned>(out_len, std::numeric_limits<opus_int32>::max()));
  const opus_int32 n = opus_encode(encoder_, pcm.data(), frame_size, out, capacity);
  if (n < 0) {
    LOG_ERROR("Encoding failed: %s", opus_strerror(n));
    return false;
  }
  out_len = static_cast<unsigned>(n);
  return true;
}

bool AudioProcess::decode(const uint8_t* data, unsigned len, std::vector<int16_t>& pcm) {
  if (decoder_ == nullptr) {
    LOG_ERROR("Decoder not initialized");
    return false;
  }
  // Sized for the largest result first, since the decoder writes straight into it. After a failure
  // from here on, pcm holds these zeros, so callers must go by the return value.
  pcm.assign(static_cast<size_t>(channels_) * kMaxDecodeSamples, 0);
  if (len > static_cast<unsigned>(std::numeric_limits<opus_int32>::max())) {
    LOG_ERROR("Decoding failed: %s", opus_strerror(OPUS_BAD_ARG));
    return false;
  }
  const int n = opus_decode(decoder_, data, static_cast<opus_int32>(len), pcm.data(),
                            kMaxDecodeSamples, 0);
  if (n < 0) {
    LOG_ERROR("Decoding failed: %s", opus_strerror(n));
    return false;
  }
  // Cuts the buffer to what was decoded; n is per channel, so 320 in stereo leaves 640 samples.
  pcm.resize(static_cast<size_t>(channels_) * static_cast<size_t>(n));
  return true;
}

// Returns a malloc'ed frame of length + 8 bytes that the caller must release with free, or null on
// failure. A null payload is accepted only with length 0, which gives a bare header.
uint8_t* AudioProcess::PackBinFrame(const uint8_t* payload, unsigned length, int version) {
  // Keeps length + kFrameHeaderSize from wrapping round to a small allocation.
  if (length > std::numeric_limits<unsigned>::max() - kFrameHeaderSize ||
      (payload == nullptr && length != 0)) {
    LOG_ERROR("Memory allocation failed");
    return nullptr;
  }
  uint8_t* frame = static_cast<uint8_t*>(std::malloc(length + kFrameHeaderSize));
  if (frame == nullptr) {
    LOG_ERROR("Memory allocation failed");
    return nullptr;
  }
  // Only the low 16 bits of the version are kept, and the type field is written as 0. Version 2
  // with 300 bytes gives 00 02 00 00 00 00 01 2C.
  PutBigEndian(frame, static_cast<uint16_t>(version), 2);
  PutBigEndian(frame + 2, 0, 2);
  PutBigEndian(frame + 4, length, 4);
  if (length != 0) std::memcpy(frame + kFrameHeaderSize, payload, length);
  return frame;
}

// Copies the payload out, so data may be released afterwards. On failure info and payload keep
// their former values.
bool AudioProcess::UnpackBinFrame(const uint8_t* data, unsigned length, BinProtocolInfo& info,
                                  std::vector<uint8_t>& payload) {
  if (data == nullptr || length < kFrameHeaderSize) {
    LOG_ERROR("Packed data size is too small");
    return false;
  }
  const uint32_t payload_length = GetBigEndian(data + 4, 4);
  // Subtracting from length cannot wrap after the test above, while adding 8 to the announced size
  // could. With 20 bytes received, 12 is the largest size accepted; bytes beyond the announced
  // payload are ignored.
  if (payload_length > length - kFrameHeaderSize) {
    LOG_ERROR("Packed data size does not match payload size");
    return false;
  }
  info.version = static_cast<uint16_t>(GetBigEndian(data, 2));
  info.type = static_cast<uint16_t>(GetBigEndian(data + 2, 2));
  payload.assign(data + kFrameHeaderSize, data + kFrameHeaderSize + payload_length);
  return true;
}
