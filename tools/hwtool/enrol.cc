/*
 * Turns recordings into personal models and runs finished models over a recording. For enrolment,
 * each raw file passes through FeaturePipeline, is cut down to its voiced stretch and becomes a
 * template, which may be merged with others before the model is written. Detection skips that
 * pipeline and feeds the samples to the engine's detector in chunks. Failures met here are thrown
 * as std::runtime_error.
 */
#include "enrol.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "audio-lib.h"
#include "harklo-debug.h"
#include "harklo-detect.h"
#include "template-container.h"

namespace hwtool {

FeaturePipeline::FeaturePipeline() {}

// Ties options_ and records_ to the option set. Init builds the stages from both, so their values
// must be in place before it runs.
void FeaturePipeline::RegisterOptions(const std::string& prefix,
                                      harklo::OptionsItf* opts) {
  harklo::RegisterDetectOptions(prefix, &options_, &records_, opts);
}

bool FeaturePipeline::Init() {
  chain_.Build(&records_.front, options_.sample_rate, options_.apply_frontend);
  chain_.Gain()->SetMaxAudioAmplitude(
      harklo::GetMaxWaveAmplitude(harklo::WaveHeader()));
  head_.reset(new harklo::InterceptStream());
  nnet_.reset(new harklo::NnetStream(records_.feat));
  // The network reads its input from head_, which lets Extract see the front chain's output and
  // pass it on by hand.
  nnet_->Connect(head_.get());
  initialized_ = true;
  return true;
}

bool FeaturePipeline::Reset() {
  chain_.Reset();
  head_->Reset();
  nnet_->Reset();
  return true;
}

void FeaturePipeline::Extract(const harklo::MatrixBase& samples,
                              harklo::Matrix* features,
                              std::vector<harklo::FrameInfo>* info,
                              std::vector<harklo::FrameInfo>* marks) {
  features->Resize(0, 0);
  info->clear();
  if (marks != nullptr) marks->clear();
  chain_.Push(samples, true);
  harklo::Matrix front;
  std::vector<harklo::FrameInfo> front_info;
  harklo::Matrix out;
  std::vector<harklo::FrameInfo> out_info;
  // Each pass moves one batch: the front chain's output goes into head_ first, because nnet_ reads
  // from there. The pass count goes to CheckPassBound.
  for (int passes = 0;; ++passes) {
    harklo::CheckPassBound(Name(), passes);
    const harklo::HarkloSignal signal = chain_.Read(&front, &front_info, marks);
    head_->SetData(front, front_info, signal);
    nnet_->Read(&out, &out_info);
    harklo::AppendRows(out, out_info, 0, out.NumRows(), features, info);
    // Tested after the append, so the rows of the last pass are kept.
    if (signal & harklo::kSignalData) break;
  }
  // Leaves the stages ready for the next recording, as Enrol uses one pipeline for all its files.
  Reset();
}

harklo::Matrix ReadRawSamples(const std::string& path) {
  std::ifstream is(path, std::ios::binary);
  if (!is) throw std::runtime_error("cannot read " + path);
  std::ostringstream os;
  os << is.rdbuf();
  std::string bytes = os.str();
  // Drops an odd last byte, since a sample takes two: 7 bytes become 6, or three samples.
  bytes.resize(bytes.size() / 2 * 2);
  harklo::Matrix samples;
  harklo::ReadRawWaveFromString(harklo::WaveHeader(), bytes, &samples);
  return samples;
}

bool VoicedStretch(const harklo::MatrixBase& features,
                   const std::vector<harklo::FrameInfo>& info,
                   const std::vector<harklo::FrameInfo>& marks,
                   harklo::Matrix* out) {
  // Frame ids, not row numbers, link marks to features. If the voiced marks run from id 12 to id
  // 40, the rows with ids in that span are taken, unvoiced ones between them included.
  int32_t first_frame = -1;
  int32_t last_frame = -1;
  for (const harklo::FrameInfo& m : marks) {
    if (m.flags & harklo::kFrameVoiced) {
      if (first_frame < 0 || m.frame_id < first_frame) first_frame = m.frame_id;
      last_frame = std::max(last_frame, m.frame_id);
    }
  }
  int first = -1;
  int last = -1;
  for (size_t i = 0; i < info.size(); ++i) {
    if (first_frame >= 0 && info[i].frame_id >= first_frame &&
        info[i].frame_id <= last_frame) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
    }
  }
  // Reached with no voiced mark, or with no feature row inside the span; out is left untouched.
  if (first < 0) return false;
  *out = harklo::Matrix(features.RowRange(first, last - first + 1));
  return true;
}

void Enrol(const std::string& resource, const std::string& model,
           const std::vector<std::string>& recordings,
           const EnrolOptions& options) {
  if (recordings.size() < 3) {
    throw std::runtime_error("enrolment needs three or more recordings");
  }
  FeaturePipeline features;
  features.SetResource(resource);
  features.Init();
  const int count = static_cast<int>(recordings.size());
  // 0 passes and means no grouping. The upper limit gives each group at least one recording.
  if (options.groups < 0 || options.groups > count) {
    throw std::runtime_error("enrolment groups must lie between 1 and the "
                             "number of recordings");
  }
  std::vector<harklo::Matrix> takes;
  for (const std::string& path : recordings) {
    harklo::Matrix rows;
    std::vector<harklo::FrameInfo> info;
    std::vector<harklo::FrameInfo> marks;
    features.Extract(ReadRawSamples(path), &rows, &info, &marks);
    harklo::Matrix voiced;
    if (!VoicedStretch(rows, info, marks, &voiced)) {
      throw std::runtime_error("no voice found in " + path);
    }
    takes.push_back(voiced);
  }
  harklo::TemplateContainer container(options.sensitivity);
  if (options.groups > 0) {
    for (int g = 0; g < options.groups; ++g) {
      harklo::TemplateContainer group;
      // Integer division spreads the remainder: 5 recordings in 2 groups give 0 to 1 and 2 to 4.
      for (int i = g * count / options.groups; i < (g + 1) * count / options.groups; ++i) {
        group.AddTemplate(takes[static_cast<size_t>(i)]);
      }
      group.CombineTemplates(harklo::kEuclideanDistance);
      container.AddTemplate(*group.GetTemplate(0));
    }
  } else {
    for (const harklo::Matrix& take : takes) container.AddTemplate(take);
  }
  // Runs after grouping, so with both options set the group templates are themselves merged.
  if (options.combine) container.CombineTemplates(harklo::kEuclideanDistance);
  container.WriteHotwordModel(options.binary, model);
}

std::vector<Detection> DetectInRecording(const std::string& resource,
                                         const std::string& models,
                                         const std::string& sensitivity,
                                         bool frontend, int chunk,
                                         const std::string& recording) {
  if (chunk < 1) throw std::runtime_error("chunk size must be positive");
  harklo::HarkloDetect detector(resource, models);
  // An empty string leaves the detector's own sensitivity in place.
  if (!sensitivity.empty()) detector.SetSensitivity(sensitivity);
  detector.ApplyFrontend(frontend);
  const harklo::Matrix samples = ReadRawSamples(recording);
  std::vector<int16_t> pcm(static_cast<size_t>(samples.NumCols()));
  for (int32_t i = 0; i < samples.NumCols(); ++i) {
    pcm[i] = static_cast<int16_t>(samples(0, i));
  }
  std::vector<Detection> found;
  const int n = static_cast<int>(pcm.size());
  for (int start = 0; start < n; start += chunk) {
    // The last chunk may be shorter: 400 samples in chunks of 160 go in as 160, 160 and 80.
    const int length = std::min(chunk, n - start);
    const int result = detector.RunDetection(pcm.data() + start, length, false);
    // Only results above 0 are kept, as hotword numbers. At 16000 samples a second, a hit in the
    // chunk from 15840 to 16000 is given as 1.0 s.
    if (result > 0) {
      found.push_back(Detection{
          result, static_cast<double>(start + length) / detector.SampleRate()});
    }
  }
  return found;
}

}  // namespace hwtool
