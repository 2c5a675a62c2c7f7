/*
 * Shared plumbing for the stages and pipelines. A stage pulls its input through one upstream link,
 * AppendRows keeps matrix rows and frame records in step when stages buffer, and SetResource fills
 * a pipeline's option records before Init uses them.
 */
#include "pipeline-lib.h"

#include "harklo-debug.h"
#include "harklo-io.h"
#include "harklo-utils.h"

namespace harklo {

// Overwrites an earlier link without a Disconnect, which FrontChain::Wire relies on to move the
// framer's input. The pointer is not owned.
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

void AppendRows(const MatrixBase& src, const std::vector<FrameInfo>& src_info,
                int32_t begin, int32_t end, Matrix* dst,
                std::vector<FrameInfo>* dst_info) {
  if (static_cast<size_t>(src.NumRows()) != src_info.size()) {
    HARKLO_ERR << "AppendRows: " << src.NumRows() << " rows with "
               << src_info.size() << " frame records.";
  }
  // An empty range leaves dst and its records untouched.
  if (end <= begin) return;
  const int32_t old = dst->NumRows();
  if (old == 0) {
    dst->Resize(end - begin, src.NumCols(), kResizeUninitialized);
  } else {
    if (dst->NumCols() != src.NumCols()) {
      HARKLO_ERR << "AppendRows: rows of " << src.NumCols()
                 << " columns after rows of " << dst->NumCols() << ".";
    }
    dst->Resize(old + end - begin, src.NumCols(), kResizeKeep);
  }
  // With 3 rows in dst and the range [2, 5), dst grows to 6 rows and source row 2 lands in row 3 +
  // 2 - 2 = 3.
  for (int32_t r = begin; r < end; ++r) {
    const float* from = src.RowData(r);
    float* to = dst->RowData(old + r - begin);
    for (int32_t c = 0; c < src.NumCols(); ++c) to[c] = from[c];
  }
  // Stale records beside an empty matrix would shift the pairing of rows and records.
  if (old == 0) dst_info->clear();
  dst_info->insert(dst_info->end(), src_info.begin() + begin,
                   src_info.begin() + end);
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
  // Registration ties option names to the record fields, so it has to come before the string is
  // read.
  RegisterOptions(OptionPrefix(), &options);
  options.ReadConfigString(config);
}

}  // namespace harklo
