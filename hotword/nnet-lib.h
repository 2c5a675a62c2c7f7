// Feed-forward network over a stream of feature frames, computed chunk by
// chunk with the time context each component needs kept between chunks.
#ifndef HOTWORD_NNET_LIB_H_
#define HOTWORD_NNET_LIB_H_

#include <deque>
#include <istream>
#include <ostream>
#include <vector>

#include "matrix-wrapper.h"
#include "nnet-component.h"
#include "pipeline-lib.h"
#include "vector-wrapper.h"

namespace harklo {

class Nnet {
 public:
  Nnet();
  // pad_input: the stream is padded with copies of its first frame before
  // it and of its last frame after it, so every frame gets an output row.
  explicit Nnet(bool pad_input);
  Nnet(const Nnet& other);
  Nnet& operator=(const Nnet&) = delete;
  virtual ~Nnet();

  // Replaces the components with those of a network file; refuses a file
  // whose components do not fit together.
  void Read(bool binary, std::istream* is);
  void Write(bool binary, std::ostream* os) const;

  int InputDim() const;
  int OutputDim() const;
  int NumComponents() const { return static_cast<int>(components_.size()); }
  const Component& GetComponent(int i) const { return *components_[i]; }
  int LeftContext() const { return left_context_; }
  int RightContext() const { return right_context_; }

  void SetIndices();
  void Destroy();

  void ComputeChunkInfo(int input_rows, int num_chunks);
  void Propagate();

  // Takes the next chunk of a stream (one record per row) and gives the
  // output rows that are ready, with the records of their input frames.
  void Compute(const MatrixBase& input, const std::vector<FrameInfo>& infos,
               Matrix* output, std::vector<FrameInfo>* output_infos);
  // As Compute, then hands out what the right context held back and starts
  // a new stream.
  void FlushOutput(const MatrixBase& input,
                   const std::vector<FrameInfo>& infos, Matrix* output,
                   std::vector<FrameInfo>* output_infos);
  void ResetComputation();

 private:
  void CheckComputable(const MatrixBase& input,
                       const std::vector<FrameInfo>& infos) const;
  void TakeInfos(int count, std::vector<FrameInfo>* output_infos);

  bool pad_input_;
  bool first_chunk_;
  bool started_;
  bool trimmed_;
  int left_context_;
  int right_context_;
  int chunk_size_cache_;
  std::deque<FrameInfo> frame_info_queue_;
  std::vector<ChunkInfo> chunk_info_;
  std::vector<Component*> components_;
  std::vector<Matrix> context_history_;
  Vector last_row_;
  Matrix held_rows_;
  Matrix work_;
  Matrix output_;
};

}  // namespace harklo

#endif  // HOTWORD_NNET_LIB_H_
