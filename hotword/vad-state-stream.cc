/*
 * Splits the frame stream wherever the smoothed voice state changes. Each Read smooths the voiced
 * flags of a new upstream block, and ProcessDataAndInfo joins it to the rows left in cache_ and
 * hands out frames up to the next change; the rest stays cached for the next call. A signal other
 * than normal that arrives while rows are still cached waits in withheld_signal_, and later Reads
 * work through the cache before passing it on. When unvoiced frames are removed, the latest of
 * them are held in left_context_ and put ahead of the next segment.
 */
#include "vad-state-stream.h"

#include <algorithm>

#include "harklo-debug.h"

namespace harklo {

void VadStateStreamOptions::Register(const std::string& prefix,
                                     OptionsItf* opts) {
  opts->Register(prefix, "min-non-voice-frames",
                 "Minimal number of non-voice frames to be accumulated before "
                 "jumping into a non-voice state.",
                 &min_non_voice_frames);
  opts->Register(prefix, "min-voice-frames",
                 "Minimal number of voice frames to be accumulated before "
                 "jumping into a voice state.",
                 &min_voice_frames);
  opts->Register(prefix, "remove-non-voice",
                 "If true, remove non-voice frames.", &remove_non_voice);
  opts->Register(prefix, "extra-frame-adjust",
                 "Adjustment to the number of extra frames to the left of a "
                 "voiced segment.",
                 &extra_frame_adjust);
}

// Option values are copied, so later changes to opts have no effect here. Smoothing delays a
// segment's start by min_voice_frames, so the left context covers that delay plus the adjustment:
// 10 + 20 gives 30 frames.
VadStateStream::VadStateStream(const VadStateStreamOptions& opts)
    : min_non_voice_frames_(opts.min_non_voice_frames),
      min_voice_frames_(opts.min_voice_frames),
      remove_non_voice_(opts.remove_non_voice),
      extra_frame_adjust_(opts.extra_frame_adjust),
      left_context_length_(
          std::max(0, opts.extra_frame_adjust + opts.min_voice_frames)),
      in_segment_(false),
      withheld_signal_(kSignalNormal),
      segment_state_(kNonVoice) {
  VadStateOptions state_opts;
  state_opts.min_non_voice_frames = min_non_voice_frames_;
  state_opts.min_voice_frames = min_voice_frames_;
  vad_state_.reset(new VadState(state_opts));
}

bool VadStateStream::Reset() {
  vad_state_->Reset();
  segment_state_ = kNonVoice;
  withheld_signal_ = kSignalNormal;
  ClearOutput(&cache_, &cache_info_);
  ClearOutput(&left_context_, &left_context_info_);
  in_segment_ = false;
  return true;
}

HarkloSignal VadStateStream::CloseSegment(HarkloSignal signal) {
  if (signal & kSignalVoiceEnd) {
    if (in_segment_) {
      in_segment_ = false;
      segment_state_ = kNonVoice;
    } else {
      // A segment that ProcessDataAndInfo has already ended must not be reported as ended twice.
      signal &= ~kSignalVoiceEnd;
    }
    ClearOutput(&left_context_, &left_context_info_);
  }
  return signal;
}

HarkloSignal VadStateStream::Read(Matrix* out, std::vector<FrameInfo>* info) {
  // Upstream is left alone while a signal is withheld, otherwise new frames would mix with those
  // that came before the signal.
  if (withheld_signal_ != kSignalNormal) return ProcessCachedSignal(out, info);
  Matrix data;
  std::vector<FrameInfo> data_info;
  // Voice starts are signalled from the smoothed flags, so the upstream's own start is dropped.
  HarkloSignal r = ReadUpstream(&data, &data_info) & ~kSignalVoiceStart;
  if (r & kSignalStopMask) {
    ClearOutput(out, info);
    return r;
  }
  if (static_cast<size_t>(data.NumRows()) != data_info.size()) {
    HARKLO_ERR << Name() << ": " << data.NumRows() << " frames with "
               << data_info.size() << " frame records.";
  }
  if (!data_info.empty()) {
    std::vector<VoiceType> raw(data_info.size());
    for (size_t k = 0; k < data_info.size(); ++k) {
      raw[k] = (data_info[k].flags & kFrameVoiced) ? kVoice : kNonVoice;
    }
    std::vector<VoiceStateType> states;
    vad_state_->GetVoiceStates(raw, &states);
    for (size_t k = 0; k < data_info.size(); ++k) {
      if (states[k] == kVoice) {
        data_info[k].flags |= kFrameVoiced;
      } else {
        data_info[k].flags &= ~kFrameVoiced;
      }
    }
  }
  // Done after smoothing, so the flushed block still sees the old run count and the next block
  // starts outside voice.
  if (r & kSignalFlushMask) vad_state_->Reset();
  HarkloSignal flags = ProcessDataAndInfo(data, data_info, out, info);
  if (r == kSignalNormal) return flags | kSignalNormal;
  if (cache_.NumRows() > 0) {
    withheld_signal_ = r;
    return flags;
  }
  return flags | CloseSegment(r);
}

// Stops at the first change of state. With unvoiced frames kept and the joined flags N N V V N,
// the first call returns the two unvoiced frames. The next finds a voiced frame at position 0 and
// returns V V with both voice start and voice end, leaving the last N cached.
HarkloSignal VadStateStream::ProcessDataAndInfo(
    const MatrixBase& data, const std::vector<FrameInfo>& info, Matrix* out,
    std::vector<FrameInfo>* out_info) {
  Matrix block;
  std::vector<FrameInfo> block_info;
  block.Swap(&cache_);
  block_info.swap(cache_info_);
  cache_info_.clear();
  AppendRows(data, info, 0, data.NumRows(), &block, &block_info);
  const int32_t n = block.NumRows();
  if (n == 0) {
    ClearOutput(out, out_info);
    return kSignalNormal;
  }
  HarkloSignal flags = kSignalNormal;
  int32_t taken = n;
  for (int32_t p = 0; p < n; ++p) {
    const bool voiced = (block_info[p].flags & kFrameVoiced) != 0;
    if (segment_state_ == kNonVoice) {
      if (voiced) {
        if (p > 0) {
          taken = p;
          break;
        }
        in_segment_ = true;
        segment_state_ = kVoice;
        flags = kSignalNormal | kSignalVoiceStart;
      }
    } else if (!voiced) {
      in_segment_ = false;
      flags |= kSignalVoiceEnd;
      segment_state_ = kNonVoice;
      // p can be 0 when the previous block ended voiced; the voice end then goes out without any
      // rows.
      taken = p;
      break;
    }
    if (p == n - 1) segment_state_ = voiced ? kVoice : kNonVoice;
  }

  ClearOutput(out, out_info);
  if (!remove_non_voice_) {
    AppendRows(block, block_info, 0, taken, out, out_info);
  } else {
    const bool last_voiced =
        taken > 0 && (block_info[taken - 1].flags & kFrameVoiced) != 0;
    if ((flags & (kSignalVoiceStart | kSignalVoiceEnd)) || last_voiced) {
      if (taken > 0) {
        if (flags & kSignalVoiceStart) {
          out->Swap(&left_context_);
          out_info->swap(left_context_info_);
          ClearOutput(&left_context_, &left_context_info_);
        }
        AppendRows(block, block_info, 0, taken, out, out_info);
      }
    } else {
      AppendRows(block, block_info, 0, taken, &left_context_, &left_context_info_);
      // The newest frames are the ones kept: with a limit of 30 and 45 rows held, excess is 15 and
      // rows 15 to 44 stay.
      const int32_t excess = left_context_.NumRows() - left_context_length_;
      if (excess > 0) {
        Matrix kept;
        std::vector<FrameInfo> kept_info;
        AppendRows(left_context_, left_context_info_, excess,
                   left_context_.NumRows(), &kept, &kept_info);
        left_context_.Swap(&kept);
        left_context_info_.swap(kept_info);
      }
    }
  }
  AppendRows(block, block_info, taken, n, &cache_, &cache_info_);
  return flags;
}

HarkloSignal VadStateStream::ProcessCachedSignal(
    Matrix* out, std::vector<FrameInfo>* out_info) {
  HarkloSignal flags = kSignalNormal;
  if (cache_.NumRows() == 0) {
    ClearOutput(out, out_info);
  } else {
    flags = ProcessDataAndInfo(Matrix(), {}, out, out_info);
  }
  // One pass may leave another change of state in the cache; the signal goes out with the call
  // that empties it.
  if (cache_.NumRows() > 0) return flags;
  HarkloSignal w = CloseSegment(withheld_signal_);
  withheld_signal_ = kSignalNormal;
  return flags | w;
}

}  // namespace harklo
