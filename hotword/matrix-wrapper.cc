/*
 * Implements dense float matrices in which element (i, j) lies at i * stride + j. The arithmetic,
 * copying and text or binary output work on whatever storage an object points at, and leave the
 * padding between the last column and the stride alone. Matrix adds ownership: its changes of
 * shape go through Resize, which reuses, replaces or releases the buffer. SubMatrix only points
 * into another matrix's buffer, so it must not outlive that buffer.
 */
#include "matrix-wrapper.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "harklo-debug.h"
#include "harklo-io.h"
#include "harklo-utils.h"

namespace harklo {

namespace {

// Bytes of the used part of a row, without padding. Widening before the multiplication avoids
// 32-bit overflow.
size_t RowBytes(int32_t cols) { return static_cast<size_t>(cols) * sizeof(float); }

}  // namespace

// ------------------------------------------------------------ MatrixBase

void MatrixBase::Set(float value) {
  for (int32_t i = 0; i < num_rows_; ++i) {
    float* row = RowData(i);
    for (int32_t j = 0; j < num_cols_; ++j) row[j] = value;
  }
}

// On a rectangular matrix the ones stop at the shorter side.
void MatrixBase::SetUnit() {
  Set(0.0f);
  for (int32_t i = 0; i < std::min(num_rows_, num_cols_); ++i) (*this)(i, i) = 1.0f;
}

// Draws one number per element in row order; padding consumes none.
void MatrixBase::SetRandomGaussian() {
  for (int32_t i = 0; i < num_rows_; ++i) {
    float* row = RowData(i);
    for (int32_t j = 0; j < num_cols_; ++j) row[j] = RandomGaussian();
  }
}

void MatrixBase::SetRandomUniform() {
  for (int32_t i = 0; i < num_rows_; ++i) {
    float* row = RowData(i);
    for (int32_t j = 0; j < num_cols_; ++j) row[j] = RandomUniform();
  }
}

// Nothing is resized here: this matrix must already have M's shape, or the swapped shape when
// trans is kTranspose.
void MatrixBase::CopyFromMat(const MatrixBase& M, MatrixTransposeType trans) {
  // Two empty matrices, both with null data and stride 0, also match and return here.
  if (M.data_ == data_ && M.stride_ == stride_) {
    // The same storage: a plain copy changes nothing, a transposed one is
    // the in-place transpose of a square matrix.
    if (trans == kTranspose && num_rows_ == num_cols_) Transpose();
    return;
  }
  if (trans == kNoTranspose) {
    for (int32_t i = 0; i < num_rows_; ++i) {
      // Views of one buffer may overlap, which memmove allows within a pair of rows.
      std::memmove(RowData(i), M.RowData(i), RowBytes(num_cols_));
    }
  } else {
    for (int32_t i = 0; i < num_rows_; ++i) {
      float* row = RowData(i);
      for (int32_t j = 0; j < num_cols_; ++j) row[j] = M(j, i);
    }
  }
}

// Accepts two lengths. For a 2 x 3 matrix, six values 1..6 give rows 1 2 3 and 4 5 6, while three
// values are repeated in both rows.
void MatrixBase::CopyRowsFromVec(const VectorBase& v) {
  const int64_t size = static_cast<int64_t>(num_rows_) * num_cols_;
  if (v.Dim() == size) {
    if (size == 0) return;
    // Without padding the rows are adjacent and one copy fills them all; with padding that copy
    // would put values between the rows.
    if (stride_ == num_cols_) {
      std::memcpy(data_, v.Data(), static_cast<size_t>(size) * sizeof(float));
    } else {
      for (int32_t i = 0; i < num_rows_; ++i) {
        std::memcpy(RowData(i), v.Data() + static_cast<int64_t>(i) * num_cols_,
                    RowBytes(num_cols_));
      }
    }
  } else if (v.Dim() == num_cols_) {
    for (int32_t i = 0; i < num_rows_; ++i) {
      std::memcpy(RowData(i), v.Data(), RowBytes(num_cols_));
    }
  } else {
    HARKLO_ERR << "Vector size should be NumRows() * NumCols() or NumCols(). "
               << "Vector size is " << v.Dim() << ", Matrix size is "
               << num_rows_ << "x" << num_cols_;
  }
}

// v must hold at least NumCols() values, and row must be a valid index.
void MatrixBase::CopyRowFromVec(const VectorBase& v, int32_t row) {
  if (num_cols_ == 0) return;
  std::memcpy(RowData(row), v.Data(), RowBytes(num_cols_));
}

// The column-wise counterpart of CopyRowsFromVec. For a 2 x 3 matrix, 1..6 fill down the columns
// and give rows 1 3 5 and 2 4 6; a vector of two values is repeated in each column.
void MatrixBase::CopyColsFromVec(const VectorBase& v) {
  const int64_t size = static_cast<int64_t>(num_rows_) * num_cols_;
  if (v.Dim() == size) {
    for (int32_t i = 0; i < num_rows_; ++i) {
      float* row = RowData(i);
      for (int32_t j = 0; j < num_cols_; ++j) {
        // The index is computed in 64 bits and narrowed only once it is known to lie below
        // v.Dim().
        row[j] = v(static_cast<int32_t>(static_cast<int64_t>(j) * num_rows_ + i));
      }
    }
  } else if (v.Dim() == num_rows_) {
    for (int32_t i = 0; i < num_rows_; ++i) {
      float* row = RowData(i);
      for (int32_t j = 0; j < num_cols_; ++j) row[j] = v(i);
    }
  } else {
    HARKLO_ERR << "Vector size should be NumRows() * NumCols() or NumRows(). "
               << "Vector size is " << v.Dim() << ", Matrix size is "
               << num_rows_ << "x" << num_cols_;
  }
}

void MatrixBase::CopyColFromVec(const VectorBase& v, int32_t col) {
  for (int32_t i = 0; i < num_rows_; ++i) (*this)(i, col) = v(i);
}

// The length of v sets the loop, so it must not exceed the shorter side. Elements off the diagonal
// keep their values.
void MatrixBase::CopyDiagFromVec(const VectorBase& v) {
  for (int32_t i = 0; i < v.Dim(); ++i) (*this)(i, i) = v(i);
}

// Row i becomes row indices[i] of M, or zeros for a negative index: {2, -1} yields M's row 2
// followed by a zero row. indices needs an entry for each row here, and M must not share this
// storage, as memcpy forbids overlap.
void MatrixBase::CopyRows(const MatrixBase& M,
                          const std::vector<int32_t>& indices) {
  for (int32_t i = 0; i < num_rows_; ++i) {
    if (indices[i] < 0) {
      std::memset(RowData(i), 0, RowBytes(num_cols_));
    } else {
      std::memcpy(RowData(i), M.RowData(indices[i]), RowBytes(num_cols_));
    }
  }
}

// Column j becomes column indices[j] of M, or zeros for a negative index. M needs at least as many
// rows as this matrix and separate storage, since a row is written while its source is still being
// read.
void MatrixBase::CopyCols(const MatrixBase& M,
                          const std::vector<int32_t>& indices) {
  for (int32_t i = 0; i < num_rows_; ++i) {
    float* row = RowData(i);
    const float* src = M.RowData(i);
    for (int32_t j = 0; j < num_cols_; ++j) {
      row[j] = indices[j] < 0 ? 0.0f : src[indices[j]];
    }
  }
}

// In place and without changing the shape, so the matrix must be square; Matrix::Transpose handles
// the other shapes.
void MatrixBase::Transpose() {
  for (int32_t i = 0; i < num_rows_; ++i) {
    // Stopping below the diagonal swaps each pair once; a full pass would swap every pair back.
    for (int32_t j = 0; j < i; ++j) std::swap((*this)(i, j), (*this)(j, i));
  }
}

void MatrixBase::Scale(float alpha) {
  if (alpha == 1.0f || num_rows_ == 0 || num_cols_ == 0) return;
  // Padded rows are scaled one by one, so that uninitialised padding is not touched.
  if (stride_ == num_cols_) {
    cblas_sscal(num_rows_ * num_cols_, alpha, data_, 1);
  } else {
    for (int32_t i = 0; i < num_rows_; ++i) {
      cblas_sscal(num_cols_, alpha, RowData(i), 1);
    }
  }
}

// Adds alpha * M, or alpha times M transposed, whose shape must then match this matrix.
void MatrixBase::AddMat(float alpha, const MatrixBase& M,
                        MatrixTransposeType trans) {
  if (num_rows_ == 0 || num_cols_ == 0) return;
  // M is this very storage, so updating from it row by row in the transposed case would read
  // elements already changed.
  if (&M == this || (M.data_ == data_ && M.stride_ == stride_)) {
    if (trans == kNoTranspose) {
      // X + alpha * X is (1 + alpha) * X.
      Scale(alpha + 1.0f);
    } else {
      // X + alpha * X transposed, for a square X: a diagonal element is its own mirror, and the
      // others are updated in mirrored pairs.
      for (int32_t i = 0; i < num_rows_; ++i) {
        (*this)(i, i) *= 1.0f + alpha;
        for (int32_t j = 0; j < i; ++j) {
          // Both old values are read before either is written. With alpha 0.5, a = 2 and b = 4
          // become 4 and 5; reusing the new a would give 6 for b.
          const float a = (*this)(i, j), b = (*this)(j, i);
          (*this)(i, j) = a + alpha * b;
          (*this)(j, i) = b + alpha * a;
        }
      }
    }
    return;
  }
  for (int32_t i = 0; i < num_rows_; ++i) {
    if (trans == kNoTranspose) {
      cblas_saxpy(num_cols_, alpha, M.RowData(i), 1, RowData(i), 1);
    } else {
      // Column i of M starts at Data() + i and advances by one stride per element.
      cblas_saxpy(num_cols_, alpha, M.Data() + i, M.stride_, RowData(i), 1);
    }
  }
}

// Computes alpha * op(A) * op(B) + beta * this, where op transposes on request. This matrix must
// already have the product's shape and must not overlap A or B, as BLAS requires.
void MatrixBase::AddMatMat(float alpha, const MatrixBase& A,
                           MatrixTransposeType transA, const MatrixBase& B,
                           MatrixTransposeType transB, float beta) {
  if (num_rows_ == 0 || num_cols_ == 0) return;
  const int32_t inner = transA == kNoTranspose ? A.num_cols_ : A.num_rows_;
  // A product over an empty inner dimension is zero, leaving only the beta term. It is handled
  // here because an empty matrix has stride 0, which cblas_sgemm does not accept as a leading
  // dimension.
  if (inner == 0) {
    if (beta == 0.0f) {
      // Writing zeros ignores the old contents, which may be uninitialised or NaN.
      Set(0.0f);
    } else {
      Scale(beta);
    }
    return;
  }
  // The casts rely on MatrixTransposeType having the same numeric values as CBLAS_TRANSPOSE.
  cblas_sgemm(CblasRowMajor, static_cast<CBLAS_TRANSPOSE>(transA),
              static_cast<CBLAS_TRANSPOSE>(transB), num_rows_, num_cols_, inner,
              alpha, A.data_, A.stride_, B.data_, B.stride_, beta, data_,
              stride_);
}

// Adds alpha * a(i) * b(j) to element (i, j). The BLAS call takes its dimensions from the vectors,
// so a must have NumRows() values and b NumCols().
void MatrixBase::AddVecVec(float alpha, const VectorBase& a,
                           const VectorBase& b) {
  if (a.Dim() == 0 || b.Dim() == 0) return;
  cblas_sger(CblasRowMajor, a.Dim(), b.Dim(), alpha, a.Data(), 1, b.Data(), 1,
             data_, stride_);
}

void MatrixBase::AddVecToRows(float alpha, const VectorBase& v) {
  // Wide rows go through BLAS as the outer product of a column of ones and v, which adds the same
  // alpha * v(j) to column j as the loop below.
  if (num_cols_ > 64) {
    Vector ones(num_rows_, kResizeUninitialized);
    ones.Set(1.0f);
    AddVecVec(alpha, ones, v);
    return;
  }
  for (int32_t i = 0; i < num_rows_; ++i) {
    float* row = RowData(i);
    for (int32_t j = 0; j < num_cols_; ++j) row[j] += v(j) * alpha;
  }
}

void MatrixBase::ApplyFloor(float floor) {
  for (int32_t i = 0; i < num_rows_; ++i) {
    float* row = RowData(i);
    // A select rather than a branch: the same values (NaN and -0 kept), and
    // no mispredicted jumps over rectified layers.
    for (int32_t j = 0; j < num_cols_; ++j) row[j] = row[j] < floor ? floor : row[j];
  }
}

// Scales column j by v(j), as multiplying by a diagonal matrix on the right would.
void MatrixBase::MulColsVec(const VectorBase& v) {
  for (int32_t i = 0; i < num_rows_; ++i) {
    float* row = RowData(i);
    for (int32_t j = 0; j < num_cols_; ++j) row[j] *= v(j);
  }
}

// Scales row i by v(i), as multiplying by a diagonal matrix on the left would.
void MatrixBase::MulRowsVec(const VectorBase& v) {
  for (int32_t i = 0; i < num_rows_; ++i) {
    float* row = RowData(i);
    const float scale = v(i);
    for (int32_t j = 0; j < num_cols_; ++j) row[j] *= scale;
  }
}

// The result shares this matrix's storage, so writes through it show up here. It dangles once the
// owner resizes to another shape or is destroyed.
SubMatrix MatrixBase::Range(int32_t row_offset, int32_t num_rows,
                            int32_t col_offset, int32_t num_cols) const {
  return SubMatrix(*this, row_offset, num_rows, col_offset, num_cols);
}

SubMatrix MatrixBase::RowRange(int32_t row_offset, int32_t num_rows) const {
  return SubMatrix(*this, row_offset, num_rows, 0, num_cols_);
}

SubMatrix MatrixBase::ColRange(int32_t col_offset, int32_t num_cols) const {
  return SubMatrix(*this, 0, num_rows_, col_offset, num_cols);
}

// Compares the largest magnitude with the cutoff, inclusively. An empty matrix has maximum 0 and
// passes for a cutoff of 0 or more.
bool MatrixBase::IsZero(float cutoff) const {
  float max = 0.0f;
  for (int32_t i = 0; i < num_rows_; ++i) {
    const float* row = RowData(i);
    for (int32_t j = 0; j < num_cols_; ++j) max = std::max(max, std::fabs(row[j]));
  }
  return max <= cutoff;
}

// Measures the largest distance from ones on the diagonal and zeros elsewhere. The shape is not
// tested, so a rectangular matrix can pass.
bool MatrixBase::IsUnit(float cutoff) const {
  float max = 0.0f;
  for (int32_t i = 0; i < num_rows_; ++i) {
    const float* row = RowData(i);
    for (int32_t j = 0; j < num_cols_; ++j) {
      max = std::max(max, std::fabs(row[j] - (i == j ? 1.0f : 0.0f)));
    }
  }
  return max <= cutoff;
}

bool MatrixBase::IsSymmetric(float cutoff) const {
  if (num_rows_ != num_cols_) return false;
  float max = 0.0f;
  for (int32_t i = 0; i < num_rows_; ++i) {
    // Comparing only below the diagonal visits each mirrored pair once.
    for (int32_t j = 0; j < i; ++j) {
      max = std::max(max, std::fabs((*this)(i, j) - (*this)(j, i)));
    }
  }
  return max <= cutoff;
}

bool MatrixBase::IsDiagonal(float cutoff) const {
  float max = 0.0f;
  for (int32_t i = 0; i < num_rows_; ++i) {
    for (int32_t j = 0; j < std::min(i, num_cols_); ++j) {
      max = std::max(max, std::fabs((*this)(i, j)));
    }
  }
  return max <= cutoff;
}

// The binary form is the token "FM", the two dimensions, then the rows without padding;
// Matrix::Read expects the same layout. The text form is bracketed, with one line per row.
void MatrixBase::Write(bool binary, std::ostream* os) const {
  if (!os->good()) HARKLO_ERR << "Fail to write Matrix to stream.";
  if (binary) {
    WriteToken(binary, "FM", os);
    WriteBasicType<int>(binary, num_rows_, os);
    WriteBasicType<int>(binary, num_cols_, os);
    // Both branches produce the same bytes, so a padded matrix and an unpadded one with equal
    // elements are stored identically.
    if (stride_ == num_cols_) {
      if (num_rows_ > 0) {
        os->write(reinterpret_cast<const char*>(data_),
                  static_cast<std::streamsize>(RowBytes(num_cols_)) * num_rows_);
      }
    } else {
      for (int32_t i = 0; i < num_rows_; ++i) {
        os->write(reinterpret_cast<const char*>(RowData(i)),
                  static_cast<std::streamsize>(RowBytes(num_cols_)));
      }
    }
  } else if (num_cols_ == 0) {
    *os << " [ ]\n";
  } else {
    *os << " [";
    // The line break comes before each row. Read ignores the one after "[" because no column count
    // is known yet, and the last row ends at "]" itself.
    for (int32_t i = 0; i < num_rows_; ++i) {
      *os << "\n  ";
      const float* row = RowData(i);
      for (int32_t j = 0; j < num_cols_; ++j) *os << row[j] << " ";
    }
    *os << "]\n";
  }
  // Stream errors are sticky, so one test here covers all the writes above.
  if (!os->good()) HARKLO_ERR << "Fail to write Matrix to stream.";
}

// A view cannot change its size, so the data goes to a temporary and must match the current shape
// exactly.
void MatrixBase::Read(bool binary, bool add, std::istream* is) {
  Matrix tmp(num_rows_, num_cols_);
  tmp.Read(binary, false, is);
  if (tmp.NumRows() != num_rows_ || tmp.NumCols() != num_cols_) {
    HARKLO_ERR << "Fail to read Matrix: size mismatch " << num_rows_ << " x "
               << num_cols_ << " v.s. " << tmp.NumRows() << " x "
               << tmp.NumCols();
  }
  if (add) {
    AddMat(1.0f, tmp, kNoTranspose);
  } else {
    CopyFromMat(tmp, kNoTranspose);
  }
}

void MatrixBase::Read(bool binary, std::istream* is) { Read(binary, false, is); }

// ---------------------------------------------------------------- Matrix

Matrix::Matrix(int32_t rows, int32_t cols, MatrixResizeType resize_type) {
  // The base constructor has left the object empty with null data, which Resize relies on when it
  // decides what to release.
  Resize(rows, cols, resize_type);
}

// Copies the elements into a new buffer; sharing the pointer would make both destructors free it.
Matrix::Matrix(const Matrix& M) : MatrixBase() {
  Resize(M.NumRows(), M.NumCols(), kResizeUninitialized);
  CopyFromMat(M, kNoTranspose);
}

// Gives a view's elements storage of their own; a transposed copy takes the swapped shape.
Matrix::Matrix(const MatrixBase& M, MatrixTransposeType trans) {
  if (trans == kNoTranspose) {
    Resize(M.NumRows(), M.NumCols(), kResizeUninitialized);
  } else {
    Resize(M.NumCols(), M.NumRows(), kResizeUninitialized);
  }
  CopyFromMat(M, trans);
}

Matrix::~Matrix() { Destroy(); }

Matrix& Matrix::operator=(const Matrix& M) {
  // The cast selects the overload below; without it this operator would call itself.
  return operator=(static_cast<const MatrixBase&>(M));
}

Matrix& Matrix::operator=(const MatrixBase& M) {
  if (&M == this) return *this;
  // With equal shapes the existing buffer is kept and just overwritten.
  if (M.NumRows() != num_rows_ || M.NumCols() != num_cols_) {
    const float* src = M.Data();
    const float* end = data_ + static_cast<int64_t>(num_rows_) * stride_;
    if (data_ != nullptr && src >= data_ && src < end) {
      // The source is a view into our own storage, which the resize below
      // would release: copy it out first.
      Matrix tmp(M);
      // tmp leaves with the old buffer and frees it, after the elements have been copied out.
      Swap(&tmp);
      return *this;
    }
    Resize(M.NumRows(), M.NumCols(), kResizeUninitialized);
  }
  CopyFromMat(M, kNoTranspose);
  return *this;
}

// Overwrites data_ without freeing it, so the object must hold no buffer; Resize calls Destroy
// first.
void Matrix::Init(int32_t rows, int32_t cols) {
  if (rows < 0 || cols < 0) {
    HARKLO_ERR << "Matrix: negative size " << rows << " x " << cols;
  }
  if (rows == 0 || cols == 0) {
    num_rows_ = num_cols_ = stride_ = 0;
    data_ = nullptr;
    return;
  }
  // Rounds up to a multiple of 4: 5 columns give 5 + 3 = 8, and 8 give 8 + 0. With the 16-byte
  // alignment below, every row then starts on a 16-byte boundary.
  const int64_t stride = static_cast<int64_t>(cols) + ((4 - cols % 4) % 4);
  const uint64_t bytes = static_cast<uint64_t>(rows) * stride * sizeof(float);
  // HarkloMemalign takes an unsigned size, so a larger byte count would be cut down to a buffer
  // that is too small. It is treated as a failed allocation instead.
  void* p = (stride > INT32_MAX || bytes > 0xffffffffu)
                ? nullptr
                : HarkloMemalign(16, static_cast<unsigned>(bytes));
  if (p == nullptr) {
    HARKLO_ERR << "Matrix: cannot allocate " << rows << " x " << cols
               << " elements.";
  }
  data_ = static_cast<float*>(p);
  num_rows_ = rows;
  num_cols_ = cols;
  stride_ = static_cast<int32_t>(stride);
}

// Leaves the object in the empty state, so a repeated call frees nothing.
void Matrix::Destroy() {
  if (data_ != nullptr) HarkloMemalignFree(data_);
  data_ = nullptr;
  num_rows_ = num_cols_ = stride_ = 0;
}

void Matrix::Resize(int32_t rows, int32_t cols, MatrixResizeType resize_type) {
  // An empty shape is stored as 0 x 0, so 5 x 0 compares equal to an already empty matrix.
  if (rows == 0 || cols == 0) rows = cols = 0;
  // An unchanged shape keeps its buffer, and its contents too unless kResizeZero asks for
  // clearing.
  if (rows == num_rows_ && cols == num_cols_) {
    if (resize_type == kResizeZero) Set(0.0f);
    return;
  }
  if (resize_type == kResizeKeep && num_rows_ > 0 && num_cols_ > 0) {
    // When neither side grows, the copy below fills the whole result and clearing it first would
    // be wasted. From 2 x 3 to 3 x 2, the 2 x 2 corner is kept and the third row must be zero.
    const bool fits = rows <= num_rows_ && cols <= num_cols_;
    Matrix tmp(rows, cols, fits ? kResizeUninitialized : kResizeZero);
    const int32_t keep_rows = std::min(rows, num_rows_);
    const int32_t keep_cols = std::min(cols, num_cols_);
    for (int32_t i = 0; i < keep_rows; ++i) {
      std::memcpy(tmp.RowData(i), RowData(i), RowBytes(keep_cols));
    }
    // The old buffer moves to tmp and is released on return.
    Swap(&tmp);
    return;
  }
  Destroy();
  Init(rows, cols);
  // kResizeKeep gets here only from an empty matrix, where there is nothing to keep, so it yields
  // zeros too.
  if (resize_type != kResizeUninitialized) Set(0.0f);
}

// Exchanges buffers, not elements. Existing views stay with the buffer they point at, which then
// belongs to the other matrix.
void Matrix::Swap(Matrix* other) {
  std::swap(num_rows_, other->num_rows_);
  std::swap(num_cols_, other->num_cols_);
  std::swap(stride_, other->stride_);
  std::swap(data_, other->data_);
}

// Moves the later rows up by one and lowers the count; the buffer and stride stay as they are. i
// must be a valid row.
void Matrix::RemoveRow(int32_t i) {
  for (int32_t r = i + 1; r < num_rows_; ++r) {
    std::memcpy(RowData(r - 1), RowData(r), RowBytes(num_cols_));
  }
  --num_rows_;
}

void Matrix::Transpose() {
  if (num_rows_ == num_cols_) {
    MatrixBase::Transpose();
    return;
  }
  // The shape changes, so the transposed elements are built aside before this matrix is resized to
  // match.
  Matrix tmp(*this, kTranspose);
  Resize(tmp.NumRows(), tmp.NumCols(), kResizeUninitialized);
  CopyFromMat(tmp, kNoTranspose);
}

void Matrix::Read(bool binary, bool add, std::istream* is) {
  if (add) {
    Matrix tmp;
    tmp.Read(binary, false, is);
    // An empty target adopts the stream's shape and starts from zeros, so adding equals reading.
    if (num_rows_ == 0) {
      Resize(tmp.NumRows(), tmp.NumCols(), kResizeZero);
    } else if (num_rows_ != tmp.NumRows() || num_cols_ != tmp.NumCols()) {
      HARKLO_ERR << "Fail to read Matrix: size mismatch " << num_rows_
                 << " x " << num_cols_ << " v.s. " << tmp.NumRows() << " x "
                 << tmp.NumCols();
    }
    AddMat(1.0f, tmp, kNoTranspose);
    return;
  }
  if (binary) {
    ExpectToken(binary, "FM", is);
    int rows = 0, cols = 0;
    ReadBasicType<int>(binary, &rows, is);
    ReadBasicType<int>(binary, &cols, is);
    const long long left = StreamBytesLeft(is);
    // Tests the size before allocating, so a corrupt header cannot demand a huge buffer. Elements
    // take 4 bytes: with 100 bytes left, 25 elements pass and 6 x 5 = 30 do not. A negative count
    // skips this comparison.
    if (rows < 0 || cols < 0 ||
        (left >= 0 && static_cast<long long>(rows) * cols > left / 4)) {
      HARKLO_ERR << "Fail to read Matrix: bad size " << rows << " x " << cols
                 << " for the " << left << " bytes left in the stream.";
    }
    if (rows != num_rows_ || cols != num_cols_) {
      Resize(rows, cols, kResizeZero);
    }
    if (static_cast<long long>(rows) * cols != 0) {
      if (stride_ == num_cols_) {
        is->read(reinterpret_cast<char*>(data_),
                 static_cast<std::streamsize>(RowBytes(num_cols_)) * num_rows_);
      } else {
        // The stream holds no padding, so each row is read to its own start.
        for (int32_t i = 0; i < num_rows_; ++i) {
          is->read(reinterpret_cast<char*>(RowData(i)),
                   static_cast<std::streamsize>(RowBytes(num_cols_)));
          if (is->fail()) break;
        }
      }
    }
    if (is->fail()) HARKLO_ERR << "Fail to read Matrix.";
    return;
  }

  ExpectToken(binary, "[", is);
  // The text form gives no dimensions, so values are gathered in one flat list until "]" settles
  // the shape.
  std::vector<float> values;
  int64_t rows = 0;
  // -1 means that no row with values has ended yet.
  int64_t cols = -1;
  int64_t current = 0;  // values in the current row
  // Ends the current row: a row with values sets or must match the column
  // count; an empty row is ignored until the column count is known.
  auto end_row = [&]() {
    if (current > 0 ? (cols >= 0 && current != cols) : cols >= 0) {
      HARKLO_ERR << "Fail to read Matrix: matrix has inconsistent number of "
                    "columns.";
    }
    if (current > 0) {
      cols = current;
      ++rows;
    }
    current = 0;
  };
  while (true) {
    const int c = is->peek();
    // A number has to begin with a digit or a minus sign; other characters fall through to the
    // branches below.
    if (c == '-' || (c >= '0' && c <= '9')) {
      float r = 0.0f;
      *is >> r;
      const int next = is->peek();
      // "3]" and "3;" are accepted without a space, while "3x" is an error.
      if (!IsWhiteSpace(next) && next != ']' && next != ';') {
        HARKLO_ERR << "Fail to read Matrix: expecting space after number.";
      }
      values.push_back(r);
      ++current;
      if (is->fail()) HARKLO_ERR << "Fail to read Matrix.";
    } else if (c == ' ' || c == '\t') {
      is->get();
      if (is->fail()) HARKLO_ERR << "Fail to read Matrix.";
    } else if (c == '\n' || c == ';') {
      // A line feed and ';' are equivalent: "[ 1 2 ; 3 4 ]" is a 2 x 2 matrix.
      is->get();
      end_row();
      if (is->fail()) HARKLO_ERR << "Fail to read Matrix.";
    } else if (c == ']') {
      SkipCloseBracket(is);
      // Closes a last row that has no line feed. If one came before "]", current is 0, and ending
      // another row would be reported as inconsistent.
      if (current > 0) end_row();
      if (is->fail() || is->bad()) HARKLO_ERR << "Fail to read Matrix.";
      if (rows > INT32_MAX || cols > INT32_MAX) {
        HARKLO_ERR << "Fail to read Matrix: too many values.";
      }
      const int32_t r = static_cast<int32_t>(rows);
      // Without any values cols is still -1, so "[ ]" becomes 0 x 0.
      const int32_t k = static_cast<int32_t>(std::max<int64_t>(cols, 0));
      Resize(r, k, kResizeZero);
      for (int32_t i = 0; i < num_rows_; ++i) {
        // values is packed with k per row, whereas the matrix rows may be padded, hence a copy per
        // row.
        std::memcpy(RowData(i), values.data() + static_cast<int64_t>(i) * k,
                    RowBytes(k));
      }
      return;
    } else if (c == std::char_traits<char>::eof()) {
      HARKLO_ERR << "Fail to read Matrix: EOF detected while reading.";
    } else {
      std::string word;
      *is >> word;
      HARKLO_ERR << "Fail to read Matrix: expecting numeric data, got "
                 << word;
    }
  }
}

void Matrix::Read(bool binary, std::istream* is) { Read(binary, false, is); }

// ------------------------------------------------------------- SubMatrix

SubMatrix::SubMatrix(const MatrixBase& M, int32_t row_offset, int32_t num_rows,
                     int32_t col_offset, int32_t num_cols) {
  // Keeping M's stride lets the view step over the columns it leaves out. The caller keeps the
  // range inside M.
  num_rows_ = num_rows;
  num_cols_ = num_cols;
  stride_ = M.Stride();
  // With stride 8, row offset 2 and column offset 3 start the view at element 19. The const_cast
  // makes even a view of a const matrix writable.
  data_ = const_cast<float*>(M.Data()) +
          static_cast<int64_t>(row_offset) * M.Stride() + col_offset;
}

// Copies the pointer, not the elements, so both views refer to the same storage.
SubMatrix::SubMatrix(const SubMatrix& other) : MatrixBase() {
  num_rows_ = other.num_rows_;
  num_cols_ = other.num_cols_;
  stride_ = other.stride_;
  data_ = other.data_;
}

bool IsEqual(float cutoff, const MatrixBase& A, const MatrixBase& B) {
  if (A.NumRows() != B.NumRows() || A.NumCols() != B.NumCols()) return false;
  for (int32_t i = 0; i < A.NumRows(); ++i) {
    for (int32_t j = 0; j < A.NumCols(); ++j) {
      // The negated test makes a NaN difference count as unequal; the cutoff itself still passes.
      if (!(std::fabs(A(i, j) - B(i, j)) <= cutoff)) return false;
    }
  }
  return true;
}

}  // namespace harklo
