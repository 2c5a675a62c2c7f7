/*
 * Marks frames voiced by comparing their log energy with a background level. At first, frames are
 * held back until there are enough to estimate that level; from then on each read is marked at
 * once and its energies wait in pending_. UpdateBackgroundEnergy later matches those energies by
 * frame id with a later stage's decisions and averages the unvoiced ones. Read must therefore see
 * a frame before its decision comes back.
 */
#include "raw-energy-vad-stream.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "harklo-debug.h"

namespace harklo {

void RawEnergyVadStreamOptions::Register(const std::string& prefix,
                                         OptionsItf* opts) {
  opts->Register(prefix, "init-bg-energy",
                 "If true, initializes the background log energy from the "
                 "first --bg-buffer-size frames, otherwise sets it to 0.",
                 &init_bg_energy);
  opts->Register(prefix, "bg-energy-threshold", "Threshold for energy VAD.",
                 &bg_energy_threshold);
  opts->Register(prefix, "bg-buffer-size",
                 "Number of buffered frames for computing background log "
                 "energy.",
                 &bg_buffer_size);
  opts->Register(prefix, "raw-buffer-extra",
                 "Number of extra frames to be buffered in the raw energy "
                 "buffer. This takes care of the frame delays when calling "
                 "UpdateBackgroundEnergy().",
                 &raw_buffer_extra);
  opts->Register(prefix, "bg-energy-cap",
                 "Cap of background energy, so that the energy VAD will not "
                 "block the detection.",
                 &bg_energy_cap);
}

RawEnergyVadStream::RawEnergyVadStream(const RawEnergyVadStreamOptions& opts)
    : init_bg_energy_(opts.init_bg_energy),
      bg_energy_threshold_(opts.bg_energy_threshold),
      bg_energy_cap_(opts.bg_energy_cap),
      bg_buffer_size_(opts.bg_buffer_size),
      raw_buffer_extra_(opts.raw_buffer_extra) {
  // The background is a mean over bg-buffer-size frames.
  if (bg_buffer_size_ < 1) {
    HARKLO_ERR << Name() << ": background buffer size must be at least 1, got "
               << bg_buffer_size_ << ".";
  }
  if (raw_buffer_extra_ < 0) {
    HARKLO_ERR << Name() << ": raw buffer extra must not be negative, got "
               << raw_buffer_extra_ << ".";
  }
  // Reset reads init_bg_energy_, so the settings have to be in place first.
  Reset();
}

bool RawEnergyVadStream::Reset() {
  // With the initial estimate switched off, frames are marked from the first read against a
  // background of 0.
  initialized_ = !init_bg_energy_;
  bg_energy_ = 0.0f;
  window_sum_ = 0.0f;
  pending_.clear();
  bg_window_.clear();
  startup_data_.Resize(0, 0);
  startup_info_.clear();
  return true;
}

float RawEnergyVadStream::FrameLogEnergy(const float* x, int32_t n) {
  float sum = 0.0f;
  for (int32_t i = 0; i < n; ++i) sum += x[i] * x[i];
  // The floor keeps a frame of zeros at about -87.3 instead of minus infinity, which would ruin
  // the running sum of the background window.
  return std::log(std::max(sum, FLT_MIN));
}

void RawEnergyVadStream::Mark(float energy, FrameInfo* info) const {
  // The comparison is strict: with a background of 10 and a threshold of 2, an energy of 12 is
  // unvoiced and 12.5 is voiced. Other flag bits stay as they are.
  if (energy - bg_energy_ > bg_energy_threshold_) {
    info->flags |= kFrameVoiced;
  } else {
    info->flags &= ~kFrameVoiced;
  }
}

HarkloSignal RawEnergyVadStream::Read(Matrix* out,
                                      std::vector<FrameInfo>* info) {
  HarkloSignal signal = ReadUpstream(out, info);
  if (signal & kSignalStopMask) {
    ClearOutput(out, info);
    return signal;
  }
  if (static_cast<size_t>(out->NumRows()) != info->size()) {
    HARKLO_ERR << Name() << ": " << out->NumRows() << " frames with "
               << info->size() << " frame records.";
  }
  if (initialized_) {
    for (int32_t r = 0; r < out->NumRows(); ++r) {
      float e = FrameLogEnergy(out->RowData(r), out->NumCols());
      Mark(e, &(*info)[r]);
      pending_.emplace_back(static_cast<uint32_t>((*info)[r].frame_id), e);
    }
    // Holds this read's frames plus the extra ones: 3 rows with an extra of 10 keep the newest 13
    // energies. A decision that arrives after its energy was dropped no longer counts, so the
    // extra has to cover the delay of the later stages.
    const size_t keep = static_cast<size_t>(out->NumRows()) +
                        static_cast<size_t>(raw_buffer_extra_);
    while (pending_.size() > keep) pending_.pop_front();
  } else {
    InitRawEnergyVad(out, info);
  }
  // Checked after the start-up step, so the rows of this read are already buffered. If they
  // completed the estimate, the buffer is empty and the marked output stands.
  if ((signal & kSignalFlushMask) && startup_data_.NumRows() > 0) {
    // The input ended before the background could be set: hand the frames
    // out unmarked and start buffering again.
    out->Swap(&startup_data_);
    info->swap(startup_info_);
    for (FrameInfo& fi : *info) fi.flags &= ~kFrameVoiced;
    startup_data_.Resize(0, 0);
    startup_info_.clear();
  }
  return signal;
}

// Leaves the output empty until bg_buffer_size_ frames have gathered, then hands all of them out
// together, marked.
void RawEnergyVadStream::InitRawEnergyVad(Matrix* data,
                                          std::vector<FrameInfo>* info) {
  if (data->NumRows() == 0) return;
  AppendRows(*data, *info, 0, data->NumRows(), &startup_data_, &startup_info_);
  ClearOutput(data, info);
  const int32_t n = startup_data_.NumRows();
  if (n < bg_buffer_size_) return;
  pending_.clear();
  std::vector<float> energies(n);
  for (int32_t r = 0; r < n; ++r) {
    energies[r] = FrameLogEnergy(startup_data_.RowData(r), startup_data_.NumCols());
    pending_.emplace_back(static_cast<uint32_t>(startup_info_[r].frame_id),
                          energies[r]);
  }
  // The older half of the minimum buffer is left out of the mean. With a size of 60 and 64 frames
  // gathered, rows 30 to 63 are averaged, which is 34 values. The divisor is at least 1, since n
  // is not below the size.
  const int32_t from = bg_buffer_size_ / 2;
  float sum = 0.0f;
  for (int32_t r = from; r < n; ++r) sum += energies[r];
  // With the default cap of 12 and threshold of 2, a frame above 14 is voiced however loud the
  // start was. bg_window_ is not filled here, so this value holds until enough unvoiced frames
  // have come back.
  bg_energy_ = std::min(sum / static_cast<float>(n - from), bg_energy_cap_);
  for (int32_t r = 0; r < n; ++r) Mark(energies[r], &startup_info_[r]);
  data->Swap(&startup_data_);
  info->swap(startup_info_);
  startup_data_.Resize(0, 0);
  startup_info_.clear();
  initialized_ = true;
}

void RawEnergyVadStream::UpdateBackgroundEnergy(
    const std::vector<FrameInfo>& info) {
  if (info.empty()) return;
  const uint32_t first = static_cast<uint32_t>(info[0].frame_id);
  while (!pending_.empty() && pending_.front().first < first) pending_.pop_front();
  if (pending_.empty()) return;
  for (const FrameInfo& fi : info) {
    if (pending_.empty()) break;
    if (static_cast<uint32_t>(fi.frame_id) != pending_.front().first) continue;
    // Voiced frames leave the queue without entering the window, so speech does not raise the
    // background.
    if (!(fi.flags & kFrameVoiced)) {
      window_sum_ += pending_.front().second;
      bg_window_.push_back(pending_.front().second);
    }
    pending_.pop_front();
  }
  // window_sum_ has to change with each push and pop, as the mean is taken from it and not summed
  // anew.
  while (bg_window_.size() > static_cast<size_t>(bg_buffer_size_)) {
    window_sum_ -= bg_window_.front();
    bg_window_.pop_front();
  }
  // Until the window is full, the earlier background stays in force.
  if (bg_window_.size() == static_cast<size_t>(bg_buffer_size_)) {
    bg_energy_ = std::min(window_sum_ / static_cast<float>(bg_buffer_size_),
                          bg_energy_cap_);
  }
}

}  // namespace harklo
