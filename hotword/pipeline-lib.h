// Stage interface of the engine's processing graph, the signal bit set that
// travels with every read, the per-row frame record and the pipeline base.
#ifndef HOTWORD_PIPELINE_LIB_H_
#define HOTWORD_PIPELINE_LIB_H_

#include <cstdint>
#include <string>
#include <vector>

#include "harklo-options.h"
#include "matrix-wrapper.h"

namespace harklo {

// One record per output row: the audio frame the row belongs to (numbered
// from 1 by the framing stage, 0 for raw audio) and flags (bit 0: voiced).
struct FrameInfo {
  int32_t frame_id = 0;
  uint32_t flags = 0;
};

const uint32_t kFrameVoiced = 0x1;

typedef int32_t HarkloSignal;

const HarkloSignal kSignalNormal = 0x01;
const HarkloSignal kSignalVoiceStart = 0x04;
const HarkloSignal kSignalVoiceEnd = 0x08;
const HarkloSignal kSignalEnd = 0x10;
const HarkloSignal kSignalData = 0x20;
const HarkloSignal kSignalEmpty = 0x100;

// Any of these bits makes a stage return at once with empty output.
const HarkloSignal kSignalStopMask = 0xc2;
// Voice end or end of input: stages hand out or drop what they hold back.
const HarkloSignal kSignalFlushMask = 0x18;

// A stage pulls from the one stage it is connected to. Read replaces out and
// info with the next output (as many rows as records) and returns the signal.
class StreamItf {
 public:
  StreamItf() : connected_(false), upstream_(nullptr) {}
  virtual HarkloSignal Read(Matrix* out, std::vector<FrameInfo>* info) = 0;
  virtual bool Reset() = 0;
  virtual std::string Name() const = 0;
  virtual bool Connect(StreamItf* upstream);
  virtual bool Disconnect();
  virtual ~StreamItf() {}

  bool IsConnected() const { return connected_; }
  StreamItf* Upstream() const { return upstream_; }

 protected:
  // Reads the upstream stage; an engine error when none is connected.
  HarkloSignal ReadUpstream(Matrix* out, std::vector<FrameInfo>* info);

  bool connected_;
  StreamItf* upstream_;
};

// Empties a stage's output: 0 x 0 matrix and no records.
void ClearOutput(Matrix* out, std::vector<FrameInfo>* info);

// Appends rows [begin, end) of src with their records to dst; an empty dst
// takes src's column count, otherwise the counts must agree.
void AppendRows(const MatrixBase& src, const std::vector<FrameInfo>& src_info,
                int32_t begin, int32_t end, Matrix* dst,
                std::vector<FrameInfo>* dst_info);

class PipelineItf {
 public:
  PipelineItf() : initialized_(false) {}
  virtual void RegisterOptions(const std::string& prefix,
                               OptionsItf* options) = 0;
  // Reads the resource file's configuration and applies the tokens of this
  // pipeline's own option prefix to its option records.
  virtual void SetResource(const std::string& resource_filename);
  virtual int32_t GetPipelineSampleRate() const = 0;
  virtual bool Init() = 0;
  virtual bool Reset() = 0;
  virtual std::string Name() const = 0;
  virtual std::string OptionPrefix() const = 0;
  virtual ~PipelineItf() {}

  bool IsInitialized() const { return initialized_; }

 protected:
  bool initialized_;
};

}  // namespace harklo

#endif  // HOTWORD_PIPELINE_LIB_H_
