/*
 * Implements element-wise arithmetic, BLAS products, norms and stream input and output on float
 * arrays. The arithmetic lives in VectorBase and works in place on dim_ elements at data_, whoever
 * owns them. Vector adds ownership: resizing, assignment and reading replace storage through
 * Destroy, Init or Swap, so one object holds each allocation. SubVector just points into the
 * storage of a vector or a matrix row. The arithmetic methods do not compare operand sizes, so
 * callers must pass matching dimensions.
 */
#include "vector-wrapper.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "harklo-debug.h"
#include "harklo-io.h"
#include "harklo-utils.h"
#include "matrix-wrapper.h"

namespace harklo {

// ------------------------------------------------------------ VectorBase

void VectorBase::Set(float value) {
  for (int32_t i = 0; i < dim_; ++i) data_[i] = value;
}

void VectorBase::SetRandomGaussian() {
  for (int32_t i = 0; i < dim_; ++i) data_[i] = RandomGaussian();
}

void VectorBase::SetRandomUniform() {
  for (int32_t i = 0; i < dim_; ++i) data_[i] = RandomUniform();
}

// v must hold at least dim_ elements. memmove rather than memcpy is needed because both may be
// overlapping views of the same storage.
void VectorBase::CopyFromVec(const VectorBase& v) {
  if (v.data_ == data_ || dim_ == 0) return;
  std::memmove(data_, v.data_, static_cast<size_t>(dim_) * sizeof(float));
}

// Lays the rows end to end, so this vector needs rows * cols elements. A 2x3 matrix with stride 4
// has its second row read from offset 4 and written to offset 3; without padding, a single copy
// covers all rows.
void VectorBase::CopyRowsFromMat(const MatrixBase& M) {
  const int32_t rows = M.NumRows(), cols = M.NumCols();
  if (rows == 0 || cols == 0) return;
  if (M.Stride() == cols) {
    std::memcpy(data_, M.Data(),
                static_cast<size_t>(rows) * cols * sizeof(float));
    return;
  }
  for (int32_t i = 0; i < rows; ++i) {
    std::memcpy(data_ + static_cast<int64_t>(i) * cols, M.RowData(i),
                static_cast<size_t>(cols) * sizeof(float));
  }
}

// Lays the columns end to end: in a 2x3 matrix, M(1, 2) lands at 2 * 2 + 1 = 5.
void VectorBase::CopyColsFromMat(const MatrixBase& M) {
  const int32_t rows = M.NumRows(), cols = M.NumCols();
  for (int32_t j = 0; j < cols; ++j) {
    for (int32_t i = 0; i < rows; ++i) {
      data_[static_cast<int64_t>(j) * rows + i] = M(i, j);
    }
  }
}

float VectorBase::Sum() const {
  float sum = 0.0f;
  for (int32_t i = 0; i < dim_; ++i) sum += data_[i];
  return sum;
}

void VectorBase::Add(float value) {
  for (int32_t i = 0; i < dim_; ++i) data_[i] += value;
}

void VectorBase::AddVec(float alpha, const VectorBase& v) {
  if (dim_ == 0) return;
  cblas_saxpy(dim_, alpha, v.data_, 1, data_, 1);
}

void VectorBase::AddVec2(float alpha, const VectorBase& v) {
  for (int32_t i = 0; i < dim_; ++i) data_[i] += alpha * v.data_[i] * v.data_[i];
}

// Adds alpha times the diagonal of M * M^T, or of M^T * M when transposed, to beta times this
// vector. Element i needs just the squared length of row i, or of column i, whose elements lie
// Stride() apart, so the full product is not formed.
void VectorBase::AddDiagMat2(float alpha, const MatrixBase& M,
                             MatrixTransposeType trans, float beta) {
  if (trans == kNoTranspose) {
    for (int32_t i = 0; i < dim_; ++i) {
      const float d = M.NumCols() == 0
                          ? 0.0f
                          : cblas_sdot(M.NumCols(), M.RowData(i), 1,
                                       M.RowData(i), 1);
      data_[i] = beta * data_[i] + alpha * d;
    }
  } else {
    for (int32_t i = 0; i < dim_; ++i) {
      const float d = M.NumRows() == 0
                          ? 0.0f
                          : cblas_sdot(M.NumRows(), M.Data() + i, M.Stride(),
                                       M.Data() + i, M.Stride());
      data_[i] = beta * data_[i] + alpha * d;
    }
  }
}

// Without transposition, dim_ must equal the rows of M and v must have as many elements as M has
// columns; transposed, it is the other way round. BLAS does not allow v to overlap this vector.
void VectorBase::AddMatVec(float alpha, const MatrixBase& M,
                           MatrixTransposeType trans, const VectorBase& v,
                           float beta) {
  if (dim_ == 0) return;
  if (M.NumRows() == 0 || M.NumCols() == 0) {
    // Overwriting clears old NaN or infinite values too, which multiplying by zero would leave as
    // NaN.
    if (beta == 0.0f) {
      Set(0.0f);
    } else {
      Scale(beta);
    }
    return;
  }
  cblas_sgemv(CblasRowMajor, static_cast<CBLAS_TRANSPOSE>(trans), M.NumRows(),
              M.NumCols(), alpha, M.Data(), M.Stride(), v.data_, 1, beta, data_,
              1);
}

void VectorBase::Scale(float alpha) {
  if (dim_ == 0) return;
  cblas_sscal(dim_, alpha, data_, 1);
}

void VectorBase::MulElements(const VectorBase& v) {
  for (int32_t i = 0; i < dim_; ++i) data_[i] *= v.data_[i];
}

float VectorBase::DotVec(const VectorBase& v) const {
  if (dim_ == 0) return 0.0f;
  return cblas_sdot(dim_, data_, 1, v.data_, 1);
}

void VectorBase::ApplyFloor(float floor) {
  for (int32_t i = 0; i < dim_; ++i) {
    if (data_[i] < floor) data_[i] = floor;
  }
}

void VectorBase::ApplyLog() {
  for (int32_t i = 0; i < dim_; ++i) data_[i] = std::log(data_[i]);
}

void VectorBase::ApplyPow(float power) {
  if (power == 1.0f) return;
  if (power == 2.0f) {
    for (int32_t i = 0; i < dim_; ++i) data_[i] *= data_[i];
    return;
  }
  if (power == 0.5f) {
    for (int32_t i = 0; i < dim_; ++i) {
      // Written as a negated comparison so that NaN is reported as well as negative values.
      if (!(data_[i] >= 0.0f)) {
        HARKLO_ERR << "Cannot take square root of negative value " << data_[i];
      }
      data_[i] = std::sqrt(data_[i]);
    }
    return;
  }
  for (int32_t i = 0; i < dim_; ++i) {
    const float result = static_cast<float>(
        std::pow(static_cast<double>(data_[i]), static_cast<double>(power)));
    if (result > std::numeric_limits<float>::max()) {
      HARKLO_ERR << "Could not raise element " << i << " to power " << power
                 << ": returned value = " << result;
    }
    data_[i] = result;
  }
}

// Subtracting the maximum makes the largest exponential 1, so large finite inputs do not overflow.
// The return value is the log of the sum of exponentials of the original elements: for 0 and 0 the
// sum is 2, both become 0.5, and log 2, about 0.693, is returned. An empty vector gives minus
// infinity.
float VectorBase::ApplySoftmax() {
  const float max = Max();
  float sum = 0.0f;
  for (int32_t i = 0; i < dim_; ++i) {
    data_[i] = std::exp(data_[i] - max);
    sum += data_[i];
  }
  Scale(1.0f / sum);
  return max + std::log(sum);
}

float VectorBase::Max() const {
  int32_t index;
  return Max(&index);
}

float VectorBase::Min() const {
  int32_t index;
  return Min(&index);
}

// Ties keep the lowest index because the comparison is strict. An empty vector gives index -1 and
// minus infinity, the neutral value for taking a maximum.
float VectorBase::Max(int32_t* index) const {
  if (dim_ == 0) {
    *index = -1;
    return -std::numeric_limits<float>::infinity();
  }
  float best = data_[0];
  *index = 0;
  for (int32_t i = 1; i < dim_; ++i) {
    if (data_[i] > best) {
      best = data_[i];
      *index = i;
    }
  }
  return best;
}

float VectorBase::Min(int32_t* index) const {
  if (dim_ == 0) {
    *index = -1;
    return std::numeric_limits<float>::infinity();
  }
  float best = data_[0];
  *index = 0;
  for (int32_t i = 1; i < dim_; ++i) {
    if (data_[i] < best) {
      best = data_[i];
      *index = i;
    }
  }
  return best;
}

// Takes the p-th root of the sum of |x|^p, with p = 0 counting the nonzero elements. If a term
// overflows, a copy is scaled by the largest magnitude and its norm multiplied back: for p = 3, a
// lone element 1e20 gives 1e60, beyond float, so the copy holds 1 and the result is 1e20.
float VectorBase::Norm(float p) const {
  if (p == 0.0f) {
    float count = 0.0f;
    for (int32_t i = 0; i < dim_; ++i) {
      if (data_[i] != 0.0f) count += 1.0f;
    }
    return count;
  }
  if (p == 1.0f) {
    float sum = 0.0f;
    for (int32_t i = 0; i < dim_; ++i) sum += std::fabs(data_[i]);
    return sum;
  }
  if (p == 2.0f) {
    if (dim_ == 0) return 0.0f;
    return cblas_snrm2(dim_, data_, 1);
  }
  if (dim_ == 0) return std::pow(0.0f, 1.0f / p);
  float sum = 0.0f;
  bool ok = true;
  for (int32_t i = 0; i < dim_; ++i) {
    const float term = std::pow(std::fabs(data_[i]), p);
    if (term > std::numeric_limits<float>::max()) ok = false;
    sum += term;
  }
  if (ok) return std::pow(sum, 1.0f / p);
  const float max = std::max(Max(), -Min());
  Vector copy(*this);
  copy.Scale(1.0f / max);
  return max * copy.Norm(p);
}

float VectorBase::EuclideanDistance(const VectorBase& v) const {
  double sum = 0.0;
  for (int32_t i = 0; i < dim_; ++i) {
    const double d = static_cast<double>(data_[i]) - v.data_[i];
    sum += d * d;
  }
  return static_cast<float>(std::sqrt(sum));
}

// Maps the cosine onto 0 to 1: the same direction gives 0, a right angle 0.5 and opposite
// directions 1. Both vectors must be nonzero, since a zero norm yields NaN.
float VectorBase::CosineDistance(const VectorBase& v) const {
  const float dot = DotVec(v);
  return (1.0f - dot / Norm(2.0f) / v.Norm(2.0f)) * 0.5f;
}

bool VectorBase::IsZero(float cutoff) const {
  float max = 0.0f;
  for (int32_t i = 0; i < dim_; ++i) max = std::max(max, std::fabs(data_[i]));
  return max <= cutoff;
}

SubVector VectorBase::Range(int32_t offset, int32_t length) {
  return SubVector(*this, offset, length);
}

const SubVector VectorBase::Range(int32_t offset, int32_t length) const {
  return SubVector(*this, offset, length);
}

// The binary form is the token FV, the dimension and the raw floats in the machine's byte order;
// the text form is the elements in brackets on one line. Vector::Read parses both layouts.
void VectorBase::Write(bool binary, std::ostream* os) const {
  if (!os->good()) HARKLO_ERR << "Fail to write Vector to stream.";
  if (binary) {
    WriteToken(binary, "FV", os);
    WriteBasicType<int>(binary, dim_, os);
    if (dim_ > 0) {
      os->write(reinterpret_cast<const char*>(data_),
                static_cast<std::streamsize>(dim_) * sizeof(float));
    }
  } else {
    *os << " [ ";
    for (int32_t i = 0; i < dim_; ++i) *os << data_[i] << " ";
    *os << "]\n";
  }
  if (!os->good()) HARKLO_ERR << "Fail to write Vector to stream.";
}

// The storage cannot be resized here, so the data goes through a temporary, and a different size
// is reported before any element changes.
void VectorBase::Read(bool binary, bool add, std::istream* is) {
  Vector tmp(dim_);
  tmp.Read(binary, false, is);
  if (tmp.Dim() != dim_) {
    HARKLO_ERR << "Fail to read Vector: size mismatch " << dim_ << " vs. "
               << tmp.Dim();
  }
  if (add) {
    AddVec(1.0f, tmp);
  } else {
    CopyFromVec(tmp);
  }
}

void VectorBase::Read(bool binary, std::istream* is) { Read(binary, false, is); }

// ---------------------------------------------------------------- Vector

Vector::Vector(int32_t dim, MatrixResizeType resize_type) {
  Resize(dim, resize_type);
}

Vector::Vector(const Vector& v) : VectorBase() {
  Resize(v.Dim(), kResizeUninitialized);
  CopyFromVec(v);
}

Vector::Vector(const VectorBase& v) {
  Resize(v.Dim(), kResizeUninitialized);
  CopyFromVec(v);
}

Vector::~Vector() { Destroy(); }

Vector& Vector::operator=(const Vector& v) {
  return operator=(static_cast<const VectorBase&>(v));
}

// A view into this vector's own storage needs care: Resize would free the memory v points at
// before the copy. With equal sizes there is no reallocation, and CopyFromVec copes with overlap.
Vector& Vector::operator=(const VectorBase& v) {
  if (&v == this) return *this;
  if (v.Dim() != dim_) {
    const float* src = v.Data();
    if (data_ != nullptr && src >= data_ && src < data_ + dim_) {
      // The source is a view into our own storage: copy it out first.
      Vector tmp(v);
      Swap(&tmp);
      return *this;
    }
    Resize(v.Dim(), kResizeUninitialized);
  }
  CopyFromVec(v);
  return *this;
}

// Overwrites data_ without freeing it, so the vector must hold no allocation on entry.
void Vector::Init(int32_t dim) {
  if (dim < 0) HARKLO_ERR << "Vector: negative dimension " << dim;
  if (dim == 0) {
    dim_ = 0;
    data_ = nullptr;
    return;
  }
  const uint64_t bytes = static_cast<uint64_t>(dim) * sizeof(float);
  // The allocator is given an unsigned size: 2^30 elements are 2^32 bytes, which the cast would
  // wrap to 0 where unsigned has 32 bits.
  void* p = bytes > 0xffffffffu
                ? nullptr
                : HarkloMemalign(16, static_cast<unsigned>(bytes));
  if (p == nullptr) {
    HARKLO_ERR << "Vector: cannot allocate " << dim << " elements.";
  }
  data_ = static_cast<float*>(p);
  dim_ = dim;
}

void Vector::Destroy() {
  if (data_ != nullptr) HarkloMemalignFree(data_);
  data_ = nullptr;
  dim_ = 0;
}

// An unchanged size keeps the storage, and the contents too unless zeroing is asked for. Otherwise
// the storage is replaced and views into it become invalid. Growing from 3 to 5 with kResizeKeep
// preserves the three elements and leaves the last two zero.
void Vector::Resize(int32_t dim, MatrixResizeType resize_type) {
  if (dim == dim_) {
    if (resize_type == kResizeZero) Set(0.0f);
    return;
  }
  if (resize_type == kResizeKeep && dim_ > 0) {
    Vector tmp(dim, dim <= dim_ ? kResizeUninitialized : kResizeZero);
    const int32_t keep = std::min(dim, dim_);
    if (keep > 0) {
      std::memcpy(tmp.data_, data_, static_cast<size_t>(keep) * sizeof(float));
    }
    Swap(&tmp);
    return;
  }
  Destroy();
  Init(dim);
  if (resize_type != kResizeUninitialized) Set(0.0f);
}

void Vector::Swap(Vector* other) {
  std::swap(dim_, other->dim_);
  std::swap(data_, other->data_);
}

// i must be a valid index. The elements behind it move down by one; the allocation keeps its size.
void Vector::RemoveElement(int32_t i) {
  for (int32_t j = i + 1; j < dim_; ++j) data_[j - 1] = data_[j];
  --dim_;
}

void Vector::Read(bool binary, bool add, std::istream* is) {
  if (add) {
    Vector tmp(dim_);
    tmp.Read(binary, false, is);
    // An empty vector adopts the size found in the stream, so accumulating can start from nothing.
    if (dim_ == 0) Resize(tmp.Dim(), kResizeZero);
    if (dim_ != tmp.Dim()) {
      HARKLO_ERR << "Fail to read Vector: size mismatch " << dim_ << " vs. "
                 << tmp.Dim();
    }
    AddVec(1.0f, tmp);
    return;
  }
  if (binary) {
    ExpectToken(binary, "FV", is);
    int dim = 0;
    ReadBasicType<int>(binary, &dim, is);
    const long long left = StreamBytesLeft(is);
    // Checked before allocating, so a damaged size cannot ask for more than the stream holds; the
    // product is taken in long long to avoid overflow. A negative left skips the comparison.
    if (dim < 0 ||
        (left >= 0 && static_cast<long long>(dim) * 4 > left)) {
      HARKLO_ERR << "Fail to read Vector: bad size " << dim;
    }
    if (dim != dim_) Resize(dim, kResizeZero);
    if (dim > 0) {
      is->read(reinterpret_cast<char*>(data_),
               static_cast<std::streamsize>(dim) * sizeof(float));
    }
    if (is->fail()) HARKLO_ERR << "Fail to read Vector.";
    return;
  }
  ExpectToken(binary, "[", is);
  std::vector<float> values;
  while (true) {
    const int c = is->peek();
    if (c == '-' || (c >= '0' && c <= '9')) {
      float r = 0.0f;
      *is >> r;
      const int next = is->peek();
      if (!IsWhiteSpace(next) && next != ']') {
        HARKLO_ERR << "Fail to read Vector: expecting space after number.";
      }
      values.push_back(r);
      if (is->fail()) HARKLO_ERR << "Fail to read Vector.";
    } else if (c == ' ' || c == '\t') {
      is->get();
      if (is->fail()) HARKLO_ERR << "Fail to read Vector.";
    } else if (c == ']') {
      SkipCloseBracket(is);
      if (is->fail() || is->bad()) HARKLO_ERR << "Fail to read Vector.";
      Resize(static_cast<int32_t>(values.size()), kResizeZero);
      for (int32_t i = 0; i < dim_; ++i) data_[i] = values[i];
      return;
    } else if (c == '\n' || c == '\r') {
      HARKLO_ERR << "Fail to read Vector: newline found while reading (maybe "
                    "it is a matrix?)";
    } else if (c == std::char_traits<char>::eof()) {
      HARKLO_ERR << "Fail to read Vector: EOF detected while reading.";
    } else {
      std::string word;
      *is >> word;
      HARKLO_ERR << "Fail to read Vector: expecting numeric data, got " << word;
    }
  }
}

void Vector::Read(bool binary, std::istream* is) { Read(binary, false, is); }

// ------------------------------------------------------------- SubVector

SubVector::SubVector(const VectorBase& v, int32_t offset, int32_t length) {
  data_ = const_cast<float*>(v.Data()) + offset;
  dim_ = length;
}

SubVector::SubVector(const MatrixBase& M, int32_t row) {
  data_ = const_cast<float*>(M.RowData(row));
  dim_ = M.NumCols();
}

SubVector::SubVector(const SubVector& other) : VectorBase() {
  data_ = other.data_;
  dim_ = other.dim_;
}

bool IsEqual(float cutoff, const VectorBase& a, const VectorBase& b) {
  if (a.Dim() != b.Dim()) return false;
  for (int32_t i = 0; i < a.Dim(); ++i) {
    // Negated so that a NaN difference makes the vectors unequal; a difference of exactly cutoff
    // passes.
    if (!(std::fabs(a(i) - b(i)) <= cutoff)) return false;
  }
  return true;
}

}  // namespace harklo
