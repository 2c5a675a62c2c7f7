// Runs a network file over a matrix of float32 frames and writes the output
// rows as float32, for the reference check.
//   nnet_dump NET IN.f32 COLS OUT.f32 [--no-pad] [--chunk=N]
// Prints the output's rows and columns, then the frame number of every
// output row (input frames are numbered from 1).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "harklo-io.h"
#include "nnet-lib.h"

using namespace harklo;

// One Nnet takes the frames chunk by chunk and keeps its context between calls. Output rows go to
// the file as they come, but the frame numbers wait in ids, because the totals printed first are
// known after the last chunk.
int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: nnet_dump NET IN.f32 COLS OUT.f32 [--no-pad] "
                 "[--chunk=N]\n";
    return 2;
  }
  bool pad = true;
  int chunk = 0;
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-pad") pad = false;
    if (arg.rfind("--chunk=", 0) == 0) chunk = std::stoi(arg.substr(8));
  }
  try {
    // Padding is fixed when the network is made, so the options are parsed before this point.
    Nnet net(pad);
    {
      Input input(argv[1]);
      net.Read(input.binary, &input.Stream());
    }
    std::ifstream is(argv[2], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(is)),
                            std::istreambuf_iterator<char>());
    const int cols = std::stoi(argv[3]);
    // Integer division drops an incomplete last row: 100 bytes with COLS 12 are 25 floats, hence 2
    // rows.
    const int rows = static_cast<int>(bytes.size() / sizeof(float) / cols);
    Matrix in(rows, cols);
    std::vector<FrameInfo> infos(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      std::memcpy(in.RowData(r), &bytes[sizeof(float) * r * cols],
                  sizeof(float) * cols);
      infos[r].frame_id = r + 1;
    }
    // The step must be at least 1 or the loop below would not advance on an empty input.
    if (chunk <= 0) chunk = rows > 0 ? rows : 1;
    std::ofstream os(argv[4], std::ios::binary);
    std::vector<int> ids;
    int out_cols = 0, out_rows = 0;
    // The bound includes rows so that exactly one pass flushes. With 10 rows and chunk 5,
    // positions 0 and 5 are computed and position 10 flushes with n = 0; with chunk 4, position 8
    // flushes together with the last 2 rows.
    for (int pos = 0; pos <= rows; pos += chunk) {
      const int n = std::min(chunk, rows - pos);
      Matrix part, out;
      if (n > 0) part = in.RowRange(pos, n);
      std::vector<FrameInfo> part_infos(infos.begin() + pos,
                                        infos.begin() + pos + n), out_infos;
      if (pos + chunk > rows) {
        net.FlushOutput(part, part_infos, &out, &out_infos);
      } else {
        net.Compute(part, part_infos, &out, &out_infos);
      }
      for (int r = 0; r < out.NumRows(); ++r) {
        os.write(reinterpret_cast<const char*>(out.RowData(r)),
                 sizeof(float) * out.NumCols());
      }
      // A call may return no rows while context is still missing, so the width is taken from calls
      // that gave some.
      if (out.NumRows() > 0) out_cols = out.NumCols();
      out_rows += out.NumRows();
      for (const FrameInfo& f : out_infos) ids.push_back(f.frame_id);
    }
    std::printf("%d %d\n", out_rows, out_cols);
    for (int id : ids) std::printf("%d ", id);
    std::printf("\n");
  } catch (const std::exception& e) {
    return 1;
  }
  return 0;
}
