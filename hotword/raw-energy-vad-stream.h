// Energy voice-activity stage settings.
#ifndef HOTWORD_RAW_ENERGY_VAD_STREAM_H_
#define HOTWORD_RAW_ENERGY_VAD_STREAM_H_

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "pipeline-lib.h"

#include <string>

#include "harklo-options.h"

namespace harklo {

struct RawEnergyVadStreamOptions {
  bool init_bg_energy = true;
  float bg_energy_threshold = 2.0f;
  float bg_energy_cap = 12.0f;
  int bg_buffer_size = 60;
  int raw_buffer_extra = 0;

  void Register(const std::string& prefix, OptionsItf* opts);
};


// Marks each frame voiced when its log energy exceeds a background log
// energy by the threshold. The background comes from the first frames and
// then from the frames a later decision left unvoiced.
class RawEnergyVadStream : public StreamItf {
 public:
  explicit RawEnergyVadStream(const RawEnergyVadStreamOptions& opts);
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  bool Reset() override;
  std::string Name() const override { return "RawEnergyVadStream"; }
  // Feeds the later decision (bit 0 of each record) back into the background.
  void UpdateBackgroundEnergy(const std::vector<FrameInfo>& info);
  void InitRawEnergyVad(Matrix* data, std::vector<FrameInfo>* info);

  bool Initialized() const { return initialized_; }
  float BackgroundEnergy() const { return bg_energy_; }

 private:
  static float FrameLogEnergy(const float* x, int32_t n);
  void Mark(float energy, FrameInfo* info) const;

  bool init_bg_energy_;
  float bg_energy_threshold_;
  float bg_energy_cap_;
  int bg_buffer_size_;
  int raw_buffer_extra_;
  bool initialized_;
  float bg_energy_;
  float window_sum_;
  std::deque<std::pair<uint32_t, float>> pending_;
  std::deque<float> bg_window_;
  Matrix startup_data_;
  std::vector<FrameInfo> startup_info_;
};

}  // namespace harklo

#endif  // HOTWORD_RAW_ENERGY_VAD_STREAM_H_
