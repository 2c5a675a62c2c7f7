/*
 * Forwards each upstream read and then, whatever the signal, overwrites the non-null targets with
 * the result, so they hold the latest read only and must outlive the tap.
 */
#include "eavesdrop-stream.h"

#include "harklo-debug.h"

namespace harklo {

EavesdropStream::EavesdropStream(Matrix* data, std::vector<FrameInfo>* info)
    : data_(data), info_(info) {
  if (data == nullptr && info == nullptr) {
    HARKLO_ERR << "EavesdropStream: both data and info pointers are NULL, at "
                  "least one of them should not be NULL.";
  }
}

HarkloSignal EavesdropStream::Read(Matrix* out, std::vector<FrameInfo>* info) {
  HarkloSignal signal = ReadUpstream(out, info);
  if (data_ != nullptr) *data_ = *out;
  if (info_ != nullptr) *info_ = *info;
  return signal;
}

}  // namespace harklo
