// Head of a chain: a queue of chunks, each with its frame records and signal.
#ifndef HOTWORD_INTERCEPT_STREAM_H_
#define HOTWORD_INTERCEPT_STREAM_H_

#include <deque>
#include <string>
#include <vector>

#include "pipeline-lib.h"

namespace harklo {

class InterceptStream : public StreamItf {
 public:
  InterceptStream() {}
  // Queues copies of the data, the records and the signal.
  void SetData(const MatrixBase& data, const std::vector<FrameInfo>& info,
               const HarkloSignal& signal);
  // The oldest queued entry, or 0 x 0 with kSignalEmpty when none is queued.
  HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) override;
  // Reads the connected upstream instead of the queue.
  void ReadData(Matrix* out, std::vector<FrameInfo>* info,
                HarkloSignal* signal);
  bool Reset() override;
  std::string Name() const override { return "InterceptStream"; }

 private:
  std::deque<Matrix> data_queue_;
  std::deque<std::vector<FrameInfo>> info_queue_;
  std::deque<HarkloSignal> signal_queue_;
};

}  // namespace harklo

#endif  // HOTWORD_INTERCEPT_STREAM_H_
