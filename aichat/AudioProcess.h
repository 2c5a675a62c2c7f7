// Audio part of the chat client: capture and playback on the default sound
// devices, Opus coding, the wake-prompt loader and the binary frame format.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <queue>
#include <string>
#include <vector>

#include <opus/opus.h>
#include <portaudio.h>

// Header fields of a received binary frame.
struct BinProtocolInfo {
  uint16_t version;
  uint16_t type;
};

class AudioProcess {
 public:
  static constexpr int kMaxPlaybackSeconds = 120;

  // Whether capture, playback and Opus can run with these settings: a sample
  // rate Opus codes (8, 12, 16, 24 or 48 kHz), one or two channels and a
  // frame duration Opus accepts (5, 10, 20, 40 or 60 ms).
  static bool SettingsSupported(int sample_rate, int channels, int frame_duration);

  AudioProcess(int sample_rate, int channels, int frame_duration);
  ~AudioProcess();

  AudioProcess(const AudioProcess&) = delete;
  AudioProcess& operator=(const AudioProcess&) = delete;

  bool startRecording();
  bool stopRecording();
  // Waits for a captured block and moves it into out. Returns false once the
  // queue is empty and capture is not running, or when a stop request wakes
  // the caller while the queue is empty.
  bool getRecordedAudio(std::vector<int16_t>& out);
  bool recordedQueueIsEmpty() const;
  void clearRecordedAudioQueue();

  bool startPlaying();
  bool stopPlaying();
  // Appends a block; a block shorter than one buffer is padded with zeros.
  // The queue holds at most kMaxPlaybackSeconds of sound: a block beyond
  // that is dropped, with one warning until the queue has drained.
  void addFrameToPlaybackQueue(const std::vector<int16_t>& block);
  bool playbackQueueIsEmpty() const;
  void clearPlaybackAudioQueue();

  // Reads a raw file of host-order 16-bit samples in blocks of block_ms
  // milliseconds; the last block may be shorter. Empty on failure.
  std::queue<std::vector<int16_t>> loadAudioFromFile(const std::string& path, int block_ms);

  // Encodes one block into one Opus packet. out_len gives the capacity of
  // out in bytes on entry and the packet's size on success.
  bool encode(const std::vector<int16_t>& pcm, uint8_t* out, unsigned& out_len);
  // Decodes one packet of at most 960 samples per channel. On a decoding
  // failure pcm holds 960 zero samples per channel.
  bool decode(const uint8_t* data, unsigned len, std::vector<int16_t>& pcm);

  int get_sample_rate() const { return sample_rate_; }
  int get_channels() const { return channels_; }
  int get_frame_duration() const { return frame_duration_; }

  // Builds a binary frame: big-endian version, type 0, payload length, then
  // the payload. The buffer holds length + 8 bytes and is released with
  // free(); null on failure.
  static uint8_t* PackBinFrame(const uint8_t* payload, unsigned length, int version);
  // Reads a binary frame; bytes after the announced payload are ignored.
  static bool UnpackBinFrame(const uint8_t* data, unsigned length, BinProtocolInfo& info,
                             std::vector<uint8_t>& payload);

 private:
  static int recordCallback(const void* input, void* output, unsigned long frames,
                            const PaStreamCallbackTimeInfo* time_info,
                            PaStreamCallbackFlags status, void* user_data);
  static int playCallback(const void* input, void* output, unsigned long frames,
                          const PaStreamCallbackTimeInfo* time_info,
                          PaStreamCallbackFlags status, void* user_data);
  unsigned long framesPerBuffer() const;
  void wakeRecordReaders();

  OpusEncoder* encoder_ = nullptr;
  OpusDecoder* decoder_ = nullptr;
  int sample_rate_;
  int channels_;
  int frame_duration_;

  std::queue<std::vector<int16_t>> recorded_queue_;
  mutable std::mutex recorded_mutex_;
  std::condition_variable recorded_cv_;
  // Counts stop requests, so that a stop wakes every waiting reader even
  // when the stream itself could not be stopped.
  uint64_t record_wakeups_ = 0;
  PaStream* record_stream_ = nullptr;
  std::atomic<bool> is_recording_{false};

  std::queue<std::vector<int16_t>> playback_queue_;
  size_t playback_samples_ = 0;  // samples waiting in playback_queue_
  bool playback_dropping_ = false;
  mutable std::mutex playback_mutex_;
  PaStream* playback_stream_ = nullptr;
  std::atomic<bool> is_playing_{false};
};
