// Audio format record and the conversions between interleaved PCM bytes and
// the sample matrices the pipelines consume (one row per channel).
#ifndef HOTWORD_AUDIO_LIB_H_
#define HOTWORD_AUDIO_LIB_H_

#include <cstdint>
#include <string>

#include "matrix-wrapper.h"

namespace harklo {

// The fields of a canonical RIFF/WAVE PCM header, kept in memory only. The
// engine reads the channel count, sample rate, block align and width.
struct WaveHeader {
  char chunk_id[4] = {'R', 'I', 'F', 'F'};
  uint32_t chunk_size = 0;
  char format[4] = {'W', 'A', 'V', 'E'};
  char subchunk1_id[4] = {'f', 'm', 't', ' '};
  uint32_t subchunk1_size = 16;
  uint16_t audio_format = 1;
  uint16_t num_channels = 1;
  uint32_t sample_rate = 16000;
  uint32_t byte_rate = 32000;
  uint16_t block_align = 2;
  uint16_t bits_per_sample = 16;
  char subchunk2_id[4] = {'d', 'a', 't', 'a'};
  uint32_t subchunk2_size = 0;
};

// Fills out with channel-count rows and one column per whole sample frame
// of data; samples keep their integer scale (8-bit ones are unsigned).
void ReadRawWaveFromString(const WaveHeader& header, const std::string& data,
                           Matrix* out);

// The inverse: column by column, each value truncated toward zero. The
// caller keeps values within the width's range.
void WriteRawWaveToString(const WaveHeader& header, const MatrixBase& data,
                          std::string* out);

// Full scale of a sample width: 255, 32768 or 2^31.
float GetMaxWaveAmplitude(const WaveHeader& header);
float GetMaxWaveAmplitude(int bits_per_sample);

}  // namespace harklo

#endif  // HOTWORD_AUDIO_LIB_H_
