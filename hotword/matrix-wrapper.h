// Float matrices: the view MatrixBase, the owner Matrix and the view
// SubMatrix. Row-major, rows padded to a multiple of 4 floats.
#ifndef HOTWORD_MATRIX_WRAPPER_H_
#define HOTWORD_MATRIX_WRAPPER_H_

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "harklo-math.h"
#include "vector-wrapper.h"

namespace harklo {

// Declared early because MatrixBase returns SubMatrix by value before the class is defined.
class SubMatrix;

// Holds a shape and a pointer but neither allocates nor frees. Its constructor and destructor are
// protected, so it is used through Matrix or SubMatrix and cannot be deleted through a base
// pointer.
class MatrixBase {
 public:
  int32_t NumRows() const { return num_rows_; }
  int32_t NumCols() const { return num_cols_; }
  int32_t Stride() const { return stride_; }
  float* Data() { return data_; }
  const float* Data() const { return data_; }
  // The offset is computed in 64 bits, since row times stride can exceed 32. The index is not
  // checked.
  float* RowData(int32_t i) { return data_ + static_cast<int64_t>(i) * stride_; }
  const float* RowData(int32_t i) const {
    return data_ + static_cast<int64_t>(i) * stride_;
  }
  float& operator()(int32_t i, int32_t j) { return RowData(i)[j]; }
  float operator()(int32_t i, int32_t j) const { return RowData(i)[j]; }
  // A view of row i rather than a copy; MfccStream::Read fills its output rows this way.
  SubVector Row(int32_t i) { return SubVector(*this, i); }
  const SubVector Row(int32_t i) const { return SubVector(*this, i); }

  void Set(float value);
  void SetUnit();
  void SetRandomGaussian();
  void SetRandomUniform();
  void CopyFromMat(const MatrixBase& M,
                   MatrixTransposeType trans = kNoTranspose);
  void CopyRowsFromVec(const VectorBase& v);
  void CopyRowFromVec(const VectorBase& v, int32_t row);
  void CopyColsFromVec(const VectorBase& v);
  void CopyColFromVec(const VectorBase& v, int32_t col);
  void CopyDiagFromVec(const VectorBase& v);
  void CopyRows(const MatrixBase& M, const std::vector<int32_t>& indices);
  void CopyCols(const MatrixBase& M, const std::vector<int32_t>& indices);
  void Transpose();

  void Scale(float alpha);
  void AddMat(float alpha, const MatrixBase& M,
              MatrixTransposeType trans = kNoTranspose);
  // beta weighs the old contents: 0 replaces them, 1 accumulates.
  void AddMatMat(float alpha, const MatrixBase& A, MatrixTransposeType transA,
                 const MatrixBase& B, MatrixTransposeType transB, float beta);
  void AddVecVec(float alpha, const VectorBase& a, const VectorBase& b);
  void AddVecToRows(float alpha, const VectorBase& v);
  void ApplyFloor(float floor);
  void MulColsVec(const VectorBase& v);
  void MulRowsVec(const VectorBase& v);

  // These three return views that depend on this matrix's buffer staying alive.
  SubMatrix Range(int32_t row_offset, int32_t num_rows, int32_t col_offset,
                  int32_t num_cols) const;
  SubMatrix RowRange(int32_t row_offset, int32_t num_rows) const;
  SubMatrix ColRange(int32_t col_offset, int32_t num_cols) const;

  bool IsZero(float cutoff) const;
  bool IsUnit(float cutoff) const;
  bool IsSymmetric(float cutoff) const;
  bool IsDiagonal(float cutoff) const;

  void Write(bool binary, std::ostream* os) const;
  // Requires the stream to hold exactly the current shape.
  void Read(bool binary, bool add, std::istream* is);
  void Read(bool binary, std::istream* is);

 protected:
  MatrixBase() : num_rows_(0), num_cols_(0), stride_(0), data_(nullptr) {}
  ~MatrixBase() {}

  int32_t num_rows_;
  int32_t num_cols_;
  // Distance in floats between the starts of neighbouring rows; larger than num_cols_ when rows
  // are padded or the object views some of the columns.
  int32_t stride_;
  // Owned when the object is a Matrix, borrowed when it is a SubMatrix.
  float* data_;
};

// Owns its buffer, from Init until Destroy or until Swap hands it to another matrix.
class Matrix : public MatrixBase {
 public:
  Matrix() {}
  Matrix(int32_t rows, int32_t cols,
         MatrixResizeType resize_type = kResizeZero);
  Matrix(const Matrix& M);
  explicit Matrix(const MatrixBase& M,
                  MatrixTransposeType trans = kNoTranspose);
  ~Matrix();

  Matrix& operator=(const Matrix& M);
  Matrix& operator=(const MatrixBase& M);

  void Resize(int32_t rows, int32_t cols,
              MatrixResizeType resize_type = kResizeZero);
  void Swap(Matrix* other);
  void RemoveRow(int32_t i);
  // Hides the base version and is not virtual: a call through MatrixBase gets the in-place one,
  // which needs a square matrix.
  void Transpose();

  // Also hides the base version. This one takes on the stream's shape, except when adding to a
  // matrix that already has rows.
  void Read(bool binary, bool add, std::istream* is);
  void Read(bool binary, std::istream* is);

 private:
  void Init(int32_t rows, int32_t cols);
  void Destroy();
};

// A window into another matrix's storage, with an empty destructor because it owns nothing.
class SubMatrix : public MatrixBase {
 public:
  SubMatrix(const MatrixBase& M, int32_t row_offset, int32_t num_rows,
            int32_t col_offset, int32_t num_cols);
  SubMatrix(const SubMatrix& other);
  // Elements are copied into a view with CopyFromMat, not by assignment.
  SubMatrix& operator=(const SubMatrix&) = delete;
  ~SubMatrix() {}
};

bool IsEqual(float cutoff, const MatrixBase& A, const MatrixBase& B);

}  // namespace harklo

#endif  // HOTWORD_MATRIX_WRAPPER_H_
