/*
 * Holds chunks in three parallel deques whose entries at the same index belong together. SetData
 * appends to all three, Read takes the front of each, and Reset empties them together, so one
 * emptiness test on the signals covers all. ReadData bypasses the queues and pulls from upstream.
 */
#include "intercept-stream.h"

#include "harklo-debug.h"

namespace harklo {

void InterceptStream::SetData(const MatrixBase& data,
                              const std::vector<FrameInfo>& info,
                              const HarkloSignal& signal) {
  data_queue_.emplace_back(data);
  info_queue_.push_back(info);
  signal_queue_.push_back(signal);
}

HarkloSignal InterceptStream::Read(Matrix* out, std::vector<FrameInfo>* info) {
  if (signal_queue_.empty()) {
    ClearOutput(out, info);
    return kSignalEmpty;
  }
  // Swapping hands over the buffers without copying elements; the caller's old contents are
  // discarded by the pops.
  out->Swap(&data_queue_.front());
  info->swap(info_queue_.front());
  HarkloSignal signal = signal_queue_.front();
  data_queue_.pop_front();
  info_queue_.pop_front();
  signal_queue_.pop_front();
  return signal;
}

void InterceptStream::ReadData(Matrix* out, std::vector<FrameInfo>* info,
                               HarkloSignal* signal) {
  *signal = ReadUpstream(out, info);
}

bool InterceptStream::Reset() {
  data_queue_.clear();
  info_queue_.clear();
  signal_queue_.clear();
  return true;
}

}  // namespace harklo
