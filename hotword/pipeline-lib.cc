#include "pipeline-lib.h"

#include "harklo-debug.h"
#include "harklo-io.h"
#include "harklo-utils.h"

namespace harklo {

bool StreamItf::Connect(StreamItf* upstream) {
  upstream_ = upstream;
  connected_ = true;
  return true;
}

bool StreamItf::Disconnect() {
  if (connected_) {
    connected_ = false;
    upstream_ = nullptr;
  }
  return true;
}

HarkloSignal StreamItf::ReadUpstream(Matrix* out,
                                     std::vector<FrameInfo>* info) {
  if (!connected_ || upstream_ == nullptr) {
    HARKLO_ERR << Name() << ": no upstream stage is connected.";
  }
  return upstream_->Read(out, info);
}

void ClearOutput(Matrix* out, std::vector<FrameInfo>* info) {
  out->Resize(0, 0);
  info->clear();
}

void PipelineItf::SetResource(const std::string& resource_filename) {
  if (initialized_) {
    HARKLO_WARN << Name()
                << ": class has already been initialized, you have to call "
                   "SetResource() before calling Init().";
    return;
  }
  ParseOptions options("");
  std::string config;
  UnpackPipelineResource(resource_filename, &config);
  FilterConfigString(false, "--" + OptionPrefix(), &config);
  RegisterOptions(OptionPrefix(), &options);
  options.ReadConfigString(config);
}

}  // namespace harklo
