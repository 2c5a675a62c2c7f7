/*
 * Decides by neural network whether each frame is voiced, and passes on the input features, not
 * the network's output. The network may answer later than its input arrives, so features wait in
 * delay_buffer_ until their posteriors come, and the two are paired in order of arrival. The frame
 * records come from the network call, and only their voiced bit is set here.
 */
#include "raw-nnet-vad-stream.h"

#include "harklo-debug.h"
#include "harklo-io.h"

namespace harklo {

void RawNnetVadStreamOptions::Register(const std::string& prefix,
                                       OptionsItf* opts) {
  opts->Register(prefix, "non-voice-index",
                 "Index of the non-voice label in neural network model output.",
                 &non_voice_index);
  opts->Register(prefix, "non-voice-threshold",
                 "Frames with non-voice probability higher than the given "
                 "threshold will be treated as a non-voice frame.",
                 &non_voice_threshold);
  opts->Register(prefix, "model-filename",
                 "Filename of the neural network VAD model.", &model_filename);
}

RawNnetVadStream::RawNnetVadStream(const RawNnetVadStreamOptions& opts)
    : non_voice_index_(opts.non_voice_index),
      non_voice_threshold_(opts.non_voice_threshold),
      model_filename_(opts.model_filename) {
  if (model_filename_.empty()) {
    HARKLO_ERR << "RawNnetVadStream"
               << ": please specify the neural network VAD model.";
  }
  nnet_.reset(new Nnet(true));
  Input input(model_filename_);
  nnet_->Read(input.binary, &input.Stream());
  // Can only be checked once the model is read, as the output size comes from it. Valid indexes
  // run from 0 to OutputDim() - 1.
  if (non_voice_index_ < 0 || non_voice_index_ >= nnet_->OutputDim()) {
    HARKLO_ERR << "RawNnetVadStream"
               << ": index for non-voice label runs out of range, "
               << "wrong index?";
  }
}

HarkloSignal RawNnetVadStream::Read(Matrix* out, std::vector<FrameInfo>* info) {
  Matrix features;
  std::vector<FrameInfo> feature_info;
  HarkloSignal signal = ReadUpstream(&features, &feature_info);
  // Returns before the network or the delay buffer is touched, so frames held back stay there.
  if (signal & kSignalStopMask) {
    ClearOutput(out, info);
    return signal;
  }
  Matrix posteriors;
  // At voice end or end of input the network is asked for the rows it still holds; otherwise it
  // may return fewer rows than it was given.
  if (signal & kSignalFlushMask) {
    nnet_->FlushOutput(features, feature_info, &posteriors, info);
  } else {
    nnet_->Compute(features, feature_info, &posteriors, info);
  }
  // The output rows are the input features, delayed to the network's pace.
  if (features.NumRows() > 0) {
    if (delay_buffer_.NumRows() > 0 && delay_buffer_.NumCols() != features.NumCols()) {
      HARKLO_ERR << Name() << ": features of " << features.NumCols()
                 << " columns after features of " << delay_buffer_.NumCols()
                 << ".";
    }
    // New features are added before the counts are compared, because the network may already
    // answer for them in this read.
    const int32_t old = delay_buffer_.NumRows();
    delay_buffer_.Resize(old + features.NumRows(), features.NumCols(),
                         old == 0 ? kResizeUninitialized : kResizeKeep);
    for (int32_t r = 0; r < features.NumRows(); ++r)
      delay_buffer_.Row(old + r).CopyFromVec(features.Row(r));
  }
  // With 2 rows waiting, 5 new ones and 4 posteriors, ready is 4 and buffered is 7: the oldest 4
  // rows go out and 3 remain. More posteriors than buffered rows would break the pairing, hence
  // the error.
  const int32_t ready = posteriors.NumRows();
  const int32_t buffered = delay_buffer_.NumRows();
  if (ready > buffered || static_cast<size_t>(ready) != info->size()) {
    HARKLO_ERR << Name() << ": network gave " << ready << " rows for "
               << buffered << " buffered frames.";
  }
  if (ready > 0 && non_voice_index_ >= posteriors.NumCols()) {
    HARKLO_ERR << Name() << ": network output has " << posteriors.NumCols()
               << " columns.";
  }
  out->Resize(ready, ready > 0 ? delay_buffer_.NumCols() : 0, kResizeUninitialized);
  for (int32_t r = 0; r < ready; ++r) out->Row(r).CopyFromVec(delay_buffer_.Row(r));
  Matrix rest(buffered - ready, buffered > ready ? delay_buffer_.NumCols() : 0,
              kResizeUninitialized);
  for (int32_t r = ready; r < buffered; ++r)
    rest.Row(r - ready).CopyFromVec(delay_buffer_.Row(r));
  // The remaining rows become the buffer, and the old one is released with rest.
  delay_buffer_.Swap(&rest);
  for (int32_t i = 0; i < ready; ++i) {
    // Voiced means strictly below the threshold, so an equal value is non-voice. Both branches
    // write the bit, so a mark from the energy stage does not survive.
    if (posteriors(i, non_voice_index_) < non_voice_threshold_) {
      (*info)[i].flags |= kFrameVoiced;
    } else {
      (*info)[i].flags &= ~kFrameVoiced;
    }
  }
  return signal;
}

// Network state and waiting features have to go together; leftover rows would be paired with
// posteriors of the next input.
bool RawNnetVadStream::Reset() {
  nnet_->ResetComputation();
  delay_buffer_.Resize(0, 0);
  return true;
}

}  // namespace harklo
