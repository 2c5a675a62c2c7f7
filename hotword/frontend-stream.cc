/*
 * Passes the audio stream through noise suppression and then gain control in fixed blocks of
 * 16-bit samples. Read joins the samples left over from the previous call with row 0 of the new
 * chunk, processes the whole blocks and keeps the rest in remainder_, so output length may differ
 * from input length. Reset builds both engines and applies the configured settings; the
 * constructor calls it, and Read calls it again once enough samples have passed.
 */
#include "frontend-stream.h"


#include "harklo-debug.h"

namespace harklo {

namespace {

constexpr int kRate = 16000;
// 160 samples at 16000 Hz are 10 ms. block_ is allocated with this size, so block_size_ must not
// exceed it.
constexpr int kBlock = 160;

// Truncation toward zero, saturated to the 16-bit range (NaN reads as 0).
int16_t FloatToSample(float v) {
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (!(v == v)) return 0;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int16_t>(v);
}

}  // namespace

void FrontendStreamOptions::Register(const std::string& prefix,
                                     OptionsItf* opts) {
  opts->Register(prefix, "ns-power", "NS power.", &ns_power);
  opts->Register(prefix, "dr-power", "DR power.", &dr_power);
  opts->Register(prefix, "agc-level", "AGC level.", &agc_level);
  opts->Register(prefix, "agc-power", "AGC power.", &agc_power);
}

FrontendStream::FrontendStream(const FrontendStreamOptions& options)
    : ns_power_(options.ns_power),
      dr_power_(options.dr_power),
      agc_level_(options.agc_level),
      agc_power_(options.agc_power),
      block_(new int16_t[kBlock]()),
      ns_(nullptr),
      agc_(nullptr),
      block_size_(kBlock),
      sample_count_(0) {
  // The destructor doesn't run when a constructor throws, so whatever was created so far is
  // released here.
  try {
    Reset();
  } catch (...) {
    CloseEngines();
    delete[] block_;
    throw;
  }
}

FrontendStream::~FrontendStream() {
  CloseEngines();
  delete[] block_;
}

// Checks each handle and then clears it, so it can run repeatedly or after only one engine was
// created.
void FrontendStream::CloseEngines() {
  if (ns_ != nullptr) NS3_Exit(ns_);
  if (agc_ != nullptr) AGC_Exit(agc_);
  ns_ = nullptr;
  agc_ = nullptr;
}

bool FrontendStream::Reset() {
  // The old engines are released before their handles are overwritten.
  CloseEngines();
  block_size_ = kBlock;
  int status = 0;
  ns_ = NS3_Init(kRate, block_size_, &status);
  if (status != kFrontendOk || ns_ == nullptr) HARKLO_ERR << Name() << ": Failed to initialize NS.";
  // Settings are applied after each creation, because they are given to the engine instance just
  // made.
  if (NS3_SetPara(ns_, "NS_Power", ns_power_.c_str()) != kFrontendOk)
    HARKLO_ERR << Name() << ": Failed to set NS_Power.";
  if (NS3_SetPara(ns_, "DR_Power", dr_power_.c_str()) != kFrontendOk)
    HARKLO_ERR << Name() << ": Failed to set DR_Power.";
  agc_ = AGC_Init(kRate, block_size_, 1, &status);
  if (status != kFrontendOk || agc_ == nullptr) HARKLO_ERR << Name() << ": Failed to initialize AGC.";
  if (AGC_SetPara(agc_, "AGC_Level", agc_level_.c_str()) != kFrontendOk)
    HARKLO_ERR << Name() << ": Failed to set AGC_Level.";
  if (AGC_SetPara(agc_, "AGC_Power", agc_power_.c_str()) != kFrontendOk)
    HARKLO_ERR << Name() << ": Failed to set AGC_Power.";
  sample_count_ = 0;
  return true;
}

HarkloSignal FrontendStream::Read(Matrix* out, std::vector<FrameInfo>* info) {
  if (!connected_ || upstream_ == nullptr) {
    HARKLO_ERR << Name() << ": not connected to an upstream stage.";
  }
  Matrix in;
  HarkloSignal signal = upstream_->Read(&in, info);
  // Counts the columns of each chunk read, including those that produce no output.
  sample_count_ += in.NumCols();
  // Recreation happens between chunks and leaves remainder_ alone, so samples waiting for a full
  // block still precede the new ones.
  if (sample_count_ > kRecreateAfterSamples) {
    StreamItf* self = this;
    self->Reset();
  }
  if ((signal & kSignalStopMask) != 0 || in.NumRows() == 0) {
    ClearOutput(out, info);
    return signal;
  }
  const int32_t kept = remainder_.Dim();
  const int32_t total = kept + in.NumCols();
  // With 50 samples kept and 400 new ones, 450 / 160 gives 2 blocks: 320 samples go out and 130
  // wait.
  const int32_t blocks = total / block_size_;
  out->Resize(blocks > 0 ? 1 : 0, blocks * block_size_);
  const float* row = in.RowData(0);
  // Sample k of the sequence: the remainder first, then row 0 of the chunk.
  auto sample = [&](int32_t k) { return k < kept ? remainder_(k) : row[k - kept]; };
  for (int32_t b = 0; b < blocks; ++b) {
    const int32_t base = b * block_size_;
    for (int32_t i = 0; i < block_size_; ++i) block_[i] = FloatToSample(sample(base + i));
    NS3_Process(ns_, block_, nullptr, block_, nullptr, 1);
    // Works on the noise suppressor's output, which was written back into block_.
    AGC_Process(agc_, block_, nullptr, block_, nullptr, 1);
    float* dst = out->RowData(0) + base;
    for (int32_t i = 0; i < block_size_; ++i) dst[i] = static_cast<float>(block_[i]);
  }
  const int32_t rest = total - blocks * block_size_;
  Vector leftover(rest);
  for (int32_t i = 0; i < rest; ++i) leftover(i) = sample(blocks * block_size_ + i);
  // Assigned only after leftover is filled, since sample() may still read the old remainder_ when
  // no whole block was available.
  remainder_ = leftover;
  return signal;
}

}  // namespace harklo
