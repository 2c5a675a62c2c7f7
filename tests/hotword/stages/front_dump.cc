// Runs raw 16-bit audio through framing, FFT and MFCC and writes each
// stage's output as little-endian float32 rows, for the reference check.
//   front_dump IN.raw OUT_PREFIX [--key=value ...]
// Options are the stage option names without prefix: dither-coeff,
// window-type, frame-length, num-bins, use-energy, ...
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fft-stream.h"
#include "framer-stream.h"
#include "harklo-options.h"
#include "intercept-stream.h"
#include "mfcc-stream.h"

using namespace harklo;

namespace {

// Writes NumCols() floats from the start of each row, so nothing that might lie between rows
// reaches the file. There is no header: a reader needs the shape printed at the end of main.
void WriteRows(const std::string& path, const Matrix& m) {
  std::ofstream os(path, std::ios::binary);
  for (int32_t r = 0; r < m.NumRows(); ++r) {
    os.write(reinterpret_cast<const char*>(m.RowData(r)),
             sizeof(float) * m.NumCols());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: front_dump IN.raw OUT_PREFIX [--option=value ...]\n";
    return 2;
  }
  FramerStreamOptions framer_opts;
  FftStreamOptions fft_opts;
  MfccStreamOptions mfcc_opts;
  ParseOptions po("");
  framer_opts.Register("t.framer", &po);
  po.Register("t.fft", "method", "", &fft_opts.method);
  mfcc_opts.Register("t.mfcc", &po);
  std::string config;
  for (int i = 3; i < argc; ++i) config += std::string(argv[i]) + " ";
  try {
    // Registration stored pointers into the option structs, so parsing has to come before the
    // stages are built from them.
    po.ReadConfigString(config);
    std::ifstream is(argv[1], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(is)),
                            std::istreambuf_iterator<char>());
    // Two bytes make a sample and an odd last byte is dropped: 5 bytes give 2 samples. The values
    // keep their 16-bit range, unscaled.
    const size_t n = bytes.size() / 2;
    Matrix audio(1, static_cast<int32_t>(n));
    for (size_t i = 0; i < n; ++i) {
      int16_t s;
      std::memcpy(&s, &bytes[2 * i], 2);
      audio(0, static_cast<int32_t>(i)) = s;
    }
    InterceptStream head;
    FramerStream framer(framer_opts);
    framer.Connect(&head);
    InterceptStream fft_head;
    FftStream fft(fft_opts);
    fft.Connect(&fft_head);
    InterceptStream mfcc_head;
    MfccStream mfcc(mfcc_opts);
    mfcc.Connect(&mfcc_head);
    // The whole file goes in as one chunk, so a single read of each stage is enough. Samples at
    // the end that do not fill a frame give no row.
    head.SetData(audio, std::vector<FrameInfo>(1), kSignalData | kSignalEnd);
    Matrix frames, spectra, ceps;
    std::vector<FrameInfo> info;
    framer.Read(&frames, &info);
    // Each stage has its own head instead of being connected to the stage before it, so every
    // intermediate matrix stays at hand for writing. The info records travel along by hand.
    fft_head.SetData(frames, info, kSignalData);
    fft.Read(&spectra, &info);
    mfcc_head.SetData(spectra, info, kSignalData);
    mfcc.Read(&ceps, &info);
    std::string prefix = argv[2];
    WriteRows(prefix + ".frames", frames);
    WriteRows(prefix + ".fft", spectra);
    WriteRows(prefix + ".mfcc", ceps);
    std::printf("%d %d %d %d\n", frames.NumRows(), frames.NumCols(),
                spectra.NumCols(), ceps.NumCols());
  } catch (const std::exception&) {
    return 1;
  }
  return 0;
}
