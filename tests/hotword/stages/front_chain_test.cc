// Gain, framing, FFT and MFCC stages.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "feat-lib.h"
#include "fft-stream.h"
#include "framer-stream.h"
#include "gain-control-stream.h"
#include "intercept-stream.h"
#include "mfcc-stream.h"
#include "srfft.h"

namespace harklo {
namespace {

Matrix Samples(const std::vector<float>& v) {
  Matrix m(1, static_cast<int32_t>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) m(0, static_cast<int32_t>(i)) = v[i];
  return m;
}

// Each value is the sample's index plus start, so the first value of a frame tells which sample it
// was cut from.
std::vector<float> Ramp(int n, float start = 0.0f) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = start + static_cast<float>(i);
  return v;
}

// With u = gain * in / A and A = 32768, the output is A * (1.5 u - 0.5 u^3) up to |u| = 1 and a
// flat A beyond. Gain 2 on 8192 gives u = 0.5, so 0.6875 * 32768 = 22528; gain 4 on 30000 gives u
// = 3.66 and is held at 32768.
TEST(GainControlStream, SoftLimitTable) {
  struct Case {
    float gain, in, out;
  } cases[] = {
      {1.0f, 40000.0f, 40000.0f},  // gain 1 is the identity, even past A
      {2.0f, 16384.0f, 32768.0f},  // u = 1
      {2.0f, 8192.0f, 22528.0f},   // 1.5 * 0.5 - 0.5 * 0.125
      {2.0f, -8192.0f, -22528.0f},
      {4.0f, 30000.0f, 32768.0f},  // clipped at A
      {4.0f, -30000.0f, -32768.0f},
  };
  for (const Case& c : cases) {
    InterceptStream head;
    GainControlStreamOptions opts;
    opts.audio_gain = c.gain;
    GainControlStream gain(opts);
    gain.SetMaxAudioAmplitude(32768.0f);
    gain.Connect(&head);
    head.SetData(Samples({c.in}), {{0, 0}}, kSignalData);
    Matrix out;
    std::vector<FrameInfo> info;
    EXPECT_EQ(kSignalData, gain.Read(&out, &info));
    EXPECT_FLOAT_EQ(c.out, out(0, 0)) << c.gain << " " << c.in;
    EXPECT_EQ(1u, info.size());
  }
}

TEST(GainControlStream, RefusesNonPositiveValues) {
  GainControlStreamOptions opts;
  opts.audio_gain = 0.0f;
  EXPECT_THROW(GainControlStream g(opts), std::runtime_error);
  GainControlStream g(GainControlStreamOptions{});
  EXPECT_THROW(g.SetAudioGain(-1.0f), std::runtime_error);
  EXPECT_THROW(g.SetMaxAudioAmplitude(0.0f), std::runtime_error);
}

// Switches off dither, mean removal, pre-emphasis and window shaping so that frames can be
// compared with the input exactly. Length and shift keep their defaults of 400 and 160 samples.
FramerStreamOptions PlainFramer() {
  FramerStreamOptions o;
  o.dither_coeff = 0.0f;
  o.subtract_mean = false;
  o.preemphasis_coeff = 0.0f;
  o.window_type = "rectangular";
  return o;
}

struct Framed {
  HarkloSignal signal;
  Matrix frames;
  std::vector<FrameInfo> info;
};

// Queues one chunk and reads once, so the result holds the frames this chunk completed. Leftover
// samples stay in the framer, which makes the order of calls matter.
Framed Push(InterceptStream* head, FramerStream* framer,
            const std::vector<float>& samples, HarkloSignal signal) {
  head->SetData(Samples(samples), std::vector<FrameInfo>(1), signal);
  Framed f;
  f.signal = framer->Read(&f.frames, &f.info);
  return f;
}

TEST(FramerStream, CountsAndRemainder) {
  InterceptStream head;
  FramerStream framer(PlainFramer());
  framer.Connect(&head);
  EXPECT_EQ(160, framer.FrameShiftInSamples());
  EXPECT_EQ(400, framer.FrameLengthInSamples());

  // 399 samples are one short of a frame: no row comes out, yet they must be held for the next
  // chunk.
  Framed a = Push(&head, &framer, Ramp(399), kSignalData);
  EXPECT_EQ(0, a.frames.NumRows());
  EXPECT_TRUE(a.info.empty());
  Framed b = Push(&head, &framer, {399.0f}, kSignalData);
  ASSERT_EQ(1, b.frames.NumRows());
  EXPECT_EQ(1, b.info[0].frame_id);
  // A plain frame is an exact copy of its samples.
  for (int j = 0; j < 400; ++j) ASSERT_EQ(static_cast<float>(j), b.frames(0, j));
  // 240 samples were kept: 160 more give the next frame starting at 160.
  Framed c = Push(&head, &framer, Ramp(160, 400.0f), kSignalData);
  ASSERT_EQ(1, c.frames.NumRows());
  EXPECT_EQ(2, c.info[0].frame_id);
  EXPECT_EQ(160.0f, c.frames(0, 0));
}

// For n samples the count is (n - 400) / 160 + 1, rounded down. With k = 5, n = 1200 gives 6
// frames and leaves 1200 - 6 * 160 = 240 samples, the same leftover for each k.
TEST(FramerStream, FourHundredPlusKShiftsGiveKPlusOneFrames) {
  for (int k : {0, 1, 5, 37}) {
    InterceptStream head;
    FramerStream framer(PlainFramer());
    framer.Connect(&head);
    Framed f = Push(&head, &framer, Ramp(400 + 160 * k), kSignalData);
    EXPECT_EQ(k + 1, f.frames.NumRows());
    // The 240 kept samples plus 160 new ones make exactly one more frame.
    Framed g = Push(&head, &framer, Ramp(160), kSignalData);
    EXPECT_EQ(1, g.frames.NumRows());
  }
}

TEST(FramerStream, NumberingRunsAcrossResetAndRestartsAfterEnd) {
  InterceptStream head;
  FramerStream framer(PlainFramer());
  framer.Connect(&head);
  Framed a = Push(&head, &framer, Ramp(560), kSignalData);  // frames 1, 2
  ASSERT_EQ(2u, a.info.size());
  // Reset drops the 240 leftover samples but keeps the frame counter. Had they stayed, 240 + 400 =
  // 640 samples would make two frames, not the single frame 3 required here.
  framer.Reset();
  Framed b = Push(&head, &framer, Ramp(400), kSignalData | kSignalEnd);
  ASSERT_EQ(1u, b.info.size());
  EXPECT_EQ(3, b.info[0].frame_id);
  EXPECT_EQ(0x30, b.signal);
  Framed c = Push(&head, &framer, Ramp(400), kSignalData);
  ASSERT_EQ(1u, c.info.size());
  EXPECT_EQ(1, c.info[0].frame_id);
  // The end of input dropped the leftover: the chunk alone made the frame.
  EXPECT_EQ(0.0f, c.frames(0, 0));
}

TEST(FramerStream, VoiceEndDropsLeftoverButKeepsNumbering) {
  InterceptStream head;
  FramerStream framer(PlainFramer());
  framer.Connect(&head);
  // 500 samples make frame 1 and leave 340. If the voice end kept them, 340 + 399 = 739 samples
  // would give three frames on the next read.
  Push(&head, &framer, Ramp(500), kSignalVoiceEnd);
  Framed b = Push(&head, &framer, Ramp(399), kSignalData);
  EXPECT_EQ(0, b.frames.NumRows());  // nothing of the first chunk was kept
  Framed c = Push(&head, &framer, {1.0f}, kSignalData);
  ASSERT_EQ(1u, c.info.size());
  // Unlike the end of input, a voice end does not set the counter back to 1.
  EXPECT_EQ(2, c.info[0].frame_id);
}

TEST(FramerStream, StopAndEmptyChunks) {
  InterceptStream head;
  FramerStream framer(PlainFramer());
  framer.Connect(&head);
  Framed a = Push(&head, &framer, Ramp(300), 0x40);
  EXPECT_EQ(0x40, a.signal);
  EXPECT_EQ(0, a.frames.NumRows());
  // The stopped chunk was not taken: 300 + 100 samples are not yet a frame.
  Framed b = Push(&head, &framer, Ramp(100), kSignalData);
  EXPECT_EQ(0, b.frames.NumRows());
  // 100 + 300 = 400 samples, exactly one frame, without any from the stopped chunk.
  Framed c = Push(&head, &framer, Ramp(300), kSignalData);
  EXPECT_EQ(1, c.frames.NumRows());
  // An end that brings no samples still counts: its signal comes through, and the next frame is
  // numbered 1 again.
  head.SetData(Matrix(), {}, kSignalEnd);
  Matrix out;
  std::vector<FrameInfo> info;
  EXPECT_EQ(kSignalEnd, framer.Read(&out, &info));
  Framed d = Push(&head, &framer, Ramp(400), kSignalData);
  EXPECT_EQ(1, d.info[0].frame_id);
}

TEST(FramerStream, ConditioningOrder) {
  // Mean removal, then pre-emphasis, then the window.
  FramerStreamOptions o = PlainFramer();
  o.subtract_mean = true;
  o.preemphasis_coeff = 0.5f;
  o.window_type = "hamming";
  o.frame_length = 1;  // 16 samples
  o.frame_shift = 1;
  InterceptStream head;
  FramerStream framer(o);
  framer.Connect(&head);
  std::vector<float> x = Ramp(16);
  Framed f = Push(&head, &framer, x, kSignalData);
  ASSERT_EQ(1, f.frames.NumRows());
  std::vector<double> y(16);
  for (int j = 0; j < 16; ++j) y[j] = x[j] - 7.5;
  // Works in place from the last sample down, because y[j - 1] must still hold its value from
  // before pre-emphasis. Going upwards would feed each result into the next.
  for (int j = 15; j > 0; --j) y[j] -= 0.5 * y[j - 1];
  // The first sample has no predecessor and is paired with itself: -7.5 + 3.75 = -3.75. This must
  // follow the loop, since y[1] needs the old y[0].
  y[0] -= 0.5 * y[0];
  for (int j = 0; j < 16; ++j) {
    // Dividing by N - 1 = 15 gives both ends the weight 0.54 - 0.46 = 0.08, so the first frame
    // value is -3.75 * 0.08 = -0.3.
    double w = 0.54 - 0.46 * std::cos(2 * M_PI * j / 15.0);
    EXPECT_NEAR(y[j] * w, f.frames(0, j), 1e-4) << j;
  }
}

TEST(FramerStream, DitherIsGaussianNoiseOfTheCoefficientsDeviation) {
  // Silence framed with dither 2: the samples are the dither alone, of mean
  // 0, deviation 2, the normal kurtosis of 3 and 68 % within one deviation.
  FramerStreamOptions o = PlainFramer();
  o.dither_coeff = 2.0f;
  InterceptStream head;
  FramerStream framer(o);
  framer.Connect(&head);
  Framed f = Push(&head, &framer, std::vector<float>(400 * 100, 0.0f), kSignalData);
  // 39600 / 160 is 247.5, so 248 frames, or 99200 values, enter the statistics.
  ASSERT_EQ((40000 - 400) / 160 + 1, f.frames.NumRows());
  double sum = 0, sum2 = 0, sum4 = 0;
  int within = 0;
  const int n = f.frames.NumRows() * f.frames.NumCols();
  for (int r = 0; r < f.frames.NumRows(); ++r) {
    for (int c = 0; c < f.frames.NumCols(); ++c) {
      const double x = f.frames(r, c);
      sum += x;
      sum2 += x * x;
      sum4 += x * x * x * x;
      if (std::fabs(x) < 2.0) ++within;
    }
  }
  const double var = sum2 / n;
  EXPECT_NEAR(0.0, sum / n, 0.03);
  EXPECT_NEAR(2.0, std::sqrt(var), 0.03);
  // The deviation alone would not tell Gaussian from uniform noise, whose kurtosis is 1.8 and
  // which has about 58 % of its values within one deviation.
  EXPECT_NEAR(3.0, sum4 / n / (var * var), 0.1);
  EXPECT_NEAR(0.6827, static_cast<double>(within) / n, 0.01);
}

TEST(FramerStream, BadSettingsAreEngineErrors) {
  FramerStreamOptions o;
  o.window_type = "triangle";
  EXPECT_THROW(FramerStream f(o), std::runtime_error);
  o = FramerStreamOptions();
  o.frame_shift = 0;
  EXPECT_THROW(FramerStream f(o), std::runtime_error);
  o = FramerStreamOptions();
  o.sample_rate = 50;  // a 10 ms shift of half a sample
  EXPECT_THROW(FramerStream f(o), std::runtime_error);
}

// The result is the smallest power of two not below the argument; exact powers stay, and zero
// gives zero.
TEST(NearestPowerOfTwoCeil, Table) {
  EXPECT_EQ(512, NearestPowerOfTwoCeil(400));
  EXPECT_EQ(512, NearestPowerOfTwoCeil(512));
  EXPECT_EQ(0, NearestPowerOfTwoCeil(0));
  EXPECT_EQ(1, NearestPowerOfTwoCeil(1));
  EXPECT_EQ(4096, NearestPowerOfTwoCeil(2049));
}

// A unit impulse transforms to 1 + 0i in each bin. In the packed layout slot 0 is the real bin 0,
// slot 1 the real bin n / 2, and from slot 2 on real and imaginary parts alternate, so zeros
// belong in slots 3, 5 and so on. The test counts on a new Vector being zero.
template <class T>
void ImpulseIsFlat(int n) {
  FftOptions o;
  o.num_points = n;
  T fft(o);
  Vector v(n);
  v(0) = 1.0f;
  fft.DoFft(&v);
  for (int k = 0; k < n; ++k) {
    float expect = (k < 2 || k % 2 == 0) ? 1.0f : 0.0f;
    ASSERT_NEAR(expect, v(k), 1e-6) << n << " " << k;
  }
}

TEST(Fft, ImpulseGivesOnesInRealSlots) {
  for (int n : {2, 4, 8, 64, 512}) {
    ImpulseIsFlat<Fft>(n);
    ImpulseIsFlat<SplitRadixFft>(n);
  }
}

// Length of the difference over the length of the wanted vector, so one bound fits many sizes.
// want needs at least got.Dim() entries and must not be all zero.
double RelativeError(const Vector& got, const std::vector<double>& want) {
  double diff = 0, norm = 0;
  for (int i = 0; i < got.Dim(); ++i) {
    diff += (got(i) - want[i]) * (got(i) - want[i]);
    norm += want[i] * want[i];
  }
  return std::sqrt(diff / norm);
}

// Packed real spectrum by direct summation in double precision.
std::vector<double> PackedDft(const Vector& x) {
  const int n = x.Dim();
  std::vector<double> out(n);
  // Bins above n / 2 of a real signal mirror those below. Bins 0 and n / 2 have no imaginary part,
  // which lets n / 2 + 1 bins fit into n slots.
  for (int k = 0; k <= n / 2; ++k) {
    double re = 0, im = 0;
    for (int t = 0; t < n; ++t) {
      double ang = -2 * M_PI * static_cast<double>(k) * t / n;
      re += x(t) * std::cos(ang);
      im += x(t) * std::sin(ang);
    }
    if (k == 0) out[0] = re;
    else if (k == n / 2) out[1] = re;
    else {
      out[2 * k] = re;
      out[2 * k + 1] = im;
    }
  }
  return out;
}

TEST(Fft, BothMethodsMatchDirectSumAndInvert) {
  // The radix-2 twiddles come from a single-precision recurrence, whose
  // magnitude drift grows with the size; the split-radix tables do not.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int n = 2; n <= 4096; n *= 2) {
    FftOptions o;
    o.num_points = n;
    Fft radix2(o);
    SplitRadixFft split(o);
    Vector x(n);
    for (int i = 0; i < n; ++i) x(i) = dist(gen);
    std::vector<double> want = PackedDft(x);
    // The transforms overwrite their argument, so each gets a copy and x stays for checking the
    // inverse.
    Vector a(x), b(x);
    radix2.DoFft(&a);
    split.DoFft(&b);
    EXPECT_LT(RelativeError(b, want), 1e-5) << "srfft " << n;
    EXPECT_LT(RelativeError(a, want), 2e-4) << "fft " << n;
    // Inverts the forward result itself, so errors of both directions add up. Comparing with x
    // directly requires DoIfft to include the 1 / n scaling.
    radix2.DoIfft(&a);
    split.DoIfft(&b);
    std::vector<double> xs(x.Data(), x.Data() + n);
    EXPECT_LT(RelativeError(b, xs), 1e-5) << "srfft " << n;
    EXPECT_LT(RelativeError(a, xs), 2e-4) << "fft " << n;
  }
}

TEST(Fft, ComplexInputMatchesDirectSum) {
  const int n = 16;
  FftOptions o;
  o.real_input = false;
  o.num_points = n;
  Fft fft(o);
  SplitRadixFft split(o);
  // With real_input off, num_points counts complex points: 2 n floats, real and imaginary parts in
  // turn, with no shared slot.
  Vector v(2 * n);
  for (int i = 0; i < 2 * n; ++i) v(i) = std::sin(0.3f * i) + 0.1f * i;
  Vector a(v), b(v);
  fft.DoFft(&a);
  split.DoFft(&b);
  for (int k = 0; k < n; ++k) {
    double re = 0, im = 0;
    for (int t = 0; t < n; ++t) {
      double ang = -2 * M_PI * k * t / n;
      re += v(2 * t) * std::cos(ang) - v(2 * t + 1) * std::sin(ang);
      im += v(2 * t) * std::sin(ang) + v(2 * t + 1) * std::cos(ang);
    }
    EXPECT_NEAR(re, a(2 * k), 1e-3);
    EXPECT_NEAR(im, a(2 * k + 1), 1e-3);
    EXPECT_NEAR(re, b(2 * k), 1e-3);
    EXPECT_NEAR(im, b(2 * k + 1), 1e-3);
  }
}

TEST(SplitRadixFft, ComplexInputAllPassShapesAndInverse) {
  // Sizes with and without a closing radix-2 pass and with every stride of
  // the radix-4 passes.
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  // 1, 4, 64 and 256 are powers of four; 2, 8, 32 and 2048 are twice one and so need the extra
  // radix-2 pass. At n = 1 the transform is the identity.
  for (int n : {1, 2, 4, 8, 32, 64, 256, 2048}) {
    FftOptions o;
    o.real_input = false;
    o.num_points = n;
    SplitRadixFft split(o);
    Vector v(2 * n);
    for (int i = 0; i < 2 * n; ++i) v(i) = dist(gen);
    std::vector<double> want(2 * n);
    for (int k = 0; k < n; ++k) {
      double re = 0, im = 0;
      for (int t = 0; t < n; ++t) {
        double ang = -2 * M_PI * static_cast<double>(k) * t / n;
        re += v(2 * t) * std::cos(ang) - v(2 * t + 1) * std::sin(ang);
        im += v(2 * t) * std::sin(ang) + v(2 * t + 1) * std::cos(ang);
      }
      want[2 * k] = re;
      want[2 * k + 1] = im;
    }
    Vector b(v);
    split.DoFft(&b);
    EXPECT_LT(RelativeError(b, want), 1e-5) << n;
    split.DoIfft(&b);
    EXPECT_LT(RelativeError(b, std::vector<double>(v.Data(), v.Data() + 2 * n)),
              1e-5)
        << n;
  }
}

TEST(FftStream, DerivesSizeFromFirstFrameAndAgainAfterReset) {
  InterceptStream head;
  FftStream fft(FftStreamOptions{});
  fft.Connect(&head);
  Matrix frames(2, 400);
  frames(0, 0) = 1.0f;
  head.SetData(frames, {{1, 0}, {2, 1}}, kSignalData);
  Matrix out;
  std::vector<FrameInfo> info;
  EXPECT_EQ(kSignalData, fft.Read(&out, &info));
  // No size is set, so the first frame's 400 columns decide it, rounded up to a power of two.
  EXPECT_EQ(512, out.NumCols());
  ASSERT_EQ(2u, info.size());
  EXPECT_EQ(1u, info[1].flags);
  EXPECT_FLOAT_EQ(1.0f, out(0, 300 & ~1));
  fft.Reset();
  // -1 marks a size not yet derived; the next frame's 64 columns, already a power of two, set it
  // anew.
  EXPECT_EQ(-1, fft.CurrentSize());
  head.SetData(Matrix(1, 64), {{3, 0}}, kSignalData);
  fft.Read(&out, &info);
  EXPECT_EQ(64, out.NumCols());
}

// When a bad method throws depends on the size. With 512 points given, the constructor refuses it;
// with -1 the check waits until the first frame brings a size, so Read throws instead.
TEST(FftStream, BadMethodAndSizes) {
  FftStreamOptions o;
  o.method = "dft";
  o.num_fft_points = 512;
  EXPECT_THROW(FftStream f(o), std::runtime_error);
  o.method = "dft";
  o.num_fft_points = -1;
  FftStream lazy(o);
  InterceptStream head;
  lazy.Connect(&head);
  head.SetData(Matrix(1, 400), {{1, 0}}, kSignalData);
  Matrix out;
  std::vector<FrameInfo> info;
  EXPECT_THROW(lazy.Read(&out, &info), std::runtime_error);
  o.method = "srfft";
  o.num_fft_points = 500;
  EXPECT_THROW(FftStream f(o), std::runtime_error);
  // A requested size below the frame length is refused at the first frame.
  o.num_fft_points = 256;
  FftStream small(o);
  small.Connect(&head);
  head.SetData(Matrix(1, 400), {{1, 0}}, kSignalData);
  EXPECT_THROW(small.Read(&out, &info), std::runtime_error);
}

TEST(MelFilterBank, DefaultBinsCoverTheirIndices) {
  // Each case gives a bin's first and last FFT index, both inclusive. Weights covers just that
  // span: bin 0 starts at 1, has 5 weights and ends at 5. Neighbours overlap, as 1..5 and 4..9 do.
  MelFilterBank bank{MelFilterBankOptions{}};
  struct {
    int bin, first, last;
  } cases[] = {{0, 1, 5}, {1, 4, 9}, {11, 50, 66}, {21, 182, 228}, {22, 204, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.first, bank.FirstIndex(c.bin)) << c.bin;
    EXPECT_EQ(c.last, bank.FirstIndex(c.bin) + bank.Weights(c.bin).Dim() - 1)
        << c.bin;
  }
}

TEST(MelFilterBank, WarpingOnlyWhenFactorIsNotOne) {
  MelFilterBankOptions o;
  o.vtln_low_frequency = 3000.0f;  // cut-offs alone change nothing
  MelFilterBank plain{MelFilterBankOptions{}}, same(o);
  for (int b = 0; b < 23; ++b) EXPECT_EQ(plain.FirstIndex(b), same.FirstIndex(b));
  o.vtln_warping_factor = 1.1f;
  MelFilterBank warped(o);
  // Between the inflection points the map is f / factor.
  EXPECT_FLOAT_EQ(5000.0f / 1.1f, warped.GetVtlnWarping(5000.0f));
  int differ = 0;
  for (int b = 0; b < 23; ++b) differ += plain.FirstIndex(b) != warped.FirstIndex(b);
  EXPECT_GT(differ, 0);
}

TEST(CepstralLifter, Coefficients) {
  Vector v(13);
  // The coefficient is 1 + L / 2 * sin(pi * i / L) with L = 22: index 0 gives 1, and the peak at
  // index 11 gives 1 + 11 = 12.
  ComputeCepstralLifterCoeffs(22.0f, &v);
  EXPECT_FLOAT_EQ(1.0f, v(0));
  EXPECT_FLOAT_EQ(12.0f, v(11));
}

TEST(DctMatrix, IsOrthonormal) {
  Matrix d(23, 23);
  ComputeDctMatrixTypeIII(&d);
  for (int i = 0; i < 23; ++i) {
    for (int k = 0; k < 23; ++k) {
      // Row i times row k must be 1 for the same row and 0 otherwise, so the transposed matrix
      // undoes the transform.
      double dot = 0;
      for (int j = 0; j < 23; ++j) dot += d(i, j) * d(k, j);
      EXPECT_NEAR(i == k ? 1.0 : 0.0, dot, 1e-5);
    }
  }
}

TEST(MfccStream, SilentFrameUsesTheFloor) {
  InterceptStream head;
  MfccStream mfcc(MfccStreamOptions{});
  mfcc.Connect(&head);
  head.SetData(Matrix(1, 512), {{1, 0}}, kSignalData);
  Matrix out;
  std::vector<FrameInfo> info;
  mfcc.Read(&out, &info);
  ASSERT_EQ(13, out.NumCols());
  const float floor_log = std::log(FLT_MIN);
  // By default slot 0 holds a log energy in place of C0. The floor keeps the logarithm of silence
  // finite: ln(FLT_MIN) = -87.34, less ln(256) = 5.55, is about -92.88.
  EXPECT_NEAR(floor_log - std::log(256.0f), out(0, 0), 1e-3);
  // C1.. of a constant log spectrum are zero.
  for (int c = 1; c < 13; ++c) EXPECT_NEAR(0.0f, out(0, c), 1e-3) << c;

  MfccStreamOptions o;
  // With the energy off, slot 0 is the DCT's own C0: 23 equal logs, each weighted by 1 / sqrt(23),
  // add up to sqrt(23) * -87.34, about -418.9.
  o.use_energy = false;
  o.cepstral_lifter = 0.0f;
  MfccStream plain(o);
  plain.Connect(&head);
  head.SetData(Matrix(1, 512), {{1, 0}}, kSignalData);
  plain.Read(&out, &info);
  EXPECT_NEAR(floor_log * std::sqrt(23.0f), out(0, 0), 1e-2);
}

TEST(MfccStream, MoreCepstraThanBinsIsAnEngineError) {
  MfccStreamOptions o;
  // The default bank has 23 bins, so the DCT can give at most 23 coefficients; 24 is the first
  // count past the limit.
  o.num_cepstral_coeffs = 24;
  EXPECT_THROW(MfccStream m(o), std::runtime_error);
}

}  // namespace
}  // namespace harklo
