// Float vectors: the view VectorBase, the owner Vector and the view
// SubVector.
#ifndef HOTWORD_VECTOR_WRAPPER_H_
#define HOTWORD_VECTOR_WRAPPER_H_

#include <cstdint>
#include <istream>
#include <ostream>

#include "harklo-math.h"

namespace harklo {

class MatrixBase;
class SubVector;

// Neither allocates nor frees. The derived classes set data_ and dim_ and decide who owns the
// memory; the protected constructor and destructor keep outside code from creating or deleting a
// bare VectorBase.
class VectorBase {
 public:
  int32_t Dim() const { return dim_; }
  float* Data() { return data_; }
  const float* Data() const { return data_; }
  // There is no range check: i must lie in [0, Dim()).
  float& operator()(int32_t i) { return data_[i]; }
  float operator()(int32_t i) const { return data_[i]; }

  void Set(float value);
  void SetRandomGaussian();
  void SetRandomUniform();
  void CopyFromVec(const VectorBase& v);
  void CopyRowsFromMat(const MatrixBase& M);
  void CopyColsFromMat(const MatrixBase& M);

  float Sum() const;
  void Add(float value);
  void AddVec(float alpha, const VectorBase& v);
  void AddVec2(float alpha, const VectorBase& v);
  void AddDiagMat2(float alpha, const MatrixBase& M, MatrixTransposeType trans,
                   float beta);
  void AddMatVec(float alpha, const MatrixBase& M, MatrixTransposeType trans,
                 const VectorBase& v, float beta);
  void Scale(float alpha);
  void MulElements(const VectorBase& v);
  float DotVec(const VectorBase& v) const;

  void ApplyFloor(float floor);
  void ApplyLog();
  void ApplyPow(float power);
  float ApplySoftmax();

  float Max() const;
  float Min() const;
  float Max(int32_t* index) const;
  float Min(int32_t* index) const;
  float Norm(float p) const;
  float EuclideanDistance(const VectorBase& v) const;
  float CosineDistance(const VectorBase& v) const;
  bool IsZero(float cutoff) const;

  SubVector Range(int32_t offset, int32_t length);
  const SubVector Range(int32_t offset, int32_t length) const;

  void Write(bool binary, std::ostream* os) const;
  void Read(bool binary, bool add, std::istream* is);
  void Read(bool binary, std::istream* is);

 protected:
  VectorBase() : dim_(0), data_(nullptr) {}
  ~VectorBase() {}

  int32_t dim_;
  float* data_;
};

// Frees data_ in its destructor, and copies are deep, so two Vectors do not share storage. data_
// is null while nothing is allocated.
class Vector : public VectorBase {
 public:
  Vector() {}
  explicit Vector(int32_t dim, MatrixResizeType resize_type = kResizeZero);
  Vector(const Vector& v);
  explicit Vector(const VectorBase& v);
  ~Vector();

  Vector& operator=(const Vector& v);
  Vector& operator=(const VectorBase& v);

  void Resize(int32_t dim, MatrixResizeType resize_type = kResizeZero);
  void Swap(Vector* other);
  void RemoveElement(int32_t i);

  // Hides the base version rather than overriding it: this one may resize to fit the stream, while
  // a call through a VectorBase reference demands the present size.
  void Read(bool binary, bool add, std::istream* is);
  void Read(bool binary, std::istream* is);

 private:
  void Init(int32_t dim);
  void Destroy();
};

// Does not keep its storage alive: the vector or matrix must outlive it, and a Resize that
// reallocates leaves it dangling. Copies refer to the same elements.
class SubVector : public VectorBase {
 public:
  SubVector(const VectorBase& v, int32_t offset, int32_t length);
  SubVector(const MatrixBase& M, int32_t row);
  SubVector(const SubVector& other);
  // A view cannot be pointed elsewhere by assignment; CopyFromVec copies elements into the viewed
  // storage.
  SubVector& operator=(const SubVector&) = delete;
  ~SubVector() {}
};

bool IsEqual(float cutoff, const VectorBase& a, const VectorBase& b);

}  // namespace harklo

#endif  // HOTWORD_VECTOR_WRAPPER_H_
