/*
 * Each layer turns a matrix of input rows into a matrix of output rows and loads or saves its
 * parameters as tagged fields. Loading starts in Component::ReadNew, which takes the opening tag,
 * creates the matching object and hands the stream to its Read. Read refuses parameters that do
 * not fit together, and Propagate builds on that when it indexes columns. Propagate is const and
 * fills an output the caller has already sized. Only SpliceComponent looks at the ChunkInfo
 * arguments, because it alone combines rows of different times.
 */
#include "nnet-component.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "harklo-debug.h"
#include "harklo-io.h"

namespace harklo {

namespace {

// ReadNew recovers the type by cutting one character off each end of this tag, so the tag must
// keep exactly one extra character on either side.
std::string OpenTag(const std::string& type) { return "<" + type + ">"; }
std::string CloseTag(const std::string& type) { return "</" + type + ">"; }

// Reads the one dimension field of a component; refuses values below 1.
int ReadDimField(bool binary, const std::string& type, std::istream* is) {
  // ReadNew has already consumed the opening tag to learn the type, while a direct Read call has
  // not, so both forms must be accepted.
  ExpectOneOrTwoTokens(binary, OpenTag(type), "<Dim>", is);
  int dim = 0;
  ReadBasicType(binary, &dim, is);
  ExpectToken(binary, CloseTag(type), is);
  if (dim < 1) {
    HARKLO_ERR << type << ": dimension " << dim << " is not positive.";
  }
  return dim;
}

void WriteDimField(bool binary, const std::string& type, int dim,
                   std::ostream* os) {
  WriteToken(binary, OpenTag(type), os);
  WriteToken(binary, "<Dim>", os);
  WriteBasicType(binary, dim, os);
  WriteToken(binary, CloseTag(type), os);
}

}  // namespace

// ---------------------------------------------------------------- ChunkInfo

ChunkInfo::ChunkInfo(int feat_dim, int num_chunks,
                     const std::vector<int>& offsets)
    : feat_dim_(feat_dim), num_chunks_(num_chunks),
      first_offset_(offsets.empty() ? 0 : offsets.front()),
      last_offset_(offsets.empty() ? -1 : offsets.back()),
      offsets_(offsets) {}

// A contiguous range needs only a subtraction. With a list, the search gives the position of the
// first entry not below offset: for {-2, 0, 2}, offset 0 gives 1, the absent offset 1 gives 2, and
// anything above 2 gives 3. The result can lie outside the chunk, so callers must check it.
int ChunkInfo::GetIndex(int offset) const {
  if (offsets_.empty()) return offset - first_offset_;
  return static_cast<int>(
      std::lower_bound(offsets_.begin(), offsets_.end(), offset) -
      offsets_.begin());
}

// Inverse of GetIndex for offsets that are present. With a list, the index must lie in 0 to
// ChunkSize() - 1; it is not checked.
int ChunkInfo::GetOffset(int index) const {
  if (offsets_.empty()) return first_offset_ + index;
  return offsets_[static_cast<size_t>(index)];
}

// The list constructor stores 0 and -1 for an empty list, so the range formula yields -1 - 0 + 1 =
// 0 rows there.
int ChunkInfo::ChunkSize() const {
  if (!offsets_.empty()) return static_cast<int>(offsets_.size());
  return last_offset_ - first_offset_ + 1;
}

// ---------------------------------------------------------------- Component

Component* Component::NewComponentOfType(const std::string& type) {
  // Each string must equal the Type() of its class, because Write puts Type() into the tag that is
  // looked up here. A new component can be loaded only once it is in this chain.
  if (type == "AffineComponent") return new AffineComponent();
  if (type == "CmvnComponent") return new CmvnComponent();
  if (type == "RectifiedLinearComponent") return new RectifiedLinearComponent();
  if (type == "SoftmaxComponent") return new SoftmaxComponent();
  if (type == "NormalizeComponent") return new NormalizeComponent();
  if (type == "SpliceComponent") return new SpliceComponent();
  if (type == "PosteriorMapComponent") return new PosteriorMapComponent();
  return nullptr;
}

Component* Component::ReadNew(bool binary, std::istream* is) {
  std::string token;
  ReadToken(binary, &token, is);
  std::string type;
  // Drops the first and last character. The length test keeps substr from throwing on an empty
  // token. The caller owns the object that is finally returned.
  if (token.size() >= 2) type = token.substr(1, token.size() - 2);
  Component* c = token.size() >= 2 ? NewComponentOfType(type) : nullptr;
  if (c == nullptr) {
    HARKLO_ERR << "Unknown component type " << type;
  }
  // Nothing owns c yet, so a Read that throws would leak it without this cleanup.
  try {
    c->Read(binary, is);
  } catch (...) {
    delete c;
    throw;
  }
  return c;
}

// ---------------------------------------------------------- AffineComponent

void AffineComponent::Propagate(const ChunkInfo&, const ChunkInfo&,
                                const MatrixBase& in, MatrixBase* out) const {
  // The bias goes in first, and the final factor 1.0 of AddMatMat keeps it while the product is
  // added. With 2 x 3 linear parameters, rows of 3 columns become rows of 2.
  out->CopyRowsFromVec(bias_params_);
  out->AddMatMat(1.0f, in, kNoTranspose, linear_params_, kTranspose, 1.0f);
}

void AffineComponent::Read(bool binary, std::istream* is) {
  ExpectOneOrTwoTokens(binary, OpenTag(Type()), "<LinearParams>", is);
  linear_params_.Read(binary, is);
  ExpectToken(binary, "<BiasParams>", is);
  bias_params_.Read(binary, is);
  ExpectToken(binary, CloseTag(Type()), is);
  if (linear_params_.NumRows() < 1) {
    HARKLO_ERR << Type() << ": empty linear parameters.";
  }
  // Each row of the linear parameters produces one output column, which needs its own bias.
  if (bias_params_.Dim() != linear_params_.NumRows()) {
    HARKLO_ERR << Type() << ": bias of " << bias_params_.Dim()
               << " entries for linear parameters of "
               << linear_params_.NumRows() << " rows.";
  }
}

void AffineComponent::Write(bool binary, std::ostream* os) const {
  WriteToken(binary, OpenTag(Type()), os);
  WriteToken(binary, "<LinearParams>", os);
  linear_params_.Write(binary, os);
  WriteToken(binary, "<BiasParams>", os);
  bias_params_.Write(binary, os);
  WriteToken(binary, CloseTag(Type()), os);
}

// The base copy constructor sets index_ back to -1, so the copy has no position until SetIndex is
// called on it.
Component* AffineComponent::Copy() const { return new AffineComponent(*this); }

// ------------------------------------------------------------ CmvnComponent

void CmvnComponent::Propagate(const ChunkInfo&, const ChunkInfo&,
                              const MatrixBase& in, MatrixBase* out) const {
  // Scaling has to come before the offset: x = 3 with scale 2 and offset 1 gives 7, while the
  // reverse order would give 8.
  out->CopyFromMat(in);
  out->MulColsVec(scales_);
  out->AddVecToRows(1.0f, offsets_);
}

void CmvnComponent::Read(bool binary, std::istream* is) {
  ExpectOneOrTwoTokens(binary, OpenTag(Type()), "<Scales>", is);
  scales_.Read(binary, is);
  ExpectToken(binary, "<Offsets>", is);
  offsets_.Read(binary, is);
  ExpectToken(binary, CloseTag(Type()), is);
  if (scales_.Dim() < 1 || offsets_.Dim() != scales_.Dim()) {
    HARKLO_ERR << Type() << ": " << scales_.Dim() << " scales and "
               << offsets_.Dim() << " offsets.";
  }
}

void CmvnComponent::Write(bool binary, std::ostream* os) const {
  WriteToken(binary, OpenTag(Type()), os);
  WriteToken(binary, "<Scales>", os);
  scales_.Write(binary, os);
  WriteToken(binary, "<Offsets>", os);
  offsets_.Write(binary, os);
  WriteToken(binary, CloseTag(Type()), os);
}

Component* CmvnComponent::Copy() const { return new CmvnComponent(*this); }

// ----------------------------------------------------- ElementwiseComponent

void ElementwiseComponent::Read(bool binary, std::istream* is) {
  dim_ = ReadDimField(binary, Type(), is);
}

void ElementwiseComponent::Write(bool binary, std::ostream* os) const {
  WriteDimField(binary, Type(), dim_, os);
}

// ------------------------------------------------- RectifiedLinearComponent

void RectifiedLinearComponent::Propagate(const ChunkInfo&, const ChunkInfo&,
                                         const MatrixBase& in,
                                         MatrixBase* out) const {
  out->CopyFromMat(in);
  out->ApplyFloor(0.0f);
}

Component* RectifiedLinearComponent::Copy() const {
  return new RectifiedLinearComponent(*this);
}

// --------------------------------------------------------- SoftmaxComponent

void SoftmaxComponent::Propagate(const ChunkInfo&, const ChunkInfo&,
                                 const MatrixBase& in, MatrixBase* out) const {
  out->CopyFromMat(in);
  for (int32_t r = 0; r < out->NumRows(); ++r) {
    SubVector row = out->Row(r);
    row.ApplySoftmax();
  }
  // Entries that underflowed to 0 become tiny positive values, so a later logarithm stays finite.
  out->ApplyFloor(1e-20f);
}

Component* SoftmaxComponent::Copy() const { return new SoftmaxComponent(*this); }

// ------------------------------------------------------- NormalizeComponent

void NormalizeComponent::Propagate(const ChunkInfo&, const ChunkInfo&,
                                   const MatrixBase& in,
                                   MatrixBase* out) const {
  out->CopyFromMat(in);
  const int32_t cols = out->NumCols();
  if (cols == 0) return;
  const float factor = static_cast<float>(1.0 / cols);
  for (int32_t r = 0; r < out->NumRows(); ++r) {
    float* row = out->RowData(r);
    float sum = 0.0f;
    for (int32_t j = 0; j < cols; ++j) sum += row[j] * row[j];
    // The row {3, 4} has mean square 25 / 2 = 12.5 and is scaled by about 0.283 to {0.849, 1.131}.
    // For a row of zeros the floor keeps the power finite; without it, 0 times infinity would give
    // NaN.
    const float mean_square = std::max(factor * sum, floor_);
    const float scale = std::pow(mean_square, -0.5f);
    for (int32_t j = 0; j < cols; ++j) row[j] *= scale;
  }
}

Component* NormalizeComponent::Copy() const {
  return new NormalizeComponent(*this);
}

// ---------------------------------------------------------- SpliceComponent

int SpliceComponent::OutputDim() const {
  // The constant columns appear once and the others once per context entry: 42 inputs with 2
  // constant columns and 3 context entries give 2 + 40 * 3 = 122.
  return const_component_dim_ + (input_dim_ - const_component_dim_) *
                                    static_cast<int>(context_.size());
}

void SpliceComponent::Propagate(const ChunkInfo& in_info,
                                const ChunkInfo& out_info,
                                const MatrixBase& in, MatrixBase* out) const {
  const int chunks = in_info.NumChunks();
  if (chunks < 1 || out_info.NumChunks() != chunks) {
    HARKLO_ERR << Type() << ": chunk counts " << in_info.NumChunks()
               << " and " << out_info.NumChunks() << " do not fit.";
  }
  // Chunks are stacked, so chunk k starts at row k * in_rows of the input and at row k * out_rows
  // of the output.
  const int in_rows = in.NumRows() / chunks;
  const int out_rows = out->NumRows() / chunks;
  if (out_rows < 1) {
    HARKLO_ERR << "Zero output dimension in SpliceComponent.";
  }
  if (in.NumCols() != input_dim_ || out->NumCols() != OutputDim()) {
    HARKLO_ERR << Type() << ": matrices of " << in.NumCols() << " and "
               << out->NumCols() << " columns for dimensions " << input_dim_
               << " and " << OutputDim() << ".";
  }
  const int spliced = input_dim_ - const_component_dim_;
  // Entry i names the input row that output row i copies; the table is refilled for each context
  // entry and again for the constant columns.
  std::vector<int32_t> rows(static_cast<size_t>(chunks) * out_rows);
  for (size_t p = 0; p < context_.size(); ++p) {
    for (int k = 0; k < chunks; ++k) {
      for (int t = 0; t < out_rows; ++t) {
        // Goes from output row to time offset, adds the context, then goes back to an input row.
        // With output offsets from 2, input offsets from 0 and context {-2, 0}, output row 0 takes
        // input rows 0 and 2.
        const int index = in_info.GetIndex(out_info.GetOffset(t) + context_[p]);
        // Without this test an index past the chunk would pick up a row of a neighbouring chunk or
        // leave the matrix.
        if (index < 0 || index >= in_rows) {
          HARKLO_ERR << Type() << ": input frame " << index
                     << " is outside the " << in_rows << " rows of a chunk.";
        }
        rows[static_cast<size_t>(k) * out_rows + t] = k * in_rows + index;
      }
    }
    if (spliced > 0) {
      SubMatrix dst = out->ColRange(static_cast<int32_t>(p) * spliced, spliced);
      dst.CopyRows(in.ColRange(0, spliced), rows);
    }
  }
  // These columns are matched by row position, not by time offset: output row t takes them from
  // input row t of its own chunk.
  if (const_component_dim_ > 0) {
    for (int k = 0; k < chunks; ++k) {
      for (int t = 0; t < out_rows; ++t) {
        rows[static_cast<size_t>(k) * out_rows + t] = k * in_rows + t;
      }
    }
    SubMatrix dst = out->ColRange(OutputDim() - const_component_dim_,
                                  const_component_dim_);
    dst.CopyRows(in.ColRange(spliced, const_component_dim_), rows);
  }
}

void SpliceComponent::Read(bool binary, std::istream* is) {
  ExpectOneOrTwoTokens(binary, OpenTag(Type()), "<InputDim>", is);
  ReadBasicType(binary, &input_dim_, is);
  ExpectToken(binary, "<Context>", is);
  ReadIntegerVector(binary, &context_, is);
  ExpectToken(binary, "<ConstComponentDim>", is);
  ReadBasicType(binary, &const_component_dim_, is);
  ExpectToken(binary, CloseTag(Type()), is);
  if (input_dim_ < 1) {
    HARKLO_ERR << Type() << ": input dimension " << input_dim_
               << " is not positive.";
  }
  if (context_.empty()) {
    HARKLO_ERR << Type() << ": empty context.";
  }
  // Nnet uses the first and last entry as the earliest and latest frame, which holds only for a
  // sorted, non-empty list. Equal neighbours are refused as well.
  for (size_t i = 1; i < context_.size(); ++i) {
    if (context_[i] <= context_[i - 1]) {
      HARKLO_ERR << Type() << ": context is not in ascending order ("
                 << context_[i - 1] << " before " << context_[i] << ").";
    }
  }
  if (const_component_dim_ < 0 || const_component_dim_ > input_dim_) {
    HARKLO_ERR << Type() << ": constant dimension " << const_component_dim_
               << " outside 0 to the input dimension " << input_dim_ << ".";
  }
  // Computed in 64 bits because the product can exceed int: 50000 columns with 50000 context
  // entries make 2500000000. The limit guarantees that OutputDim and the column positions in
  // Propagate fit in int.
  const int64_t out_dim =
      const_component_dim_ +
      static_cast<int64_t>(input_dim_ - const_component_dim_) *
          static_cast<int64_t>(context_.size());
  if (out_dim > INT32_MAX / 4) {
    HARKLO_ERR << Type() << ": output dimension " << out_dim
               << " is too large.";
  }
}

void SpliceComponent::Write(bool binary, std::ostream* os) const {
  WriteToken(binary, OpenTag(Type()), os);
  WriteToken(binary, "<InputDim>", os);
  WriteBasicType(binary, input_dim_, os);
  WriteToken(binary, "<Context>", os);
  WriteIntegerVector(binary, context_, os);
  WriteToken(binary, "<ConstComponentDim>", os);
  WriteBasicType(binary, const_component_dim_, os);
  WriteToken(binary, CloseTag(Type()), os);
}

Component* SpliceComponent::Copy() const { return new SpliceComponent(*this); }

// ---------------------------------------------------- PosteriorMapComponent

void PosteriorMapComponent::Propagate(const ChunkInfo&, const ChunkInfo&,
                                      const MatrixBase& in,
                                      MatrixBase* out) const {
  if (in.NumCols() != input_dim_ || out->NumCols() != output_dim_ ||
      in.NumRows() != out->NumRows()) {
    HARKLO_ERR << Type() << ": matrices of " << in.NumRows() << " x "
               << in.NumCols() << " and " << out->NumRows() << " x "
               << out->NumCols() << " for dimensions " << input_dim_
               << " and " << output_dim_ << ".";
  }
  for (int32_t r = 0; r < out->NumRows(); ++r) {
    const float* x = in.RowData(r);
    float* y = out->RowData(r);
    if (output_dim_ < 2) {
      y[0] = 1.0f;
      continue;
    }
    float sum = 0.0f;
    for (int k = 1; k < output_dim_; ++k) {
      // Adding straight into y relies on the zero-filled output. With lists {1, 2} and {3} and x =
      // {0.1, 0.2, 0.3, 0.4}, y becomes {0.1, 0.5, 0.4}: input column 0 is in no list and ends up
      // in the remainder.
      for (int j : indices_[static_cast<size_t>(k - 1)]) y[k] += x[j];
      sum += y[k];
    }
    const float rest = 1.0f - sum;
    // Rounding, or a column listed twice, can push the sum to 1 or above; column 0 then still
    // stays positive.
    y[0] = rest > 0.0f ? rest : FLT_MIN;
  }
}

void PosteriorMapComponent::Read(bool binary, std::istream* is) {
  ExpectOneOrTwoTokens(binary, OpenTag(Type()), "<InputDim>", is);
  ReadBasicType(binary, &input_dim_, is);
  ExpectToken(binary, "<OutputDim>", is);
  ReadBasicType(binary, &output_dim_, is);
  if (input_dim_ < 1) {
    HARKLO_ERR << Type() << ": input dimension " << input_dim_
               << " is not positive.";
  }
  if (output_dim_ < 1) {
    HARKLO_ERR << Type() << ": output dimension " << output_dim_
               << " is below 1.";
  }
  ExpectToken(binary, "<Indices>", is);
  // Lists are read one at a time, so a large count in a short file fails
  // at the end of the file instead of reserving memory for it.
  indices_.clear();
  // Column 0 has no list, so an output dimension of 4 is followed by 3 lists.
  for (int k = 1; k < output_dim_; ++k) {
    std::vector<int> list;
    ReadIntegerVector(binary, &list, is);
    for (int j : list) {
      // Propagate reads x[j] unchecked, so a bad index must be stopped here.
      if (j < 0 || j >= input_dim_) {
        HARKLO_ERR << Type() << ": index " << j
                   << " outside the input columns 0 to " << input_dim_ - 1
                   << ".";
      }
    }
    indices_.push_back(list);
  }
  ExpectToken(binary, CloseTag(Type()), is);
}

void PosteriorMapComponent::Write(bool binary, std::ostream* os) const {
  WriteToken(binary, OpenTag(Type()), os);
  WriteToken(binary, "<InputDim>", os);
  WriteBasicType(binary, input_dim_, os);
  WriteToken(binary, "<OutputDim>", os);
  WriteBasicType(binary, output_dim_, os);
  WriteToken(binary, "<Indices>", os);
  // No list count is written; Read derives it from the output dimension, so indices_ must hold
  // output_dim_ - 1 lists.
  for (const std::vector<int>& list : indices_) {
    WriteIntegerVector(binary, list, os);
  }
  WriteToken(binary, CloseTag(Type()), os);
}

Component* PosteriorMapComponent::Copy() const {
  return new PosteriorMapComponent(*this);
}

}  // namespace harklo
