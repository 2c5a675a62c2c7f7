/*
 * Puts the detection and voice-activity pipelines behind calls that take bytes or sample arrays,
 * and offers the detector through plain C functions as well. Each constructor configures a
 * pipeline, has InitPipeline build its stages and keeps the header that describes the input. That
 * header then decides how later data is checked, split into one row per channel and scaled before
 * the pipeline sees it. The C functions turn their handle into the detector through one checked
 * helper and forward the call.
 */
#include "harklo-detect.h"

#include <type_traits>

#include "harklo-debug.h"
#include "harklo-detect-api.h"

namespace harklo {

// Splits interleaved samples into channel rows. With two channels and five values there are 5 / 2
// = 2 frames; cell (1, 1) takes data[3], and the fifth value is dropped.
template <class T>
void SamplesToMatrix(const WaveHeader& header, const T* data,
                     int array_length, float scale, Matrix* out) {
  const int channels = header.num_channels;
  const int frames = array_length > 0 ? array_length / channels : 0;
  // A zero or negative length gives a matrix with no columns. The cells need no initial value
  // because the loops write each one.
  out->Resize(channels, frames, kResizeUninitialized);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      (*out)(c, i) = static_cast<float>(data[i * channels + c]) * scale;
    }
  }
}

// The header only declares the template, so code elsewhere can link only against the types
// instantiated here. A new sample type needs its own line.
template void SamplesToMatrix<float>(const WaveHeader&, const float*, int,
                                     float, Matrix*);
template void SamplesToMatrix<int16_t>(const WaveHeader&, const int16_t*, int,
                                       float, Matrix*);
template void SamplesToMatrix<int32_t>(const WaveHeader&, const int32_t*, int,
                                       float, Matrix*);

namespace {

// The header both facades describe their input with, at the pipeline's rate.
std::unique_ptr<WaveHeader> MakeHeader(int32_t sample_rate) {
  // One channel of 16 bits makes a block of 2 bytes, and 16000 blocks a second make 32000 bytes.
  std::unique_ptr<WaveHeader> header(new WaveHeader());
  header->num_channels = 1;
  header->sample_rate = 16000;
  header->byte_rate = 32000;
  header->block_align = 2;
  header->bits_per_sample = 16;
  header->sample_rate = static_cast<uint32_t>(sample_rate);
  return header;
}

// Builds a configured pipeline's stages and gives the header of its input.
template <class Pipeline>
std::unique_ptr<WaveHeader> InitPipeline(Pipeline* pipeline) {
  pipeline->Init();
  std::unique_ptr<WaveHeader> header =
      MakeHeader(pipeline->GetPipelineSampleRate());
  // This is the same full scale that ArraySamples multiplies float input by, so the two must keep
  // using the same function.
  pipeline->SetMaxAudioAmplitude(GetMaxWaveAmplitude(*header));
  return header;
}

// Sample arrays in the header's layout: floats are full-scale 1.0 and are
// brought to the integer scale of the sample width; integers stay as they are.
template <class T>
Matrix ArraySamples(const WaveHeader& header, const T* data, int array_length) {
  // The element type alone picks the scale. A 32-bit sample of 1000 therefore means the same as a
  // 16-bit one, whereas a float of 1.0 becomes the full-scale amplitude.
  const float scale = std::is_floating_point<T>::value
                          ? GetMaxWaveAmplitude(header)
                          : 1.0f;
  Matrix samples;
  SamplesToMatrix(header, data, array_length, scale, &samples);
  return samples;
}

}  // namespace

HarkloDetect::HarkloDetect(const std::string& resource_filename,
                           const std::string& model_str) {
  PipelineDetectOptions options;
  options.sample_rate = 16000;
  options.apply_frontend = false;
  // A local pointer owns the pipeline until every step has succeeded, so an exception from any of
  // them frees it on the way out.
  std::unique_ptr<PipelineDetect> pipeline(new PipelineDetect(options));
  pipeline->SetResource(resource_filename);
  pipeline->SetModel(model_str);
  wave_header_ = InitPipeline(pipeline.get());
  pipeline_ = std::move(pipeline);
}

HarkloDetect::~HarkloDetect() {
  wave_header_.reset();
  pipeline_.reset();
}

bool HarkloDetect::Reset() {
  // The result is true whenever the pipeline's reset returns at all; an engine error leaves as an
  // exception.
  pipeline_->Reset();
  return true;
}

int HarkloDetect::RunDetection(const std::string& data, bool is_end) {
  // With a block of 2 bytes, 3 bytes are refused here and the pipeline sees none of them. An empty
  // string passes the test.
  if (data.size() % wave_header_->block_align != 0) {
    HARKLO_WARN << "HarkloDetect: input audio data is not block aligned.";
    return -1;
  }
  Matrix samples;
  ReadRawWaveFromString(*wave_header_, data, &samples);
  return pipeline_->RunDetection(samples, is_end);
}

int HarkloDetect::RunDetection(const float* data, int array_length,
                               bool is_end) {
  // The error throws, so the pipeline is not reached. A null pointer is refused even with length
  // 0, so a closing call without samples still needs a valid pointer.
  if (data == nullptr) HARKLO_ERR << "HarkloDetect: data is NULL.";
  return pipeline_->RunDetection(ArraySamples(*wave_header_, data, array_length),
                        is_end);
}

int HarkloDetect::RunDetection(const int16_t* data, int array_length,
                               bool is_end) {
  if (data == nullptr) HARKLO_ERR << "HarkloDetect: data is NULL.";
  // The length counts single values over all channels, not bytes and not frames.
  return pipeline_->RunDetection(ArraySamples(*wave_header_, data, array_length),
                        is_end);
}

int HarkloDetect::RunDetection(const int32_t* data, int array_length,
                               bool is_end) {
  if (data == nullptr) HARKLO_ERR << "HarkloDetect: data is NULL.";
  return pipeline_->RunDetection(ArraySamples(*wave_header_, data, array_length),
                        is_end);
}

void HarkloDetect::SetSensitivity(const std::string& sensitivity_str) {
  pipeline_->SetSensitivity(sensitivity_str);
}

void HarkloDetect::SetHighSensitivity(const std::string& high_sensitivity_str) {
  pipeline_->SetHighSensitivity(high_sensitivity_str);
}

std::string HarkloDetect::GetSensitivity() const {
  return pipeline_->GetSensitivity();
}

void HarkloDetect::SetAudioGain(float audio_gain) {
  pipeline_->SetAudioGain(audio_gain);
}

// The method can be const because constness covers the owning pointer, not the pipeline it points
// to.
void HarkloDetect::UpdateModel() const { pipeline_->UpdateModel(); }

int HarkloDetect::NumHotwords() const { return pipeline_->NumHotwords(); }

void HarkloDetect::ApplyFrontend(bool apply_frontend) {
  pipeline_->ApplyFrontend(apply_frontend);
}

int HarkloDetect::SampleRate() const {
  // The format getters answer from the header made at construction and do not ask the pipeline
  // again.
  return static_cast<int>(wave_header_->sample_rate);
}

int HarkloDetect::NumChannels() const { return wave_header_->num_channels; }

int HarkloDetect::BitsPerSample() const {
  return wave_header_->bits_per_sample;
}

// Follows the same steps as the HarkloDetect constructor, except that there is no model list to
// set.
HarkloVad::HarkloVad(const std::string& resource_filename) {
  PipelineVadOptions options;
  options.sample_rate = 16000;
  options.apply_frontend = false;
  std::unique_ptr<PipelineVad> pipeline(new PipelineVad(options));
  pipeline->SetResource(resource_filename);
  wave_header_ = InitPipeline(pipeline.get());
  pipeline_ = std::move(pipeline);
}

HarkloVad::~HarkloVad() {
  wave_header_.reset();
  pipeline_.reset();
}

bool HarkloVad::Reset() {
  pipeline_->Reset();
  return true;
}

int HarkloVad::RunVad(const std::string& data, bool is_end) {
  // The same alignment rule as for detection: a partial block returns -1 before the pipeline is
  // touched.
  if (data.size() % wave_header_->block_align != 0) {
    HARKLO_WARN << "HarkloVad: input audio data is not block aligned.";
    return -1;
  }
  Matrix samples;
  ReadRawWaveFromString(*wave_header_, data, &samples);
  return pipeline_->RunVad(samples, is_end);
}

int HarkloVad::RunVad(const float* data, int array_length, bool is_end) {
  if (data == nullptr) HARKLO_ERR << "HarkloVad: data is NULL.";
  // Float input is brought to the integer scale here, while the two integer overloads below pass
  // their values on as they are.
  return pipeline_->RunVad(ArraySamples(*wave_header_, data, array_length),
                        is_end);
}

int HarkloVad::RunVad(const int16_t* data, int array_length, bool is_end) {
  if (data == nullptr) HARKLO_ERR << "HarkloVad: data is NULL.";
  return pipeline_->RunVad(ArraySamples(*wave_header_, data, array_length),
                        is_end);
}

int HarkloVad::RunVad(const int32_t* data, int array_length, bool is_end) {
  if (data == nullptr) HARKLO_ERR << "HarkloVad: data is NULL.";
  return pipeline_->RunVad(ArraySamples(*wave_header_, data, array_length),
                        is_end);
}

void HarkloVad::SetAudioGain(float audio_gain) {
  pipeline_->SetAudioGain(audio_gain);
}

void HarkloVad::ApplyFrontend(bool apply_frontend) {
  pipeline_->ApplyFrontend(apply_frontend);
}

int HarkloVad::SampleRate() const {
  return static_cast<int>(wave_header_->sample_rate);
}

int HarkloVad::NumChannels() const { return wave_header_->num_channels; }

int HarkloVad::BitsPerSample() const { return wave_header_->bits_per_sample; }

}  // namespace harklo

// The plain-function interface: the handle is a HarkloDetect.
struct HarkloDetectHandle {
  // The detector is held by value, so it lives exactly as long as the handle, and deleting the
  // handle destroys it.
  harklo::HarkloDetect detect;
  HarkloDetectHandle(const std::string& resource, const std::string& models)
      : detect(resource, models) {}
};

namespace {

// The C functions that use a detector obtain it here, so a null handle ends in an exception before
// any member is touched.
harklo::HarkloDetect* Detector(HarkloDetectHandle* handle) {
  HARKLO_ASSERT(handle != nullptr);
  return &handle->detect;
}

}  // namespace

extern "C" {

HarkloDetectHandle* HarkloDetectConstructor(const char* resource_filename,
                                            const char* model_str) {
  // The test must come before the conversions below, because building a std::string from a null
  // pointer is undefined.
  HARKLO_ASSERT(resource_filename != nullptr && model_str != nullptr);
  // If the constructor throws, the new expression releases the memory and the caller gets no
  // handle to destroy.
  return new HarkloDetectHandle(std::string(resource_filename),
                                std::string(model_str));
}

bool HarkloDetectReset(HarkloDetectHandle* detector) {
  return Detector(detector)->Reset();
}

int HarkloDetectRunDetection(HarkloDetectHandle* detector, const int16_t* data,
                             int array_length, bool is_end) {
  // The handle is tested before the data, so when both are null the handle's assertion is the one
  // reported.
  harklo::HarkloDetect* d = Detector(detector);
  HARKLO_ASSERT(data != nullptr);
  return d->RunDetection(data, array_length, is_end);
}

void HarkloDetectSetSensitivity(HarkloDetectHandle* detector,
                                const char* sensitivity_str) {
  harklo::HarkloDetect* d = Detector(detector);
  // A null pointer must be stopped here, before it is turned into a std::string.
  HARKLO_ASSERT(sensitivity_str != nullptr);
  d->SetSensitivity(std::string(sensitivity_str));
}

void HarkloDetectSetAudioGain(HarkloDetectHandle* detector, float audio_gain) {
  Detector(detector)->SetAudioGain(audio_gain);
}

void HarkloDetectUpdateModel(HarkloDetectHandle* detector) {
  Detector(detector)->UpdateModel();
}

void HarkloDetectApplyFrontend(HarkloDetectHandle* detector,
                               bool apply_frontend) {
  Detector(detector)->ApplyFrontend(apply_frontend);
}

int HarkloDetectNumHotwords(HarkloDetectHandle* detector) {
  return Detector(detector)->NumHotwords();
}

int HarkloDetectSampleRate(HarkloDetectHandle* detector) {
  return Detector(detector)->SampleRate();
}

int HarkloDetectNumChannels(HarkloDetectHandle* detector) {
  return Detector(detector)->NumChannels();
}

int HarkloDetectBitsPerSample(HarkloDetectHandle* detector) {
  return Detector(detector)->BitsPerSample();
}

void HarkloDetectDestructor(HarkloDetectHandle* detector) {
  // Deleting a null pointer would do nothing; the assertion turns such a call into an error
  // instead.
  HARKLO_ASSERT(detector != nullptr);
  delete detector;
}

}  // extern "C"
