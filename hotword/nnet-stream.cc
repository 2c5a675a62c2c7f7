/*
 * Pulls one chunk of feature frames per Read, runs it through the network loaded at construction
 * and passes the upstream signal on unchanged. Position in the stream is kept by the network, so
 * Reset clears it there.
 */
#include "nnet-stream.h"

#include "harklo-debug.h"
#include "harklo-io.h"

namespace harklo {

NnetStream::NnetStream(const NnetStreamOptions& opts) : options_(opts) {
  if (options_.model_filename.empty()) {
    HARKLO_ERR << Name() << ": please specify the neural network model.";
  }
  nnet_.reset(new Nnet(options_.pad_context));
  Input input(options_.model_filename);
  nnet_->Read(input.binary, &input.Stream());
}

NnetStream::~NnetStream() {}

HarkloSignal NnetStream::Read(Matrix* out, std::vector<FrameInfo>* info) {
  Matrix features;
  std::vector<FrameInfo> feature_infos;
  const HarkloSignal signal = ReadUpstream(&features, &feature_infos);
  if (signal & kSignalStopMask) {
    // Only the matrix is emptied on a stop; info keeps what the caller had in it.
    out->Resize(0, 0);
    return signal;
  }
  if (signal & kSignalFlushMask) {
    nnet_->FlushOutput(features, feature_infos, out, info);
  } else {
    nnet_->Compute(features, feature_infos, out, info);
  }
  return signal;
}

bool NnetStream::Reset() {
  nnet_->ResetComputation();
  return true;
}

}  // namespace harklo
