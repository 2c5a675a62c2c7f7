/*
 * Converts packed PCM bytes to float matrices with one row per channel, and back, at 8, 16 or 32
 * bits. Both directions check the width first; the reader then steps by the header's block align,
 * while the writer packs samples without padding. Samples are never rescaled, and the full scale
 * of a width is available separately.
 */
#include "audio-lib.h"

#include <cstring>
#include <exception>

#include "harklo-debug.h"

namespace harklo {

namespace {

// Truncation toward zero that stays defined for values outside int32.
int32_t TruncateToInt32(float v) {
  // Only NaN differs from itself, and casting it to an integer would be undefined.
  if (!(v == v)) return 0;
  // The float nearest 2147483647 is 2^31, so the largest value that gets past this test is
  // 2147483520, which fits.
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

void CheckWidth(int bits_per_sample) {
  if (bits_per_sample != 8 && bits_per_sample != 16 && bits_per_sample != 32) {
    HARKLO_ERR << "Undefined bits_per_sample: " << bits_per_sample
               << ". Expecting 8, 16 or 32.";
  }
}

}  // namespace

void ReadRawWaveFromString(const WaveHeader& header, const std::string& data,
                           Matrix* out) {
  const int bits = header.bits_per_sample;
  CheckWidth(bits);
  const int channels = header.num_channels;
  const size_t bytes = static_cast<size_t>(bits / 8);
  // A block align that covers all channels keeps each sample read inside its frame; 16-bit stereo
  // needs at least 4.
  if (channels < 1 || header.block_align < channels * bytes) {
    HARKLO_ERR << "ReadRawWaveFromString: block align " << header.block_align
               << " is too small for " << channels << " channels of " << bits
               << " bits.";
  }
  // Integer division drops a trailing partial frame: 10 bytes at block align 4 give 2 frames.
  const size_t frames = data.size() / header.block_align;
  out->Resize(channels, static_cast<int32_t>(frames));
  const char* p = data.data();
  for (size_t i = 0; i < frames; ++i) {
    const char* frame = p + i * header.block_align;
    for (int c = 0; c < channels; ++c) {
      const char* s = frame + c * bytes;
      float v;
      if (bits == 8) {
        // Plain char may be signed, which would turn byte 200 into -56.
        v = static_cast<float>(static_cast<unsigned char>(*s));
      } else if (bits == 16) {
        int16_t x;
        // Copying avoids a misaligned read; the bytes are taken in host order.
        std::memcpy(&x, s, sizeof(x));
        v = static_cast<float>(x);
      } else {
        int32_t x;
        std::memcpy(&x, s, sizeof(x));
        // A float has 24 significant bits, so large samples are rounded: 16777217 becomes
        // 16777216.
        v = static_cast<float>(x);
      }
      (*out)(c, static_cast<int32_t>(i)) = v;
    }
  }
}

void WriteRawWaveToString(const WaveHeader& header, const MatrixBase& data,
                          std::string* out) {
  const int bits = header.bits_per_sample;
  CheckWidth(bits);
  if (data.NumRows() != header.num_channels) {
    HARKLO_ERR << "WriteRawWaveToString: " << data.NumRows()
               << " rows for a header of " << header.num_channels
               << " channels.";
  }
  const size_t bytes = static_cast<size_t>(bits / 8);
  try {
    out->resize(static_cast<size_t>(header.num_channels) *
                static_cast<size_t>(data.NumCols()) * bytes);
  } catch (const std::exception& e) {
    HARKLO_ERR << e.what();
  }
  // For an empty result this points at the terminator, and the loops write nothing.
  char* p = &(*out)[0];
  for (int32_t i = 0; i < data.NumCols(); ++i) {
    // Advancing p per channel interleaves the rows.
    for (int32_t c = 0; c < data.NumRows(); ++c, p += bytes) {
      const float v = data(c, i);
      if (bits == 8) {
        *p = static_cast<char>(static_cast<unsigned char>(TruncateToInt32(v)));
      } else if (bits == 16) {
        // Narrowing wraps instead of saturating: 40000 is stored as -25536.
        const int16_t x = static_cast<int16_t>(TruncateToInt32(v));
        std::memcpy(p, &x, sizeof(x));
      } else {
        const int32_t x = TruncateToInt32(v);
        std::memcpy(p, &x, sizeof(x));
      }
    }
  }
}

float GetMaxWaveAmplitude(const WaveHeader& header) {
  return GetMaxWaveAmplitude(header.bits_per_sample);
}

float GetMaxWaveAmplitude(int bits_per_sample) {
  CheckWidth(bits_per_sample);
  if (bits_per_sample == 8) return 255.0f;
  // One above the largest positive sample, so dividing by it keeps 16-bit values within -1 ... 1.
  if (bits_per_sample == 16) return 32768.0f;
  return 2147483648.0f;
}

}  // namespace harklo
