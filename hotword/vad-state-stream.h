// Voice-state stage settings.
#ifndef HOTWORD_VAD_STATE_STREAM_H_
#define HOTWORD_VAD_STATE_STREAM_H_

#include <memory>
#include <vector>

#include "pipeline-lib.h"
#include "vad-lib.h"

#include <string>

#include "harklo-options.h"

namespace harklo {

struct VadStateStreamOptions {
  int min_non_voice_frames = 100;
  int min_voice_frames = 10;
  bool remove_non_voice = false;
  int extra_frame_adjust = 20;

  void Register(const std::string& prefix, OptionsItf* opts);
};


// Smooths the voice marks and cuts the frame stream into voiced segments,
// signalling each segment's start and end; optionally drops unvoiced frames
// but for a left context before each segment.
class VadStateStream : public StreamItf {
 public:
  explicit VadStateStream(const VadStateStreamOptions& opts);
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  bool Reset() override;
  std::string Name() const override { return "VadStateStream"; }
  HarkloSignal ProcessDataAndInfo(const MatrixBase& data,
                                  const std::vector<FrameInfo>& info,
                                  Matrix* out, std::vector<FrameInfo>* out_info);
  HarkloSignal ProcessCachedSignal(Matrix* out,
                                   std::vector<FrameInfo>* out_info);

 private:
  // Closes an open segment for a voice end in signal, or drops the voice end
  // when no segment is open; empties the left context.
  HarkloSignal CloseSegment(HarkloSignal signal);

  int min_non_voice_frames_;
  int min_voice_frames_;
  bool remove_non_voice_;
  int extra_frame_adjust_;
  int left_context_length_;
  bool in_segment_;
  Matrix cache_;
  std::vector<FrameInfo> cache_info_;
  Matrix left_context_;
  std::vector<FrameInfo> left_context_info_;
  std::unique_ptr<VadState> vad_state_;
  HarkloSignal withheld_signal_;
  VoiceStateType segment_state_;
};

}  // namespace harklo

#endif  // HOTWORD_VAD_STATE_STREAM_H_
