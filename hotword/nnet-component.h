// Layers of the engine's feed-forward networks and the description of the
// frame offsets that a block of rows stands for.
#ifndef HOTWORD_NNET_COMPONENT_H_
#define HOTWORD_NNET_COMPONENT_H_

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "matrix-wrapper.h"
#include "vector-wrapper.h"

namespace harklo {

// A block of frames at one boundary between components: num_chunks chunks
// stacked in a matrix, each holding the time offsets first..last (or the
// explicit ascending list of offsets when it is not empty).
class ChunkInfo {
 public:
  ChunkInfo() : feat_dim_(0), num_chunks_(0), first_offset_(0),
                last_offset_(0) {}
  ChunkInfo(int feat_dim, int num_chunks, int first_offset, int last_offset)
      : feat_dim_(feat_dim), num_chunks_(num_chunks),
        first_offset_(first_offset), last_offset_(last_offset) {}
  ChunkInfo(int feat_dim, int num_chunks, const std::vector<int>& offsets);

  int GetIndex(int offset) const;
  int GetOffset(int index) const;
  void MakeOffsetsContiguous() { offsets_.clear(); }
  int ChunkSize() const;
  int NumRows() const { return num_chunks_ * ChunkSize(); }
  int NumCols() const { return feat_dim_; }
  int NumChunks() const { return num_chunks_; }
  int FirstOffset() const { return first_offset_; }
  int LastOffset() const { return last_offset_; }
  const std::vector<int>& Offsets() const { return offsets_; }
  void Check() const {}
  void CheckSize(const MatrixBase&) const {}

 private:
  int feat_dim_;
  int num_chunks_;
  int first_offset_;
  int last_offset_;
  std::vector<int> offsets_;
};

class Component {
 public:
  Component() : index_(-1) {}

  virtual std::string Type() const = 0;
  virtual int Index() const { return index_; }
  virtual void SetIndex(int index) { index_ = index; }
  virtual int InputDim() const = 0;
  virtual int OutputDim() const = 0;
  // Time offsets of the input frames that one output frame uses, ascending.
  virtual std::vector<int> Context() const { return std::vector<int>(1, 0); }
  virtual bool HasDataRearrangement() const { return false; }
  // output is sized to the output rows and OutputDim columns, zero-filled.
  virtual void Propagate(const ChunkInfo& in_info, const ChunkInfo& out_info,
                         const MatrixBase& in, MatrixBase* out) const = 0;
  // Accepts the fields with or without the opening tag already consumed;
  // refuses parameters that do not fit together.
  virtual void Read(bool binary, std::istream* is) = 0;
  virtual void Write(bool binary, std::ostream* os) const = 0;
  virtual Component* Copy() const = 0;
  virtual ~Component() {}

  // An empty component of the named type, or null for an unknown name.
  static Component* NewComponentOfType(const std::string& type);
  // Reads the opening tag, then the component it names.
  static Component* ReadNew(bool binary, std::istream* is);

 protected:
  Component(const Component&) : index_(-1) {}
  Component& operator=(const Component&) = delete;

  int index_;
};

// y = x W^T + b per row.
class AffineComponent : public Component {
 public:
  std::string Type() const override { return "AffineComponent"; }
  int InputDim() const override { return linear_params_.NumCols(); }
  int OutputDim() const override { return linear_params_.NumRows(); }
  void Propagate(const ChunkInfo& in_info, const ChunkInfo& out_info,
                 const MatrixBase& in, MatrixBase* out) const override;
  void Read(bool binary, std::istream* is) override;
  void Write(bool binary, std::ostream* os) const override;
  Component* Copy() const override;

  const Matrix& LinearParams() const { return linear_params_; }
  const Vector& BiasParams() const { return bias_params_; }

 private:
  Matrix linear_params_;
  Vector bias_params_;
};

// y[j] = x[j] * scales[j] + offsets[j].
class CmvnComponent : public Component {
 public:
  std::string Type() const override { return "CmvnComponent"; }
  int InputDim() const override { return scales_.Dim(); }
  int OutputDim() const override { return scales_.Dim(); }
  void Propagate(const ChunkInfo& in_info, const ChunkInfo& out_info,
                 const MatrixBase& in, MatrixBase* out) const override;
  void Read(bool binary, std::istream* is) override;
  void Write(bool binary, std::ostream* os) const override;
  Component* Copy() const override;

  const Vector& Scales() const { return scales_; }
  const Vector& Offsets() const { return offsets_; }

 private:
  Vector scales_;
  Vector offsets_;
};

// A component that maps every row to a row of the same width and whose only
// field is that width.
class ElementwiseComponent : public Component {
 public:
  int InputDim() const override { return dim_; }
  int OutputDim() const override { return dim_; }
  void Read(bool binary, std::istream* is) override;
  void Write(bool binary, std::ostream* os) const override;

 protected:
  ElementwiseComponent() : dim_(0) {}

  int dim_;
};

// y = max(x, 0).
class RectifiedLinearComponent : public ElementwiseComponent {
 public:
  std::string Type() const override { return "RectifiedLinearComponent"; }
  void Propagate(const ChunkInfo& in_info, const ChunkInfo& out_info,
                 const MatrixBase& in, MatrixBase* out) const override;
  Component* Copy() const override;
};

// Row-wise softmax, floored at 1e-20.
class SoftmaxComponent : public ElementwiseComponent {
 public:
  std::string Type() const override { return "SoftmaxComponent"; }
  void Propagate(const ChunkInfo& in_info, const ChunkInfo& out_info,
                 const MatrixBase& in, MatrixBase* out) const override;
  Component* Copy() const override;
};

// Every row scaled to a mean square of 1; the mean square is floored first.
class NormalizeComponent : public ElementwiseComponent {
 public:
  NormalizeComponent() : floor_(1.3552527e-20f) {}
  std::string Type() const override { return "NormalizeComponent"; }
  void Propagate(const ChunkInfo& in_info, const ChunkInfo& out_info,
                 const MatrixBase& in, MatrixBase* out) const override;
  Component* Copy() const override;

 private:
  float floor_;
};

// Output row t: the first (input - const) columns of the input frames at
// t + every context entry, then the last const columns of input row t.
class SpliceComponent : public Component {
 public:
  SpliceComponent() : input_dim_(0), const_component_dim_(0) {}
  std::string Type() const override { return "SpliceComponent"; }
  int InputDim() const override { return input_dim_; }
  int OutputDim() const override;
  std::vector<int> Context() const override { return context_; }
  bool HasDataRearrangement() const override { return true; }
  void Propagate(const ChunkInfo& in_info, const ChunkInfo& out_info,
                 const MatrixBase& in, MatrixBase* out) const override;
  void Read(bool binary, std::istream* is) override;
  void Write(bool binary, std::ostream* os) const override;
  Component* Copy() const override;

  int ConstComponentDim() const { return const_component_dim_; }

 private:
  int input_dim_;
  int const_component_dim_;
  std::vector<int> context_;
};

// Column k > 0: the summed input columns of indices[k - 1]; column 0: what
// probability is left (at least the smallest normal float).
class PosteriorMapComponent : public Component {
 public:
  PosteriorMapComponent() : input_dim_(0), output_dim_(0) {}
  std::string Type() const override { return "PosteriorMapComponent"; }
  int InputDim() const override { return input_dim_; }
  int OutputDim() const override { return output_dim_; }
  void Propagate(const ChunkInfo& in_info, const ChunkInfo& out_info,
                 const MatrixBase& in, MatrixBase* out) const override;
  void Read(bool binary, std::istream* is) override;
  void Write(bool binary, std::ostream* os) const override;
  Component* Copy() const override;

  const std::vector<std::vector<int>>& Indices() const { return indices_; }

 private:
  int input_dim_;
  int output_dim_;
  std::vector<std::vector<int>> indices_;
};

}  // namespace harklo

#endif  // HOTWORD_NNET_COMPONENT_H_
