// Detector facades: a detection or voice-activity pipeline behind calls
// that take raw PCM bytes or sample arrays.
#ifndef HOTWORD_HARKLO_DETECT_H_
#define HOTWORD_HARKLO_DETECT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "audio-lib.h"
#include "pipeline-detect.h"
#include "pipeline-vad.h"

namespace harklo {

class HarkloDetect {
 public:
  // Builds and initialises the pipeline from a resource file and a comma
  // list of model files; an engine error leaves nothing behind.
  HarkloDetect(const std::string& resource_filename,
               const std::string& model_str);
  ~HarkloDetect();
  HarkloDetect(const HarkloDetect&) = delete;
  HarkloDetect& operator=(const HarkloDetect&) = delete;

  bool Reset();
  // Interleaved PCM bytes in the header's format; -1 when not block aligned.
  int RunDetection(const std::string& data, bool is_end);
  // Float samples of full scale 1.0; 16-bit and 32-bit samples on the
  // 16-bit scale. A negative length counts as none.
  int RunDetection(const float* data, int array_length, bool is_end);
  int RunDetection(const int16_t* data, int array_length, bool is_end);
  int RunDetection(const int32_t* data, int array_length, bool is_end);
  void SetSensitivity(const std::string& sensitivity_str);
  void SetHighSensitivity(const std::string& high_sensitivity_str);
  std::string GetSensitivity() const;
  void SetAudioGain(float audio_gain);
  void UpdateModel() const;
  int NumHotwords() const;
  void ApplyFrontend(bool apply_frontend);
  int SampleRate() const;
  int NumChannels() const;
  int BitsPerSample() const;

 private:
  std::unique_ptr<WaveHeader> wave_header_;
  std::unique_ptr<PipelineDetect> pipeline_;
};

class HarkloVad {
 public:
  explicit HarkloVad(const std::string& resource_filename);
  ~HarkloVad();
  HarkloVad(const HarkloVad&) = delete;
  HarkloVad& operator=(const HarkloVad&) = delete;

  bool Reset();
  // -2 outside a voiced stretch, 0 inside it, -1 for unaligned bytes.
  int RunVad(const std::string& data, bool is_end);
  int RunVad(const float* data, int array_length, bool is_end);
  int RunVad(const int16_t* data, int array_length, bool is_end);
  int RunVad(const int32_t* data, int array_length, bool is_end);
  void SetAudioGain(float audio_gain);
  void ApplyFrontend(bool apply_frontend);
  int SampleRate() const;
  int NumChannels() const;
  int BitsPerSample() const;

 private:
  std::unique_ptr<WaveHeader> wave_header_;
  std::unique_ptr<PipelineVad> pipeline_;
};

// The sample matrix of an array: one row per channel of the header, whole
// sample frames only, each value times scale.
template <class T>
void SamplesToMatrix(const WaveHeader& header, const T* data,
                     int array_length, float scale, Matrix* out);

}  // namespace harklo

#endif  // HOTWORD_HARKLO_DETECT_H_
