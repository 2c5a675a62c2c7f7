// Speed of the engine's front chain (gain, framing, FFT, MFCC) and of a
// network of the detectors' size on 60 s of audio, reported as multiples of
// real time, and of the 512-point real FFT against FFTW's.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fft-stream.h"
#include "framer-stream.h"
#include "gain-control-stream.h"
#include "harklo-io.h"
#include "intercept-stream.h"
#include "mfcc-stream.h"
#include "nnet-lib.h"
#include "srfft.h"

namespace {

using namespace harklo;

// These constants give 16000 * 60 = 960000 samples, which is exactly 600 chunks of 1600.
const int kSampleRate = 16000;
const int kSeconds = 60;
const int kChunkSamples = 1600;  // 100 ms, one capture block

// Speech-like test audio: a few harmonics with a slow pitch glide over noise.
std::vector<float> TestAudio() {
  std::vector<float> audio(static_cast<size_t>(kSampleRate) * kSeconds);
  uint32_t seed = 12345;
  double phase = 0.0;
  for (size_t i = 0; i < audio.size(); ++i) {
    // The unsigned arithmetic wraps at 32 bits, so the generator yields the same sequence on every
    // run. The top 24 bits divided by 2^24 lie in [0, 1), and noise therefore in [-0.5, 0.5).
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / (1 << 24) - 0.5);
    // The pitch swings between 80 and 160 Hz once every 3 seconds.
    const double f0 = 120.0 + 40.0 * std::sin(2 * M_PI * i / (3.0 * kSampleRate));
    // The phase is summed up sample by sample, so the wave stays continuous while the pitch
    // changes.
    phase += 2 * M_PI * f0 / kSampleRate;
    double s = 0.0;
    // The weights 1/h add up to about 2.72 over eight harmonics. The sample below thus stays under
    // about 3000 * 2.72 + 100 = 8260, well inside the 16-bit range.
    for (int h = 1; h <= 8; ++h) s += std::sin(h * phase) / h;
    audio[i] = static_cast<float>(3000.0 * s + 200.0 * noise);
  }
  return audio;
}

// The counter holds the seconds of audio processed, and kIsRate divides it by the measured time. A
// pass over 60 s of audio that takes 20 ms reports 3000.
void ReportRealTime(benchmark::State& state) {
  state.counters["x_real_time"] = benchmark::Counter(
      kSeconds * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

// Argument: the framing stage's dither coefficient (1 is the default; 0
// shows the chain's cost without the per-sample Gaussian draws).
void BM_FrontChain(benchmark::State& state) {
  const std::vector<float> audio = TestAudio();
  FramerStreamOptions framer_opts;
  framer_opts.dither_coeff = static_cast<float>(state.range(0));
  for (auto _ : state) {
    // The stages are rebuilt in each pass, so no state carries over and their construction is
    // measured too. Each is declared after the one it reads from, so destruction runs from the
    // last stage back to the source.
    InterceptStream head;
    // The extra parentheses around the options keep this from being parsed as a function
    // declaration.
    GainControlStream gain((GainControlStreamOptions()));
    FramerStream framer(framer_opts);
    FftStream fft((FftStreamOptions()));
    MfccStream mfcc((MfccStreamOptions()));
    gain.Connect(&head);
    framer.Connect(&gain);
    fft.Connect(&framer);
    mfcc.Connect(&fft);
    Matrix chunk(1, kChunkSamples), out;
    std::vector<FrameInfo> infos(1), out_infos;
    int64_t rows = 0;
    // Only whole chunks are sent. A shorter tail would be dropped, but 960000 samples divide
    // evenly.
    for (size_t pos = 0; pos + kChunkSamples <= audio.size();
         pos += kChunkSamples) {
      for (int j = 0; j < kChunkSamples; ++j) chunk(0, j) = audio[pos + j];
      // The loop touches only the two ends of the chain: it places a block in head and reads from
      // mfcc, which gets its data through the connected stages.
      head.SetData(chunk, infos, kSignalData);
      mfcc.Read(&out, &out_infos);
      rows += out.NumRows();
    }
    benchmark::DoNotOptimize(rows);
  }
  ReportRealTime(state);
}
BENCHMARK(BM_FrontChain)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// 13 MFCCs spliced over -5..5, three hidden layers of 128, softmax over 4.
std::string NetworkText() {
  uint32_t seed = 99;
  // The generated weights lie in [-0.1, 0.1). All layers draw from the one seed, so adding or
  // reordering layers changes the values of those that follow.
  auto value = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 0.2;
  };
  std::ostringstream s;
  // Writes one layer as text: a matrix of out rows with in values each, then out biases.
  auto affine = [&](int out, int in) {
    s << "<AffineComponent> <LinearParams> [";
    for (int i = 0; i < out; ++i) {
      s << "\n ";
      for (int j = 0; j < in; ++j) s << value() << " ";
    }
    s << "]\n<BiasParams> [ ";
    for (int i = 0; i < out; ++i) s << value() << " ";
    s << "]\n</AffineComponent> ";
  };
  // The 9 must match the components written below: one splice, four affine, three rectified linear
  // and one softmax. Splicing 11 offsets of 13 values gives the 143 inputs of the first affine
  // layer.
  s << "<Nnet> <NumComponents> 9 <Components> "
    << "<SpliceComponent> <InputDim> 13 <Context> [ -5 -4 -3 -2 -1 0 1 2 3 4 "
       "5 ] <ConstComponentDim> 0 </SpliceComponent> ";
  affine(128, 143);
  s << "<RectifiedLinearComponent> <Dim> 128 </RectifiedLinearComponent> ";
  affine(128, 128);
  s << "<RectifiedLinearComponent> <Dim> 128 </RectifiedLinearComponent> ";
  affine(128, 128);
  s << "<RectifiedLinearComponent> <Dim> 128 </RectifiedLinearComponent> ";
  affine(4, 128);
  s << "<SoftmaxComponent> <Dim> 4 </SoftmaxComponent> </Components> </Nnet> ";
  return s.str();
}

// Feature frames of 60 s (10 ms shift) in chunks of 10 frames, as the
// front chain hands them on for 100 ms blocks of audio.
void BM_Network(benchmark::State& state) {
  Nnet net(true);
  std::istringstream is(NetworkText());
  // The false selects the text form, which is what NetworkText produces.
  net.Read(false, &is);
  // This gives 5998 frames, so the loop below makes 599 full chunks of 10 and a last one of 8.
  const int frames = kSeconds * 100 - 2;
  const int chunk = 10;
  Matrix feats(frames, 13);
  feats.SetRandomGaussian();
  std::vector<FrameInfo> infos(chunk);
  for (auto _ : state) {
    Matrix out;
    std::vector<FrameInfo> out_infos;
    int64_t rows = 0;
    for (int pos = 0; pos < frames; pos += chunk) {
      const int n = std::min(chunk, frames - pos);
      // There must be one info per row, and the short last chunk has fewer rows. The next pass
      // grows the vector again.
      infos.resize(n);
      net.Compute(feats.RowRange(pos, n), infos, &out, &out_infos);
      rows += out.NumRows();
    }
    // The splice looks 5 frames ahead, so the last rows can only be completed once the input has
    // ended. They are counted with the others.
    net.FlushOutput(Matrix(), {}, &out, &out_infos);
    rows += out.NumRows();
    benchmark::DoNotOptimize(rows);
  }
  ReportRealTime(state);
}
BENCHMARK(BM_Network)->Unit(benchmark::kMillisecond);

// The fixed seed gives both FFT benchmarks the same input, with values in [-0.5, 0.5).
std::vector<float> RandomFrame(int n) {
  std::vector<float> x(n);
  uint32_t seed = 7;
  for (float& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / (1 << 24) - 0.5f;
  }
  return x;
}

void BM_SplitRadixFft512(benchmark::State& state) {
  FftOptions opts;
  opts.num_points = 512;
  SplitRadixFft fft(opts);
  const std::vector<float> x = RandomFrame(512);
  Vector v(512);
  for (auto _ : state) {
    // The transform overwrites v, so the input is copied back in each pass. BM_FftwReal512 makes
    // the same copy inside its loop, which keeps the two timings comparable.
    for (int i = 0; i < 512; ++i) v(i) = x[i];
    fft.DoFft(&v);
    benchmark::DoNotOptimize(v.Data());
  }
}
BENCHMARK(BM_SplitRadixFft512);

void BM_FftwReal512(benchmark::State& state) {
  float* in = fftwf_alloc_real(512);
  // A real transform of 512 points has 512 / 2 + 1 = 257 distinct complex outputs.
  fftwf_complex* out = fftwf_alloc_complex(257);
  // FFTW_MEASURE tries out transforms and overwrites both arrays while planning, so the input may
  // only be filled afterwards. Planning stays outside the timed loop.
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(512, in, out, FFTW_MEASURE);
  const std::vector<float> x = RandomFrame(512);
  for (auto _ : state) {
    for (int i = 0; i < 512; ++i) in[i] = x[i];
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftwf_destroy_plan(plan);
  // Memory from FFTW's own allocators has to go back through fftwf_free, not free or delete.
  fftwf_free(out);
  fftwf_free(in);
}
BENCHMARK(BM_FftwReal512);

}  // namespace

BENCHMARK_MAIN();
