// Raw PCM bytes to sample matrices and back, and the full scales.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio-lib.h"

namespace harklo {
namespace {

// Checks the conversion between raw PCM bytes and sample matrices, in which a row is a channel and
// a column is one block of simultaneous samples. Header builds the three format fields that the
// conversions are given, Bytes turns typed samples into the expected byte string, and Rows turns a
// matrix into nested vectors for comparison. Reading and writing are first checked separately
// against literal values and then against each other. Formats and shapes that do not fit must
// throw std::runtime_error.
WaveHeader Header(int channels, int bits, int block_align) {
  WaveHeader h;
  h.num_channels = static_cast<uint16_t>(channels);
  h.bits_per_sample = static_cast<uint16_t>(bits);
  h.block_align = static_cast<uint16_t>(block_align);
  return h;
}

// Copies the samples in the machine's own byte order; T has to be a plain sample type for memcpy
// to be valid.
template <class T>
std::string Bytes(const std::vector<T>& v) {
  std::string s(v.size() * sizeof(T), '\0');
  std::memcpy(&s[0], v.data(), s.size());
  return s;
}

std::vector<std::vector<float>> Rows(const Matrix& m) {
  std::vector<std::vector<float>> rows;
  for (int32_t r = 0; r < m.NumRows(); ++r) {
    // Takes NumCols() values from each row's own start, so nothing is assumed about how rows
    // follow one another in memory.
    rows.emplace_back(m.RowData(r), m.RowData(r) + m.NumCols());
  }
  return rows;
}

// The block align sets the step between columns. Five 16-bit samples are 10 bytes, or two whole
// blocks of 4, and the remaining 2 bytes are dropped. With one channel and a block of 4, the
// second sample of each block is skipped: 7, 99, 8, 99 reads as 7, 8.
TEST(ReadRawWave, Table) {
  struct Case {
    const char* what;
    WaveHeader header;
    std::string bytes;
    std::vector<std::vector<float>> want;
  } cases[] = {
      {"16-bit mono", Header(1, 16, 2), Bytes<int16_t>({1, -2, 32767, -32768}),
       {{1, -2, 32767, -32768}}},
      {"two channels, fifth sample ignored", Header(2, 16, 4),
       Bytes<int16_t>({1, 2, 3, 4, 5}), {{1, 3}, {2, 4}}},
      {"8-bit unsigned, not centred", Header(1, 8, 1), std::string("\x00\x80\xff", 3),
       {{0, 128, 255}}},
      {"32-bit unscaled", Header(1, 32, 4), Bytes<int32_t>({16384, -70000}),
       {{16384, -70000}}},
      {"block align larger than the samples", Header(1, 16, 4),
       Bytes<int16_t>({7, 99, 8, 99}), {{7, 8}}},
  };
  for (const Case& c : cases) {
    Matrix m;
    ReadRawWaveFromString(c.header, c.bytes, &m);
    EXPECT_EQ(Rows(m), c.want) << c.what;
  }
}

TEST(ReadRawWave, EmptyDataGivesNoColumns) {
  // Starts with 3 columns, so a matrix left untouched by the read would fail.
  Matrix m(3, 3);
  ReadRawWaveFromString(Header(1, 16, 2), "", &m);
  EXPECT_EQ(0, m.NumCols());
}

TEST(RawWave, UndefinedWidthsAreErrors) {
  for (int bits : {0, 12, 24, 64}) {
    const std::string want = "Undefined bits_per_sample: " + std::to_string(bits) +
                             ". Expecting 8, 16 or 32.";
    try {
      GetMaxWaveAmplitude(bits);
      // Reached only when the call above did not throw.
      ADD_FAILURE() << bits;
    } catch (const std::runtime_error& e) {
      // Searches within what() because the exception text may hold more than the message.
      EXPECT_NE(std::string(e.what()).find(want), std::string::npos) << e.what();
    }
    Matrix m;
    EXPECT_THROW(ReadRawWaveFromString(Header(1, bits, 2), "ab", &m), std::runtime_error);
    std::string out;
    EXPECT_THROW(WriteRawWaveToString(Header(1, bits, 2), Matrix(1, 1), &out),
                 std::runtime_error);
  }
}

// Two channels of 16 bits need 4 bytes a block, not 2. A block align of 0 gives no step through
// the data at all.
TEST(RawWave, BlockAlignTooSmallForTheSamplesIsRefused) {
  Matrix m;
  EXPECT_THROW(ReadRawWaveFromString(Header(2, 16, 2), "abcd", &m), std::runtime_error);
  EXPECT_THROW(ReadRawWaveFromString(Header(1, 16, 0), "abcd", &m), std::runtime_error);
}

// The 8-bit scale is 255 because those samples stay unsigned. The others are 2^15 and 2^31, powers
// of two that a float holds exactly, unlike 2147483647.
TEST(RawWave, FullScales) {
  EXPECT_EQ(255.0f, GetMaxWaveAmplitude(8));
  EXPECT_EQ(32768.0f, GetMaxWaveAmplitude(16));
  EXPECT_EQ(2147483648.0f, GetMaxWaveAmplitude(32));
  EXPECT_EQ(32768.0f, GetMaxWaveAmplitude(Header(1, 16, 2)));
}

// Output goes column by column: 1.9 and -2.9 form the first block and become 1 and -2. Rounding
// down would give -3 for the second.
TEST(WriteRawWave, InterleavesAndTruncatesTowardZero) {
  Matrix m(2, 2);
  m(0, 0) = 1.9f;
  m(1, 0) = -2.9f;
  m(0, 1) = 300.0f;
  m(1, 1) = -32768.0f;
  std::string out;
  WriteRawWaveToString(Header(2, 16, 4), m, &out);
  EXPECT_EQ(out, Bytes<int16_t>({1, -2, 300, -32768}));

  Matrix bytes(1, 3);
  bytes(0, 0) = 0;
  bytes(0, 1) = 128;
  bytes(0, 2) = 255.7f;
  // out still holds the previous 8 bytes, so the exact comparison also requires writing to replace
  // the string and not append to it.
  WriteRawWaveToString(Header(1, 8, 1), bytes, &out);
  EXPECT_EQ(out, std::string("\x00\x80\xff", 3));

  Matrix wide(1, 2);
  wide(0, 0) = 1e12f;  // outside 32 bits: held at the range's end
  wide(0, 1) = -70000.5f;
  WriteRawWaveToString(Header(1, 32, 4), wide, &out);
  EXPECT_EQ(out, Bytes<int32_t>({2147483647, -70000}));
}

TEST(WriteRawWave, RowsMustMatchTheChannels) {
  std::string out;
  // Four samples would fill two blocks of two channels, but the row count decides, and one row is
  // not two channels.
  EXPECT_THROW(WriteRawWaveToString(Header(2, 16, 4), Matrix(1, 4), &out),
               std::runtime_error);
}

TEST(RawWave, ReadAfterWriteGivesTheSamples) {
  Matrix m(2, 3);
  for (int c = 0; c < 3; ++c) {
    // Whole numbers within the 16-bit range, so truncation loses nothing and the comparison can be
    // exact.
    m(0, c) = static_cast<float>(c * 1000 - 1500);
    m(1, c) = static_cast<float>(-c * 77);
  }
  std::string bytes;
  WriteRawWaveToString(Header(2, 16, 4), m, &bytes);
  Matrix back;
  ReadRawWaveFromString(Header(2, 16, 4), bytes, &back);
  EXPECT_EQ(Rows(back), Rows(m));
}

}  // namespace
}  // namespace harklo
