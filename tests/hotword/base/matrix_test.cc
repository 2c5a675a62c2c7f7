/*
 * Checks the dense matrix and vector types: memory layout, resizing, views, arithmetic, and text
 * and binary serialisation. Inputs come from FromRows, FromValues or Random. Results go through
 * RowsOf or IsEqual, and failures through ErrorOf, which yields "<no error>" when nothing was
 * raised. The BLAS-backed operations are compared with plain loops, which have to read their
 * operands before the operation overwrites them. Where several objects share one stream, they must
 * be read back in the order they were written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "harklo-io.h"
#include "matrix-wrapper.h"
#include "test-util.h"
#include "vector-wrapper.h"

namespace harklo {
namespace {

// The first row fixes the column count, so no later row may be longer than it. A shorter row
// leaves its remaining cells at zero, because a new Matrix starts zeroed. An empty list gives an
// empty matrix.
Matrix FromRows(const std::vector<std::vector<float>>& rows) {
  Matrix m(static_cast<int32_t>(rows.size()),
           rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j) m(i, j) = rows[i][j];
  return m;
}

// An empty list gives a vector of dimension 0, which is how the parsing table expresses the
// expected result of " [ ]".
Vector FromValues(const std::vector<float>& values) {
  Vector v(static_cast<int32_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v(i) = values[i];
  return v;
}

// Takes MatrixBase, so owning matrices and views can both be compared with a literal. Only the
// NumCols() cells of each row are copied, never the stride padding. A matrix without rows becomes
// an empty list, equal to {}.
std::vector<std::vector<float>> RowsOf(const MatrixBase& m) {
  std::vector<std::vector<float>> rows(m.NumRows());
  for (int32_t i = 0; i < m.NumRows(); ++i)
    for (int32_t j = 0; j < m.NumCols(); ++j) rows[i].push_back(m(i, j));
  return rows;
}

// The generator is passed by pointer so that successive calls continue one sequence. Adding or
// reordering calls therefore changes all data and shapes drawn afterwards. Values lie in [-1, 1).
Matrix Random(int32_t rows, int32_t cols, std::mt19937* gen) {
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  Matrix m(rows, cols);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) m(i, j) = dist(*gen);
  return m;
}

TEST(MatrixStorage, StrideAlignmentAndEmpty) {
  // Pairs of column count and expected stride, both in floats. The stride is the column count
  // rounded up to a multiple of 4, so 5 becomes 8 and 129 becomes 132, while 4 and 8 stay as they
  // are.
  const std::pair<int, int> cases[] = {{5, 8}, {8, 8}, {1, 4}, {4, 4}, {129, 132}};
  for (const auto& c : cases) {
    Matrix m(3, c.first);
    EXPECT_EQ(m.Stride(), c.second);
    // An aligned start together with a stride that is a multiple of four floats puts every row on
    // a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.Data()) % 16, 0u);
    EXPECT_TRUE(m.IsZero(0));
  }
  // One zero dimension makes the whole matrix empty: the 7 columns asked for are reported as 0,
  // and no buffer is held.
  Matrix e(0, 7);
  EXPECT_EQ(e.NumRows(), 0);
  EXPECT_EQ(e.NumCols(), 0);
  EXPECT_EQ(e.Stride(), 0);
  EXPECT_EQ(e.Data(), nullptr);
  std::ostringstream os;
  e.Write(false, &os);
  EXPECT_EQ(os.str(), " [ ]\n");
  Vector v(5);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v.Data()) % 16, 0u);
}

TEST(MatrixStorage, ResizeRules) {
  Matrix m(3, 5);
  // Each value encodes its position, so row 1 starts at 11. A cell that lands in the wrong place
  // after a resize is then visible.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 5; ++j) m(i, j) = 10 * i + j + 1;
  Matrix keep(m);
  // kResizeKeep preserves the overlapping top-left part, here 2 rows by 5 columns, and fills the
  // two new columns with zeros.
  keep.Resize(2, 7, kResizeKeep);
  EXPECT_EQ(RowsOf(keep), (std::vector<std::vector<float>>{
                              {1, 2, 3, 4, 5, 0, 0}, {11, 12, 13, 14, 15, 0, 0}}));
  Matrix same(m);
  const float* data = same.Data();
  // Asking for the current shape keeps the buffer and its contents, even in the mode that promises
  // no particular values.
  same.Resize(3, 5, kResizeUninitialized);
  EXPECT_EQ(same.Data(), data);
  EXPECT_TRUE(IsEqual(0, same, m));
  same.Resize(3, 5, kResizeKeep);
  EXPECT_TRUE(IsEqual(0, same, m));
  // With an unchanged shape kResizeZero clears the existing buffer in place, so pointers into it
  // stay valid.
  same.Resize(3, 5, kResizeZero);
  EXPECT_EQ(same.Data(), data);
  EXPECT_TRUE(same.IsZero(0));
  // There is nothing to keep in an empty matrix, so the new cells are all zero.
  Matrix grow;
  grow.Resize(2, 2, kResizeKeep);
  EXPECT_TRUE(grow.IsZero(0));
  Matrix shrink(m);
  shrink.Resize(2, 2, kResizeKeep);
  EXPECT_EQ(RowsOf(shrink), (std::vector<std::vector<float>>{{1, 2}, {11, 12}}));
  shrink.Resize(4, 0);
  EXPECT_EQ(shrink.NumRows(), 0);

  Vector v = FromValues({1, 2, 3});
  v.Resize(5, kResizeKeep);
  EXPECT_TRUE(IsEqual(0, v, FromValues({1, 2, 3, 0, 0})));
  v.Resize(2, kResizeKeep);
  EXPECT_TRUE(IsEqual(0, v, FromValues({1, 2})));
  // The elements after the removed one move down and the dimension shrinks by one.
  v.RemoveElement(0);
  EXPECT_TRUE(IsEqual(0, v, FromValues({2})));
}

TEST(MatrixStorage, HugeSizeIsAnEngineError) {
  Matrix m;
  // 2^30 by 2^30 floats need 2^62 bytes. That count fits in 64 bits but cannot be allocated, so
  // the failure has to surface as an error the caller can catch. The matrix must still report no
  // rows afterwards.
  EXPECT_NE(MessageOf(ErrorOf([&] { m.Resize(1 << 30, 1 << 30); }))
                .find("cannot allocate"),
            std::string::npos);
  EXPECT_EQ(m.NumRows(), 0);
  Vector v;
  EXPECT_NE(ErrorOf([&] { v.Resize(-1); }), "<no error>");
}

TEST(MatrixStorage, AssignFromOwnView) {
  Matrix m(4, 6);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 6; ++j) m(i, j) = i * 6 + j;
  // The source view points into the buffer that m owns, so its values must be copied out before
  // that buffer is replaced. The arguments are first row, row count, first column and column
  // count. The view starts at row 1, column 2, which holds 1 * 6 + 2 = 8.
  m = m.Range(1, 2, 2, 3);
  EXPECT_EQ(RowsOf(m), (std::vector<std::vector<float>>{{8, 9, 10}, {14, 15, 16}}));
  Vector v = FromValues({1, 2, 3, 4});
  v = v.Range(1, 2);
  EXPECT_TRUE(IsEqual(0, v, FromValues({2, 3})));
  // Self-assignment must not release or empty the buffer it is about to read.
  m = m;
  EXPECT_EQ(m.NumRows(), 2);
}

TEST(MatrixOps, ViewsAndCopies) {
  Matrix m = FromRows({{1, 2, 3}, {4, 5, 6}});
  SubMatrix col = m.ColRange(1, 2);
  EXPECT_EQ(RowsOf(col), (std::vector<std::vector<float>>{{2, 3}, {5, 6}}));
  SubMatrix row = m.RowRange(1, 1);
  // A view shares memory with its parent, so clearing the view clears row 1 of m.
  row.Set(0);
  EXPECT_EQ(RowsOf(m), (std::vector<std::vector<float>>{{1, 2, 3}, {0, 0, 0}}));
  Matrix t(m, kTranspose);
  EXPECT_EQ(RowsOf(t), (std::vector<std::vector<float>>{{1, 0}, {2, 0}, {3, 0}}));
  // The matrix is not square, so transposing it in place also has to change its shape from 2x3 to
  // 3x2.
  m.Transpose();
  EXPECT_TRUE(IsEqual(0, m, t));

  Matrix r(2, 3);
  // A source of NumRows() * NumCols() elements fills the matrix row after row. A source of
  // NumCols() elements is repeated in each row, as the later call with three values shows.
  r.CopyRowsFromVec(FromValues({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(RowsOf(r), (std::vector<std::vector<float>>{{1, 2, 3}, {4, 5, 6}}));
  // The same six values now run down the columns, so column 0 holds 1 and 2.
  r.CopyColsFromVec(FromValues({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(RowsOf(r), (std::vector<std::vector<float>>{{1, 3, 5}, {2, 4, 6}}));
  // Two values match NumRows(), so this one column is repeated across all three columns.
  r.CopyColsFromVec(FromValues({7, 8}));
  EXPECT_EQ(RowsOf(r), (std::vector<std::vector<float>>{{7, 7, 7}, {8, 8, 8}}));
  r.CopyRowsFromVec(FromValues({1, 2, 3}));
  EXPECT_EQ(RowsOf(r), (std::vector<std::vector<float>>{{1, 2, 3}, {1, 2, 3}}));
  // Length 2 equals NumRows(), which suits the column variant but not the row variant.
  EXPECT_EQ(MessageOf(ErrorOf([&] { r.CopyRowsFromVec(FromValues({1, 2})); })),
            "Vector size should be NumRows() * NumCols() or NumCols(). Vector "
            "size is 2, Matrix size is 2x3");
  EXPECT_NE(ErrorOf([&] { r.CopyColsFromVec(FromValues({1, 2, 3, 4})); }),
            "<no error>");

  Matrix src = FromRows({{1, 2}, {3, 4}, {5, 6}});
  Matrix sel(3, 2);
  // Entry i of the list names the source row for destination row i, and -1 means a row of zeros.
  // The list {2, -1, 0} gives {5, 6}, zeros, then {1, 2}. CopyCols treats columns in the same way.
  sel.CopyRows(src, {2, -1, 0});
  EXPECT_EQ(RowsOf(sel), (std::vector<std::vector<float>>{{5, 6}, {0, 0}, {1, 2}}));
  Matrix cols(3, 3);
  cols.CopyCols(src, {1, -1, 0});
  EXPECT_EQ(RowsOf(cols),
            (std::vector<std::vector<float>>{{2, 0, 1}, {4, 0, 3}, {6, 0, 5}}));
  src.RemoveRow(1);
  EXPECT_EQ(RowsOf(src), (std::vector<std::vector<float>>{{1, 2}, {5, 6}}));

  // The flattening counterparts: reading row by row gives 1 2 3 4, and column by column gives 1 3
  // 2 4.
  Vector rows(4), colv(4);
  Matrix two = FromRows({{1, 2}, {3, 4}});
  rows.CopyRowsFromMat(two);
  colv.CopyColsFromMat(two);
  EXPECT_TRUE(IsEqual(0, rows, FromValues({1, 2, 3, 4})));
  EXPECT_TRUE(IsEqual(0, colv, FromValues({1, 3, 2, 4})));
}

TEST(MatrixOps, Predicates) {
  // The entry below the diagonal decides here: a 5 at (0, 1) is accepted, and a 5 at (1, 0) is
  // not.
  EXPECT_TRUE(FromRows({{1, 5}, {0, 1}}).IsDiagonal(0));
  EXPECT_FALSE(FromRows({{1, 0}, {5, 1}}).IsDiagonal(0));
  // A matrix that is not square is not symmetric, however large the tolerance.
  EXPECT_FALSE(FromRows({{1, 2, 3}}).IsSymmetric(10));
  EXPECT_TRUE(FromRows({{1, 2}, {2, 1}}).IsSymmetric(0));
  Matrix u(3, 3);
  u.SetUnit();
  EXPECT_TRUE(u.IsUnit(0));
  Matrix empty;
  // With no element to contradict them, these predicates hold for an empty matrix.
  EXPECT_TRUE(empty.IsZero(0) && empty.IsUnit(0) && empty.IsDiagonal(0));
  Matrix inf = FromRows({{std::numeric_limits<float>::infinity(), NAN}});
  inf.Scale(1);
  EXPECT_TRUE(std::isinf(inf(0, 0)) && std::isnan(inf(0, 1)));
}

TEST(MatrixOps, AddMatSelf) {
  Matrix m = FromRows({{1, 2}, {3, 4}});
  // The operand is the matrix being changed, so both cells of a mirrored pair must be read before
  // either is written. Cell (1, 0) becomes 3 + 0.5 * 2 = 4. Using the already updated 3.5 would
  // give 4.75.
  m.AddMat(0.5f, m, kTranspose);
  EXPECT_EQ(RowsOf(m), (std::vector<std::vector<float>>{{1.5f, 3.5f}, {4, 6}}));
  m.AddMat(1.0f, m);
  EXPECT_EQ(RowsOf(m), (std::vector<std::vector<float>>{{3, 7}, {8, 12}}));
}

// BLAS-backed operations against plain double-precision loops on random
// shapes, including more than 64 columns and views with padding.
TEST(MatrixOps, BlasAgainstReference) {
  std::mt19937 gen(7);
  for (int trial = 0; trial < 12; ++trial) {
    const int rows = 1 + gen() % 20, inner = 1 + gen() % 70, cols = 1 + gen() % 90;
    // The two low bits of trial step through all four transpose combinations, three times each
    // over the twelve trials.
    const bool ta = trial & 1, tb = trial & 2;
    // A transposed operand is created with its dimensions swapped, so that the product is rows by
    // cols in each combination.
    Matrix A = ta ? Random(inner, rows, &gen) : Random(rows, inner, &gen);
    Matrix B = tb ? Random(cols, inner, &gen) : Random(inner, cols, &gen);
    Matrix C = Random(rows, cols, &gen);
    Matrix expect(C);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        // Summing in double keeps the reference's own rounding small beside the 1e-4 tolerance.
        double s = 0;
        for (int k = 0; k < inner; ++k)
          s += double(ta ? A(k, i) : A(i, k)) * (tb ? B(j, k) : B(k, j));
        expect(i, j) = 0.5 * C(i, j) + 1.5 * s;
      }
    C.AddMatMat(1.5f, A, ta ? kTranspose : kNoTranspose, B,
                tb ? kTranspose : kNoTranspose, 0.5f);
    EXPECT_TRUE(IsEqual(1e-4f, C, expect)) << rows << "x" << inner << "x" << cols;

    // These fills do not draw from gen, so the fixed seed determines the shapes and matrices but
    // not these vectors.
    Vector x(inner), y(rows);
    x.SetRandomUniform();
    y.SetRandomUniform();
    Vector yexp(y);
    for (int i = 0; i < y.Dim(); ++i) {
      double s = 0;
      for (int k = 0; k < x.Dim(); ++k) s += double(ta ? A(k, i) : A(i, k)) * x(k);
      yexp(i) = 2 * y(i) - s;
    }
    y.AddMatVec(-1.0f, A, ta ? kTranspose : kNoTranspose, x, 2.0f);
    EXPECT_TRUE(IsEqual(1e-4f, y, yexp));

    // Rank-one update and the row-add on both sides of 64 columns.
    Matrix D = Random(rows, cols, &gen);
    // Leaving out the last column makes the view narrower than its parent's stride, so the
    // operations must step by stride rather than by width. A single column is kept whole to avoid
    // an empty view.
    SubMatrix view = D.ColRange(0, cols > 1 ? cols - 1 : cols);
    Vector a(view.NumRows()), b(view.NumCols());
    a.SetRandomGaussian();
    b.SetRandomGaussian();
    // dexp is a separate copy, so updating the view does not alter the expected values.
    Matrix dexp(view);
    for (int i = 0; i < dexp.NumRows(); ++i)
      for (int j = 0; j < dexp.NumCols(); ++j) dexp(i, j) += 0.25f * a(i) * b(j) + 3 * b(j);
    view.AddVecVec(0.25f, a, b);
    view.AddVecToRows(3.0f, b);
    EXPECT_TRUE(IsEqual(1e-4f, view, dexp)) << view.NumCols();

    Matrix E = Random(rows, cols, &gen), Eexp(E);
    E.AddMat(-2.0f, C);
    // Adding with a factor of zero must change nothing. If it did, the comparison of E with Eexp
    // below would fail.
    Eexp.AddMat(0.0f, C);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) Eexp(i, j) -= 2 * C(i, j);
    EXPECT_TRUE(IsEqual(1e-5f, E, Eexp));
    Matrix F = Random(cols, rows, &gen), G = Random(rows, cols, &gen), Gexp(G);
    G.AddMat(0.5f, F, kTranspose);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) Gexp(i, j) += 0.5f * F(j, i);
    EXPECT_TRUE(IsEqual(1e-5f, G, Gexp));
  }
}

TEST(VectorOps, Table) {
  Vector v = FromValues({3, 7, 7});
  // Starts at a value that no call below should leave behind, so a missing index write would show.
  int32_t i = 5;
  // Of two equal maxima the first is reported, hence index 1 rather than 2.
  EXPECT_EQ(v.Max(&i), 7);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(v.Min(&i), 3);
  EXPECT_EQ(i, 0);
  Vector empty;
  // An empty vector returns the identity of the operation, minus infinity for Max and plus
  // infinity for Min, with -1 as the index.
  EXPECT_EQ(empty.Max(&i), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(i, -1);
  EXPECT_EQ(empty.Min(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(empty.Norm(3), 0);
  EXPECT_EQ(empty.Sum(), 0);
  // Norm(0) counts the elements that are not zero.
  EXPECT_EQ(FromValues({0, 2, 0, -1}).Norm(0), 2);
  EXPECT_EQ(FromValues({0, 2, 0, -1}).Norm(1), 3);
  EXPECT_FLOAT_EQ(FromValues({3, 4}).Norm(2), 5);
  EXPECT_FLOAT_EQ(FromValues({1, 2}).Norm(3), std::cbrt(9.0f));
  // The fourth power of 1e30 exceeds the float range although the norm itself does not, so the
  // powers cannot simply be summed in float.
  EXPECT_FLOAT_EQ(FromValues({1e30f, 1e30f}).Norm(4), 1e30f * std::pow(2.0f, 0.25f));
  Vector w = FromValues({1, -2, 3});
  Vector neg(w);
  neg.Scale(-1);
  // The distance runs from 0 for equal directions to 1 for opposite ones, not to 2.
  EXPECT_NEAR(w.CosineDistance(w), 0, 1e-6);
  EXPECT_NEAR(w.CosineDistance(neg), 1, 1e-6);
  EXPECT_FLOAT_EQ(w.EuclideanDistance(neg), 2 * std::sqrt(14.0f));
  EXPECT_FLOAT_EQ(w.DotVec(w), 14);
  Vector p = FromValues({-1});
  EXPECT_EQ(MessageOf(ErrorOf([&] { p.ApplyPow(0.5f); })),
            "Cannot take square root of negative value -1");
  // 1e20 cubed is beyond the float range, and the resulting infinity is reported as an error.
  Vector big = FromValues({1e20f});
  EXPECT_EQ(MessageOf(ErrorOf([&] { big.ApplyPow(3.0f); })),
            "Could not raise element 0 to power 3: returned value = inf");
  Vector sq = FromValues({4, 9});
  sq.ApplyPow(0.5f);
  EXPECT_TRUE(IsEqual(0, sq, FromValues({2, 3})));
  Vector sm = FromValues({1, 2, 3});
  // The vector is replaced by probabilities, and the return value is the log of the summed
  // exponentials.
  const float log_norm = sm.ApplySoftmax();
  EXPECT_NEAR(log_norm, std::log(std::exp(1.0) + std::exp(2.0) + std::exp(3.0)), 1e-5);
  EXPECT_NEAR(sm.Sum(), 1, 1e-6);
  Vector d(2);
  Matrix m = FromRows({{1, 2}, {3, 4}});
  // Adds the scaled squared length of each row: 2 * (1 + 4) = 10 and 2 * (9 + 16) = 50. The last
  // argument scales the old contents. The transposed call below uses columns and keeps those
  // contents: 10 + (1 + 9) = 20 and 50 + (4 + 16) = 70.
  d.AddDiagMat2(2, m, kNoTranspose, 0);
  EXPECT_TRUE(IsEqual(0, d, FromValues({10, 50})));
  d.AddDiagMat2(1, m, kTranspose, 1);
  EXPECT_TRUE(IsEqual(0, d, FromValues({20, 70})));
  Vector a2 = FromValues({1, 1});
  a2.AddVec2(2, FromValues({2, 3}));
  EXPECT_TRUE(IsEqual(0, a2, FromValues({9, 19})));
}

TEST(Serialise, MatrixTextForms) {
  std::ostringstream os;
  FromRows({{1, 2}, {3, 4}}).Write(false, &os);
  EXPECT_EQ(os.str(), " [\n  1 2 \n  3 4 ]\n");
  std::ostringstream vs;
  FromValues({1, 2.5f}).Write(false, &vs);
  Vector().Write(false, &vs);
  EXPECT_EQ(vs.str(), " [ 1 2.5 ]\n [ ]\n");
}

TEST(Serialise, MatrixTextParsing) {
  // A newline or a semicolon ends a row. A newline just before the closing bracket adds no row,
  // but a blank line between rows counts as a row of a different length. Input ending right after
  // a digit is reported differently from input ending after a space.
  struct Case {
    const char* text;
    std::vector<std::vector<float>> rows;
    const char* error;
  } cases[] = {
      {" [\n  1 2 3 ]\n", {{1, 2, 3}}, nullptr},
      {" [ 1 2 ; 3 4 ]", {{1, 2}, {3, 4}}, nullptr},
      {" [\n  1 2 \n  3 4 \n]\n", {{1, 2}, {3, 4}}, nullptr},
      {" [ ]", {}, nullptr},
      {" [ -1.5e1\t2 ]\r\n", {{-15, 2}}, nullptr},
      {" [ 1 2\n 3 ]", {}, "Fail to read Matrix: matrix has inconsistent number of columns."},
      {" [ 1 2\n\n 3 4 ]", {}, "Fail to read Matrix: matrix has inconsistent number of columns."},
      {" [ 1 2 ", {}, "Fail to read Matrix: EOF detected while reading."},
      {" [ 1 2", {}, "Fail to read Matrix: expecting space after number."},
      {" [ 1x ]", {}, "Fail to read Matrix: expecting space after number."},
      {" [ a b ]", {}, "Fail to read Matrix: expecting numeric data, got a"},
      {" [ - ]", {}, "Fail to read Matrix: expecting space after number."},
      {" { 1 }", {}, "Expected token \"[\", got instead \"{\"."},
  };
  for (const Case& c : cases) {
    std::istringstream is(c.text);
    // The old content shows both outcomes: a successful read must replace it, even with an empty
    // matrix, and a failed read must leave it untouched.
    Matrix m = FromRows({{9}});
    const std::string e = ErrorOf([&] { m.Read(false, &is); });
    if (c.error == nullptr) {
      EXPECT_EQ(e, "<no error>") << c.text;
      EXPECT_EQ(RowsOf(m), c.rows) << c.text;
    } else {
      EXPECT_EQ(MessageOf(e), c.error) << c.text;
      EXPECT_EQ(RowsOf(m), (std::vector<std::vector<float>>{{9}})) << c.text;
    }
  }
}

TEST(Serialise, VectorTextParsing) {
  // Unlike in a matrix, a newline or semicolon between numbers is an error here, because a vector
  // is a single row.
  struct Case {
    const char* text;
    std::vector<float> values;
    const char* error;
  } cases[] = {
      {" [ 1 2 3 ]\n", {1, 2, 3}, nullptr},
      {" [ ]", {}, nullptr},
      {" [ 1 2\n 3 ]", {}, "Fail to read Vector: newline found while reading (maybe it is a matrix?)"},
      {" [ 1", {}, "Fail to read Vector: expecting space after number."},
      {" [ 1 ", {}, "Fail to read Vector: EOF detected while reading."},
      {" [ 1;2 ]", {}, "Fail to read Vector: expecting space after number."},
      {" [ q ]", {}, "Fail to read Vector: expecting numeric data, got q"},
  };
  for (const Case& c : cases) {
    std::istringstream is(c.text);
    Vector v;
    const std::string e = ErrorOf([&] { v.Read(false, &is); });
    if (c.error == nullptr) {
      EXPECT_EQ(e, "<no error>") << c.text;
      EXPECT_TRUE(IsEqual(0, v, FromValues(c.values))) << c.text;
    } else {
      EXPECT_EQ(MessageOf(e), c.error) << c.text;
    }
  }
}

TEST(Serialise, RoundTripBothForms) {
  std::mt19937 gen(3);
  for (bool binary : {false, true}) {
    Matrix big = Random(7, 13, &gen);
    SubMatrix view = big.Range(1, 4, 2, 9);  // stride differs from cols
    Vector v(11);
    v.SetRandomGaussian();
    std::stringstream ss;
    // Nine significant digits bring a float back exactly from text, which the zero tolerance below
    // relies on.
    ss.precision(9);
    view.Write(binary, &ss);
    v.Write(binary, &ss);
    // Three objects follow each other in one stream, so each reader must stop exactly where its
    // object ends.
    Matrix().Write(binary, &ss);
    Matrix m;
    Vector w;
    Matrix e = FromRows({{1}});
    m.Read(binary, &ss);
    w.Read(binary, &ss);
    e.Read(binary, &ss);
    EXPECT_TRUE(IsEqual(0, m, view));
    EXPECT_TRUE(IsEqual(0, w, v));
    EXPECT_EQ(e.NumRows(), 0);
    // m has its own stride, so equal output shows that the padding is never written.
    std::stringstream again;
    again.precision(9);
    m.Write(binary, &again);
    std::stringstream first;
    first.precision(9);
    view.Write(binary, &first);
    EXPECT_EQ(again.str(), first.str());
  }
  std::ostringstream bin;
  FromRows({{1, 2}}).Write(true, &bin);
  std::string fm = "FM";
  EncryptToken(&fm);
  // The layout is a marker, the token and a space, then each dimension as a size byte and four
  // little-endian bytes, then the raw floats. The explicit lengths are needed because the literals
  // contain zero bytes. The token passes through EncryptToken here too, so this does not pin down
  // its encrypted form.
  EXPECT_EQ(bin.str(), std::string("\0E", 2) + fm + " " +
                           std::string("\x04\x01\0\0\0\x04\x02\0\0\0", 10) +
                           std::string("\0\0\x80\x3f\0\0\0\x40", 8));
}

TEST(Serialise, AddModeAndFixedShape) {
  std::stringstream ss;
  FromRows({{1, 2}, {3, 4}, {5, 6}}).Write(false, &ss);
  const std::string text = ss.str();
  // With the add flag set the target keeps its shape, so a 2x3 target refuses a 3x2 text although
  // both hold six elements.
  Matrix m(2, 3);
  std::istringstream is(text);
  EXPECT_EQ(MessageOf(ErrorOf([&] { m.Read(false, true, &is); })),
            "Fail to read Matrix: size mismatch 2 x 3 v.s. 3 x 2");
  EXPECT_TRUE(m.IsZero(0));
  // The values read are added to the ones already there.
  Matrix acc = FromRows({{1, 1}, {1, 1}, {1, 1}});
  std::istringstream is2(text);
  acc.Read(false, true, &is2);
  EXPECT_EQ(RowsOf(acc), (std::vector<std::vector<float>>{{2, 3}, {4, 5}, {6, 7}}));
  Matrix parent(4, 4);
  SubMatrix sub = parent.Range(1, 3, 1, 2);
  std::istringstream is3(text);
  sub.Read(false, &is3);
  EXPECT_EQ(RowsOf(sub), (std::vector<std::vector<float>>{{1, 2}, {3, 4}, {5, 6}}));
  Vector v(2);
  std::istringstream vs(" [ 1 2 3 ]\n");
  EXPECT_EQ(MessageOf(ErrorOf([&] { v.Read(false, true, &vs); })),
            "Fail to read Vector: size mismatch 2 vs. 3");
}

TEST(Serialise, BinaryHostileHeaders) {
  std::string fm = "FM", fv = "FV";
  EncryptToken(&fm);
  EncryptToken(&fv);
  // Builds a binary header with any dimensions, copying each int in the host's byte order.
  auto header = [](const std::string& tok, std::vector<int> dims) {
    std::string s = std::string("\0E", 2) + tok + " ";
    for (int d : dims) {
      s += '\x04';
      s.append(reinterpret_cast<const char*>(&d), 4);
    }
    return s;
  };
  // The flag selects the matrix reader or the vector reader. Several products mislead in 32 bits:
  // 65536 * 65536 wraps to 0, and 2147483647 squared wraps to 1. Other entries have too little
  // data, such as a 2x2 matrix with 12 of its 16 bytes.
  const std::pair<std::string, bool> cases[] = {
      {header(fm, {-1, 2}), true},
      {header(fm, {65536, 65536}), true},
      {header(fm, {-1509949440, 1509949440}), true},
      {header(fm, {2030043134, 1610612739}), true},
      {header(fm, {2147483647, 2147483647}), true},
      {header(fm, {2, 2}) + std::string(12, '\0'), true},
      {header(fv, {-3}), false},
      {header(fv, {1 << 30}), false},
      {header(fv, {2}) + std::string(7, '\0'), false},
  };
  for (const auto& c : cases) {
    std::istringstream is(c.first);
    std::string e;
    if (c.second) {
      Matrix m;
      e = ErrorOf([&] { m.Read(true, &is); });
    } else {
      Vector v;
      e = ErrorOf([&] { v.Read(true, &is); });
    }
    EXPECT_NE(e, "<no error>");
  }
  // A vector reader meets a matrix: the token mismatch.
  std::istringstream is(header(fm, {1, 1}) + std::string(4, '\0'));
  Vector v;
  // The stream holds encrypted tokens, yet the message must show both in plain form.
  EXPECT_EQ(MessageOf(ErrorOf([&] { v.Read(true, &is); })),
            "Expected token \"FV\", got instead \"FM\".");
}

TEST(Serialise, WriteToFailedStream) {
  std::ostringstream os;
  // The stream has failed before anything is written and stays failed for both calls, so each
  // writer has to check the stream state itself.
  os.setstate(std::ios::failbit);
  EXPECT_EQ(MessageOf(ErrorOf([&] { FromRows({{1}}).Write(false, &os); })),
            "Fail to write Matrix to stream.");
  EXPECT_EQ(MessageOf(ErrorOf([&] { FromValues({1}).Write(true, &os); })),
            "Fail to write Vector to stream.");
}

}  // namespace
}  // namespace harklo
