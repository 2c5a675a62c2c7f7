// Small engine files for the pipeline tests, written in text form into a
// temporary directory: networks, personal and universal models, resources.
#ifndef TESTS_HOTWORD_PIPELINE_PIPELINE_FIXTURES_H_
#define TESTS_HOTWORD_PIPELINE_PIPELINE_FIXTURES_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harklo-io.h"

namespace pipeline_fixtures {

// A directory of its own under TMPDIR (or /tmp), removed by the destructor.
class TempDir {
 public:
  TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/hwpipe-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream os(path, std::ios::binary);
  os << text;
  if (!os) throw std::runtime_error("cannot write " + path);
}

inline std::string Row(int n, float v) {
  std::ostringstream os;
  for (int i = 0; i < n; ++i) os << v << " ";
  return os.str();
}

// Affine (all-zero weights, the given biases) followed by a softmax: the
// same posteriors for every frame.
inline std::string ConstantNnet(int input_dim, const std::vector<float>& bias) {
  std::ostringstream os;
  const int out = static_cast<int>(bias.size());
  os << "<Nnet> <NumComponents> 2 <Components> <AffineComponent> <LinearParams> [ ";
  for (int r = 0; r < out; ++r) os << Row(input_dim, 0.0f) << (r + 1 < out ? "\n" : "");
  os << " ] <BiasParams> [ ";
  for (float b : bias) os << b << " ";
  os << "] </AffineComponent> <SoftmaxComponent> <Dim> " << out
     << " </SoftmaxComponent> </Components> </Nnet> ";
  return os.str();
}

// Voice when the log energy (MFCC column 0) is above threshold.
inline std::string EnergyNnet(int input_dim, float threshold) {
  std::ostringstream os;
  os << "<Nnet> <NumComponents> 2 <Components> <AffineComponent> <LinearParams> [ -1 "
     << Row(input_dim - 1, 0.0f) << "\n 1 " << Row(input_dim - 1, 0.0f)
     << " ] <BiasParams> [ " << threshold << " " << -threshold
     << " ] </AffineComponent> <SoftmaxComponent> <Dim> 2 </SoftmaxComponent> "
        "</Components> </Nnet> ";
  return os.str();
}

// The identity on dim features.
inline std::string IdentityNnet(int dim) {
  std::ostringstream os;
  os << "<Nnet> <NumComponents> 1 <Components> <AffineComponent> <LinearParams> [ ";
  for (int r = 0; r < dim; ++r) {
    for (int c = 0; c < dim; ++c) os << (r == c ? 1 : 0) << " ";
    if (r + 1 < dim) os << "\n";
  }
  os << " ] <BiasParams> [ " << Row(dim, 0.0f)
     << "] </AffineComponent> </Components> </Nnet> ";
  return os.str();
}

// One template of frames rows, every value v.
inline std::string PersonalModel(float sensitivity, int frames, int dim, float v) {
  std::ostringstream os;
  os << "<PersonalModel> <Sensitivity> " << sensitivity << " <NumTemplates> 1 <Template> [ ";
  for (int r = 0; r < frames; ++r) os << Row(dim, v) << (r + 1 < frames ? "\n" : "");
  os << " ] ";
  return os.str();
}

// keywords keywords, keyword k on output column k of a constant network
// whose posteriors are given by bias (column 0 the filler).
inline std::string UniversalModel(const std::vector<float>& sensitivities, int input_dim,
                                  const std::vector<float>& bias) {
  std::ostringstream os;
  os << "<UniversalModel> <KwInfo> <SmoothWindow> 1 <SlideWindow> 10 <NumKws> "
     << sensitivities.size() << " ";
  for (size_t k = 0; k < sensitivities.size(); ++k) {
    os << "<Kw> [ " << k + 1 << " ] <Sensitivity> " << sensitivities[k] << " ";
  }
  os << "</KwInfo> " << ConstantNnet(input_dim, bias);
  return os.str();
}

// Posterior biases of the voice-activity network: non-voice first.
inline std::vector<float> AlwaysVoice() { return {-5.0f, 5.0f}; }
inline std::vector<float> NeverVoice() { return {5.0f, -5.0f}; }

// Files of a working detector in dir: a voice-activity network (constant
// posteriors, or a log-energy threshold when energy_threshold > 0), an identity
// feature network, and a resource packing them with the extra tokens.
struct Engine {
  std::string resource;
  std::string vad;
  std::string feat;
};

inline Engine WriteEngine(const TempDir& dir, const std::string& extra = "",
                          const std::vector<float>& vad_bias = AlwaysVoice(),
                          bool binary = false, float energy_threshold = 0.0f) {
  Engine e;
  e.vad = dir.File("vad.nnet");
  e.feat = dir.File("feat.nnet");
  e.resource = dir.File(binary ? "common-bin.res" : "common.res");
  WriteText(e.vad, energy_threshold > 0.0f ? EnergyNnet(13, energy_threshold)
                                           : ConstantNnet(13, vad_bias));
  WriteText(e.feat, IdentityNnet(13));
  const std::string config = "--detectp.vadr2.model-filename=" + e.vad +
                             " --detectp.feat.model-filename=" + e.feat +
                             " --vadp.vadr2.model-filename=" + e.vad + " " + extra;
  harklo::PackPipelineResource(binary, e.resource, config);
  return e;
}

}  // namespace pipeline_fixtures

#endif  // TESTS_HOTWORD_PIPELINE_PIPELINE_FIXTURES_H_
